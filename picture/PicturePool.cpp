#include "PicturePool.h"

#include <mutex>
#include <new>
#include <utility>
#include <vector>

struct PicturePool::Shared
{
    std::mutex mutex; // guards spare and rowBytes; a picture's rows return from any thread
    std::vector<std::unique_ptr<uchar[]>> spare;
    qsizetype rowBytes = 0; // the size of every spare block
};

namespace {

// What a picture out of the pool carries to its cleanup: its rows and the way back.
struct Lent
{
    std::shared_ptr<PicturePool::Shared> pool;
    std::unique_ptr<uchar[]> rows;
    qsizetype bytes = 0;
};

} // namespace

PicturePool::PicturePool()
    : m_shared(std::make_shared<Shared>())
{
}

PicturePool::~PicturePool() = default;

QImage PicturePool::Take(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype line = (qsizetype(size.width()) * bits + 31) / 32 * 4;
    const qsizetype bytes = line * size.height();
    auto lent = std::make_unique<Lent>();
    lent->pool = m_shared;
    lent->bytes = bytes;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->rowBytes != bytes) {
            m_shared->spare.clear(); // another size from here on
            m_shared->rowBytes = bytes;
        }
        if (!m_shared->spare.empty()) {
            lent->rows = std::move(m_shared->spare.back());
            m_shared->spare.pop_back();
        }
    }
    if (!lent->rows)
        lent->rows.reset(new (std::nothrow) uchar[size_t(bytes)]); // left uncleared: it is written whole
    if (!lent->rows)
        return {};
    const auto giveBack = [](void *info) {
        std::unique_ptr<Lent> back(static_cast<Lent *>(info));
        std::lock_guard lock(back->pool->mutex);
        if (back->pool->rowBytes == back->bytes && back->pool->spare.size() < size_t(kSpare))
            back->pool->spare.push_back(std::move(back->rows));
    };
    uchar *rows = lent->rows.get();
    QImage image(rows, size.width(), size.height(), line, format, giveBack, lent.get());
    if (image.isNull())
        return {}; // lent and its rows go with it
    lent.release(); // the picture's from here: its last copy gives it back
    return image;
}
