/*
 * Places the caption and the field at the screen's scale, keeps the typed text for CountText and
 * hands button ids to the page.
 */
#include "QDefinedSplitWidget.h"

#include "ICommandSink.h"
#include "ScreenMetrics.h"

namespace {
// The split dialog's buttons are the layout's eighth section.
constexpr int kPanelSection = 7;
}

QDefinedSplitWidget::QDefinedSplitWidget(QWidget *parent, ICommandSink *page)
    : NumberEntryPanel(parent, QSize(250, 125), kPanelSection)
    , m_page(page)
{
    const double s = GetScaleFactor();
    const QRect caption(int(10 * s), int(30 * s), int(150 * s), int(20 * s));
    AddCaption(caption, QStringLiteral("STRING_WindowsNumbers"));
    // Under the caption and indented.
    const QRect box(int(caption.left() + 100 * s), int(caption.bottom() + 5 * s), int(100 * s), caption.height());
    AddTextBox(box, 0, m_countText);
}

void QDefinedSplitWidget::StoreText(int id, const QString &text)
{
    // Matches the id given to AddTextBox above; the text is kept as typed, so its reader must cope
    // with an empty one.
    if (id == 0)
        m_countText = text;
}

void QDefinedSplitWidget::Command(int uID)
{
    if (m_page)
        m_page->HandleBtnInd(uID);
}
