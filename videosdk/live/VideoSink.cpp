/*
 * Turns H.264 packets into pictures, draws them in the session's windows, passes a BGR24 copy to
 * the host's callback and writes stills on request. DecodeAndShow feeds the decoder and calls
 * HandlePicture for each picture that comes out; that method copies the session's settings under
 * the live lock, then works from the copy. The last picture stays in current_, from which SaveBmp
 * and SaveJpeg make their own bottom-up pixels. OpenDecoder must have run before packets are
 * decoded, and CloseDecoder drops the picture along with the decoder.
 */
#include "live/VideoSink.h"

#include "common/TraceSink.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include <jpeglib.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// What a picture needs of the session, read once per picture under the live lock.
struct VideoSink::Snapshot {
    HWND windows[LiveSession::kWindowSlots] = {};
    bool windowsChanged = false;
    bool positionSet = false;
    int x = 0;
    int y = 0;
    BmpCallback callback = nullptr;
    void* user = nullptr;
    int width = 0;
    int height = 0;
    int handle = 0;
};

namespace {
// Points planes at the last row of each plane with negative strides, so a scale writes bottom-up.
void FlipPlanes(const AVFrame& frame, const uint8_t* planes[4], int strides[4])
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    for (int i = 0; i < 4; ++i) {
        planes[i] = nullptr;
        strides[i] = 0;
        if (!frame.data[i])
            continue;
        const bool chroma = desc && (i == 1 || i == 2);
        // Chroma planes may have fewer rows than the picture, rounded up: 1080 rows of 4:2:0 have
        // 540 chroma rows, so the last one starts 539 strides in. Using the luma height there
        // would point past the plane.
        const int rows = chroma ? AV_CEIL_RSHIFT(frame.height, desc->log2_chroma_h) : frame.height;
        planes[i] = frame.data[i] + static_cast<ptrdiff_t>(rows - 1) * frame.linesize[i];
        strides[i] = -frame.linesize[i];
    }
}

// Writes the whole file or removes what was written; false on any failure.
bool WriteFile(const char* path, const std::vector<std::pair<const void*, size_t>>& parts)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        vtrace("open file failed!\n");
        return false;
    }
    // Only a regular file is removed after a failed write, never a device or anything else named.
    struct stat info {};
    // Asked while the file is still open, since fileno needs a live stream; the answer is used
    // only after fclose.
    const bool regular = ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    bool ok = true;
    for (auto& [data, size] : parts)
        ok = ok && std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, because buffered bytes may reach the disk only here.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        vtrace("write file failed!\n");
        if (regular)
            std::remove(path);
    }
    return ok;
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, and OnJpegError
    // casts it to the whole JpegError to find the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    // An error_exit handler must not return to libjpeg, and the library's default one ends the
    // process. The jump goes back to the setjmp in EncodeJpeg, which then returns false.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Encodes bottom-up BGR24 rows into memory; false on failure. Kept free of objects with destructors
// because libjpeg reports errors by jumping back here.
bool EncodeJpeg(const uint8_t* pixels, int width, int height, int stride, int quality, unsigned char** out,
                unsigned long* outSize)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &OnJpegError;
    // Set before the compressor is created, so an error in any libjpeg call below lands here.
    // setjmp gives 0 on the way in and 1 after the jump.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    // Lets libjpeg read the BGR bytes as they are, without swapping channels first. It has to
    // precede jpeg_set_defaults, which picks the file's colour space from it.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The working picture is bottom-up; JPEG rows go top-down.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<ptrdiff_t>(height - 1 - static_cast<int>(info.next_scanline)) * stride);
        // Each call advances next_scanline, which both selects the next source row and ends the
        // loop.
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
}

VideoSink::VideoSink(std::shared_ptr<LiveSession> session) : session_(std::move(session)) {}

VideoSink::~VideoSink()
{
    for (auto& presenter : presenters_)
        presenter.reset();
    CloseDecoder();
}

