/*
 * Lays out one painted bar inside a widget and routes mouse input to its virtual buttons first and
 * to a zoom slider second. The constructor fixes the rectangles, loads the button entries into
 * them and then builds the slider, each step using values left by the one before. Painting reads
 * those same rectangles and m_zoom, which the mouse handlers take from the slider, keep within 10
 * to 600 and follow with a repaint.
 */
#include "DemoStrip.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "ResourcePixmap.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Drops the fraction instead of rounding: at scale 1.25 a side of 14 gives 17.5 and becomes 17
// pixels.
int T(double v) { return static_cast<int>(v); }
const QString kImage = ToolbarLayout::kImageDir;
// Left edges in a layout 1024 units wide; PaintStrip turns them into distances from the right
// edge.
const int kSeparators[] = {260, 400, 585, 680, 820, 915};
} // namespace

DemoStrip::DemoStrip(int outputType, bool presetHeld, QWidget *parent) : QWidget(parent)
{
    const double s = GetScaleFactor();
    const int leftUp = CachedPixmap(kImage + QStringLiteral("barDn_leftUp.png")).height();
    const int width = T(1024 * s);
    const int tipRoom = T(100 * s);
    m_barRect = QRect(0, tipRoom, width, leftUp + T(54 * s));
    m_innerRect = QRect(0, m_barRect.top() + T(10 * s), width, m_barRect.height() - T(10 * s));
    // QRect::bottom() is top + height - 1, so the extra 1 keeps the last pixel row of the bar
    // inside the widget.
    resize(width, m_barRect.bottom() + 1);
    setWindowTitle(QStringLiteral("Lumaro controls"));

    m_overPic = LoadPixmap(kImage + QStringLiteral("mouseOver.png"));
    m_downPic = LoadPixmap(kImage + QStringLiteral("mouseDown.png"));
    m_handlePic = LoadPixmap(kImage + QStringLiteral("Slider.png"));

    Init(this, this);
    SetRect(m_innerRect);
    Load(outputType, presetHeld);

    m_trackRect = QRect(T(m_innerRect.width() - 576 * s), T(m_innerRect.top() + leftUp + 15 * s), T(90 * s),
                        T(5 * s));
    const int side = T(14 * s);
    // Centres the handle on the thinner track. At scale 1 with the track top at 145 and height 5,
    // 145 - (14 - 5) / 2 is 140.5, cut to 140.
    m_handleRect = QRect(m_trackRect.left(), T(m_trackRect.top() - (14 * s - m_trackRect.height()) / 2), side, side);
    // The slider area is as wide as the track but as tall as the handle, and its limits must match
    // the 10 and 600 in the mouse handlers.
    m_slider = std::make_unique<QVirSlider>(
        this, QRect(m_trackRect.left(), m_handleRect.top(), m_trackRect.width(), m_handleRect.height()), 10, 600);
    m_slider->SetValue(m_zoom);
    setMouseTracking(true);
}

DemoStrip::~DemoStrip() = default;

// Needs m_innerRect. If the section cannot be read, no button is added, not even the caption one,
// and m_buttonTop stays 0.
void DemoStrip::Load(int outputType, bool presetHeld)
{
    using namespace ToolbarLayout;
    const auto entries = ReadSection(kToolBarsPath, QStringLiteral("ToolBars"), 1, Nesting::InWindows);
    if (!entries)
        return;
    const double s = GetScaleFactor();
    const int leftUp = CachedPixmap(kImage + QStringLiteral("barDn_leftUp.png")).height();
    const int down = CachedPixmap(kImage + QStringLiteral("bar_Down.png")).height();
    for (const Entry &e : FilterBottomBar(*entries, outputType, presetHeld)) {
        // Zero means not yet computed, so the first entry's height sets one top for the whole row.
        // At scale 1 with leftUp 20, inner height 64, down 4 and h 30, it is 20 + (64 - 20 - 4 -
        // 30) / 2 = 25.
        if (m_buttonTop == 0)
            m_buttonTop = leftUp + (m_innerRect.height() - leftUp - down - T(s * e.h)) / 2;
        AddBtton(this, e.caption, e.uID, BottomBarRect(m_innerRect, s, e, m_buttonTop), e.picN, e.picDn,
                 e.picOver, e.picDis);
    }
    // The free place of the hidden move button shows a caption-style button
    // (its pictures are absent on purpose) and the property button shows the
    // disabled look.
    Entry caption;
    caption.x = 210;
    caption.w = caption.h = 40;
    AddBtton(this, QStringLiteral("STRING_Reset"), CommandIds::PropertyReset,
             BottomBarRect(m_innerRect, s, caption, m_buttonTop), kImage + QStringLiteral("btn.png"),
             kImage + QStringLiteral("mss.png"), kImage + QStringLiteral("ver.png"), QString());
    // The filter may have dropped this entry, hence the null check.
    if (QVirBtton *b = FindBtton(CommandIds::VideoProperty))
        b->SetEnable(false);
}

