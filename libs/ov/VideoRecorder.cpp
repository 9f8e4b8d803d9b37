#include "VideoRecorder.h"

#include "AudioDeviceList.h"
#include "DeviceManager.h"
#include "FramePainter.h"
#include "RecordTee.h"
#include "RecordFrame.h"
#include "RecorderRegistry.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace ov {

namespace {
constexpr int kMaxSide = 8192;
// Without any picture by the stop, the file gets the record's default size.
constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;
// What a crash or a power cut may lose, at most (plus the encoder's delay and kGather).
constexpr std::chrono::milliseconds kFlushEvery{500};
// A tick is drawn this long after it ended: a picture the camera took in it that its thread
// handed over late still shows in it.
constexpr std::chrono::milliseconds kGather{100};
// A camera's pictures come through its capture and frame threads, which a busy machine may hold up
// for longer than kGather: a tick waits up to this long past its end until each source has handed
// over every picture taken in it, looking this often.
constexpr std::chrono::milliseconds kLateWait{1000};
constexpr std::chrono::milliseconds kLateLook{5};
// A picture taken up to this part of a tick before the tick still shows in it (the camera's
// pictures and the ticks drift against each other); older ones that were never shown go.
constexpr double kEarliestTicks = 0.75;
// The longest the drawing thread waits for a canvas or for room with the encoder; then it goes on
// (a canvas queued all the same).
constexpr std::chrono::seconds kMaxBehind{2};
// Drawing further behind than this leaves the pictures of the ticks passed out rather than lag
// without end (a stop waits for what is drawn and encoded by then); a thread held up for less
// draws every picture still waiting once it runs again.
constexpr std::chrono::seconds kMaxLag{4};
// How long the ticks wait for the first picture before they are recorded black.
constexpr std::chrono::duration<double> kFirstPictureWait{2.0};
// Canvases the drawing and the encoding thread pass between them.
constexpr size_t kCanvases = 4;
// How often the encoding thread looks at the clock while nothing is queued.
constexpr std::chrono::milliseconds kIdleLook{200};

int failureOf(int avError)
{
    // FFmpeg's error codes are negated errno values.
    const int e = -avError;
    if (e == ENOENT)
        return 3;
    return FreshFile::noRoom(e) ? 1 : 2;
}

// The classes of startFailure().
constexpr int kStartNoRoom = 1;
constexpr int kStartCannotWrite = 2;
constexpr int kStartNameRefused = 4;
constexpr int kStartEncoders = 5;
// writeFailure(): the recording could not begin at its first picture.
constexpr int kWriteNotBegun = 4;
} // namespace

std::shared_ptr<VideoRecorder> VideoRecorder::create()
{
    auto &registry = RecorderRegistry::instance();
    std::shared_ptr<VideoRecorder> r(new VideoRecorder());
    registry.add(r);
    return r;
}

void VideoRecorder::FrameFree::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

VideoRecorder::~VideoRecorder()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopRequested)
            m_stopAt = std::chrono::steady_clock::now();
        m_stopRequested = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    detachSources();
}

void VideoRecorder::detachSources()
{
    for (auto &s : m_sources)
        if (s->dev)
            RecordTee::instance().detach(s->slot);
}

int VideoRecorder::removeAllSources()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Running)
        return -1;
    detachSources();
    m_sources.clear();
    return 0;
}

int VideoRecorder::addCameraSource(CamDevice dev, int x, int y, int width, int height)
{
    if (dev == 0 || x < 0 || y < 0 || width < 0 || height < 0)
        return -1;
    std::lock_guard lock(m_mutex);
    if (m_state == State::Running)
        return -1;
    auto s = std::make_shared<Source>();
    *s = Source{dev, x, y, width, height};
    const auto device = DeviceManager::instance().device(dev);
    RecordTee::instance().attach(dev, device ? device->source() : nullptr, s->slot);
    m_sources.push_back(std::move(s));
    return 0;
}

int VideoRecorder::addPushedSource(int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return -1;
    std::lock_guard lock(m_mutex);
    if (m_state == State::Running)
        return -1;
    auto s = std::make_shared<Source>();
    *s = Source{0, x, y, width, height};
    m_sources.push_back(std::move(s));
    return 0;
}

