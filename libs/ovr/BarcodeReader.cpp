/*
 * Finds the barcodes in an image or a part of it and keeps their texts, in reading order, until
 * the next reading or a clear. A reading works on its own copy of the pixels and replaces the
 * stored list at the end; count and data then serve that list by index. One instance is shared by
 * all callers, and its mutex guards the list.
 */
#include "BarcodeReader.h"

#include "ImageHold.h"
#include "Utf16Text.h"

// Must stand before the ZXing include: it makes text() return UTF-8, which the conversion below
// expects, instead of a wide string.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace {

struct Found {
    int top, bottom, left;
    std::u16string text;
};

// Top to bottom; codes whose centres lie within the first one's height
// form a line read left to right.
void sortReadingOrder(std::vector<Found> &codes)
{
    std::sort(codes.begin(), codes.end(), [](const Found &a, const Found &b) { return a.top < b.top; });
    for (size_t start = 0; start < codes.size();) {
        size_t end = start + 1;
        // The whole line is measured against its topmost code. If that spans 100 to 200, a code
        // from 150 to 240 (centre 195) joins it, while one from 170 to 260 (centre 215) starts the
        // next line.
        while (end < codes.size() && (codes[end].top + codes[end].bottom) / 2 <= codes[start].bottom)
            ++end;
        std::sort(codes.begin() + long(start), codes.begin() + long(end),
                  [](const Found &a, const Found &b) { return a.left < b.left; });
        start = end;
    }
}

} // namespace

BarcodeReader &BarcodeReader::instance()
{
    static BarcodeReader reader;
    return reader;
}

void BarcodeReader::clear()
{
    std::lock_guard lock(m_mutex);
    m_codes.clear();
}

int BarcodeReader::discern(CamImage img, const int rect[4])
{
    // Read from a private copy: the caller's image may be released or changed
    // by another thread meanwhile.
    ImageHold copy;
    // A rectangle without area leaves the copy empty. The reading then finds nothing, but still
    // replaces the stored codes.
    if (rect) {
        if (rect[2] > 0 && rect[3] > 0)
            ovCropImage(img, rect, &copy.h);
    } else {
        copy.h = ovCloneImage(img);
    }
    std::vector<Found> found;
    const int w = copy.h ? ovGetImageProperty(copy.h, 1) : -1;
    const int h = copy.h ? ovGetImageProperty(copy.h, 2) : -1;
    const int ch = copy.h ? ovGetImageProperty(copy.h, 3) : -1;
    const int stride = copy.h ? ovGetImageProperty(copy.h, 4) : -1;
    const unsigned char *pixels = copy.h ? ovGetImageData(copy.h) : nullptr;
    if (pixels && w > 0 && h > 0 && (ch == 1 || ch == 3)) {
        const ZXing::ImageView view(pixels, w, h, ch == 1 ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::BGR,
                                    stride);
        const auto hints = ZXing::DecodeHints().setTryHarder(true).setTryRotate(true);
        for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints)) {
            if (!r.isValid())
                continue;
            const auto &p = r.position();
            // A code may be rotated, so no corner can be taken for the top left one; the bounds
            // come from all the corners.
            int top = p[0].y, bottom = p[0].y, left = p[0].x;
            for (const auto &pt : p) {
                top = std::min(top, pt.y);
                bottom = std::max(bottom, pt.y);
                left = std::min(left, pt.x);
            }
            found.push_back({top, bottom, left, Utf16Text::fromUtf8(r.text())});
        }
        sortReadingOrder(found);
    }
    std::vector<std::u16string> codes;
    for (Found &f : found)
        codes.push_back(std::move(f.text));
    const int n = int(codes.size());
    // Locked only for the exchange, so count and data do not wait for the decoding. A failed
    // reading stores an empty list, and no codes of an earlier image remain.
    std::lock_guard lock(m_mutex);
    m_codes = std::move(codes);
    return n > 0 ? n : -1;
}

int BarcodeReader::count()
{
    std::lock_guard lock(m_mutex);
    return int(m_codes.size());
}

int BarcodeReader::data(int index, char16_t *buf, int capacity)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || size_t(index) >= m_codes.size())
        return -1;
    return Utf16Text::copyTerminated(m_codes[size_t(index)], buf, capacity);
}
