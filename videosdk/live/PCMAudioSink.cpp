/*
 * Converts the audio payloads of a live stream to PCM and plays them from a separate thread. The
 * calling thread converts a payload into conversion_ and writes it to the ring; the audio thread
 * reads fixed blocks and pads them with silence. Both hold the same Shared object, whose mutex
 * guards the playing, quit and done flags, while the ring has its own lock. createNew fills Shared
 * before starting the thread, and the destructor sets quit and waits for done.
 */
#include "live/PCMAudioSink.h"

#include "common/TraceSink.h"

#include <algorithm>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavcodec/packet.h>
}

// Mu-law bytes travel inverted, so the complement is split into sign, 3-bit exponent and 4-bit
// mantissa, and kBias gives the start of each exponent's segment. Byte 0x00 becomes 0xFF: exponent
// 7, mantissa 15, (15 << 10) + 16764 = 32124, negated by the sign bit. Byte 0xFF gives 0.
int16_t MuLawToLinear(uint8_t byte)
{
    static const int kBias[8] = {0, 132, 396, 924, 1980, 4092, 8316, 16764};
    const uint8_t u = static_cast<uint8_t>(~byte);
    const int exponent = (u >> 4) & 0x07;
    const int mantissa = u & 0x0F;
    const int magnitude = (mantissa << (exponent + 3)) + kBias[exponent];
    return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

PCMAudioSink::PCMAudioSink(Mode mode, const PcmFormat& format)
    : mode_(mode), format_(format), shared_(std::make_shared<Shared>())
{
}

std::unique_ptr<PCMAudioSink> PCMAudioSink::createNew(const AVCodecParameters* codecpar)
{
    return createNew(codecpar, nullptr);
}

std::unique_ptr<PCMAudioSink> PCMAudioSink::createNew(const AVCodecParameters* codecpar,
                                                      std::unique_ptr<AudioOut> out)
{
    if (!codecpar || codecpar->sample_rate <= 0)
        return nullptr;
    Mode mode;
    PcmFormat format;
    switch (codecpar->codec_id) {
    case AV_CODEC_ID_PCM_MULAW:
        mode = kPcmu;
        format.bitsPerSample = 16;
        break;
    case AV_CODEC_ID_PCM_S16BE:
        mode = kL16;
        format.bitsPerSample = 16;
        break;
    case AV_CODEC_ID_PCM_U8:
        mode = kL8;
        format.bitsPerSample = 8;
        break;
    default:
        return nullptr;
    }
    format.channels = std::clamp(codecpar->ch_layout.nb_channels, 1, 8);
    format.sampleRate = codecpar->sample_rate;

    std::unique_ptr<PCMAudioSink> sink(new PCMAudioSink(mode, format));
    Shared& shared = *sink->shared_;
    shared.out = out ? std::move(out) : AudioOut::Create(format, kBlockBytes, kBlocks);
    shared.silence = format.SilenceByte();
    // 250 ms of output, whole sample frames.
    const size_t align = static_cast<size_t>(format.BlockAlign());
    // The ring must hold at least one block, because Read refuses a request above the capacity.
    // 8000 Hz mono 16-bit gives 16000 bytes a second and a ring of 4000; 2000 Hz mono 8-bit would
    // give 500 and is raised to 1000.
    const size_t capacity = std::max(static_cast<size_t>(format.BytesPerSecond()) / 4 / align * align, kBlockBytes);
    shared.ring.Init(capacity);
    // As large as the ring, so a converted payload never exceeds what Write accepts.
    sink->conversion_.resize(capacity);
    sink->thread_ = std::thread(&PCMAudioSink::DSoundThread, sink->shared_);
    return sink;
}

PCMAudioSink::~PCMAudioSink()
{
    bool ended;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->quit = true;
        shared_->wake.notify_all();
        ended = shared_->wake.wait_for(lock, kStopWait, [this] { return shared_->done; });
    }
    if (ended) {
        thread_.join(); // only returning remains
    } else {
        // An output stuck in the driver must not hold the session: the thread ends by itself.
        vtrace("Audio Thread not exit. it will exit by self.\n");
        // The thread's own shared_ptr keeps Shared alive after the sink is gone.
        thread_.detach();
    }
}

size_t PCMAudioSink::RingCapacity() const
{
    return shared_->ring.Capacity();
}

void PCMAudioSink::Consume(const AVPacket& packet)
{
    if (packet.data && packet.size > 0)
        afterGettingFrame(packet.data, static_cast<size_t>(packet.size));
}

void PCMAudioSink::afterGettingFrame(const uint8_t* payload, size_t size)
{
    const size_t capacity = conversion_.size();
    size_t bytes = 0;
    // Only the newest 250 ms can stay in the ring: older parts of a long payload are dropped here.
    switch (mode_) {
    case kPcmu: {
        // Each byte becomes two output bytes, so a 4000-byte ring takes the last 2000 bytes of a
        // payload.
        const size_t count = std::min(size, capacity / 2);
        const uint8_t* in = payload + (size - count);
        for (size_t i = 0; i < count; ++i) {
            const uint16_t sample = static_cast<uint16_t>(MuLawToLinear(in[i]));
            conversion_[2 * i] = static_cast<uint8_t>(sample & 0xFF);
            conversion_[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
        }
        bytes = 2 * count;
        break;
    }
    case kL16: {
        // An odd last byte is half a sample and is left out: 5 bytes count as 4.
        const size_t whole = size & ~size_t{1};
        const size_t count = std::min(whole, capacity);
        const uint8_t* in = payload + (whole - count);
        for (size_t i = 0; i + 1 < count; i += 2) {
            conversion_[i] = in[i + 1]; // network order to little-endian
            conversion_[i + 1] = in[i];
        }
        bytes = count;
        break;
    }
    case kL8: {
        const size_t count = std::min(size, capacity);
        std::copy(payload + (size - count), payload + size, conversion_.begin());
        bytes = count;
        break;
    }
    }
    if (bytes == 0)
        return;
    shared_->ring.Write(conversion_.data(), bytes);
    // The flag follows the write, so the woken thread finds audio in the ring. It is not cleared
    // again; later gaps play as silence.
    std::lock_guard lock(shared_->mutex);
    if (!shared_->playing) {
        shared_->playing = true;
        shared_->wake.notify_all();
    }
}

void PCMAudioSink::DSoundThread(std::shared_ptr<Shared> shared)
{
    std::vector<uint8_t> block(kBlockBytes);
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            // Silent until the first payload; without an output, until the end.
            while (!shared->quit && (!shared->playing || !shared->out))
                shared->wake.wait_for(lock, std::chrono::seconds(1));
            if (shared->quit)
                break;
        }
        const int got = shared->ring.Read(block.data(), block.size());
        const size_t filled = got > 0 ? static_cast<size_t>(got) : 0;
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(filled), block.end(), shared->silence);
        // Called without the mutex, so a slow output does not hold up new payloads or the quit
        // request. After a failure out is null, and the loop waits at its top until quit.
        if (shared->out->WriteBlock(block.data(), block.size()) != 0) {
            vtrace("audio output failed; the stream goes on without sound\n");
            std::lock_guard lock(shared->mutex);
            shared->out.reset();
        }
    }
    vtrace("[%ld] quit dsound thread.\n", static_cast<long>(syscall(SYS_gettid)));
    std::lock_guard lock(shared->mutex);
    shared->done = true;
    shared->wake.notify_all();
}