// A failure part way leaves the earlier allocations in the members for CloseDecoder to free. Call
// CloseDecoder before opening again, because the pointers are overwritten here without a check.
bool VideoSink::OpenDecoder()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    context_ = avcodec_alloc_context3(codec);
    decoded_ = av_frame_alloc();
    current_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !decoded_ || !current_ || !packet_)
        return false;
    // Parameter sets arrive in-band, in front of the first picture, so the decoder reads Annex B only.
    return avcodec_open2(context_, codec, nullptr) >= 0;
}

// Can run repeatedly or after a partial open, since the free calls accept null and the pointers
// end up null. Afterwards DecodeAndShow returns -1 for want of a context, and the still writers
// report kSaveNoPicture.
void VideoSink::CloseDecoder()
{
    sws_freeContext(callbackScaler_);
    callbackScaler_ = nullptr;
    av_freep(&callbackPicture_);
    av_packet_free(&packet_);
    av_frame_free(&decoded_);
    av_frame_free(&current_);
    avcodec_free_context(&context_);
    hasPicture_ = false;
}

const AVFrame* VideoSink::CurrentPicture() const
{
    return hasPicture_ ? current_ : nullptr;
}

int VideoSink::DecodeAndShow(const uint8_t* data, size_t length, int64_t pts)
{
    if (!context_)
        return -1;
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = static_cast<int>(length);
    packet_->pts = pts;
    packet_->dts = pts;
    const int sent = avcodec_send_packet(context_, packet_);
    // The packet only borrows the caller's bytes, so the pointer is dropped as soon as the decoder
    // has been given them.
    packet_->data = nullptr;
    packet_->size = 0;
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        vtrace("Error while decoding frame\n");
        return -1;
    }
    for (;;) {
        const int ret = avcodec_receive_frame(context_, decoded_);
        // One packet can yield no picture, one or several. EAGAIN means the decoder wants more
        // input; it is the normal way out, not an error.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0) {
            vtrace("Error while decoding frame\n");
            return -1;
        }
        // The receiving frame is emptied by every call; the current picture lives on in its own.
        av_frame_unref(current_);
        // Moves the reference without copying pixels. current_ has to be released first, because
        // the move overwrites it without freeing what it held.
        av_frame_move_ref(current_, decoded_);
        hasPicture_ = true;
        HandlePicture();
    }
}

void VideoSink::CreatePresenters(const HWND (&windows)[LiveSession::kWindowSlots])
{
    for (int i = 0; i < LiveSession::kWindowSlots; ++i) {
        // The old presenter of a slot goes before its successor is created, so the two never exist
        // together, and a slot whose window is now 0 ends up empty.
        presenters_[i].reset();
        if (windows[i] != 0)
            presenters_[i] = Presenter::Create(windows[i]);
    }
}

void VideoSink::ChooseLoopFilter(const AVFrame& frame, bool callbackPicture)
{
    // Left out only while every window shows the picture at most at a quarter of its area: there the
    // difference is not seen (at least 40 dB against the full decode at the window's size) and the
    // decode costs about a fifth less at 1080p. Key pictures keep it, so errors do not build up past
    // one group of pictures. A larger window, a part at 1:1, no window, or a callback picture (point
    // sampled, so it shows the picture's own pixels) gets the full decode.
    const int64_t quarter = static_cast<int64_t>(frame.width) * frame.height / 4;
    bool shown = false;
    bool onlySmall = !callbackPicture;
    for (const auto& presenter : presenters_) {
        // Empty slots and presenters that show nothing have no say. If no slot is left, shown
        // stays false and the full decode is kept.
        if (!presenter || presenter->ShownWidth() == 0)
            continue;
        shown = true;
        onlySmall = onlySmall && static_cast<int64_t>(presenter->ShownWidth()) * presenter->ShownHeight() <= quarter;
    }
    context_->skip_loop_filter = shown && onlySmall ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
}

