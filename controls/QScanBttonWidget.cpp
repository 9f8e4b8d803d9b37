/*
 * Fills a pop-up with the scan buttons from layout section 5 and keeps their look in step with the
 * page. State is not stored here: each refresh asks the two callbacks and sets caption and button
 * state from the answers.
 */
#include "QScanBttonWidget.h"

#include "CommandIds.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"

QScanBttonWidget::QScanBttonWidget(QWidget *parent, ICommandSink *sink)
    : QPopupBar(parent, sink, QRect(0, 0, int(140 * GetScaleFactor() + 10), int(100 * GetScaleFactor() + 10)),
                QPoint(int(289 * GetScaleFactor()), int(160 * GetScaleFactor())))
{
    resize(m_panelRect.width() + 12, m_panelRect.height() + 5);
    LoadSection(5, true);
}

void QScanBttonWidget::SetStateSources(std::function<bool()> autoScan, std::function<bool()> repeatRunning)
{
    m_autoScan = std::move(autoScan);
    m_repeatRunning = std::move(repeatRunning);
}

void QScanBttonWidget::OnBtState(int)
{
    for (QVirBtton *b : Bttons()) {
        b->SetState(0);
        if (b->GetID() == CommandIds::RecognScan) {
            // An unset callback counts as off; calling an empty std::function would throw. Each
            // caption is a string identifier, and it switches to the stop text while the scan
            // runs.
            const bool on = m_autoScan && m_autoScan();
            b->SetCaption(on ? QStringLiteral("STRING_StopRecognScan") : QStringLiteral("STRING_RecognScan"));
            if (on)
                b->SetState(2);
        } else if (b->GetID() == CommandIds::MoreScan) {
            const bool on = m_repeatRunning && m_repeatRunning();
            b->SetCaption(on ? QStringLiteral("STRING_StopMoreScan") : QStringLiteral("STRING_MoreScan"));
            b->SetState(on ? 2 : 0);
        }
    }
}
