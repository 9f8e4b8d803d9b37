#pragma once
// Colour table of an indexed picture, expanded into the library's pixels.
#include "Image.h"

#include <array>
#include <cstdint>

namespace ov {

class Palette {
public:
    void set(int index, uint8_t r, uint8_t g, uint8_t b)
    {
        m_rgb[index] = {r, g, b};
    }
    bool isGrey(int count) const
    {
        for (int i = 0; i < count && i < 256; ++i)
            if (m_rgb[i][0] != m_rgb[i][1] || m_rgb[i][1] != m_rgb[i][2])
                return false;
        return true;
    }
    // Writes pixel x of a row of the given channel count.
    void put(uint8_t *row, int x, int channels, uint8_t index) const
    {
        const auto &c = m_rgb[index];
        if (channels == 1) {
            row[x] = c[0];
        } else {
            row[3 * x] = c[2];
            row[3 * x + 1] = c[1];
            row[3 * x + 2] = c[0];
        }
    }
    void greyRamp()
    {
        for (int i = 0; i < 256; ++i)
            set(i, uint8_t(i), uint8_t(i), uint8_t(i));
    }

private:
    std::array<std::array<uint8_t, 3>, 256> m_rgb{};
};

} // namespace ov
