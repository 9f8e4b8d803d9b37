/*
 * Lays out and paints a small button bar in the middle of a comparison pane and turns mouse input
 * into button commands. The constructor fixes the size and the button rectangle first, then loads
 * the buttons placed inside it. Mouse events feed the shared button code and are then left
 * ignored, so the pane receives them as well.
 */
#include "QConstrastSigToolbar.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The pane bar's buttons are the layout's fourth section.
constexpr int kSection = 3;
}

QConstrastSigToolbar::QConstrastSigToolbar(QWidget *pane)
    : QWidget(pane, Qt::FramelessWindowHint | Qt::SubWindow)
    , m_pane(pane)
{
    const QString dir = ToolbarLayout::kImageDir;
    m_hoverPic = LoadPixmap(dir + QStringLiteral("mouseOver.png"));
    m_downPic = LoadPixmap(dir + QStringLiteral("mouseDown.png"));
    const double s = GetScaleFactor();
    const int b = int(50 * s);
    setAttribute(Qt::WA_TranslucentBackground);
    // At scale 1, b is 50, H is 80 and W is 370. The 200 on the right stays outside the painted
    // bar.
    const int H = int(b + 10 * s + 20 * s), W = int(3 * b + 20 * s + 200 * s);
    m_barRect = QRect(0, int(20 * s), W, H);
    resize(W, H);
    if (pane) {
        const QRect pr = pane->rect();
        // Centred by the painted 170 x 60, not by the whole window: a 1400 x 900 pane at scale 1
        // gives (615, 440). The pane moves the bar again whenever it is resized.
        move(int((pr.width() - (3 * b + 20 * s)) / 2), int((pr.height() - (b + 10 * s)) / 2 + int(20 * s)));
    }
    // Must come before LoadXml, which places the buttons from GetRect().
    SetRect(QRect(0, int(20 * s), W, int(H - 20 * s)));
    Init(this, this);
    LoadXml(ToolbarLayout::kToolBarsPath);
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    if (GetTip()) {
        GetTip()->SetDirection(0);
        GetTip()->SetFixedDirection(true);
    }
}

QConstrastSigToolbar::~QConstrastSigToolbar() = default;

bool QConstrastSigToolbar::LoadXml(QString path)
{
    const double s = GetScaleFactor();
    const auto entries =
        ToolbarLayout::ReadSection(path, QStringLiteral("ToolBars"), kSection, ToolbarLayout::Nesting::InWindows);
    return AddSectionBttons(
        entries, [&](const ToolbarLayout::Entry &e) { return ToolbarLayout::PlainRect(GetRect(), s, e); }, false);
}

void QConstrastSigToolbar::OnBtState(int)
{
    for (QVirBtton *b : Bttons())
        b->SetState(0);
}

void QConstrastSigToolbar::OnBtClick(int uID)
{
    // Hidden before the signal, because a slot may show the bar again, as the pane does when the
    // camera is already taken. Hiding afterwards would undo that.
    hide();
    emit PostVBtCmd(uID);
}

void QConstrastSigToolbar::OnBtTip(int, QString caption, QPoint pos, QRect rect)
{
    if (GetTip())
        GetTip()->ShowTip(rect, pos, GetLangString(caption), 5, 10);
}

void QConstrastSigToolbar::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // Only a press inside the button rectangle counts. m_pressed then lets its release through
    // wherever the pointer ends up.
    if ((event->buttons() & Qt::LeftButton) && GetRect().contains(pos)) {
        m_pressed = true;
        m_pressPoint = pos;
        MousePress(pos);
    }
    // Left unaccepted: the pane takes the press too and becomes current.
    event->ignore();
}

void QConstrastSigToolbar::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_pressed) {
        // m_pressed and the event are still used after this returns, so a slot run from here must
        // not delete the bar directly.
        MouseRelease(event->position().toPoint());
        m_pressed = false;
    }
    event->ignore();
}

void QConstrastSigToolbar::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    MouseMove(event->position().toPoint());
    event->ignore();
}

void QConstrastSigToolbar::leaveEvent(QEvent *event)
{
    // No more moves arrive once the pointer is outside, so the highlight is cleared here.
    OnBtState(CommandIds::None);
    QWidget::leaveEvent(event);
}

void QConstrastSigToolbar::paintEvent(QPaintEvent *)
{
    const double s = GetScaleFactor();
    QPainter painter(this);
    DrawBarMid(&painter, QRect(m_barRect.left(), m_barRect.top(), int(m_barRect.width() - 200 * s), m_barRect.height()));
    DrawBttons(&painter);
}

void QConstrastSigToolbar::showEvent(QShowEvent *event)
{
    // Empty until SetKeepOnTop is called, and calling an empty std::function throws.
    if (m_keepOnTop)
        m_keepOnTop();
    QWidget::showEvent(event);
}
