#include "ScreenGrabber.h"

#include "ov.h"

extern "C" {
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace vidra {
namespace {

// FFmpeg's device library (x11grab) is loaded when the first grab is opened, neither at the
// program's start nor when its recorder is made: it brings some eighty shared libraries of its
// own (players, filters, sound servers) that nothing before a recording uses, and loading them
// was a good part of the start.
void RegisterDevices()
{
#define VIDRA_STRINGIZE(x) #x
#define VIDRA_SONAME(major) "libavdevice.so." VIDRA_STRINGIZE(major)
    // Kept for the process's life: the formats it registers are FFmpeg's from now on.
    void *library = dlopen(VIDRA_SONAME(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_GLOBAL);
#undef VIDRA_SONAME
#undef VIDRA_STRINGIZE
    using Register = void (*)();
    const auto registerAll = library ? reinterpret_cast<Register>(dlsym(library, "avdevice_register_all")) : nullptr;
    if (!registerAll) {
        ovWriteInfo(1, "vidra: FFmpeg's device library did not load (%s): no screen grabbing", dlerror());
        return;
    }
    registerAll();
}

} // namespace

ScreenGrabber::~ScreenGrabber()
{
    stop();
    closeInput();
}

void ScreenGrabber::closeInput()
{
    // FFmpeg's libraries are opened at the first call into them: a grabber that never grabbed
    // (the screen-recording frame made with the window) calls none, and so opens none at the end.
    if (m_input)
        avformat_close_input(&m_input);
}

int ScreenGrabber::interrupted(void *self)
{
    return static_cast<ScreenGrabber *>(self)->m_stop.load() ? 1 : 0;
}

bool ScreenGrabber::open(const std::string &display, int left, int top, int width, int height, int fps)
{
    stop();
    closeInput();
    static std::once_flag devices;
    std::call_once(devices, RegisterDevices);
    const AVInputFormat *x11 = av_find_input_format("x11grab");
    if (!x11)
        return false;
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "video_size", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 0);
    av_dict_set(&opts, "framerate", std::to_string(fps).c_str(), 0);
    const std::string url = display + "+" + std::to_string(left) + "," + std::to_string(top);
    m_input = avformat_alloc_context();
    if (!m_input) {
        av_dict_free(&opts);
        return false;
    }
    m_input->interrupt_callback = {&ScreenGrabber::interrupted, this};
    const int r = avformat_open_input(&m_input, url.c_str(), x11, &opts);
    av_dict_free(&opts);
    if (r < 0 || m_input->nb_streams < 1) {
        avformat_close_input(&m_input);
        return false;
    }
    const AVCodecParameters *par = m_input->streams[0]->codecpar;
    m_width = par->width;
    m_height = par->height;
    m_format = par->format;
    return m_width == width && m_height == height && m_format >= 0;
}

void ScreenGrabber::start(std::shared_ptr<ov::FrameQueue> target)
{
    stop();
    if (!m_input)
        return;
    m_target = std::move(target);
    m_stop.store(false);
    m_thread = std::thread(&ScreenGrabber::run, this);
}

void ScreenGrabber::stop()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void ScreenGrabber::run()
{
    AVPacket *pkt = av_packet_alloc();
    const int stride = av_image_get_linesize(AVPixelFormat(m_format), m_width, 0);
    bool logged = false;
    while (pkt && !m_stop.load()) {
        // Returns within one frame period (x11grab paces itself), or at once when interrupted.
        const int r = av_read_frame(m_input, pkt);
        if (r < 0) {
            if (!logged && !m_stop.load())
                ovWriteInfo(3, "screen grab failed (%d); the last picture stays", r);
            logged = true;
            if (r == AVERROR_EOF || r == AVERROR_EXIT)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (stride > 0 && pkt->size >= stride * m_height) {
            auto f = m_target->acquire(m_width, m_height, m_format, stride);
            std::memcpy(f->data.data(), pkt->data, size_t(stride) * m_height);
            m_target->publish(std::move(f));
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
}

} // namespace vidra