std::chrono::steady_clock::time_point VideoRecorder::startedAt() const
{
    std::lock_guard lock(m_mutex);
    return m_startAt;
}

std::shared_ptr<FrameQueue> VideoRecorder::pushedSlot() const
{
    std::lock_guard lock(m_mutex);
    for (const auto &s : m_sources)
        if (s->dev == 0)
            return s->slot;
    return nullptr;
}

int VideoRecorder::setRotation(int degrees)
{
    if (degrees % 90 != 0)
        return -1;
    std::lock_guard lock(m_mutex);
    if (m_state == State::Running || m_state == State::Finished)
        return -1;
    m_turns = ((degrees / 90) % 4 + 4) % 4;
    return 0;
}

VideoRecorder::Prep VideoRecorder::prepare(const std::string &path, int audioDevice, int fps, int compression,
                                           int width, int height)
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Running || m_state == State::Finished)
        return Prep::State;
    if (fps < 1 || fps > 60 || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return Prep::Params;
    // Odd sizes are rounded down; a side that vanishes (or only one side 0) is refused.
    width &= ~1;
    height &= ~1;
    if ((width == 0) != (height == 0))
        return Prep::Params;
    if (m_sources.empty())
        return Prep::NoSource;
    if (path.empty())
        return Prep::Path;
    const auto devices = AudioDeviceList::devices();
    const bool audio = audioDevice >= 0 && audioDevice < int(devices.size());
    m_startFailure.store(0);
    switch (m_writer.create(path, audio)) {
    case MediaWriter::Error::Path: {
        const int e = m_writer.fileError();
        ovWriteInfo(3, "recorder: %s cannot be made (%s)", path.c_str(), std::strerror(e));
        m_startFailure.store(FreshFile::noRoom(e) ? kStartNoRoom : kStartCannotWrite);
        m_state = State::Idle;
        return Prep::Path;
    }
    case MediaWriter::Error::Encoder:
        ovWriteInfo(3, "recorder: no encoder for %s", path.c_str());
        m_startFailure.store(kStartEncoders);
        m_state = State::Idle;
        return Prep::Encoder;
    case MediaWriter::Error::None:
        break;
    }
    m_path = path;
    m_audio = audio;
    m_audioPcm = audio ? devices[size_t(audioDevice)].pcm : std::string();
    m_fps = fps;
    m_compression = std::clamp(compression, 0, 4);
    m_width = width;
    m_height = height;
    m_state = State::Prepared;
    return Prep::Ok;
}

int VideoRecorder::start()
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Prepared)
        return -1;
    if (m_width > 0 && !beginWriter(m_width, m_height)) {
        m_startFailure.store(beginFailure(m_width, m_height));
        m_writer.discard();
        m_state = State::Idle;
        return -1;
    }
    if (m_audio && !m_audioPcm.empty() && !m_capture.start(m_audioPcm))
        ovWriteInfo(3, "recorder: audio device %s cannot be opened; recording silence", m_audioPcm.c_str());
    m_stopRequested = false;
    m_done = false;
    for (const auto &source : m_sources)
        source->slot->setRecording(true);
    m_state = State::Running;
    m_running.store(true);
    m_startAt = std::chrono::steady_clock::now();
    m_thread = std::thread(&VideoRecorder::run, this);
    return 0;
}

int VideoRecorder::stop(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Finished)
        return m_finishOk ? 0 : -1;
    if (m_state != State::Running)
        return -1;
    if (!m_stopRequested)
        m_stopAt = std::chrono::steady_clock::now();
    m_stopRequested = true;
    m_cv.notify_all();
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done; }))
        return -1;
    lock.unlock();
    {
        std::lock_guard join(m_joinMutex);
        if (m_thread.joinable())
            m_thread.join();
    }
    lock.lock();
    m_state = State::Finished;
    return m_finishOk ? 0 : -1;
}

bool VideoRecorder::beginWriter(int width, int height)
{
    m_writerWidth = width;
    m_writerHeight = height;
    if (!m_writer.begin(width, height, m_fps, m_compression))
        return false;
    std::lock_guard lock(m_pathMutex);
    m_takenPath = m_writer.path();
    return true;
}

