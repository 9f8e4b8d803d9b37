#include "ZelcorDecodeJob.h"

#include "ZelcorControl.h"
#include "ZelcorThumbView.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    Result result;
    // Opened by its bytes, so a name that is not valid in any encoding still
    // reads; without blocking, so a pipe or device cannot hold the thread.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
    const bool knownSuffix = knownImageSuffix(path);
    const QByteArray suffix = QFileInfo(QFile::decodeName(path)).suffix().toLower().toLatin1();

    QImageReader reader(&file, knownSuffix ? suffix : QByteArray());
    result.picture = knownSuffix || reader.canRead();
    if (!result.picture)
        return result;

    const QSize size = reader.size();
    if (size.isValid()) {
        if (qint64(size.width()) * size.height() > kMaxSourcePixels)
            return result;
        if (size.width() > box.width() || size.height() > box.height())
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return result;
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.image = std::move(image);
    return result;
}
