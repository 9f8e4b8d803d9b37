#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVStream;

// Writes recorded H.264 pictures into a file without decoding them: the stream is declared H.264 with
// the picture size the first key frame's SPS gives and, as extradata, that SPS and PPS; the key frame's
// arrival writes the header. One sample per picture, timestamps from the summed delays.
class Mp4Writer {
public:
    static constexpr int kTimeBase = 90000;

    Mp4Writer() = default;
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    void SetRate(float rate);
    // 0; -1 no output context; -2 no stream; -4 the file cannot be opened.
    int Open(const std::string& path);
    // 0 written; 1 not written (no key frame yet); -5 header failed; -6 the write failed; -1 not open.
    int WriteFrame(const uint8_t* data, size_t size, uint32_t delayMs, bool keyFrame);
    // Parameter sets for a first key frame that carries none (cameras often send them only once):
    // the SPS and PPS found in unit are kept unless some were kept already.
    void OfferParameterSets(const uint8_t* unit, size_t size);
    // 0 when a complete file was written; -1 when nothing or only part of it could be written.
    int Close();

    bool IsOpen() const { return context_ != nullptr; }
    bool HeaderWritten() const { return headerWritten_; }
    int64_t SamplesWritten() const { return samples_; }

private:
    int WriteHeader(const uint8_t* keyFrame, size_t size);
    // SPS and PPS of unit in Annex B form; empty unless both are there.
    static std::vector<uint8_t> ParameterSets(const uint8_t* unit, size_t size);
    // The picture size of a key frame (its slices behind the SPS and PPS); false when it cannot be read.
    static bool PictureSize(const std::vector<uint8_t>& keyFrame, int& width, int& height);
    void Free();

    float rate_ = 0.0f;
    AVFormatContext* context_ = nullptr;
    AVStream* stream_ = nullptr;
    bool fileOpen_ = false;
    bool headerWritten_ = false;
    bool failed_ = false;
    int64_t counterMs_ = 0;
    int64_t baseMs_ = 0;
    int64_t lastDts_ = INT64_MIN;
    int64_t samples_ = 0;
    std::vector<uint8_t> offered_;
};