std::string VideoRecorder::path() const
{
    std::lock_guard lock(m_pathMutex);
    return m_takenPath;
}

int VideoRecorder::beginFailure(int width, int height) const
{
    if (const int e = m_writer.fileError()) {
        ovWriteInfo(3, "recorder: %s cannot take its name (%s)", m_path.c_str(), std::strerror(e));
        // A sticky folder keeps another account's file there from being replaced.
        return e == EPERM ? kStartNameRefused : FreshFile::noRoom(e) ? kStartNoRoom : kStartCannotWrite;
    }
    if (const int error = m_writer.writeError()) {
        ovWriteInfo(3, "recorder: %s cannot be written (%s)", m_path.c_str(), std::strerror(-error));
        return FreshFile::noRoom(-error) ? kStartNoRoom : kStartCannotWrite;
    }
    ovWriteInfo(3, "recorder: the encoders refuse %dx%d for %s", width, height, m_path.c_str());
    return kStartEncoders;
}

int VideoRecorder::push(const void *rows, int bytes, int stride, int channels, bool bottomFirst)
{
    if (!rows || (channels != 1 && channels != 3) || stride < channels || bytes <= 0 || bytes % stride != 0)
        return -1;
    if (!m_running.load())
        return -1;
    const int width = stride / channels;
    const int height = bytes / stride;
    if (width > kMaxSide || height > kMaxSide)
        return -1;
    std::vector<std::shared_ptr<FrameQueue>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &s : m_sources)
            if (s->dev == 0)
                targets.push_back(s->slot);
    }
    if (targets.empty())
        return -1;
    const auto *src = static_cast<const uint8_t *>(rows);
    const int format = channels == 1 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
    for (const auto &slot : targets) {
        auto f = slot->acquire(width, height, format, stride);
        for (int y = 0; y < height; ++y) {
            const int from = bottomFirst ? height - 1 - y : y;
            std::memcpy(f->data.data() + size_t(y) * stride, src + size_t(from) * stride, size_t(stride));
        }
        slot->publish(std::move(f));
    }
    return 0;
}

bool VideoRecorder::firstPictureSize(int *width, int *height) const
{
    for (const auto &s : m_sources)
        if (const auto first = s->slot->newest()) {
            const bool across = m_turns % 2 != 0;
            *width = across ? first->height : first->width;
            *height = across ? first->width : first->height;
            return true;
        }
    return false;
}

AVFrame *VideoRecorder::freeCanvas()
{
    const auto free = [&]() -> AVFrame * {
        for (const auto &c : m_canvases)
            if (c.get() != m_last && av_frame_is_writable(c.get()))
                return c.get();
        return nullptr;
    };
    AVFrame *canvas = free();
    if (!canvas && m_canvases.size() < kCanvases) {
        m_canvases.emplace_back(MediaWriter::newPicture(m_writerWidth, m_writerHeight));
        canvas = m_canvases.back().get();
        if (!canvas)
            m_canvases.pop_back();
    }
    // All of them still with the encoder: wait until it lets one go.
    if (!canvas && !m_canvases.empty() && m_encodeQueue->waitFor([&] { return free() != nullptr; }, kMaxBehind))
        canvas = free();
    return canvas;
}

void VideoRecorder::rectOf(const Source &s, int *x, int *y, int *w, int *h) const
{
    *x = s.x & ~1; // on even coordinates (4:2:0 chroma)
    *y = s.y & ~1;
    *w = s.width;
    *h = s.height;
    if (*w == 0 && *h == 0) {
        *x = *y = 0;
        *w = m_writerWidth;
        *h = m_writerHeight;
    }
    *w = std::min(*w, m_writerWidth - *x) & ~1;
    *h = std::min(*h, m_writerHeight - *y) & ~1;
}

const AVFrame *VideoRecorder::drawTick(int64_t tick)
{
    using clock = std::chrono::steady_clock;
    const auto at = [&](double ticks) {
        return m_t0 + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(ticks / m_fps));
    };
    const auto from = at(double(tick) - kEarliestTicks), until = at(double(tick + 1));
    Taken taken;
    for (const auto &s : m_sources)
        // The first picture: what the camera showed when the recording began.
        if (auto f = m_drawn ? s->slot->take(from, until) : s->slot->takeNewest(until))
            taken.emplace_back(s.get(), std::move(f));
    return drawTaken(taken);
}

