#include "QVideoShowWidget.h"

#include <QPainter>
#include <QTimer>

#include <cstring>

QVideoShowWidget::QVideoShowWidget(const QString &devName, QWidget *parent)
    : QWidget(parent)
    , m_devName(devName)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The camera threads only mark a new frame; the GUI thread looks for one and repaints.
    // Nothing is posted from the camera threads.
    auto *repaint = new QTimer(this);
    connect(repaint, &QTimer::timeout, this, [this] {
        if (m_newFrame.exchange(false)) {
            emit VideoFramePlay();
            update();
        }
    });
    repaint->start(15);
}

void QVideoShowWidget::setImage(const QImage &image)
{
    {
        std::unique_lock lock(m_imageLock);
        // One copy of the pixels; the buffer is reused while the frame size stays.
        if (m_image.size() == image.size() && m_image.format() == image.format() &&
            m_image.bytesPerLine() == image.bytesPerLine() && !image.isNull()) {
            if (image.colorCount())
                m_image.setColorTable(image.colorTable());
            std::memcpy(m_image.bits(), image.constBits(), size_t(image.sizeInBytes()));
        } else {
            m_image = image.copy();
        }
    }
    m_frames.fetch_add(1);
    m_newFrame.store(true);
}

QImage QVideoShowWidget::LastImage() const
{
    std::shared_lock lock(m_imageLock);
    return m_image.copy();
}

void QVideoShowWidget::SetDeviceName(const QString &name)
{
    std::lock_guard lock(m_nameLock);
    m_prevDevName = m_devName;
    m_devName = name;
}

QString QVideoShowWidget::DevName() const
{
    std::lock_guard lock(m_nameLock);
    return m_devName;
}

QString QVideoShowWidget::PrevDevName() const
{
    std::lock_guard lock(m_nameLock);
    return m_prevDevName;
}

bool QVideoShowWidget::TakePrevDevName(const QString &name)
{
    std::lock_guard lock(m_nameLock);
    if (m_prevDevName.isEmpty() || m_prevDevName != name)
        return false;
    m_prevDevName.clear();
    return true;
}

void QVideoShowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    std::shared_lock lock(m_imageLock);
    if (m_image.isNull())
        return;
    QSize s = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
