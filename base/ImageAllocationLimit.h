#pragma once
#include "PictureDecoder.h"

// Qt's readers take no more than one picture's decode budget: what a reader finds in a file
// (an icon's embedded picture, a frame larger than its header said) can never cost more than the
// decoder would have let the picture take. Both programs and the test harness set it once, at
// start, before any reader runs, for every reader in the process (the decoder sets it only in a
// process that has no limit in force).
void InitImageAllocationLimit();
