/*
 * Fills a pop-up panel from layout section 8 and leaves painting and click handling to QPopupBar.
 */
#include "QPicMoldWidget.h"

#include "QVirBtton.h"
#include "ScreenMetrics.h"

QPicMoldWidget::QPicMoldWidget(QWidget *parent, ICommandSink *sink)
    : QPopupBar(parent, sink, QRect(0, 0, int(140 * GetScaleFactor() + 10), int(100 * GetScaleFactor() + 10)),
                QPoint(int(904 * GetScaleFactor()), int(160 * GetScaleFactor())))
{
    resize(m_panelRect.width() + 12, m_panelRect.height() + 5);
    LoadSection(8, false);
}

void QPicMoldWidget::SetEnable(bool on)
{
    for (QVirBtton *b : Bttons())
        b->SetEnable(on);
    update();
}

void QPicMoldWidget::OnBtState(int)
{
    // No button stays lit: the base calls this when the pointer leaves, clearing every state.
    for (QVirBtton *b : Bttons())
        b->SetState(0);
}
