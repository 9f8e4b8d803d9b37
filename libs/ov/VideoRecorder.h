#pragma once
// A recording: sources, the file being written and its two threads. The file has a picture for
// every tick of the recorded rate by wall clock, each source showing the picture it took in that
// tick: the drawing thread takes the pictures by the times they were taken (so a thread that
// runs late on a busy machine still finds them) and draws them onto canvases, which the
// encoding thread encodes and writes.
// Threads: m_mutex guards the state, the sources' list and the start and stop times; the
// writer is the drawing thread's until it hands over the first picture, then the encoding
// thread's until that thread has ended, when the drawing thread finishes the file.
// m_pathMutex guards only the path the file took, and is never held while taking another lock.
#include "AudioCapture.h"
#include "EncodeQueue.h"
#include "FrameQueue.h"
#include "HandleTable.h"
#include "MediaWriter.h"
#include "FramePainter.h"
#include "ov.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace ov {

class VideoRecorder : public HandleObject {
public:
    enum class Prep { Ok, Params, NoSource, Path, Encoder, State };
    static constexpr int kStopTimeoutMs = 15000;

    // Registers the recorder so that a program ending with it running still
    // finishes its file.
    static std::shared_ptr<VideoRecorder> create();
    ~VideoRecorder() override;
    VideoRecorder(const VideoRecorder &) = delete;
    VideoRecorder &operator=(const VideoRecorder &) = delete;

    int removeAllSources();
    int addCameraSource(CamDevice dev, int x, int y, int width, int height);
    // A source filled through push() or pushedSlot().
    int addPushedSource(int x, int y, int width, int height);
    std::shared_ptr<FrameQueue> pushedSlot() const;
    // Every source's pictures turned by degrees (a multiple of 90, counter-clockwise);
    // -1 for another angle or once started.
    int setRotation(int degrees);

    // Width and height 0 x 0: the first picture's size. audioDevice indexes
    // AudioDeviceList; outside it, no audio.
    Prep prepare(const std::string &path, int audioDevice, int fps, int compression, int width, int height);
    int start();
    // 0 once the file is finished; -1 when it failed or did not finish within timeoutMs.
    int stop(int timeoutMs = kStopTimeoutMs);
    bool running() const { return m_running.load(); }
    // Why the recording ended by itself or could not be finished: 0 it did not, 1 the disk
    // or the file size limit is full, 2 the file could not be written whole, 3 the file was
    // no longer at its path when it was finished (the recording is lost), 4 it could not begin
    // when its first picture came (startFailure() says why; nothing was recorded).
    int writeFailure() const { return m_writeFailure.load(); }
    // Why the last prepare or start, or the beginning at the first picture, failed: 0 it did not
    // (or for the parameters or sources), 1 the disk or the file size limit has no room, 2 the
    // file cannot be made or written at the path, 4 the path names a file this account may not
    // replace (another account's, in a sticky folder), 5 the encoders refused the recording.
    // The log names the system's own cause.
    int startFailure() const { return m_startFailure.load(); }
    // The path the recording's file took once it began (another than the one asked when another
    // file took that first); empty before. Any thread.
    std::string path() const;
    // Where the file's timeline begins (the start as the caller saw it): a picture published on
    // pushedSlot() with its own time falls into the tick of that time. Any thread.
    std::chrono::steady_clock::time_point startedAt() const;

    // One picture for the pushed sources while running; -1 for bad input.
    int push(const void *rows, int bytes, int stride, int channels, bool bottomFirst);

