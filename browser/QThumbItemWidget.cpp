#include "QThumbItemWidget.h"

QThumbItemWidget::QThumbItemWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
}

void QThumbItemWidget::mousePressEvent(QMouseEvent *)
{
    // The library's own view handles presses.
}
