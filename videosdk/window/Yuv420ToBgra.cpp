#include "window/Yuv420ToBgra.h"

#include <algorithm>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// BT.601 in fixed point with 6 fraction bits: luma from Y << 8 and chroma from (C - 128) << 8 by high
// multiplies with factors times 2^14 (blue takes its whole U once, the rest by multiply, as 2.017 times
// 2^14 does not fit 16 bits). Every sum saturates at 16 bits as the vector code does, so both give the
// same bytes.
struct Factors {
    int luma;       // luma factor times 2^14
    int lumaOffset; // the black level's share, times 64
    int uBlueLessOne, uGreen, vGreen, vRed;
};
// Limited range: 1.164383 (Y - 16), 2.017232 U, 0.391762 U, 0.812968 V, 1.596027 V.
constexpr Factors kLimited{19077, 1192, 16667, 6419, 13320, 26149};
// Full range: Y, 1.772 U, 0.344136 U, 0.714136 V, 1.402 V.
constexpr Factors kFull{16384, 0, 12648, 5638, 11700, 22970};

int Saturate16(int v)
{
    return std::clamp(v, -32768, 32767);
}

uint8_t ToByte(int fixed)
{
    return static_cast<uint8_t>(std::clamp(Saturate16(fixed + 32) >> 6, 0, 255));
}

void PutPixel(uint8_t* out, int y, int u, int v, const Factors& f)
{
    const int luma = ((y << 8) * f.luma >> 16) - f.lumaOffset;
    const int us = (u - 128) * 256, vs = (v - 128) * 256;
    out[0] = ToByte(Saturate16(Saturate16(luma + us / 4) + (us * f.uBlueLessOne >> 16)));
    out[1] = ToByte(Saturate16(Saturate16(luma - (us * f.uGreen >> 16)) - (vs * f.vGreen >> 16)));
    out[2] = ToByte(Saturate16(luma + (vs * f.vRed >> 16)));
    out[3] = 255;
}

#ifdef __SSE2__
// Eight BGR triples from luma already shifted left by 8 and chroma minus 128, all 16-bit.
struct Bgr8 {
    __m128i b, g, r;
};

Bgr8 Colours(__m128i lumaShifted, __m128i u, __m128i v, const Factors& f)
{
    auto factor = [](int value) { return _mm_set1_epi16(static_cast<short>(value)); };
    const __m128i luma = _mm_sub_epi16(_mm_mulhi_epu16(lumaShifted, factor(f.luma)), factor(f.lumaOffset));
    const __m128i us = _mm_slli_epi16(u, 8), vs = _mm_slli_epi16(v, 8);
    auto finish = [](__m128i fixed) { return _mm_srai_epi16(_mm_adds_epi16(fixed, _mm_set1_epi16(32)), 6); };
    Bgr8 out;
    out.b = finish(_mm_adds_epi16(_mm_adds_epi16(luma, _mm_slli_epi16(u, 6)), _mm_mulhi_epi16(us, factor(f.uBlueLessOne))));
    out.g = finish(_mm_subs_epi16(_mm_subs_epi16(luma, _mm_mulhi_epi16(us, factor(f.uGreen))),
                                  _mm_mulhi_epi16(vs, factor(f.vGreen))));
    out.r = finish(_mm_adds_epi16(luma, _mm_mulhi_epi16(vs, factor(f.vRed))));
    return out;
}

// Sixteen BGRA pixels to out.
void Store16(uint8_t* out, const Bgr8& low, const Bgr8& high)
{
    const __m128i b = _mm_packus_epi16(low.b, high.b);
    const __m128i g = _mm_packus_epi16(low.g, high.g);
    const __m128i r = _mm_packus_epi16(low.r, high.r);
    const __m128i opaque = _mm_set1_epi8(-1);
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, opaque), raHigh = _mm_unpackhi_epi8(r, opaque);
    const __m128i pixels[4] = {_mm_unpacklo_epi16(bgLow, raLow), _mm_unpackhi_epi16(bgLow, raLow),
                               _mm_unpacklo_epi16(bgHigh, raHigh), _mm_unpackhi_epi16(bgHigh, raHigh)};
    auto* dst = reinterpret_cast<__m128i*>(out);
    for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(dst + i, pixels[i]);
}

__m128i Centred(__m128i bytes8Low)
{
    return _mm_sub_epi16(bytes8Low, _mm_set1_epi16(128));
}
#endif

// One canvas row at half the picture's size: luma rows 2y and 2y + 1 averaged in pairs, chroma row y.
void HalfRow(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* u, const uint8_t* v, uint8_t* out, int width,
             const Factors& f)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0x00ff);
    const __m128i two = _mm_set1_epi16(2);
    // Eight 2 x 2 means from 16 bytes of each row, shifted left by 8 for Colours.
    auto means = [&](const uint8_t* p0, const uint8_t* p1) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1));
        const __m128i sums = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, lowBytes), _mm_srli_epi16(a, 8)),
                                           _mm_add_epi16(_mm_and_si128(b, lowBytes), _mm_srli_epi16(b, 8)));
        return _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(sums, two), 2), 8);
    };
    for (; x + 16 <= width; x += 16) {
        const __m128i uBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
        const __m128i vBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
        const Bgr8 low = Colours(means(luma0 + 2 * x, luma1 + 2 * x), Centred(_mm_unpacklo_epi8(uBytes, zero)),
                                 Centred(_mm_unpacklo_epi8(vBytes, zero)), f);
        const Bgr8 high = Colours(means(luma0 + 2 * x + 16, luma1 + 2 * x + 16),
                                  Centred(_mm_unpackhi_epi8(uBytes, zero)), Centred(_mm_unpackhi_epi8(vBytes, zero)), f);
        Store16(out + 4 * x, low, high);
    }
#endif
    for (; x < width; ++x) {
        const int mean = (luma0[2 * x] + luma0[2 * x + 1] + luma1[2 * x] + luma1[2 * x + 1] + 2) >> 2;
        PutPixel(out + 4 * x, mean, u[x], v[x], f);
    }
}
}

bool Yuv420ToBgra::ConvertHalf(const Yuv420Planes& picture, bool fullRange, const BgraCanvas& canvas)
{
    // Half rounds down, so every canvas pixel has its two luma rows and columns and its chroma sample.
    if (canvas.width <= 0 || canvas.height <= 0 || canvas.width != picture.width / 2 ||
        canvas.height != picture.height / 2)
        return false;
    const Factors& factors = fullRange ? kFull : kLimited;
    for (int y = 0; y < canvas.height; ++y) {
        const uint8_t* luma0 = picture.planes[0] + static_cast<ptrdiff_t>(2 * y) * picture.strides[0];
        HalfRow(luma0, luma0 + picture.strides[0], picture.planes[1] + static_cast<ptrdiff_t>(y) * picture.strides[1],
                picture.planes[2] + static_cast<ptrdiff_t>(y) * picture.strides[2],
                canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.stride, canvas.width, factors);
    }
    return true;
}