bool VideoSink::BuildCallbackPicture(int width, int height)
{
    av_freep(&callbackPicture_);
    // Cleared together with the buffer, so after a failure the size is 0 x 0 and the pointer null,
    // which makes HandlePicture skip the callback.
    pictureWidth_ = pictureHeight_ = 0;
    // The limit keeps later int arithmetic in range: 16384 x 16384 x 3 is 805306368 bytes, with
    // rows of 49152.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        vtrace("Could not allocate picture\n");
        return false;
    }
    callbackPicture_ = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 3));
    if (!callbackPicture_) {
        vtrace("Could not allocate picture\n");
        return false;
    }
    pictureWidth_ = width;
    pictureHeight_ = height;
    return true;
}

void VideoSink::HandlePicture()
{
    const AVFrame& frame = *current_;
    Snapshot s;
    {
        // Held only for the copying. The notification, the hook, the drawing and the host's
        // callback all run after it is released.
        std::lock_guard lock(LiveSession::LiveLock());
        LiveSession& session = *session_;
        std::copy(std::begin(session.windows), std::end(session.windows), s.windows);
        s.windowsChanged = session.windowsChanged;
        // Cleared under the same lock that covers the copy of the windows, so a change made under
        // it later raises the flag again for the next picture.
        session.windowsChanged = false;
        s.positionSet = session.videoPosSet;
        s.x = session.videoX;
        s.y = session.videoY;
        s.callback = session.callback;
        s.user = session.callbackUser;
        s.width = session.callbackWidth;
        s.height = session.callbackHeight;
        s.handle = session.handle;
    }

    if (!firstPictureReported_) {
        firstPictureReported_ = true;
        session_->NotifyWindows(VISTREL_STATUS_FIRST_PICTURE);
    }

    bool rebuildCallback = false;
    if (frame.width != width_ || frame.height != height_) {
        width_ = frame.width;
        height_ = frame.height;
        if (firstPictureHook_) {
            // Moved out and emptied before the call, so later size changes, which come through
            // here too, find nothing to run.
            auto hook = std::move(firstPictureHook_);
            firstPictureHook_ = nullptr;
            hook();
        }
        CreatePresenters(s.windows);
        // The presenters were just made from this same snapshot; without this they would be torn
        // down and made again below.
        s.windowsChanged = false;
        rebuildCallback = true;
    }
    if (s.windowsChanged)
        CreatePresenters(s.windows);
    if (rebuildCallback || s.width != callbackWidth_ || s.height != callbackHeight_) {
        // The request is recorded before the attempt, so a size that fails is not tried again for
        // every picture, only when the request or the decoded size changes.
        callbackWidth_ = s.width;
        callbackHeight_ = s.height;
        // One zero is enough to select the decoded size for both dimensions: a request of 640 x 0
        // on 1920 x 1080 video gives 1920 x 1080.
        const bool decodedSize = callbackWidth_ == 0 || callbackHeight_ == 0;
        BuildCallbackPicture(decodedSize ? width_ : callbackWidth_, decodedSize ? height_ : callbackHeight_);
    }

    for (auto& presenter : presenters_) {
        if (!presenter)
            continue;
        if (s.positionSet)
            presenter->ShowFrameAt(frame, s.x, s.y);
        else
            presenter->ShowFrame(frame);
    }
    // Runs after the drawing, so it judges the sizes just shown, and before the returns below, so
    // it also takes effect without a callback.
    ChooseLoopFilter(frame, s.callback && callbackPicture_);

    if (!s.callback || !callbackPicture_)
        return;
    // Rebuilt only when a size or the pixel format changes.
    callbackScaler_ = sws_getCachedContext(callbackScaler_, frame.width, frame.height,
                                           static_cast<AVPixelFormat>(frame.format), pictureWidth_, pictureHeight_,
                                           AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    // sws_getCachedContext releases the old scaler when it replaces it, so storing its result
    // directly, even null, loses nothing.
    if (!callbackScaler_)
        return;
    const uint8_t* planes[4];
    int strides[4];
    FlipPlanes(frame, planes, strides);
    uint8_t* dst[4] = {callbackPicture_, nullptr, nullptr, nullptr};
    int dstStrides[4] = {pictureWidth_ * 3, 0, 0, 0};
    if (sws_scale(callbackScaler_, planes, strides, 0, frame.height, dst, dstStrides) <= 0)
        return;
    // Rows are packed at three bytes per pixel with no padding, bottom row first. The next picture
    // overwrites the same buffer, so the host has to copy what it wants to keep.
    s.callback(s.handle, callbackPicture_, pictureWidth_, pictureHeight_, s.user);
}

// Callers check hasPicture_ first and supply stride times height bytes. A scaler of its own leaves
// the callback's cached one untouched.
bool VideoSink::MakeWorkingPicture(uint8_t* pixels, int stride) const
{
    const AVFrame& frame = *current_;
    SwsContext* scaler = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                        frame.width, frame.height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr,
                                        nullptr);
    if (!scaler)
        return false;
    const uint8_t* planes[4];
    int strides[4];
    FlipPlanes(frame, planes, strides);
    uint8_t* dst[4] = {pixels, nullptr, nullptr, nullptr};
    int dstStrides[4] = {stride, 0, 0, 0};
    const bool ok = sws_scale(scaler, planes, strides, 0, frame.height, dst, dstStrides) > 0;
    sws_freeContext(scaler);
    // The scaler may write past the pixels of a row; the padding is zero.
    const int used = frame.width * 3;
    if (stride > used)
        for (int y = 0; y < frame.height; ++y)
            std::memset(pixels + static_cast<ptrdiff_t>(y) * stride + used, 0, static_cast<size_t>(stride - used));
    return ok;
}

