#include "ZelcorDecodeJob.h"

#include "ZelcorControl.h"
#include "ZelcorThumbView.h"

#include "PictureDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

ZelcorDecodeJob::ZelcorDecodeJob(std::shared_ptr<ZelcorControl> control, uint64_t itemId,
                                 uint64_t generation, QByteArray path, QSize box)
    : control_(std::move(control)), itemId_(itemId), generation_(generation), path_(std::move(path)),
      box_(box)
{
}

void ZelcorDecodeJob::run()
{
    if (control_->generation() != generation_)
        return;
    Result result = decode(path_, box_);
    if (control_->generation() != generation_)
        return;
    const uint64_t id = itemId_;
    const uint64_t generation = generation_;
    control_->post([id, generation, result = std::move(result)](ZelcorThumbView* view) {
        view->applyDecoded(id, generation, result.picture, result.image);
    });
}

bool ZelcorDecodeJob::knownImageSuffix(const QByteArray& path)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    const QByteArray suffix = QFileInfo(QFile::decodeName(path)).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && formats.contains(suffix);
}

ZelcorDecodeJob::Result ZelcorDecodeJob::decode(const QByteArray& path, QSize box)
{
    PictureDecoder::Options options;
    options.target = box;
    options.fitTarget = true;
    const PictureDecoder::Result decoded = PictureDecoder::readFile(path, options);
    Result result;
    // A pipe or a device under a picture's name is no picture; a file that no format knows is
    // one when its name says so.
    result.picture = decoded.outcome != PictureDecoder::Outcome::Unreadable
                     && (decoded.outcome != PictureDecoder::Outcome::NotAPicture || knownImageSuffix(path));
    if (decoded.ok())
        result.image = decoded.image;
    return result;
}
