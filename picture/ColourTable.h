#pragma once
// Colour table of an indexed picture, expanded into grey or blue-green-red rows.
#include <QImage>

#include <array>
#include <cstdint>

class ColourTable
{
public:
    void set(int index, uint8_t r, uint8_t g, uint8_t b) { m_rgb[size_t(index)] = {r, g, b}; }
    bool isGrey(int count) const
    {
        for (int i = 0; i < count && i < 256; ++i)
            if (m_rgb[size_t(i)][0] != m_rgb[size_t(i)][1] || m_rgb[size_t(i)][1] != m_rgb[size_t(i)][2])
                return false;
        return true;
    }
    // Writes pixel x of a row of one (grey) or three (blue, green, red) bytes a pixel.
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
    // The rows such a picture is written into: grey or blue-green-red, cleared; null when
    // there is no memory for them.
    static QImage rows(int width, int height, int channels)
    {
        QImage image(width, height, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
        if (!image.isNull())
            image.fill(0);
        return image;
    }

    void greyRamp()
    {
        for (int i = 0; i < 256; ++i)
            set(i, uint8_t(i), uint8_t(i), uint8_t(i));
    }

private:
    std::array<std::array<uint8_t, 3>, 256> m_rgb{};
};
