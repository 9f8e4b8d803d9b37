#include "QSnapWidget.h"

QSnapWidget::QSnapWidget(QWidget *parent)
    : QWidget(parent)
{
}

void QSnapWidget::setImage(const QImage &image)
{
    std::unique_lock lock(m_imageLock);
    m_image = image.copy();
    m_frames.fetch_add(1);
}
