#include "QPicMoldWidget.h"

QPicMoldWidget::QPicMoldWidget(QWidget *parent)
    : QWidget(parent)
{
}
