/*
 * Copies the video stream of the input named in VISTREL_OPENRECORD_URL to 222.mp4 without
 * re-encoding, on a detached thread. Start counts the run and launches it; Run then moves packets
 * until a read fails or stop_ is set. Stop just raises that flag, so a caller that needs the file
 * finished must follow it with WaitIdle. running_ and pictures_ change under mutex_, and the two
 * waits sleep on them.
 */
#include "live/OpenRecordTest.h"

#include "common/TraceSink.h"

#include <cstdlib>
#include <system_error>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

OpenRecordTest& OpenRecordTest::Instance()
{
    // Never destroyed, since a detached thread may still use it while the process exits.
    static OpenRecordTest& test = *new OpenRecordTest();
    return test;
}

int OpenRecordTest::Start()
{
    stop_ = false;
    {
        std::lock_guard lock(mutex_);
        // Counted before the thread exists, so a WaitIdle right after Start cannot return too
        // early.
        ++running_;
        pictures_ = 0;
    }
    try {
        std::thread([this] {
            Run();
            {
                std::lock_guard lock(mutex_);
                --running_;
            }
            idle_.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        vtrace("Failed to create thread\n");
        std::lock_guard lock(mutex_);
        --running_;
        return -1;
    }
    return 0;
}

void OpenRecordTest::Stop()
{
    stop_ = true;
}

bool OpenRecordTest::WaitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
}

bool OpenRecordTest::WaitWritten(int pictures, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [this, pictures] { return pictures_ >= pictures; });
}

// libavformat polls this during blocking I/O, and a nonzero result aborts the call, so Stop also
// ends a stalled read.
int OpenRecordTest::Interrupt(void* opaque)
{
    return static_cast<OpenRecordTest*>(opaque)->stop_.load() ? 1 : 0;
}

void OpenRecordTest::Run()
{
    const char* url = std::getenv("VISTREL_OPENRECORD_URL");
    if (!url || !*url)
        return;
    AVFormatContext* input = avformat_alloc_context();
    if (!input)
        return;
    input->interrupt_callback = {&OpenRecordTest::Interrupt, this};
    // A failed open frees the context itself, so there is nothing to close.
    if (avformat_open_input(&input, url, nullptr, nullptr) < 0) {
        vtrace("could not open input file\n");
        return;
    }
    AVFormatContext* output = nullptr;
    int videoIndex = -1;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        vtrace("could not find stream info\n");
    } else if ((videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) < 0) {
        vtrace("didn't find any video stream\n");
    } else if (avformat_alloc_output_context2(&output, nullptr, nullptr, "222.mp4") >= 0) {
        AVStream* in = input->streams[videoIndex];
        AVStream* out = avformat_new_stream(output, nullptr);
        bool ok = out && avcodec_parameters_copy(out->codecpar, in->codecpar) >= 0;
        if (ok) {
            // The input container's tag may not be valid in MP4; 0 lets the muxer choose one.
            out->codecpar->codec_tag = 0;
            out->time_base = in->time_base;
            vtrace("time_base.num = %d time_base.den = %d\n", in->time_base.num, in->time_base.den);
            ok = avio_open(&output->pb, "222.mp4", AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
        }
        AVPacket* packet = ok ? av_packet_alloc() : nullptr;
        for (int frame = 0; packet && !stop_; ++frame) {
            if (av_read_frame(input, packet) < 0)
                break;
            if (packet->stream_index == videoIndex) {
                packet->stream_index = 0;
                // Writing the header may change the output's time base. A timestamp of 3000 at
                // 1/90000 becomes 512 at 1/15360.
                av_packet_rescale_ts(packet, in->time_base, out->time_base);
                packet->pos = -1;
                vtrace("frame %d\n", frame);
                // Takes over the packet's data and leaves it blank, so the unref below matters for
                // packets of other streams.
                if (av_interleaved_write_frame(output, packet) >= 0) {
                    {
                        std::lock_guard lock(mutex_);
                        ++pictures_;
                    }
                    written_.notify_all();
                }
            }
            av_packet_unref(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A packet exists only if the header was written, and a trailer may be written only after
        // a header.
        if (packet) {
            av_packet_free(&packet);
            av_write_trailer(output);
        }
        if (output->pb)
            avio_closep(&output->pb);
        avformat_free_context(output);
    }
    avformat_close_input(&input);
}
