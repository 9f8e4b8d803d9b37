/*
 * Paints one rounded swatch in its stored colour and answers a press of any mouse button by
 * emitting clicked with its id, so one slot can serve several swatches.
 */
#include "QColorBtn.h"

#include <QPainter>
#include <QPainterPath>

QColorBtn::QColorBtn(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
}

QColorBtn::QColorBtn(QColor color, int id, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_id(id)
{
}

void QColorBtn::SetColor(QColor color)
{
    m_color = color;
    // Without this the old colour would stay on screen until something else caused a repaint.
    update();
}

void QColorBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(rect(), 6, 6);
    painter.fillPath(path, m_color);
}

void QColorBtn::mousePressEvent(QMouseEvent *)
{
    emit clicked(m_id);
}
