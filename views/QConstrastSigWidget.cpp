#include "QConstrastSigWidget.h"

#include "QVideoShowWidget.h"

QConstrastSigWidget::QConstrastSigWidget(QWidget *parent)
    : QWidget(parent)
    , m_videoShow(new QVideoShowWidget(QString(), this))
{
}

void QConstrastSigWidget::HandleBtnInd(int nBtnID)
{
    calls << QStringLiteral("HandleBtnInd(%1)").arg(nBtnID);
}
