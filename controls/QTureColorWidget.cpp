/*
 * Shows the current colour mode in two ways: a background mark placed from m_colorMode, and the
 * button matching m_curUID put in state 2.
 */
#include "QTureColorWidget.h"

#include "QVirBtton.h"
#include "ScreenMetrics.h"

#include <QPainter>

namespace {

double Scale()
{
    return GetScaleFactor();
}

} // namespace

QTureColorWidget::QTureColorWidget(QWidget *parent, ICommandSink *sink)
    : QPopupBar(parent, sink, QRect(0, 0, int(185 * Scale() + 10), int(100 * Scale() + 10)),
                QPoint(int(1024 * Scale()), int(160 * Scale())))
{
    resize(m_panelRect.width() + 12, m_panelRect.height() + 5);
    LoadSection(6, true);
}

int QTureColorWidget::MarkLeft() const
{
    static constexpr int k[] = {5, 50, 95, 140};
    // Only the table offset scales: index 2 with the left edge at 0 gives 100 at scale 1 and 195
    // at scale 2.
    return int(GetRect().left() + k[ColorModeIndex(m_colorMode)] * Scale() + 5);
}

void QTureColorWidget::OnBtState(int)
{
    // The states are set afresh whichever button raised the event; SetState also clears the
    // pressed and hover flags.
    for (QVirBtton *b : Bttons())
        b->SetState(b->GetID() == m_curUID ? 2 : 0);
}

void QTureColorWidget::DrawBttons(QPainter *painter)
{
    if (const QPixmap *down = GetDownBkPic(0)) {
        const int side = int(40 * Scale());
        painter->drawPixmap(QRect(MarkLeft(), GetRect().top() + m_rowTop, side, side), *down);
    }
    QVirToolBar::DrawBttons(painter);
}