void DemoStrip::PaintStrip(QPainter *painter)
{
    const double s = GetScaleFactor();
    painter->setRenderHint(QPainter::Antialiasing, true);
    DrawBarFrame(painter, m_innerRect);
    const QPixmap separator = CachedPixmap(kImage + QStringLiteral("toolbarframe.png"));
    // At scale 1.25 the bar is 1280 wide, so the separator at 260 lands on 1280 - 764 * 1.25 =
    // 325.
    for (int x : kSeparators)
        painter->drawPixmap(QRect(T(m_innerRect.width() - (1024 - x) * s), m_innerRect.top() + m_buttonTop,
                                  T(2 * s), T(30 * s)),
                            separator);
    DrawBttons(painter);
    const QString zoom = QString::number(m_zoom) + QLatin1Char('%');
    painter->setPen(Qt::white);
    const QSize zs = GetTextSize(zoom, painter->font());
    const QPoint c = m_trackRect.center();
    // The y given to drawText is the text baseline, here 10 unscaled pixels above the track's
    // centre.
    painter->drawText(c.x() - zs.width() / 2, c.y() - 10, zoom);
    DrawSlider(painter, m_handlePic.get(), m_slider.get(), m_trackRect, m_handleRect);
}

void DemoStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStrip(&painter);
}

// Paints before returning, where update() would only queue the paint.
void DemoStrip::OnRepaint() { repaint(); }

// Ignores the id and resets every button, 4 for disabled ones and 0 for the rest. It does not
// repaint; leaveEvent does that itself.
void DemoStrip::OnBtState(int)
{
    for (QVirBtton *b : Bttons())
        b->SetState(b->IsEnabled() ? 0 : 4);
}

void DemoStrip::OnBtClick(int uID) { m_lastClicked = uID; }

void DemoStrip::OnBtTip(int, QString caption, QPoint pos, QRect rect)
{
    if (GetTip())
        GetTip()->ShowTip(rect, pos, GetLangString(caption), 5, 10);
}

// False means either that no button has the id or that MouseMove did not take the point.
bool DemoStrip::HoverButton(int uID)
{
    QVirBtton *b = FindBtton(uID);
    return b && MouseMove(b->GetRect().center());
}

void DemoStrip::mousePressEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !m_innerRect.contains(pt))
        return QWidget::mousePressEvent(event);
    if (MousePress(pt))
        return;
    if (m_slider->MousePress(pt)) {
        m_dragging = true;
        // A slider value of 5 becomes 10 and one of 750 becomes 600.
        m_zoom = qBound(10, m_slider->GetValue(), 600);
        repaint();
    }
}

void DemoStrip::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (MouseMove(pt))
        return;
    // Mouse tracking delivers moves with no button held, so only a press that began on the slider
    // may change the zoom.
    if (m_dragging && m_slider->MouseMove(pt)) {
        m_zoom = qBound(10, m_slider->GetValue(), 600);
        repaint();
    }
}

void DemoStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    // The result is ignored, unlike in the press handler, so the slider also gets its release.
    MouseRelease(pt);
    if (m_dragging && m_slider->MouseRelease(pt)) {
        m_zoom = qBound(10, m_slider->GetValue(), 600);
        // Hands the clamped value back so the slider and the printed percentage agree.
        m_slider->SetValue(m_zoom);
        m_dragging = false;
        repaint();
    }
}

void DemoStrip::leaveEvent(QEvent *event)
{
    OnBtState(m_lastClicked);
    repaint();
    QWidget::leaveEvent(event);
}
