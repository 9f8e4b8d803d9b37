#include "PreviewThread.h"

#include "Image.h"
#include "ImageOps.h"
#include "MjpegDecoder.h"
#include "RecordTee.h"
#include "YuyvConverter.h"

#include <chrono>
#include <pthread.h>
#include <thread>
#include <vector>

namespace ov {

namespace {
// How often the view shows a picture while a recording is behind.
constexpr std::chrono::milliseconds kBehindViewEvery{250};
} // namespace

PreviewThread::PreviewThread(CamDevice dev, std::shared_ptr<CameraSource> source, std::unique_ptr<FrameStream> stream,
                             OvFrameCallback callback, GoneHandler onGone, std::function<bool()> predecessorEnded)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->predecessorEnded = std::move(predecessorEnded);
    m_shared->dev = dev;
    m_shared->source = std::move(source);
    m_shared->stream = std::move(stream);
    m_shared->callback = callback;
    m_shared->onGone = std::move(onGone);
    m_thread = std::thread(&PreviewThread::run, m_shared);
}

PreviewThread::~PreviewThread()
{
    if (onThread()) {
        // The last owner let go inside the callback: nobody else can join.
        m_shared->stop.store(true);
        m_thread.detach();
        return;
    }
    shutdown();
}

void PreviewThread::shutdown()
{
    m_shared->stop.store(true);
    m_shared->stream->interrupt();
    m_shared->frames.close();
    if (onThread())
        return;
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

std::function<bool()> PreviewThread::endedProbe() const
{
    return [finished = m_shared->finished] { return finished->load(); };
}

uint64_t PreviewThread::delivered() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->delivered;
}

uint64_t PreviewThread::waitDelivered(uint64_t target, int timeoutMs) const
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return m_shared->delivered >= target || m_shared->ended.load(); });
    return m_shared->delivered;
}

void PreviewThread::capture(std::shared_ptr<Shared> s)
{
    pthread_setname_np(pthread_self(), "ov-capture");
    while (!s->stop.load()) {
        RawFrame raw;
        const auto r = s->stream->read(raw, 200);
        if (r == FrameStream::Read::Timeout)
            continue;
        if (r == FrameStream::Read::Gone) {
            s->gone.store(true);
            break;
        }
        if (r == FrameStream::Read::Error) {
            // Already logged by the stream; do not spin on a failing camera.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (s->paused.load() || s->stop.load()) {
            s->stream->done(raw);
            continue;
        }
        // A stream that does not say when the camera took it: when it was read.
        if (raw.at == std::chrono::steady_clock::time_point{})
            raw.at = std::chrono::steady_clock::now();
        auto copy = s->frames.copyOf(raw);
        s->stream->done(raw);
        if (copy)
            s->frames.push(std::move(copy));
    }
    s->frames.close();
}

void PreviewThread::run(std::shared_ptr<Shared> s)
{
    // Named, so a measurement can tell the camera's thread from the program's.
    pthread_setname_np(pthread_self(), "ov-preview");
    std::thread capturing(&PreviewThread::capture, s);
    MjpegDecoder decoder;
    std::shared_ptr<Image> spare; // a frame image the last callback left alone, reused
    bool damagedBurst = false;
    int n = 0;
    uint64_t droppedSeen = 0;
    // A preview restarted from inside the last one's callback waits until that
    // callback has returned, so callbacks of one device never overlap.
    while (s->predecessorEnded && !s->predecessorEnded() && !s->stop.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<std::unique_ptr<RawFrameQueue::Copy>> batch;
    std::chrono::steady_clock::time_point lastShownAt{};
    while (!s->stop.load()) {
        batch.clear();
        if (!s->frames.takeAll(batch, std::chrono::milliseconds(200))) {
            if (s->gone.load() && s->frames.closed()) {
                ovWriteInfo(3, "camera %s: gone while streaming", s->source->info().displayName.c_str());
                s->ended.store(true);
                if (s->onGone)
                    s->onGone(s->source);
                break;
            }
            continue;
        }
        if (const uint64_t dropped = s->frames.dropped(); dropped != droppedSeen) {
            ovWriteInfo(3, "camera %s: %llu frame(s) dropped, the program fell behind",
                        s->source->info().displayName.c_str(), static_cast<unsigned long long>(dropped - droppedSeen));
            droppedSeen = dropped;
        }
        // The recordings get every frame as it came (their own thread converts it); the view gives
        // way: a frame taken more than a frame before the newest waiting one is not converted.
        const auto newestAt = batch.back()->raw.at;
        const int fps = s->stream->fps() > 0 ? s->stream->fps() : 30;
        const auto stale = std::chrono::microseconds(1500000 / fps);
        const bool asked = s->stream->everyFrameAsked();
        for (size_t i = 0; i < batch.size(); ++i) {
            auto copy = std::move(batch[i]);
            const RawFrame &raw = copy->raw;
            bool shown = asked || newestAt - raw.at < stale;
            const bool live = !s->paused.load() && !s->stop.load();
            // Recorders copy the frame first: the program's callback may change it in place.
            const size_t recordingWaits = live ? RecordTee::instance().offer(s->dev, s->source, raw) : 0;
            // A recording half a second behind: the view takes only the newest picture now and
            // then, and leaves the cores to it.
            if (shown && !asked && recordingWaits > size_t(fps / 2) &&
                (i + 1 < batch.size() || raw.at - lastShownAt < kBehindViewEvery))
                shown = false;
            if (shown && live)
                lastShownAt = raw.at;
            if (shown && live) {
                std::shared_ptr<Image> img = spare && spare->width() == raw.width &&
                                                     spare->height() == raw.height && spare->channels() == 3
                                                 ? std::move(spare)
                                                 : std::make_shared<Image>();
                spare.reset();
                bool ok = raw.bytes > 0 && (!img->empty() || img->allocate(raw.width, raw.height, 3));
                if (ok && raw.format == 1) {
                    ok = raw.bytes >= size_t(raw.stride) * raw.height && raw.stride >= raw.width * 2 &&
                         raw.width % 2 == 0;
                    if (ok)
                        YuyvConverter::toBgr(raw.data, raw.stride, raw.width, raw.height, img->data(), img->stride());
                } else if (ok) {
                    ok = decoder.decode(raw.data, raw.bytes, raw.width, raw.height, img->data(), img->stride());
                }
                const int format = raw.format;
                s->frames.release(std::move(copy));
                if (!ok) {
                    if (!damagedBurst)
                        ovWriteInfo(3, "camera %s: damaged frame dropped (%s)", s->source->info().displayName.c_str(),
                                    format == 2 ? decoder.error().c_str() : "short frame");
                    damagedBurst = true;
                } else {
                    damagedBurst = false;
                    const CamImage h = addImage(img);
                    ++n;
                    if (h) {
                        if (s->callback)
                            s->callback(s->dev, h, n);
                        HandleTable::instance().remove<Image>(h);
                    }
                    if (img.use_count() == 1)
                        spare = std::move(img);
                }
            } else {
                s->frames.release(std::move(copy));
            }
            {
                std::lock_guard lock(s->mutex);
                ++s->delivered;
            }
            s->cv.notify_all();
        }
    }
    s->stop.store(true);
    s->stream->interrupt();
    capturing.join();
    s->ended.store(true);
    s->finished->store(true);
    s->cv.notify_all();
}

} // namespace ov
