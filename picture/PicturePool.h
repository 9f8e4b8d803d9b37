#pragma once
// Pictures made frame after frame at one size, in rows that are reused: a picture's rows come
// back to the pool when its last copy is gone, on whatever thread that is, so a stream of frames
// neither maps fresh memory (nor has the kernel clear it) for every frame. The pool may go first:
// rows still out are freed with their last copy. Take on one thread at a time.
#include <QImage>
#include <QSize>

#include <memory>

class PicturePool
{
public:
    // Rows kept for reuse beyond those in use.
    static constexpr int kSpare = 3;

    PicturePool();
    ~PicturePool();
    PicturePool(const PicturePool &) = delete;
    PicturePool &operator=(const PicturePool &) = delete;

    // A picture of size and format whose pixels are left as they were (the caller writes them
    // all); null when there is no memory for it.
    QImage Take(QSize size, QImage::Format format);

    // The spare rows, shared with the pictures out of the pool.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
