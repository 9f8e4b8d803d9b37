/*
 * Lays out two captioned number boxes and keeps the text of each in its own string, with the box
 * id as the link: 0 is rows, 1 is columns.
 */
#include "QSplitPicWidget.h"

#include "QVirEdit.h"
#include "ScreenMetrics.h"

#include <QLineEdit>

namespace {
int T(double v) { return static_cast<int>(v); }
// The layout file's section of this panel, counted among the root's child nodes.
constexpr int kButtonSection = 4;
} // namespace

QSplitPicWidget::QSplitPicWidget(QWidget *parent)
    : NumberEntryPanel(parent, QSize(300, 150), kButtonSection)
{
    const double s = GetScaleFactor();
    const QRect captions[2] = {QRect(T(40 * s), T(40 * s), T(80 * s), T(20 * s)),
                               QRect(T(40 * s), T(70 * s), T(80 * s), T(20 * s))};
    AddCaption(captions[0], QStringLiteral("STRING_RowNumber"));
    AddCaption(captions[1], QStringLiteral("STRING_CelNumber"));
    for (int id = 0; id < 2; ++id) {
        // QRect::right() is left + width - 1: at scale 1 a caption ends at 119 and its box starts
        // at 124.
        const QRect c = captions[id];
        AddTextBox(QRect(c.right() + T(5 * s), c.top(), T(100 * s), c.height()), id,
                   id == 0 ? m_rowsText : m_columnsText);
    }
}

void QSplitPicWidget::ClearBoxes()
{
    {
        // Blocked so that listeners of the line edit do not take the clearing for typing.
        const QSignalBlocker block(LineEdit());
        LineEdit()->clear();
    }
    for (int id = 0; id < 2; ++id)
        Edit(id)->SetText(QString());
    m_rowsText.clear();
    m_columnsText.clear();
    update();
}

void QSplitPicWidget::StoreText(int id, const QString &text)
{
    // Other ids are ignored.
    if (id == 0)
        m_rowsText = text;
    else if (id == 1)
        m_columnsText = text;
}