bool VideoRecorder::sourcesReached(std::chrono::steady_clock::time_point end) const
{
    return std::all_of(m_sources.begin(), m_sources.end(), [&](const auto &s) { return s->slot->reached(end); });
}

bool VideoRecorder::drawLeftBefore(std::chrono::steady_clock::time_point stopAt, int64_t &tick)
{
    if (!m_drawn)
        return true;
    // Two pictures taken in one tick show a tick late each until a tick without one; at the stop
    // such a picture still waits. Each gets a tick of its own (a few at most: a picture more than
    // a tick late is not kept waiting).
    for (int extra = 0; extra < m_fps; ++extra) {
        Taken taken;
        for (const auto &s : m_sources)
            if (auto f = s->slot->take(std::chrono::steady_clock::time_point::min(), stopAt))
                taken.emplace_back(s.get(), std::move(f));
        if (taken.empty())
            return true;
        const AVFrame *picture = drawTaken(taken);
        if (picture && !queueTicks(picture, tick, tick))
            return false;
        ++tick;
    }
    return true;
}

const AVFrame *VideoRecorder::drawTaken(Taken &taken)
{
    if (taken.empty())
        return nullptr;
    AVFrame *canvas = freeCanvas();
    // One source over the whole picture redraws all of it; otherwise the sources without a new
    // picture keep theirs.
    if (canvas && m_last && canvas != m_last) {
        int x, y, w, h;
        rectOf(*m_sources.front(), &x, &y, &w, &h);
        if (m_sources.size() != 1 || x != 0 || y != 0 || w != canvas->width || h != canvas->height)
            av_frame_copy(canvas, m_last);
    }
    int placed = 0;
    for (auto &[source, frame] : taken) {
        int x, y, w, h;
        rectOf(*source, &x, &y, &w, &h);
        if (canvas && w > 0 && h > 0)
            placed += place(*source, *frame, canvas, x, y, w, h);
        source->slot->release(std::move(frame));
    }
    // Only damaged frames: the canvas holds an older picture; the tick keeps the last one.
    return placed > 0 ? canvas : nullptr;
}

bool VideoRecorder::place(Source &s, const RecordFrame &f, AVFrame *canvas, int x, int y, int w, int h)
{
    uint8_t *at[3];
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1; // 4:2:0 chroma
        at[plane] = canvas->data[plane] + (y >> shift) * canvas->linesize[plane] + (x >> shift);
    }
    return s.painter->paint(f, w, h, m_turns, at, canvas->linesize);
}

bool VideoRecorder::queueTicks(const AVFrame *picture, int64_t from, int64_t to)
{
    for (int64_t t = from; t <= to; ++t) {
        const EncodeQueue::Push pushed = m_encodeQueue->push(picture, t, kMaxBehind);
        if (pushed == EncodeQueue::Push::Closed)
            return false;
        m_ticksQueued += pushed == EncodeQueue::Push::Queued;
    }
    m_last = picture;
    return true;
}

void VideoRecorder::pumpAudio(double seconds, bool final)
{
    if (!m_writer.hasAudio())
        return;
    const int64_t target = int64_t(seconds * AudioCapture::kRate);
    int64_t want = target - m_audioWritten;
    if (want <= 0)
        return;
    m_audioBuf.resize(size_t(want) * AudioCapture::kChannels);
    const size_t got = m_capture.take(m_audioBuf.data(), size_t(want));
    if (got > 0) {
        m_writer.writeAudio(m_audioBuf.data(), int(got));
        m_audioWritten += int64_t(got);
    }
    // A silent or failed device: fill the gap so sound stays in step with the picture,
    // leaving a little slack for a live device's next period.
    const int64_t lag = target - m_audioWritten;
    const int64_t slack = final ? 0 : AudioCapture::kRate / 10;
    if (final || lag > AudioCapture::kRate / 4) {
        const int64_t fill = lag - slack;
        if (fill > 0) {
            m_audioBuf.assign(size_t(fill) * AudioCapture::kChannels, 0);
            m_writer.writeAudio(m_audioBuf.data(), int(fill));
            m_audioWritten += fill;
        }
    }
}

