#pragma once
#include <cstddef>
#include <cstdint>

// The loading animation's GIF, compiled in from res/videosdk/loading.gif.
extern const uint8_t kLoadingGifData[];
extern const size_t kLoadingGifSize;
