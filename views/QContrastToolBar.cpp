/*
 * Builds, paints and runs a bar 70 design units high and as wide as the available screen area. The
 * constructor loads the pictures before the buttons, because the buttons' common top is worked out
 * from picture heights. Horizontal places come from a design 1024 units wide and are measured back
 * from the right edge, for buttons, separators and the layout marker alike. OnBtClick records a
 * chosen layout and passes the id on through PostVBtCmd, the signal a press on the handle emits
 * too. Folding changes the widget's size but not m_barRect, which keeps the unfolded size for
 * later.
 */
#include "QContrastToolBar.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"
#include "ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The comparison bar's buttons are the layout's third section.
constexpr int kToolBarSection = 2;
// In the order of the Skin enum, which indexes both this table and m_skin: a picture added or
// moved here needs the same change there.
const char *const kSkinNames[] = {"bar_Mid",  "barDn_leftUp", "barDn_LeftDn", "barDn_Up",       "bar_Down",
                                  "barDn_rightUp", "barDn_RightDn", "barDn_Left", "bar_Right",
                                  "barDn_UpOutMax", "toolbarframe"};
}

QContrastToolBar::QContrastToolBar(QWidget *parent)
    : ToolBarWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const QString dir = ToolbarLayout::kImageDir;
    for (int i = 0; i < SkinCount; ++i)
        m_skin[i] = LoadPixmap(dir + QLatin1String(kSkinNames[i]) + QStringLiteral(".png"));
    const double s = GetScaleFactor();
    const QRect a = GetAvailableRect();
    m_barRect = QRect(0, 0, a.width(), int(70 * s));
    resize(m_barRect.size());
    move(0, int(a.height() - 70 * s));
    SetRect(m_barRect);
    Init(this, this);
    // Needs m_barRect and the pictures set above: the button rectangles are computed from both.
    LoadXml(ToolbarLayout::kToolBarsPath);
    setMouseTracking(true);
    // Known before the first paint, so the handle answers presses at once.
    m_handleRect = QRect(int(m_barRect.width() * 0.8) + 5, 5, PicW(Handle) - 12, PicH(Handle) - 5);
    m_handleRectSet = true;
    if (GetTip()) {
        GetTip()->SetDirection(0);
        GetTip()->SetFixedDirection(true);
        // Above its buttons the balloon stands beyond the bar's top edge.
        GetTip()->SetOwnWindow(true);
    }
}

QContrastToolBar::~QContrastToolBar() = default;

bool QContrastToolBar::LoadXml(QString path)
{
    const double s = GetScaleFactor();
    m_layoutX.clear();
    const auto entries =
        ToolbarLayout::ReadSection(path, QStringLiteral("ToolBars"), kToolBarSection, ToolbarLayout::Nesting::InWindows);
    return AddSectionBttons(
        entries,
        [&](const ToolbarLayout::Entry &e) {
            // The unscaled design x is kept, so MarkerX can find a layout's button by its id.
            m_layoutX[e.uID] = e.x;
            const int h = int(s * e.h);
            // Worked out while still 0, so the first button's height sets one top for the row.
            // With a bar 70 high, top and bottom edges of 10 each and a button of 40, it is 10 +
            // (70 - 10 - 10 - 40) / 2 = 15.
            if (m_btnTop == 0)
                m_btnTop = PicH(LeftUp) + (m_barRect.height() - PicH(LeftUp) - PicH(Down) - h) / 2;
            return QRect(m_barRect.left() + m_barRect.width() - int(s * (1024 - e.x)), m_btnTop, int(s * e.w), h);
        },
        false);
}

QSize QContrastToolBar::MainSize() const
{
    const QWidget *w = window();
    return w && w != this ? w->size() : size();
}

