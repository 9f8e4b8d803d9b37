/*
 * Lays out two captioned entry boxes scaled to the screen, keeps their contents as plain text, and
 * passes button ids unchanged to the sink, if there is one.
 */
#include "QMoreSnapWidget.h"

#include "ICommandSink.h"
#include "ScreenMetrics.h"

namespace {
// The pop-up's buttons are the layout's fifth section.
constexpr int kSection = 4;
}

QMoreSnapWidget::QMoreSnapWidget(QWidget *parent, ICommandSink *sink)
    : NumberEntryPanel(parent, QSize(300, 150), kSection)
    , m_sink(sink)
{
    const double s = GetScaleFactor();
    const QRect intervalCaption(int(30 * s), int(40 * s), int(80 * s), int(20 * s));
    const QRect countCaption(int(30 * s), int(70 * s), int(80 * s), int(20 * s));
    AddCaption(intervalCaption, QStringLiteral("STRING_IntialTimer"));
    AddCaption(countCaption, QStringLiteral("STRING_SnapNo"));
    // Each box sits just right of its caption.
    const auto boxBeside = [s](QRect caption) {
        // QRect's right() is left + width - 1: at scale 1 the caption ends at 109 and the box
        // starts at 114.
        return QRect(int(caption.right() + 5 * s), caption.top(), int(100 * s), caption.height());
    };
    // The ids 0 and 1 must match those StoreText tells apart.
    AddTextBox(boxBeside(intervalCaption), 0, m_intervalText);
    AddTextBox(boxBeside(countCaption), 1, m_countText);
}

void QMoreSnapWidget::StoreText(int id, const QString &text)
{
    if (id == 0)
        m_intervalText = text;
    else if (id == 1)
        m_countText = text;
}

void QMoreSnapWidget::Command(int uID)
{
    if (m_sink)
        m_sink->HandleBtnInd(uID);
}
