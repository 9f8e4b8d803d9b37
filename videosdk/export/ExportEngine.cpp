#include "export/ExportEngine.h"

#include "common/TraceSink.h"
#include "store/RecordTime.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kFrameBuffer = 2 * 1024 * 1024;
// A picture never needs more: a damaged table of equal timestamps must not grow it without end.
constexpr size_t kPictureLimit = 64 * 1024 * 1024;
}

ExportEngine::ExportEngine(const std::atomic<bool>& stop, Progress progress)
    : stop_(stop), progress_(std::move(progress))
{
    picture_.reserve(kFrameBuffer);
}

int ExportEngine::OpenNode(const RecordNodeRow& row)
{
    if (store_.OpenReadOnly(row) != 0)
        return -1;
    if (!store_.TimesKnown()) {
        vtrace("record node %lld: when its frames were recorded is unknown: skipped\n", static_cast<long long>(row.id));
        store_.Close();
        return -1;
    }
    return 0;
}

int64_t ExportEngine::CountFrames(const std::optional<SYSTEMTIME>& start, const std::optional<SYSTEMTIME>& end) const
{
    if (!store_.IsOpen())
        return 0;
    const int64_t ns = RecordTimeToTime64(store_.StartTime());
    const int64_t ne = RecordTimeToTime64(store_.EndTime());
    const int64_t s = start ? RecordTimeToTime64(*start) : ns;
    const int64_t e = end ? RecordTimeToTime64(*end) : ne;
    const int64_t before = s > ns ? s - ns : 0;
    const int64_t after = ne > e ? ne - e : 0;
    const double frames = static_cast<double>(ne - ns - before - after) * store_.FrameRate();
    return frames > 0 ? static_cast<int64_t>(frames) : 0;
}

int ExportEngine::BeginExport(const std::string& path)
{
    writer_.SetRate(store_.FrameRate());
    keyFrameSeen_ = false;
    unitsRead_ = 0;
    lastPercent_ = 0;
    havePicture_ = false;
    const int opened = writer_.Open(path);
    writerFailed_ = opened != 0;
    return opened;
}

int ExportEngine::FlushPicture(int64_t total)
{
    if (!havePicture_)
        return 0;
    havePicture_ = false;
    keyFrameSeen_ = keyFrameSeen_ || pictureKey_;
    // Pictures before the first key frame count for the progress but are not written.
    if (keyFrameSeen_ &&
        writer_.WriteFrame(picture_.data(), picture_.size(), pictureDelay_, pictureKey_) < 0) {
        writerFailed_ = true;
        return -6;
    }
    // Reported once the picture is in the file: a stop at this message keeps it.
    unitsRead_ += pictureUnits_;
    if (total > 0) {
        // 100 is kept for the end: it tells the host the file is complete.
        const int percent = static_cast<int>(std::min<int64_t>(unitsRead_ * 100 / total, 99));
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            vtrace("%d\n", percent);
            progress_(percent);
        }
    }
    return 0;
}

int ExportEngine::ExportNode(const std::optional<SYSTEMTIME>& start, const std::optional<SYSTEMTIME>& end,
                             int64_t total)
{
    if (!store_.IsOpen() || !writer_.IsOpen() || writerFailed_)
        return -1;
    const int64_t ns = RecordTimeToTime64(store_.StartTime());
    const int64_t ne = RecordTimeToTime64(store_.EndTime());
    if (!writer_.HeaderWritten()) {
        // A node starts with a key frame, usually behind its parameter sets.
        const uint8_t* first = nullptr;
        uint32_t firstSize = 0;
        if (store_.PeekFrame(&first, &firstSize) == 0)
            writer_.OfferParameterSets(first, firstSize);
    }
    if (start && RecordTimeToTime64(*start) > ns) {
        // Starts at the key frame at or after the start; none in this node: nothing to take from it.
        if (store_.Seek(*start) != 0)
            return 2;
    }
    int64_t limit = -1;
    if (end && RecordTimeToTime64(*end) < ne)
        limit = static_cast<int64_t>(static_cast<double>(RecordTimeToTime64(*end) - ns) * store_.FrameRate());

    havePicture_ = false;
    for (;;) {
        if (stop_.load())
            return 0; // a picture still being gathered may lack slices: it is left out
        const uint8_t* data = nullptr;
        uint32_t size = 0, type = 0, timestamp = 0, delay = 0;
        const int read = store_.ReadFrameUntil(&data, &size, &type, &timestamp, &delay, limit);
        if (read != 0) {
            const int flushed = FlushPicture(total);
            return flushed < 0 ? flushed : read;
        }
        if (havePicture_ && (timestamp != pictureTimestamp_ || picture_.size() + size > kPictureLimit)) {
            const int flushed = FlushPicture(total);
            if (flushed < 0)
                return flushed;
        }
        if (!havePicture_) {
            picture_.clear();
            pictureTimestamp_ = timestamp;
            pictureDelay_ = 0;
            pictureUnits_ = 0;
            pictureKey_ = false;
            havePicture_ = true;
        }
        picture_.insert(picture_.end(), data, data + size);
        pictureDelay_ += delay;
        ++pictureUnits_;
        pictureKey_ = pictureKey_ || type == 5;
    }
}

int ExportEngine::EndExport()
{
    const int closed = writer_.Close();
    store_.Close();
    return closed;
}
