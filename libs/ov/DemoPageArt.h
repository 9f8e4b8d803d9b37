#pragma once
// The demo cameras' printed pages, drawn at build time (grey PNG, 1240 x 1754).
#include <cstddef>

namespace ov {

struct DemoPageArt {
    static constexpr int kPages = 2;
    // The page's QR code text: "LUMARO DEMO PAGE 1" and "... 2".
    static const unsigned char *png(int page, size_t &bytes);
};

} // namespace ov
