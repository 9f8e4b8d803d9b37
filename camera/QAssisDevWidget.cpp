/*
 * Keeps a deep copy of the latest frame under the lock, so the caller may reuse its pixels once
 * SetImage returns.
 */
#include "QAssisDevWidget.h"

QAssisDevWidget::QAssisDevWidget(const QString &devPid, QWidget *parent)
    : QWidget(parent)
    , m_devPid(devPid)
{
}

QString QAssisDevWidget::GetDevPid() const
{
    std::lock_guard lock(m_lock);
    return m_devPid;
}

void QAssisDevWidget::SetImage(const QImage &image)
{
    std::lock_guard lock(m_lock);
    m_image = image.copy();
    m_frames.fetch_add(1);
}
