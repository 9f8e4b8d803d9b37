#include "QAboutDialog.h"

#include "LangPackage.h"
#include "PaintedButton.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "TipPlacement.h"
#include "WindowShape.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
QFont TextFont() { return QFont(QStringLiteral("Arial"), 12, QFont::Normal); }
QPen TextPen() { return QPen(QBrush(Qt::white), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }
constexpr int kScreenMargin = 20;
} // namespace

QAboutDialog::QAboutDialog(QWidget *parent, QString text)
    : QDialog(parent), m_text(text.isEmpty() ? QStringLiteral("Pravix 1.0 - document camera presenter") : text)
{
    m_normalPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/mouseNotOver.png"));
    m_overPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/mouseOver1.png"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Layout(GetAvailableRect().width());
    setMouseTracking(true);
    // Its rounded corners show nothing, with or without a compositor.
    new WindowShape(this);
}

QAboutDialog::~QAboutDialog() = default;

void QAboutDialog::Layout(int room)
{
    const double s = GetScaleFactor();
    const int designWidth = static_cast<int>(s * 40);
    // One line within the room, a margin left on either side: a long path keeps its start
    // and its end.
    m_shownText = room > 0 ? QFontMetrics(TextFont()).elidedText(m_text, Qt::ElideMiddle,
                                                                 room - designWidth - 10 - 2 * kScreenMargin)
                           : m_text;
    const QSize ts = GetTextSize(m_shownText, TextFont());
    const int okWidth = PaintedButtonWidth(designWidth, GetLangString(QStringLiteral("STRING_MakeSure")), TextFont());
    // The button keeps its right margin; a wider one widens the box rather than cross its left edge.
    const int rightMargin = 5 + static_cast<int>(s * 50) - designWidth;
    const int w = std::max(designWidth + ts.width() + 10, okWidth + 2 * rightMargin);
    const int h = static_cast<int>(s * 90) + 10;
    m_wndRect = QRect(0, 0, w, h);
    m_okRect = QRect((w - 5) - static_cast<int>(s * 50) - (okWidth - designWidth), static_cast<int>(s * 60) + 5,
                     okWidth, static_cast<int>(s * 20));
    m_textPos = QPoint((w - ts.width()) / 2, static_cast<int>(s * 35) + 5);
    resize(w, h);
}

int QAboutDialog::HitTest(QPoint pt)
{
    m_hover = m_okRect.contains(pt);
    return m_hover ? 1 : -1;
}

void QAboutDialog::mousePressEvent(QMouseEvent *event)
{
    if (HitTest(event->position().toPoint()) == 1)
        hide();
}

void QAboutDialog::mouseReleaseEvent(QMouseEvent *) {}

void QAboutDialog::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit != m_lastHit)
        repaint();
    m_lastHit = hit;
}

void QAboutDialog::showEvent(QShowEvent *event)
{
    // The box is shown again and again: the caption may be of another language by now.
    Layout(ClearWidth(RoomOf(this), height()));
    PlaceTip(this);
    QDialog::showEvent(event);
}

void QAboutDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setPen(TextPen());
    painter.setFont(TextFont());
    const QSize ts = GetTextSize(m_shownText, TextFont());
    painter.drawText(m_textPos.x(), m_textPos.y() + ts.height() / 2, m_shownText);
    DrawPaintedButton(&painter, m_okRect, m_hover ? m_overPic.get() : m_normalPic.get(),
                      GetLangString(QStringLiteral("STRING_MakeSure")));
}
