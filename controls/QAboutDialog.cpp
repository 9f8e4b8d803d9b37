#include "QAboutDialog.h"

#include "LangPackage.h"
#include "PaintedButton.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "WindowShape.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
QFont TextFont() { return QFont(QStringLiteral("Arial"), 12, QFont::Normal); }
QPen TextPen() { return QPen(QBrush(Qt::white), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }
} // namespace

QAboutDialog::QAboutDialog(QWidget *parent, QString text)
    : QDialog(parent), m_text(text.isEmpty() ? QStringLiteral("Pravix 1.0 - document camera presenter") : text)
{
    const double s = GetScaleFactor();
    const QSize ts = GetTextSize(m_text, TextFont());
    const int w = static_cast<int>(s * 40) + ts.width() + 10;
    const int h = static_cast<int>(s * 90) + 10;
    m_wndRect = QRect(0, 0, w, h);
    m_okRect = QRect((w - 5) - static_cast<int>(s * 50), static_cast<int>(s * 60) + 5,
                     static_cast<int>(s * 40), static_cast<int>(s * 20));
    m_textPos = QPoint((w - ts.width()) / 2, static_cast<int>(s * 35) + 5);
    m_normalPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/mouseNotOver.png"));
    m_overPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/mouseOver1.png"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(w, h);
    setMouseTracking(true);
    // Its rounded corners show nothing, with or without a compositor.
    new WindowShape(this);
}

QAboutDialog::~QAboutDialog() = default;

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

void QAboutDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setPen(TextPen());
    painter.setFont(TextFont());
    const QSize ts = GetTextSize(m_text, TextFont());
    painter.drawText(m_textPos.x(), m_textPos.y() + ts.height() / 2, m_text);
    DrawPaintedButton(&painter, m_okRect, m_hover ? m_overPic.get() : m_normalPic.get(),
                      GetLangString(QStringLiteral("STRING_MakeSure")));
}
