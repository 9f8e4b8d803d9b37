#include "ZelcorDecodeJob.h"

#include "ZelcorControl.h"
#include "ZelcorThumbView.h"

#include "PictureDecoder.h"
#include "PictureHeader.h"
#include "PictureStream.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

ZelcorDecodeJob::ZelcorDecodeJob(std::shared_ptr<ZelcorControl> control, int row, uint64_t generation,
                                 ZelcorThumbKey key, QSize box)
    : control_(std::move(control)), row_(row), generation_(generation), key_(std::move(key)), box_(box)
{
}

ZelcorDecodeJob::Step ZelcorDecodeJob::run(bool inHeavyLane, std::stop_token stop)
{
    if (control_->generation() != generation_ || stop.stop_requested())
        return Step::Done;
    if (!inHeavyLane && isHeavy(key_.path))
        return Step::Heavy;
    // The first time, a picture whose memory the others hold gives its thread back at once and goes
    // behind the pictures queued after it, which may need less; then it waits for the memory.
    Result result = decode(key_.path, box_, stop,
                           inHeavyLane || turnedAway_ ? PictureMemoryGate::kWait : std::chrono::milliseconds(0));
    if (control_->generation() != generation_ || stop.stop_requested())
        return Step::Done;
    if (result.busy) {
        turnedAway_ = true;
        return Step::Again;
    }
    control_->post([row = row_, generation = generation_, key = key_, result = std::move(result)](ZelcorThumbView* view) {
        view->applyDecoded(row, generation, key, result.picture, result.image);
    });
    return Step::Done;
}

bool ZelcorDecodeJob::isHeavy(const QByteArray& path)
{
    // Opened without blocking and only when a regular file: a FIFO under a picture's name is never
    // waited on.
    PictureStream stream(path);
    if (!stream.isOpen())
        return false;
    const PictureHeader header = PictureHeader::read(stream);
    if (!header.readable())
        return false;
    const qint64 pixels = qint64(header.size().width()) * header.size().height();
    if (header.format() == PictureHeader::Format::Jpeg)
        return pixels > kHeavyJpegPixels;
    // More than the decoder takes on: refused at once in the ordinary lane.
    const qint64 bytes = header.fullDecodeBytes();
    return bytes > kHeavyBytes && bytes <= PictureDecoder::kMemoryBudget;
}

bool ZelcorDecodeJob::knownImageSuffix(const QByteArray& path)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    const QByteArray suffix = QFileInfo(QFile::decodeName(path)).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && formats.contains(suffix);
}

ZelcorDecodeJob::Result ZelcorDecodeJob::decode(const QByteArray& path, QSize box, std::stop_token stop,
                                                std::chrono::milliseconds memoryWait)
{
    PictureDecoder::Options options;
    options.target = box;
    options.fitTarget = true;
    options.thumbnail = true;
    options.stop = std::move(stop);
    options.memoryWait = memoryWait;
    const PictureDecoder::Result decoded = PictureDecoder::readFile(path, options);
    Result result;
    result.busy = decoded.outcome == PictureDecoder::Outcome::Busy;
    // A pipe or a device under a picture's name is no picture; a file that no format knows is
    // one when its name says so.
    result.picture = decoded.outcome != PictureDecoder::Outcome::Unreadable
                     && (decoded.outcome != PictureDecoder::Outcome::NotAPicture || knownImageSuffix(path));
    if (decoded.ok())
        result.image = decoded.image;
    return result;
}
