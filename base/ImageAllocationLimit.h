#pragma once

// Qt refuses to decode pictures above 128 MB by default, which turns away a 36-megapixel
// photo. Both programs and the test harness raise the limit once, at start, for every
// reader in the process (the camera library's loads too).
constexpr int kImageAllocationLimitMb = 1024; // 4 bytes a pixel: about 268 megapixels
void InitImageAllocationLimit();
