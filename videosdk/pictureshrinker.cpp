#include "pictureshrinker.h"

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Rows of 64-byte multiples keep the scaler on its aligned paths.
int AlignedStride(int width)
{
    return (width + 63) & ~63;
}

// dst (w x h) = 2 x 2 means of src (sw x sh); an odd last row or column is paired with itself.
void HalvePlane(const uint8_t* src, int srcStride, int sw, int sh, uint8_t* dst, int dstStride, int w, int h)
{
    const int pairs = sw / 2; // output columns with two source columns
    for (int y = 0; y < h; ++y) {
        const uint8_t* r0 = src + static_cast<ptrdiff_t>(2 * y) * srcStride;
        const uint8_t* r1 = 2 * y + 1 < sh ? r0 + srcStride : r0;
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * dstStride;
        int x = 0;
#ifdef __SSE2__
        const __m128i lowBytes = _mm_set1_epi16(0x00ff);
        const __m128i two = _mm_set1_epi16(2);
        for (; x + 16 <= pairs; x += 16) {
            auto sums = [&](const uint8_t* p) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                return _mm_add_epi16(_mm_and_si128(a, lowBytes), _mm_srli_epi16(a, 8)); // 8 pair sums
            };
            const __m128i left = _mm_add_epi16(sums(r0 + 2 * x), sums(r1 + 2 * x));
            const __m128i right = _mm_add_epi16(sums(r0 + 2 * x + 16), sums(r1 + 2 * x + 16));
            const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(left, two), 2),
                                                    _mm_srli_epi16(_mm_add_epi16(right, two), 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
        }
#endif
        for (; x < pairs; ++x)
            out[x] = static_cast<uint8_t>((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1] + 2) >> 2);
        if (x < w) // odd source width
            out[x] = static_cast<uint8_t>((r0[2 * x] + r1[2 * x] + 1) >> 1);
    }
}
}

Yuv420Planes PictureShrinker::Reduce(const Yuv420Planes& source, int targetWidth, int targetHeight)
{
    auto due = [](int size, int target) { return target > 0 && size / 2 == target; };
    if (!due(source.width, targetWidth) || !due(source.height, targetHeight))
        return source;
    Yuv420Planes half;
    half.width = source.width / 2;
    half.height = source.height / 2;
    for (int i = 0; i < 3; ++i) {
        const bool chroma = i > 0;
        const int w = chroma ? (half.width + 1) / 2 : half.width;
        const int h = chroma ? (half.height + 1) / 2 : half.height;
        const int sw = chroma ? (source.width + 1) / 2 : source.width;
        const int sh = chroma ? (source.height + 1) / 2 : source.height;
        half.strides[i] = AlignedStride(w);
        const size_t bytes = static_cast<size_t>(half.strides[i]) * static_cast<size_t>(h);
        if (planes_[i].size() < bytes)
            planes_[i].resize(bytes); // only when the picture grows
        // A chroma plane of odd width halves into one more column than its pairs: the last is the mean
        // of the single column's two rows.
        HalvePlane(source.planes[i], source.strides[i], sw, sh, planes_[i].data(), half.strides[i], w, h);
        half.planes[i] = planes_[i].data();
    }
    return half;
}
