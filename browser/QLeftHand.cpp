/*
 * Paints prev.png stretched over the whole widget and turns a press of any mouse button into
 * prevImage() on the parent viewer; under a parent of another type a press does nothing.
 */
#include "QLeftHand.h"

#include "BuildTraits.h"
#include "QFullSrcnImageView.h"
#include "ResourcePixmap.h"

#include <QPainter>

QLeftHand::QLeftHand(QWidget *viewer)
    : QWidget(viewer)
{
    // Neither choice includes the Qt::Window bit, so the hand stays a child widget.
    setWindowFlags(BuildTraits::current().viewer.barsOnTop ? Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                           : Qt::FramelessWindowHint | Qt::SubWindow);
}

void QLeftHand::mousePressEvent(QMouseEvent *)
{
    // The hand belongs to the viewer it sits on.
    if (auto *viewer = qobject_cast<QFullSrcnImageView *>(parentWidget()))
        viewer->prevImage();
}

void QLeftHand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPixmap(rect(), CachedPixmap(QStringLiteral(":/res/img/resource/static/prev.png")));
}
