#include "QResolutionWidget.h"

QResolutionWidget::QResolutionWidget(QWidget *parent)
    : QWidget(parent)
{
}
