#include "QImageWidget.h"

#include "BrowserLog.h"
#include "PictureDecoder.h"
#include "RasterHelpers.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

QImageWidget::QImageWidget(QWidget *parent)
    : QWidget(parent)
{
    m_viewBox = rect();
}

void QImageWidget::setPath(const QString &path)
{
    m_path = path;
    m_viewBox = rect();
    m_panX = 0;
    m_panY = 0;
}

// Decodes once per path and file change, on a thread of the loader's. The picture is never drawn
// larger than the magnified box (four times the pane), so a larger file is decoded at that size.
void QImageWidget::refreshPicture()
{
    const QFileInfo info(m_path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 bytes = info.exists() ? info.size() : -1;
    const QSize limit = size() * 4;
    const bool samePicture = m_path == m_decodedPath && modified == m_decodedModified && bytes == m_decodedBytes;
    if (samePicture && limit == m_decodedFor)
        return;
    m_decodedPath = m_path;
    m_decodedModified = modified;
    m_decodedBytes = bytes;
    m_decodedFor = limit;
    // A larger pane shows the picture it has until the larger decode arrives.
    if (!samePicture) {
        m_picture = QImage();
        m_fullSize = QSize();
    }
    if (m_path.isEmpty()) {
        m_loader.cancel();
        return;
    }
    ++m_decodes;
    PictureDecoder::Options options;
    options.target = limit;
    options.fitTarget = true;
    const QString path = m_path;
    m_loader.load(path, options, [this, path](PictureDecoder::Result decoded) {
        if (!decoded.ok()) {
            qCWarning(lcBrowser, "preview: cannot load %s: %s", qPrintable(path), qPrintable(decoded.why));
            return;
        }
        m_picture = std::move(decoded.image);
        // Fit by the file's own size, as if the whole picture were drawn.
        m_fullSize = decoded.fullSize.isValid() ? decoded.fullSize : m_picture.size();
        update();
    });
}

void QImageWidget::paintEvent(QPaintEvent *)
{
    if (m_viewBox.width() < rect().width())
        m_viewBox = rect();
    refreshPicture();
    if (m_picture.isNull())
        return;
    int l = 0, t = 0, r = 0, b = 0;
    FitRectKeepAspect(m_viewBox.left(), m_viewBox.top(), m_viewBox.left() + m_viewBox.width(),
                      m_viewBox.top() + m_viewBox.height(), m_fullSize.width(), m_fullSize.height(), &l, &t, &r, &b);
    const QRect target(l - m_panX, t - m_panY, r - l, b - t);
    if (target.isEmpty())
        return;
    QPainter p(this);
    p.drawImage(target, m_picture);
}

void QImageWidget::magnifyAt(QPoint pos)
{
    m_panX = int((pos.x() - width() / 2) * m_magnification);
    m_panY = int((pos.y() - height() / 2) * m_magnification);
}

void QImageWidget::mousePressEvent(QMouseEvent *event)
{
    m_viewBox = rect();
    const int dx = int(width() * m_magnification / 2);
    const int dy = int(height() * m_magnification / 2);
    m_viewBox.adjust(-dx, -dy, dx, dy);
    magnifyAt(event->position().toPoint());
    update();
}

void QImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    magnifyAt(event->position().toPoint());
    update();
}

void QImageWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_viewBox = rect();
    m_panX = 0;
    m_panY = 0;
    update();
}
