/*
 * Paints a frameless question with two buttons that are plain rectangles, not child widgets.
 * LayoutButtons sets the rectangles, HitTest turns a point into a code and sets the hover flags,
 * and paintEvent picks each button's picture from those flags. A press on a button emits its code
 * through ReturenYesOrNo and leaves the dialog open. Each show lays the buttons out again and
 * places the window.
 */
#include "QExitTipWidget.h"

#include "LangPackage.h"
#include "PaintedButton.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "TipPlacement.h"
#include "WindowShape.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
QFont TipFont() { return QFont(QStringLiteral("Arial"), 12, QFont::Normal); }
QPen TipPen() { return QPen(QBrush(Qt::white), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }
} // namespace

QExitTipWidget::QExitTipWidget(QWidget *parent) : QDialog(parent)
{
    const double s = GetScaleFactor();
    // The added 10 pixels leave a border of 5 on each side, which is why the positions in
    // LayoutButtons and paintEvent add 5.
    m_wndRect = QRect(0, 0, static_cast<int>(s * 300) + 10, static_cast<int>(s * 70) + 10);
    LayoutButtons();
    m_normalPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/mouseNotOver.png"));
    m_overPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/mouseOver1.png"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(m_wndRect.size());
    new WindowShape(this);
    setMouseTracking(true);
}

QExitTipWidget::~QExitTipWidget() = default;

void QExitTipWidget::LayoutButtons()
{
    const double s = GetScaleFactor();
    const int bw = static_cast<int>(s * 40);
    const int bh = static_cast<int>(s * 20);
    const int by = static_cast<int>(s * 40) + 5;
    // A caption wider than the layout's button widens it about its middle.
    const auto button = [&](int left, const char *caption) {
        const int w = PaintedButtonWidth(bw, GetLangString(QString::fromLatin1(caption)), TipFont());
        // Half the extra width goes to each side. At scale 1 the yes button has left 105 and width
        // 40; a caption needing 60 moves left to 95, and the middle stays at 125.
        return QRect(left - (w - bw) / 2, by, w, bh);
    };
    m_yesRect = button(static_cast<int>(s * 100) + 5, "STRING_ExitYes");
    m_noRect = button(static_cast<int>(s * 160) + 5, "STRING_ExitNo");
}

// Returns 1 for yes, 2 for no and -1 for neither. It also rewrites both hover flags, so at most
// one is set after a call.
int QExitTipWidget::HitTest(QPoint pt)
{
    m_yesHover = false;
    m_noHover = false;
    if (m_yesRect.contains(pt)) {
        m_yesHover = true;
        return 1;
    }
    if (m_noRect.contains(pt)) {
        m_noHover = true;
        return 2;
    }
    return -1;
}

void QExitTipWidget::mousePressEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit == 1 || hit == 2)
        emit ReturenYesOrNo(hit);
}

void QExitTipWidget::mouseReleaseEvent(QMouseEvent *) {}

void QExitTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    // HitTest has already updated the flags, so the repaint shows the new state. Comparing with
    // the last result avoids painting again for each move within the same button.
    if (hit != m_lastHit)
        repaint();
    m_lastHit = hit;
}

void QExitTipWidget::showEvent(QShowEvent *event)
{
    // Makes the first move onto a button count as a change and so repaint.
    m_lastHit = -1;
    // The language may have changed while the dialog was hidden, and the caption widths with it.
    LayoutButtons();
    PlaceTip(this);
    QDialog::showEvent(event);
}

void QExitTipWidget::paintEvent(QPaintEvent *)
{
    const double s = GetScaleFactor();
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setPen(TipPen());
    painter.setFont(TipFont());
    const QString tip = GetLangString(QStringLiteral("STRING_EXITTIP"));
    const QSize ts = GetTextSize(tip, TipFont());
    // The y passed to drawText is the baseline, so half the text height is added to bring the line
    // roughly about the intended middle.
    painter.drawText((width() - ts.width()) / 2, static_cast<int>(s * 15) + 5 + ts.height() / 2, tip);
    DrawPaintedButton(&painter, m_yesRect, m_yesHover ? m_overPic.get() : m_normalPic.get(),
                      GetLangString(QStringLiteral("STRING_ExitYes")));
    DrawPaintedButton(&painter, m_noRect, m_noHover ? m_overPic.get() : m_normalPic.get(),
                      GetLangString(QStringLiteral("STRING_ExitNo")));
}
