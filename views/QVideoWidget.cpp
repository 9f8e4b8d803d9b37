#include "QVideoWidget.h"

#include "QPicMoldWidget.h"
#include "QResolutionWidget.h"
#include "QVideoShowWidget.h"
#include "QWindDnToolbar.h"

QVideoWidget::QVideoWidget(QWidget *parent)
    : QWidget(parent)
    , m_videoShow(new QVideoShowWidget(QString(), this))
    , m_toolbar(new QWindDnToolbar(this))
    , m_resolution(new QResolutionWidget(this))
    , m_picMode(new QPicMoldWidget(this))
{
    m_videoShow->SetActive(true);
    m_resolution->hide();
    m_picMode->hide();
}

void QVideoWidget::LayoutPopups(const QRect &geometry)
{
    calls << QStringLiteral("LayoutPopups(%1,%2,%3,%4)")
                 .arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
}

void QVideoWidget::StepResolution(int steps)
{
    m_resolutionIndex += steps;
    calls << QStringLiteral("StepResolution(%1)").arg(steps);
}

void QVideoWidget::HideResolutionPopup() { calls << QStringLiteral("HideResolutionPopup"); }
void QVideoWidget::HideScanPopup() { calls << QStringLiteral("HideScanPopup"); }
void QVideoWidget::HideColorPopup() { calls << QStringLiteral("HideColorPopup"); }
void QVideoWidget::HidePicModePopup() { calls << QStringLiteral("HidePicModePopup"); }
void QVideoWidget::HandleBtnInd(int nBtnID) { calls << QStringLiteral("HandleBtnInd(%1)").arg(nBtnID); }
void QVideoWidget::HandleScanFinished() { calls << QStringLiteral("HandleScanFinished"); }

void QVideoWidget::resizeEvent(QResizeEvent *)
{
    m_videoShow->setGeometry(rect());
}
