/*
 * Stores the camera size in the picture's own text as width, "x", height, and reads it back;
 * anything it cannot parse yields the picture's own size.
 */
#include "ReducedFrame.h"

#include <QString>

namespace {
QString Key()
{
    return QStringLiteral("CameraSize");
}
} // namespace

void ReducedFrame::Mark(QImage &image, QSize cameraSize)
{
    if (!image.isNull() && cameraSize.isValid() && cameraSize != image.size())
        image.setText(Key(), QStringLiteral("%1x%2").arg(cameraSize.width()).arg(cameraSize.height()));
}

QSize ReducedFrame::CameraSize(const QImage &image)
{
    const QString text = image.isNull() ? QString() : image.text(Key());
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    // An unmarked picture gives -1 here, and "x720" gives 0 because the width is missing.
    if (x <= 0)
        return image.size();
    bool wide = false, high = false;
    const QSize size(text.left(x).toInt(&wide), text.mid(x + 1).toInt(&high));
    return wide && high && size.isValid() ? size : image.size();
}
