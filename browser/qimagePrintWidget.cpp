#include "qimagePrintWidget.h"

#include "ScreenMetrics.h"

qimagePrintWidget::qimagePrintWidget(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(GetScreenRect());
}

void qimagePrintWidget::loadImage(const QString &path)
{
    calls << QStringLiteral("loadImage(%1)").arg(path);
}