void QContrastToolBar::SetViewRect(QRect r)
{
    const double s = GetScaleFactor();
    move(r.width() - m_barRect.width(), int(r.height() - 70 * s));
    // Lower than m_barRect means folded; the full size, the unfolded handle picture and the flag
    // are restored together.
    if (height() < m_barRect.height()) {
        resize(m_barRect.size());
        m_skin[Handle] = LoadPixmap(ToolbarLayout::kImageDir + QStringLiteral("barDn_UpOutMax.png"));
        m_collapsed = false;
    }
}

int QContrastToolBar::MarkerX() const
{
    // On the button that carries the layout's id, wherever the program's layout puts it;
    // a layout without a button of its own (503) is marked on the four-pane button.
    auto at = m_layoutX.find(m_layoutId);
    if (at == m_layoutX.end())
        at = m_layoutX.find(CommandIds::SplitFour);
    // 780 serves only when neither the current id nor the four-pane id is in the layout. At scale
    // 1 on a bar 1920 wide it gives 1920 - (1024 - 780) = 1676.
    const int x = at != m_layoutX.end() ? at->second : 780;
    return int(m_barRect.width() - (1024 - x) * GetScaleFactor());
}

void QContrastToolBar::OnRepaint()
{
    update();
}

// The id is ignored: every button goes back to state 0, then the lock's look is read afresh from
// the page, so it follows the page's state and not the clicks.
void QContrastToolBar::OnBtState(int)
{
    const QList<QVirBtton *> &list = Bttons();
    for (QVirBtton *b : list)
        b->SetState(0);
    if (list.isEmpty())
        return;
    // The lock is found by position, not by id, so it has to stay the last button of the layout's
    // section.
    QVirBtton *lock = list.last();
    const bool locked = m_locked && m_locked();
    lock->SetState(locked ? 2 : 0);
    lock->SetCaption(locked ? QStringLiteral("STRING_DIsClock") : QStringLiteral("STRING_Clock"));
}

void QContrastToolBar::OnBtClick(int uID)
{
    switch (uID) {
    case CommandIds::SplitThree: m_layout = 0; break;
    case CommandIds::SplitTwo: m_layout = 1; break;
    case CommandIds::SplitReserved: m_layout = 2; break;
    case CommandIds::SplitFour: m_layout = 3; break;
    case CommandIds::SplitDefined: m_layout = 4; break;
    default: break;
    }
    // Other commands, such as zoom or delete, leave the marker where it is. The id is stored
    // before the signal, so a slot called directly already gets the new layout's place from
    // MarkerX.
    if (uID == CommandIds::SplitThree || uID == CommandIds::SplitTwo || uID == CommandIds::SplitReserved
        || uID == CommandIds::SplitFour || uID == CommandIds::SplitDefined)
        m_layoutId = uID;
    emit PostVBtCmd(uID);
    m_curBtnId = uID;
}

void QContrastToolBar::DrawBttons(QPainter *painter)
{
    const double s = GetScaleFactor();
    const int W = m_barRect.width(), T = m_barRect.top();
    // Drawn before the buttons, so the marker lies behind the current layout's button.
    if (const QPixmap *down = GetDownBkPic(0))
        painter->drawPixmap(QRect(MarkerX(), T + m_btnTop, int(40 * s), int(40 * s)), *down);
    if (m_skin[Separator])
        for (int p : {410, 685, 965})
            painter->drawPixmap(QRect(int(W - s * (1024 - p)), T + m_btnTop, int(2 * s), int(30 * s)),
                                *m_skin[Separator]);
    QVirToolBar::DrawBttons(painter);
}

void QContrastToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Stands in for a picture that is not there: QPainter draws nothing for a null pixmap, and
    // PicW and PicH count it as 0.
    static const QPixmap none;
    const auto pic = [&](int i) -> const QPixmap & { return m_skin[i] ? *m_skin[i] : none; };
    const int W = m_barRect.width(), T = m_barRect.top(), B = m_barRect.bottom();
    const int hw = PicW(Handle), hh = PicH(Handle);
    p.drawPixmap(0, T, pic(LeftUp));
    p.drawPixmap(W - PicW(RightUp), T, pic(RightUp));
    const int x0 = int(W * 0.8);
    p.drawPixmap(x0, T, pic(Handle));
    if (!m_handleRectSet) {
        m_handleRect = QRect(x0 + 5, T + 5, hw - 12, hh - 5);
        m_handleRectSet = true;
    }
    if (W - (x0 + hw) - PicW(LeftUp) > 0)
        p.drawPixmap(QRect(x0 + hw, T, W - (x0 + hw) - PicW(LeftUp), PicH(Up)), pic(Up));
    p.drawPixmap(QRect(PicW(LeftUp), T, x0 - PicW(LeftUp), PicH(Up)), pic(Up));
    const int yc = T + PicH(LeftUp);
    // QRect::bottom() is top + height - 1, so a bar 70 high with an upper edge of 20 and a lower
    // one of 10 leaves 69 - 20 - 10 = 39 for the sides and the middle; with nothing left, they are
    // skipped.
    const int len = B - yc - PicH(Down);
    if (len > 0) {
        p.drawPixmap(QRect(0, yc, PicW(Left), len), pic(Left));
        p.drawPixmap(QRect(W - PicW(RightUp), yc, PicW(Right), len), pic(Right));
        p.drawPixmap(QRect(PicW(LeftUp), yc, W - PicW(LeftUp) - PicW(RightUp), len), pic(Mid));
    }
    p.drawPixmap(QRect(PicW(LeftUp), B - PicH(Down), W - PicW(LeftUp) - PicW(RightUp), PicH(Down)), pic(Down));
    p.drawPixmap(0, B - PicH(Down), pic(LeftDn));
    p.drawPixmap(W - PicW(RightDn), B - PicH(Down), pic(RightDn));
    DrawBttons(&p);
}

void QContrastToolBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    PressButtons(event, rect());
    if (m_handleRectSet && m_handleRect.contains(pos)) {
        const QSize M = MainSize();
        const double s = GetScaleFactor();
        const QString dir = ToolbarLayout::kImageDir;
        // The page hears of the change before the bar changes size.
        if (!m_collapsed) {
            emit PostVBtCmd(CommandIds::ToolbarCollapsed);
            m_skin[Handle] = LoadPixmap(dir + QStringLiteral("barDn_UpOutMin.png"));
            const int hh = PicH(Handle);
            // Measured with the folded picture just loaded. If it is 30 high in a window 1080
            // high, the bar starts at 1060 and is 20 high, so it ends at the window's bottom edge.
            move(M.width() - m_barRect.width(), M.height() - hh + 10);
            resize(m_barRect.width(), std::max(hh - 10, 1));
        } else {
            emit PostVBtCmd(CommandIds::ToolbarExpanded);
            m_skin[Handle] = LoadPixmap(dir + QStringLiteral("barDn_UpOutMax.png"));
            move(M.width() - m_barRect.width(), int(M.height() - 70 * s));
            resize(m_barRect.size());
        }
        // The place within the bar stays; only the size follows the new picture.
        m_handleRect = QRect(m_handleRect.left(), m_handleRect.top(), PicW(Handle) - 12, PicH(Handle) - 5);
        m_collapsed = !m_collapsed;
        update();
    }
    QWidget::mousePressEvent(event);
}

void QContrastToolBar::focusInEvent(QFocusEvent *event)
{
    activateWindow();
    if (m_keepOnTop)
        m_keepOnTop();
    QWidget::focusInEvent(event);
}

void QContrastToolBar::enterEvent(QEnterEvent *event)
{
    // Activation comes first, then the callback, if one is set, so the stacking it arranges is
    // applied last.
    activateWindow();
    if (m_keepOnTop)
        m_keepOnTop();
    QWidget::enterEvent(event);
}

void QContrastToolBar::leaveEvent(QEvent *event)
{
    OnBtState(m_curBtnId);
    QWidget::leaveEvent(event);
}