int VideoSink::SaveBmp(const char* path)
{
    if (!hasPicture_ || !path)
        return kSaveNoPicture;
    const int w = current_->width;
    const int h = current_->height;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const int rowSize = ((3 * w + 3) / 4) * 4;
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(static_cast<size_t>(rowSize) * static_cast<size_t>(h), 0); // padding bytes stay zero
    } catch (const std::bad_alloc&) {
        vtrace("Could not allocate picture\n");
        return kSaveNoPicture;
    }
    if (!MakeWorkingPicture(pixels.data(), rowSize)) {
        vtrace("Could not allocate picture\n");
        return kSaveNoPicture;
    }
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    // A 1920 x 1080 picture has rows of 5760 bytes, so the file is 6220800 + 54 = 6220854 bytes
    // long.
    PutLe32(header + 2, static_cast<uint32_t>(54 + pixels.size()));
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, static_cast<uint32_t>(w));
    // A positive height tells BMP readers that the bottom row comes first, which is the order
    // MakeWorkingPicture produces.
    PutLe32(header + 22, static_cast<uint32_t>(h));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 24);
    PutLe32(header + 38, 100);
    PutLe32(header + 42, 100);
    return WriteFile(path, {{header, sizeof header}, {pixels.data(), pixels.size()}}) ? kSaveOk : kSaveFileFailed;
}

int VideoSink::SaveJpeg(int quality, const char* path)
{
    if (!hasPicture_ || !path)
        return kSaveNoPicture;
    const int w = current_->width;
    const int h = current_->height;
    const int rowSize = ((3 * w + 3) / 4) * 4;
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(static_cast<size_t>(rowSize) * static_cast<size_t>(h), 0);
    } catch (const std::bad_alloc&) {
        vtrace("Could not allocate picture\n");
        return kSaveNoPicture;
    }
    if (!MakeWorkingPicture(pixels.data(), rowSize)) {
        vtrace("Could not allocate picture\n");
        return kSaveNoPicture;
    }
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const bool encoded = EncodeJpeg(pixels.data(), w, h, rowSize, std::clamp(quality, 0, 100), &jpeg, &jpegSize);
    std::unique_ptr<unsigned char, void (*)(void*)> owned(jpeg, &std::free);
    // Shares the code of a failed write, yet path is untouched at this point: the file is opened
    // only once the whole JPEG is in memory.
    if (!encoded) {
        vtrace("JPEG encoding failed\n");
        return kSaveFileFailed;
    }
    return WriteFile(path, {{jpeg, jpegSize}}) ? kSaveOk : kSaveFileFailed;
}
