#pragma once
#include "PictureDecoder.h"

// Qt's readers take no more than one picture's decode budget: what a reader finds in a file
// (an icon's embedded picture, a frame larger than its header said) can never cost more than the
// decoder would have let the picture take. Both programs and the test harness set it once, at
// start, for every reader in the process; the decoder sets the same before its first read.
constexpr int kImageAllocationLimitMb = int(PictureDecoder::kMemoryBudget >> 20);
void InitImageAllocationLimit();