void VideoRecorder::run()
{
    // Named, so a measurement can tell the recording's threads from the program's.
    pthread_setname_np(pthread_self(), "ov-record");
    using clock = std::chrono::steady_clock;
    {
        std::lock_guard lock(m_mutex);
        m_t0 = m_startAt;
    }
    const auto due = [&](int64_t tick) {
        return m_t0 + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(double(tick) / m_fps));
    };
    m_canvases.clear();
    m_last = nullptr;
    m_drawn = false;
    m_encoded = 0;
    m_repeated = 0;
    m_ticksQueued = 0;
    // Two seconds of ticks at most between the threads; pictures shown for several ticks are
    // queued by reference, so the canvases bound the memory.
    m_encodeQueue = std::make_unique<EncodeQueue>(size_t(m_fps) * 2);
    std::thread encoder(&VideoRecorder::encode, this);
    int64_t tick = 0;
    bool failed = false;
    for (;;) {
        bool stopping = false;
        clock::time_point stopAt;
        {
            std::unique_lock lock(m_mutex);
            // A tick is drawn once it is over and the pictures taken in it have come.
            for (;;) {
                const clock::time_point end = m_stopRequested ? std::min(due(tick + 1), m_stopAt) : due(tick + 1);
                const clock::time_point wake = end + kGather, latest = end + kLateWait;
                const clock::time_point now = clock::now();
                if (now >= wake && (now >= latest || sourcesReached(end)))
                    break;
                // A stop asked meanwhile may bring the end forward.
                m_cv.wait_until(lock, now < wake ? wake : std::min(now + kLateLook, latest));
            }
            stopping = m_stopRequested;
            stopAt = m_stopAt;
        }
        if (m_tickGate)
            m_tickGate(tick);
        int64_t stopTick = -1;
        if (stopping) {
            // The file ends at the stop as the caller saw it, with every picture taken before it.
            stopTick = int64_t(std::chrono::duration<double>(std::max(stopAt, m_t0) - m_t0).count() * m_fps);
            if (tick > stopTick) {
                failed = !drawLeftBefore(stopAt, tick);
                break;
            }
        }
        if (m_encodeQueue->closed())
            break; // the file cannot be written
        // Far behind (the machine stalled, or too busy for seconds on end): on with the ticks of
        // now, so a stop never waits for more than a few seconds of work. The ticks passed meanwhile
        // repeat the last picture: the file keeps time, with no hole in it.
        if (const auto now = clock::now(); now - (due(tick + 1) + kGather) > kMaxLag) {
            int64_t recent = int64_t(std::chrono::duration<double>(now - kGather - m_t0).count() * m_fps) - 1;
            if (stopping)
                recent = std::min(recent, stopTick);
            if (recent > tick && m_drawn) {
                if (!queueTicks(m_last, tick, recent - 1))
                    break;
                m_repeated += recent - tick;
            }
            tick = std::max(tick, recent);
        }
        if (!m_writer.begun()) {
            // The size comes from the first picture.
            int width = 0, height = 0;
            if (!firstPictureSize(&width, &height)) {
                ++tick;
                continue;
            }
            const int w = std::max(2, width & ~1), h = std::max(2, height & ~1);
            if (!beginWriter(w, h)) {
                m_startFailure.store(beginFailure(w, h));
                m_writeFailure.store(kWriteNotBegun);
                failed = true;
                break;
            }
        }
        // Before the first picture the ticks wait, and it stands for the time before it; a camera
        // that gives none for a while is recorded black meanwhile, as it is.
        const AVFrame *picture = drawTick(tick);
        bool black = false;
        if (!picture && !m_drawn && double(tick + 1) / m_fps >= kFirstPictureWait.count()) {
            picture = freeCanvas(); // black: nothing was drawn on the canvases yet
            black = true;
        }
        if (picture) {
            if (!queueTicks(picture, m_drawn ? tick : 0, tick))
                break;
            // The ticks before the first picture show it (or black) as well.
            m_repeated += m_drawn ? 0 : tick + (black ? 1 : 0);
            m_drawn = true;
        } else if (m_drawn) {
            if (!queueTicks(m_last, tick, tick))
                break;
            ++m_repeated;
        }
        ++tick;
    }
    // No picture came by the stop: black for the whole time, so the file still plays for it.
    if (!failed && !m_drawn && !m_encodeQueue->closed()) {
        if (m_writer.begun() || beginWriter(kFallbackWidth, kFallbackHeight)) {
            m_canvases.emplace_back(MediaWriter::newPicture(m_writerWidth, m_writerHeight));
            if (m_canvases.back() && queueTicks(m_canvases.back().get(), 0, std::max<int64_t>(tick - 1, 0)))
                m_repeated += std::max<int64_t>(tick, 1);
        }
    }
    m_encodeQueue->end();
    encoder.join();
    // A camera late or silent shows in the file as repeats: said, so a short recording is explained.
    if (m_repeated > 0)
        ovWriteInfo(3, "recorder: %s: %lld of %lld pictures repeat the one before (no new picture came in time)",
                    m_path.c_str(), static_cast<long long>(m_repeated), static_cast<long long>(m_ticksQueued));
    uint64_t late = 0, overflowed = 0;
    for (const auto &source : m_sources) {
        const FrameQueue::LeftOut out = source->slot->leftOut();
        late += out.late;
        overflowed += out.overflowed;
    }
    if (late + overflowed > 0)
        ovWriteInfo(3, "recorder: %s: %llu camera pictures came after their tick was drawn, %llu were beyond the "
                    "waiting room; left out", m_path.c_str(), static_cast<unsigned long long>(late),
                    static_cast<unsigned long long>(overflowed));
    m_last = nullptr;
    m_canvases.clear();
    for (const auto &source : m_sources) {
        source->slot->setRecording(false);
        source->slot->clear();
    }
    if (const int error = m_writer.writeError(); error != 0 && m_writeFailure.load() != kWriteNotBegun) {
        ovWriteInfo(4, "recorder: writing %s failed (%s); the recording ends", m_path.c_str(),
                    std::strerror(-error));
        m_writeFailure.store(failureOf(error));
    }
    m_capture.stop();
    bool ok = false;
    if (m_writer.begun()) {
        pumpAudio(double(m_encoded) / m_fps, true);
        ok = m_writer.finish();
    }
    // A recording that never began was said as such.
    if (!ok && m_writeFailure.load() != kWriteNotBegun) {
        const int error = m_writer.writeError();
        ovWriteInfo(4, "recorder: %s could not be finished (%s)", m_path.c_str(),
                    error ? std::strerror(-error) : "the encoder failed");
        // Said why, so the caller tells the user the recording was not saved whole.
        int none = 0;
        m_writeFailure.compare_exchange_strong(none, error ? failureOf(error) : 2);
    }
    m_running.store(false);
    {
        std::lock_guard lock(m_mutex);
        m_finishOk = ok;
        m_done = true;
    }
    m_cv.notify_all();
}

void VideoRecorder::encode()
{
    pthread_setname_np(pthread_self(), "ov-encode");
    using clock = std::chrono::steady_clock;
    auto flushedAt = clock::now();
    // The writer is the drawing thread's until the first picture comes (it may begin it).
    bool writing = false;
    for (;;) {
        EncodeQueue::Entry entry;
        bool idle = false;
        if (m_encodeQueue->pop(entry, kIdleLook, &idle)) {
            writing = true;
            m_writer.writeVideo(entry.picture, entry.pts);
            m_encodeQueue->done(entry);
            m_encoded = entry.pts + 1;
            pumpAudio(double(m_encoded) / m_fps, false);
        } else if (!idle) {
            break; // the drawing thread has ended
        }
        if (!writing)
            continue;
        if (clock::now() - flushedAt >= kFlushEvery) {
            m_writer.flushToDisk();
            flushedAt = clock::now();
        }
        // A full disk ends the recording at once; what is on disk stays playable.
        if (m_writer.writeError() != 0) {
            m_encodeQueue->close();
            break;
        }
    }
}

} // namespace ov
