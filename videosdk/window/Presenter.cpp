/*
 * Draws a whole picture, a part of one, an image or plain black into a window's BGRA canvas.
 * Create chooses the X11 or the virtual presenter from the registry's entry. Each drawing method
 * gets a canvas from BeginFrame, fills it and calls EndFrame; when there is no canvas or the
 * conversion fails, it returns without EndFrame. Convert tries the half-size path first and falls
 * back to a libswscale context kept between pictures.
 */
#include "window/Presenter.h"

#include "window/HostWindowRegistry.h"
#include "window/VirtualPresenter.h"
#include "window/X11Presenter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

std::unique_ptr<Presenter> Presenter::Create(HWND hwnd)
{
    HostWindowRegistry::WindowInfo info;
    if (!HostWindowRegistry::Instance().GetWindowInfo(hwnd, info))
        return nullptr;
    if (info.x11Window != 0)
        return X11Presenter::Create(hwnd, info.x11Window);
    return std::make_unique<VirtualPresenter>(hwnd);
}

Presenter::~Presenter()
{
    sws_freeContext(scaler_);
}

bool Presenter::Convert(const AVFrame& frame, int x, int y, int width, int height, const BgraCanvas& canvas)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!desc)
        return false;
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int i = 0; i < 4 && frame.data[i]; ++i) {
        const bool chroma = i == 1 || i == 2;
        // Moves the plane start to (x, y), so that the converters can treat the part as a picture
        // of its own. In 4:2:0 the chroma planes have half the resolution: x 101, y 51 becomes 50,
        // 25.
        const int px = chroma ? x >> desc->log2_chroma_w : x;
        const int py = chroma ? y >> desc->log2_chroma_h : y;
        // Rounds up to whole bytes: 8 bits take 1 byte, 10 bits take 2.
        const int bytesPerSample = (desc->comp[0].depth + 7) / 8;
        planes[i] = frame.data[i] + static_cast<ptrdiff_t>(py) * frame.linesize[i] + px * bytesPerSample;
        strides[i] = frame.linesize[i];
    }
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame.format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        // A window of exactly half the picture: one pass, no scaler.
        Yuv420Planes picture;
        std::copy(planes, planes + 3, picture.planes);
        std::copy(strides, strides + 3, picture.strides);
        picture.width = width;
        picture.height = height;
        // When this returns false, the scaler below does the conversion.
        if (Yuv420ToBgra::ConvertHalf(picture, format == AV_PIX_FMT_YUVJ420P, canvas))
            return true;
    }
    // Kept while source and window sizes stay; rebuilt only when one of them changes. At equal sizes
    // libswscale only converts the colours. Fast bilinear: of the filters that do not drop samples
    // (point does), the cheapest or within noise of it at every size measured (bench/vistrel_present).
    scaler_ = sws_getCachedContext(scaler_, width, height, format, canvas.width, canvas.height, AV_PIX_FMT_BGRA,
                                   SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_)
        return false;
    uint8_t* dst[4] = {canvas.pixels, nullptr, nullptr, nullptr};
    int dstStrides[4] = {canvas.stride, 0, 0, 0};
    // The slice starts at row 0 because the plane pointers already include the offset. The call
    // returns the number of rows written, so 0 or a negative error counts as failure.
    return sws_scale(scaler_, planes, strides, 0, height, dst, dstStrides) > 0;
}

void Presenter::ShowFrame(const AVFrame& frame)
{
    // Cleared first, so that every early return reports that nothing was drawn.
    shownWidth_ = shownHeight_ = 0;
    if (frame.width <= 0 || frame.height <= 0)
        return;
    BgraCanvas canvas;
    if (!BeginFrame(canvas))
        return;
    if (!Convert(frame, 0, 0, frame.width, frame.height, canvas))
        return;
    EndFrame();
    shownWidth_ = canvas.width;
    shownHeight_ = canvas.height;
}

void Presenter::ShowFrameAt(const AVFrame& frame, int x, int y)
{
    shownWidth_ = shownHeight_ = 0;
    BgraCanvas canvas;
    if (!BeginFrame(canvas))
        return;
    // Subtracting from the frame size, after ruling out negative offsets, avoids the overflow that
    // x + canvas.width could cause. With a 1920 wide picture and a 640 wide window, x 1280 is the
    // last that fits; 1281 draws nothing.
    if (x < 0 || y < 0 || canvas.width > frame.width - x || canvas.height > frame.height - y)
        return;
    if (!Convert(frame, x, y, canvas.width, canvas.height, canvas))
        return;
    EndFrame();
    // The whole picture's size at 1:1, not the size of the visible part.
    shownWidth_ = frame.width;
    shownHeight_ = frame.height;
}

void Presenter::FillBlack(const BgraCanvas& canvas)
{
    for (int row = 0; row < canvas.height; ++row) {
        // Rows are addressed by stride, which may be larger than width * 4.
        uint32_t* line = reinterpret_cast<uint32_t*>(canvas.pixels + static_cast<ptrdiff_t>(row) * canvas.stride);
        std::fill(line, line + canvas.width, 0xff000000u); // opaque black
    }
}

void Presenter::ShowBlack()
{
    BgraCanvas canvas;
    if (!BeginFrame(canvas))
        return;
    FillBlack(canvas);
    EndFrame();
}

void Presenter::ShowImage(const uint8_t* bgra, int width, int height, int stride)
{
    BgraCanvas canvas;
    if (!BeginFrame(canvas))
        return;
    FillBlack(canvas);
    int drawWidth = width;
    int drawHeight = height;
    // One side too small is enough to switch both to 48, so an image that is not square loses its
    // proportions.
    if (canvas.width < width || canvas.height < height)
        drawWidth = drawHeight = kSmallImageSize;
    // Negative when the window is smaller than the drawn image: a 40 wide window gives (40 - 48) /
    // 2 = -4. The column loop then runs from 4 to 43, cutting 4 columns on each side; rows work
    // the same way.
    const int left = (canvas.width - drawWidth) / 2;
    const int top = (canvas.height - drawHeight) / 2;
    for (int row = std::max(0, -top); row < drawHeight && top + row < canvas.height; ++row) {
        // Picks the nearest source row: from a 96 high image drawn at 48, row 10 reads row 20. At
        // the image's own size the rows map one to one.
        const uint8_t* src = bgra + static_cast<ptrdiff_t>(row * height / drawHeight) * stride;
        uint8_t* dst = canvas.pixels + static_cast<ptrdiff_t>(top + row) * canvas.stride;
        for (int col = std::max(0, -left); col < drawWidth && left + col < canvas.width; ++col) {
            const uint8_t* s = src + (col * width / drawWidth) * 4;
            uint8_t* d = dst + (left + col) * 4;
            // Over the black background.
            const unsigned alpha = s[3];
            // Black adds nothing, so blending is only a scaling by alpha: 200 at alpha 128 gives
            // 100. The result is written opaque.
            d[0] = static_cast<uint8_t>(s[0] * alpha / 255);
            d[1] = static_cast<uint8_t>(s[1] * alpha / 255);
            d[2] = static_cast<uint8_t>(s[2] * alpha / 255);
            d[3] = 255;
        }
    }
    EndFrame();
}