    // Called by the drawing thread before each tick it draws (set before start): lets a test hold it.
    void setTickGate(std::function<void(int64_t tick)> gate) { m_tickGate = std::move(gate); }

private:
    VideoRecorder() = default;
    struct FrameFree {
        void operator()(AVFrame *frame) const;
    };
    struct Source {
        CamDevice dev = 0; // 0: pushed
        int x = 0, y = 0, width = 0, height = 0;
        std::shared_ptr<FrameQueue> slot = std::make_shared<FrameQueue>();
        // The drawing thread's: decodes, scales and turns the source's pictures.
        std::unique_ptr<FramePainter> painter = std::make_unique<FramePainter>();
    };
    enum class State { Idle, Prepared, Running, Finished };

    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
    // The drawing thread.
    void run();
    // The encoding thread: encodes and writes what run() queues until it ends.
    void encode();
    // Hands picture to the encoder for the ticks from..to; false when the encoder gave up.
    bool queueTicks(const AVFrame *picture, int64_t from, int64_t to);
    bool beginWriter(int width, int height);
    // The size of the first picture any source has, turned; false while none has one.
    bool firstPictureSize(int *width, int *height) const;
    using Taken = std::vector<std::pair<Source *, std::shared_ptr<RecordFrame>>>;
    // Draws the pictures the sources took in tick onto a canvas; null when none took one.
    const AVFrame *drawTick(int64_t tick);
    // Draws the pictures taken onto a canvas and gives them back; null when none could be drawn.
    const AVFrame *drawTaken(Taken &taken);
    // Whether every source has handed over the pictures taken before end (m_mutex held).
    bool sourcesReached(std::chrono::steady_clock::time_point end) const;
    // At the stop: the pictures taken before it still waiting, each queued at a tick of its own from
    // tick on (tick then past them); false when the encoder gave up.
    bool drawLeftBefore(std::chrono::steady_clock::time_point stopAt, int64_t &tick);
    // A canvas nobody reads any more, with the last picture's content where sources keep theirs.
    AVFrame *freeCanvas();
    // After beginWriter() failed for a width x height picture: why, logged with the system's own
    // cause; a startFailure() class.
    int beginFailure(int width, int height) const;
    // The canvas rectangle s is drawn into (even).
    void rectOf(const Source &s, int *x, int *y, int *w, int *h) const;
    // Scales f into the canvas rectangle x, y, w, h (even), turned by m_turns; false when it could not.
    bool place(Source &s, const RecordFrame &f, AVFrame *canvas, int x, int y, int w, int h);
    void pumpAudio(double seconds, bool final);
    void detachSources();

    mutable std::mutex m_mutex;
    // Guards m_takenPath only; taken alone.
    mutable std::mutex m_pathMutex;
    std::string m_takenPath;
    std::condition_variable m_cv;
    State m_state = State::Idle;
    bool m_stopRequested = false;
    // The file's timeline runs from the start to the stop as the caller saw them, not as
    // the recording thread was scheduled.
    std::chrono::steady_clock::time_point m_startAt;
    std::chrono::steady_clock::time_point m_stopAt;
    bool m_done = false;
    bool m_finishOk = false;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_writeFailure{0};
    std::atomic<int> m_startFailure{0};
    std::vector<std::shared_ptr<Source>> m_sources;

    // Set by prepare, used by the recording thread.
    MediaWriter m_writer;
    std::string m_path;
    std::string m_audioPcm;
    bool m_audio = false;
    int m_fps = 10;
    int m_compression = 2;
    int m_width = 0;
    int m_height = 0;
    int m_writerWidth = 0; // the file's picture size once begun
    int m_writerHeight = 0;
    int m_turns = 0; // quarter turns counter-clockwise, 0..3

    AudioCapture m_capture;
    std::vector<int16_t> m_audioBuf;
    int64_t m_audioWritten = 0;

    // The drawing thread's, while it runs.
    std::chrono::steady_clock::time_point m_t0;
    std::vector<FramePtr> m_canvases;
    const AVFrame *m_last = nullptr; // the canvas last handed to the encoder
    bool m_drawn = false;            // a source's picture has been drawn
    int64_t m_held = 0;              // ticks before the first picture, drawn with it
    int64_t m_repeated = 0;          // ticks queued without a new picture of any source
    int64_t m_ticksQueued = 0;
    std::unique_ptr<EncodeQueue> m_encodeQueue;
    int64_t m_encoded = 0;           // ticks the encoding thread has written (its own)
    std::function<void(int64_t)> m_tickGate;
    std::mutex m_joinMutex;
    std::thread m_thread;
};

} // namespace ov
