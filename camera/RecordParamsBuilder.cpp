/*
 * Builds zeroed parameter blocks with default values, copies paths into their fixed fields and
 * works out recording sizes. It holds no state, so callers overwrite the defaults they need.
 */
#include "RecordParamsBuilder.h"

#include <algorithm>
#include <cstring>

VideoCapParams RecordParamsBuilder::VideoDefaults()
{
    VideoCapParams p{};
    p.audioDevice = -1;
    p.frameRate = 10;
    p.compression = 2;
    p.width = 800;
    p.height = 600;
    p.reserved1 = 1;
    p.reserved2 = 0;
    return p;
}

ScreenRecParams RecordParamsBuilder::ScreenDefaults()
{
    ScreenRecParams p{};
    p.audioDevice = -1;
    p.frameRate = 10;
    p.left = 0;
    p.top = 0;
    p.width = 800;
    p.height = 600;
    p.compression = 2;
    p.window = 0;
    return p;
}

bool RecordParamsBuilder::SetPath(char (&field)[260], const QString &path)
{
    std::memset(field, 0, sizeof field);
    const QByteArray bytes = path.toUtf8();
    // Counted in UTF-8 bytes, not characters; the cleared field supplies the terminating zero.
    if (bytes.size() > kMaxPathBytes)
        return false;
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return true;
}

QSize RecordParamsBuilder::FitRecordSize(QSize picture)
{
    const qint64 w = picture.width(), h = picture.height();
    // An empty size comes back unchanged, which also keeps the divisions below from a zero side.
    if (w <= 0 || h <= 0 || (w <= kMaxRecordWidth && h <= kMaxRecordHeight))
        return picture;
    // Whole-number arithmetic: 3264 x 2448 gives exactly 1440 x 1080.
    if (w * kMaxRecordHeight > h * kMaxRecordWidth)
        return QSize(kMaxRecordWidth, std::max(2, int(h * kMaxRecordWidth / w) & ~1));
    // For 1000 x 1600 the width comes to 675 and is cleared to the even 674; the minimum of 2
    // stops a very thin picture from reaching 0.
    return QSize(std::max(2, int(w * kMaxRecordHeight / h) & ~1), kMaxRecordHeight);
}

bool RecordParamsBuilder::AboveRecordLimit(QSize camera)
{
    return camera.width() > kMaxRecordWidth || camera.height() > kMaxRecordHeight;
}
