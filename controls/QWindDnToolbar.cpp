/*
 * Lays out, paints and drives a bar along the bottom of the screen from skin pictures and a layout
 * read by LoadXml. Construction runs in a fixed order: pictures, whose heights size the bar, then
 * the button area, then the buttons, then the zoom track and its slider. A left press in the area
 * is offered to the buttons, then to the zoom slider, then to the second-slider hook, and moves
 * and releases follow from the flags that press set. m_nZoom and the slider's value are written
 * together, and only pointer input emits ZoomDragged. OnBtState works out the button looks again
 * from m_lastClicked, m_cameraOn and the two state callbacks.
 */
#include "QWindDnToolbar.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "TipPlacement.h"
#include "ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// These values index both m_frame and kFrameNames, so the enum, the name list and the array's size
// of 11 must change together.
enum Frame { Mid, LeftUp, LeftDn, Up, Down, RightUp, RightDn, Left, Right, Arrow, Separator };

const char *const kFrameNames[] = {"bar_Mid",  "barDn_leftUp", "barDn_LeftDn", "barDn_Up",
                                   "bar_Down", "barDn_rightUp", "barDn_RightDn", "barDn_Left",
                                   "bar_Right", "barDn_UpOutMax", "toolbarframe"};

// The buttons that SetCameraBtnsEnable switches as a group, and whose state OnBtState takes from
// m_cameraOn instead of from the last click.
bool IsCameraButton(int id)
{
    using namespace CommandIds;
    return id == ChangeResolution || id == PausePreview || id == VideoProperty || id == HighDefinition
        || id == HighSpeed || id == PicMode;
}

} // namespace

// The screen rectangle is read once, here; the fields of Shape not listed keep their defaults.
QWindDnToolbar::QWindDnToolbar(QWidget *parent, int outputType, bool presetHeld)
    : QWindDnToolbar(parent, Shape{GetAvailableRect(), outputType, presetHeld})
{
}

// m_outputType and m_presetHeld are declared before m_shape, so they are copied out of shape
// before it is moved from. The body reads m_shape for the same reason.
QWindDnToolbar::QWindDnToolbar(QWidget *parent, Shape shape)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow), m_outputType(shape.outputType),
      m_presetHeld(shape.presetHeld), m_shape(std::move(shape))
{
    Init(this, this);
    KeepBoxesClearOf(this);
    // The bar is lower than a balloon: within it the tips would stand below the
    // buttons, off the screen's bottom edge.
    GetTip()->SetOwnWindow(true);
    const QString dir = ToolbarLayout::kImageDir;
    m_hoverPic = LoadPixmap(dir + QStringLiteral("mouseOver.png"));
    m_normalPic = LoadPixmap(dir + QStringLiteral("mouseNotOver.png"));
    m_downPic = LoadPixmap(dir + QStringLiteral("mouseDown.png"));
    m_handlePic = LoadPixmap(dir + QStringLiteral("Slider.png"));
    m_trackPic = LoadPixmap(dir + QStringLiteral("SliderAll.png"));
    // The pictures come first because PicH and PicW, used for all the geometry below, read their
    // sizes.
    for (int i = 0; i < int(m_frame.size()); ++i)
        m_frame[i] = LoadPixmap(dir + QLatin1String(kFrameNames[i]) + QStringLiteral(".png"));

    const double s = GetScaleFactor();
    const QRect r = m_shape.screen;
    const int leftUp = PicH(LeftUp);
    // At scale 1 on a 1920 by 1080 screen with a LeftUp picture 20 high, the bar is 74 high and
    // starts at y = 1006.
    m_barRect = QRect(0, int(r.height() - leftUp - 54 * s), r.width(), int(leftUp + 54 * s));
    resize(m_barRect.size());
    move(m_barRect.topLeft());
    // The button area leaves out the top 10 scaled pixels of the widget. It must be set before
    // LoadXml, which places the buttons by GetRect().
    SetRect(QRect(0, int(10 * s), m_barRect.width(), int(m_barRect.height() - 10 * s)));
    LoadXml(m_shape.layoutPath);

    const QRect area = GetRect();
    // The track is measured back from the right edge: at scale 1 and a width of 1920, the default
    // 576 puts its left end at 1344.
    m_trackRect = QRect(int(area.width() - m_shape.zoomTrackX * s), int(area.top() + leftUp + 15 * s), int(90 * s),
                        int(5 * s));
    // The handle is a square centred on the thinner track: at scale 1 it starts (14 - 5) / 2 = 4.5
    // pixels above it, so a track top of 45 gives 40 after truncation.
    m_handleRect = QRect(m_trackRect.left(), int(m_trackRect.top() - (14 * s - m_trackRect.height()) / 2),
                         int(14 * s), int(14 * s));
    // The slider spans the track's width but the handle's height, so a press slightly above or
    // below the thin track still counts. Its values run from 10 to 600.
    m_slider = std::make_unique<QVirSlider>(
        this, QRect(m_trackRect.left(), m_handleRect.top(), m_trackRect.width(), m_handleRect.height()), 10, 600);
    m_slider->SetValue(m_nZoom);
    // Without tracking, moves would arrive only while a button is held, and the toolbar buttons
    // would get no hover.
    setMouseTracking(true);
}

QWindDnToolbar::~QWindDnToolbar() = default;

// A picture that failed to load counts as 0 high, so the layout closes up instead of dereferencing
// null.
int QWindDnToolbar::PicH(int i) const
{
    return m_frame[i] ? m_frame[i]->height() : 0;
}

int QWindDnToolbar::PicW(int i) const
{
    return m_frame[i] ? m_frame[i]->width() : 0;
}

// Both callbacks are kept and called on each state refresh, so whatever they capture must stay
// valid as long as the bar can refresh.
void QWindDnToolbar::SetStateSources(std::function<ViewMode()> viewMode, std::function<bool()> autoCrop)
{
    m_viewMode = std::move(viewMode);
    m_autoCrop = std::move(autoCrop);
}

bool QWindDnToolbar::LoadXml(QString path)
{
    const double s = GetScaleFactor();
    auto entries = ToolbarLayout::ReadSection(path, QStringLiteral("ToolBars"), 1,
                                              ToolbarLayout::Nesting::InWindows);
    // With everyNode set the layout is taken whole; otherwise the output type and preset flag
    // choose which entries become buttons.
    if (entries && !m_shape.everyNode)
        entries = ToolbarLayout::FilterBottomBar(*entries, m_outputType, m_presetHeld);
    return AddSectionBttons(
        entries,
        [&](const ToolbarLayout::Entry &e) {
            const QRect area = GetRect();
            // The first button placed fixes one top for the whole row, and DrawSeparators uses it
            // too. With an area 64 high, LeftUp 20, Down 4 and a button 30 high, it is 20 + (64 -
            // 20 - 4 - 30) / 2 = 25, counted from the area's top.
            if (!m_buttonTopSet) {
                m_buttonTop = PicH(LeftUp) + (area.height() - PicH(LeftUp) - PicH(Down) - int(s * e.h)) / 2;
                m_buttonTopSet = true;
            }
            return ToolbarLayout::BottomBarRect(area, s, e, m_buttonTop);
        },
        true);
}

// Only the size of r is used. The bar keeps its width and is aligned to the right: 1920 wide in a
// width of 1600, it starts at x = -320 and its left part is cut off.
void QWindDnToolbar::SetScreenRect(QRect r)
{
    const double s = GetScaleFactor();
    const int leftUp = PicH(LeftUp);
    m_barRect = QRect(r.width() - m_barRect.width(), int(r.height() - leftUp - 54 * s), m_barRect.width(),
                      int(54 * s + leftUp));
    move(m_barRect.topLeft());
    // A bar folded by shrinking is lower than its full rectangle; it is opened again here. SetRect
    // comes afterwards because it reads the widget's new size.
    if (height() < m_barRect.height()) {
        resize(m_barRect.size());
        m_collapsed = false;
    }
    SetRect(QRect(0, int(10 * s), width(), int(height() - 10 * s)));
}

// Takes a zoom decided elsewhere. It emits nothing, so a view that reports its zoom here is not
// told to zoom again.
void QWindDnToolbar::SetZoomValue(int percent)
{
    m_nZoom = percent;
    m_slider->SetValue(percent);
    update(m_handleRect);
}

void QWindDnToolbar::ChangZoomSlider(int val)
{
    // A value outside the slider's range is pulled to the nearer end, 700 to 600 for example,
    // before both copies are written.
    val = std::clamp(val, 10, 600);
    m_slider->SetValue(val);
    m_nZoom = val;
    const double s = GetScaleFactor();
    repaint(QRect(m_trackRect.left(), int(m_trackRect.top() - 7 * s), m_trackRect.width(),
                  int(m_trackRect.height() + 14 * s)));
}

// The picture and caption show what the next click will do: pause while playing, play while
// paused. A layout without this button leaves nothing to change.
void QWindDnToolbar::SetPlayState(bool playing)
{
    QVirBtton *b = FindBtton(CommandIds::PausePreview);
    if (!b)
        return;
    const QString dir = ToolbarLayout::kImageDir;
    auto pic = LoadPixmap(dir + (playing ? QStringLiteral("Player_Pause.png") : QStringLiteral("Palyer_Play.png")));
    // release() gives up ownership here, so the button is left holding the pixmap.
    b->SetNormalPixmap(pic.release());
    b->SetCaption(playing ? QStringLiteral("STRING_PausePreView") : QStringLiteral("STRING_RePlayPreView"));
}

void QWindDnToolbar::SetCameraBtnsEnable(bool on)
{
    // Remembered because OnBtState sets these buttons' states again and would otherwise lose the
    // disabled look.
    m_cameraOn = on;
    for (QVirBtton *b : Bttons())
        if (IsCameraButton(b->GetID()))
            b->SetEnable(on);
    update();
}

void QWindDnToolbar::SetEnable(bool on)
{
    m_picModeOn = on;
    if (QVirBtton *b = FindBtton(CommandIds::PicMode))
        b->SetEnable(on);
    update();
}

void QWindDnToolbar::HideVideoProperty()
{
    if (m_property && m_property->isVisible())
        m_property->hide();
}

// Without force, the panel stays open while the property button was the last one clicked, since
// that is the button it belongs to.
void QWindDnToolbar::HidePropertyPanel(bool force)
{
    if (m_property && m_property->isVisible() && (force || m_lastClicked != CommandIds::VideoProperty))
        m_property->hide();
}

void QWindDnToolbar::OnRepaint()
{
    update();
}

// The id passed in is ignored; each call goes over the whole list.
void QWindDnToolbar::OnBtState(int)
{
    const QList<QVirBtton *> &list = Bttons();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        const int id = list[i]->GetID();
        if (id == CommandIds::AutoCrop) {
            // An unset callback counts as off; calling an empty std::function would throw.
            const bool on = m_autoCrop && m_autoCrop();
            // The state goes to the last button, and for RectSelect to the one before it, not to
            // list[i]. A layout that has both must therefore end with RectSelect, then AutoCrop.
            list[n - 1]->SetState(on ? 2 : 0);
            list[n - 1]->SetCaption(on ? QStringLiteral("STRING_DisAtuoCorrecAndCut")
                                       : QStringLiteral("STRING_AUTO_CROP"));
        } else if (id == CommandIds::RectSelect) {
            const bool on = m_viewMode && m_viewMode() == ViewMode::Select;
            if (n >= 2) {
                list[n - 2]->SetState(on ? 2 : 0);
                list[n - 2]->SetCaption(on ? QStringLiteral("STRING_DisRTSelected")
                                           : QStringLiteral("STRING_RECT_SELECT"));
            }
        } else if (IsCameraButton(id)) {
            list[i]->SetState(m_cameraOn ? 0 : 4);
        } else if (id != m_lastClicked || list[i]->GetState() == 3) {
            // The last clicked button keeps its down look, never a hover look the pointer has left.
            list[i]->SetState(0);
        }
    }
}

void QWindDnToolbar::OnBtClick(int uID)
{
    // The signal goes out before m_lastClicked changes, so directly connected slots still read the
    // previous button from GetLastBtnID, and a SetLastBtnID call made in one of them is
    // overwritten.
    emit PostVBtCmd(uID);
    m_lastClicked = uID;
}

void QWindDnToolbar::OnBtTip(int, QString caption, QPoint pos, QRect rect)
{
    // Captions are string keys, turned into text only when the tip is shown.
    if (GetTip())
        GetTip()->ShowTip(rect, pos, GetLangString(caption), 5, 10);
}

void QWindDnToolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect area = GetRect();
    const int W = area.width(), T = area.top(), B = area.bottom();
    const auto pic = [&](int i) -> const QPixmap & {
        // An empty pixmap stands in for a missing picture, so drawing it does nothing.
        static const QPixmap none;
        return m_frame[i] ? *m_frame[i] : none;
    };
    const int leftUpW = PicW(LeftUp), leftUp = PicH(LeftUp), rightUpW = PicW(RightUp), down = PicH(Down);
    p.drawPixmap(0, T, pic(LeftUp));
    p.drawPixmap(W - rightUpW, T, pic(RightUp));
    // The arrow stands at 80 percent of the width: x = 1536 on a bar 1920 wide.
    const int X = int(float(width()) * 0.8f);
    p.drawPixmap(X, T, pic(Arrow));
    // Set on the first paint only. Until then the rectangle is empty and no press can fold the
    // bar.
    if (!m_arrowRectSet) {
        m_arrowRect = QRect(X + 5, T + 5, PicW(Arrow) - 12, PicH(Arrow) - 5);
        m_arrowRectSet = true;
    }
    const int afterArrow = X + PicW(Arrow);
    if (W - afterArrow - leftUpW > 0)
        p.drawPixmap(QRect(afterArrow, T, W - afterArrow - leftUpW, PicH(Up)), pic(Up));
    p.drawPixmap(QRect(leftUpW, T, X - leftUpW, PicH(Up)), pic(Up));
    // The height left between the top and bottom pictures: an area from 10 to 73 with LeftUp 20
    // and Down 4 leaves 39. The sides and middle are stretched to it, or skipped if nothing is
    // left.
    const int r = B - (T + leftUp + down);
    if (r > 0) {
        p.drawPixmap(QRect(0, T + leftUp, PicW(Left), r), pic(Left));
        p.drawPixmap(QRect(W - rightUpW, T + leftUp, PicW(Right), r), pic(Right));
        p.drawPixmap(QRect(leftUpW, T + leftUp, W - leftUpW - rightUpW, r), pic(Mid));
    }
    p.drawPixmap(QRect(leftUpW, B - down, W - leftUpW - rightUpW, down), pic(Down));
    p.drawPixmap(0, B - down, pic(LeftDn));
    p.drawPixmap(W - PicW(RightDn), B - down, pic(RightDn));
    DrawBttons(&p);
}

// Painted over the frame, with the zoom text and slider last so that they lie on top.
void QWindDnToolbar::DrawBttons(QPainter *painter)
{
    DrawSeparators(painter);
    QVirToolBar::DrawBttons(painter);
    DrawZoomText(painter);
    DrawZoomSlider(painter);
}

void QWindDnToolbar::DrawSeparators(QPainter *painter)
{
    if (!m_frame[Separator])
        return;
    const double s = GetScaleFactor();
    const QRect area = GetRect();
    // Positions are given in a design 1024 wide and keep their distance from the right edge: at
    // scale 1 and a width of 1920, 585 lands at 1920 - 439 = 1481. as_const keeps the loop from
    // detaching the list.
    for (int x : std::as_const(m_shape.separators))
        painter->drawPixmap(QRect(int(area.width() - s * (1024 - x)), area.top() + m_buttonTop, int(2 * s), int(30 * s)),
                            *m_frame[Separator]);
}

void QWindDnToolbar::DrawCentredText(QPainter *painter, const QString &text, QRect track)
{
    const QFontMetrics fm(painter->font());
    // The y given to drawText is the baseline, so the text stands above the track. A text 30 wide
    // over a track centred at 1388 starts at 1373.
    painter->drawText(track.center().x() - fm.horizontalAdvance(text) / 2, track.center().y() - 10, text);
}

void QWindDnToolbar::DrawZoomText(QPainter *painter)
{
    painter->setPen(SkinTextColor());
    DrawCentredText(painter, QString::number(m_nZoom) + QStringLiteral("%"), m_trackRect);
}

void QWindDnToolbar::DrawZoomSlider(QPainter *painter)
{
    if (m_trackPic)
        painter->drawPixmap(m_trackRect, *m_trackPic);
    DrawSlider(painter, m_handlePic.get(), m_slider.get(), m_trackRect, m_handleRect);
}

void QWindDnToolbar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton && GetRect().contains(pos)) {
        m_mouseDownBar = true;
        m_pressPoint = pos;
        if (!MousePress(pos)) {
            // Asked only when no button took the press. A hit starts a drag, and the view gets the
            // new zoom at once, before any move.
            if (m_slider->MousePress(pos)) {
                m_zoomDragging = true;
                m_nZoom = std::clamp(m_slider->GetValue(), 10, 600);
                emit ZoomDragged(m_nZoom);
            } else {
                PressOtherSlider(pos);
            }
        }
    } else {
        HidePropertyPanel(false);
        emit PopupsToHide();
    }
    // Tested apart from the branches above, so a press on the arrow folds or unfolds the bar with
    // any mouse button.
    if (m_arrowRect.contains(pos)) {
        const QString dir = ToolbarLayout::kImageDir;
        if (!m_collapsed) {
            // The new picture is loaded before h is computed, because the height of the folded
            // strip comes from it.
            m_frame[Arrow] = LoadPixmap(dir + QStringLiteral("barDn_UpOutMin.png"));
            const int h = PicH(Arrow) + 1;
            if (m_shape.collapseKeepsSize) {
                // The bar slides down whole until h rows remain above the screen's bottom: y =
                // 1059 for a height of 1080 and an h of 21.
                move(0, m_shape.screen.height() - h);
            } else {
                const QSize g = window() == this ? size() : window()->size();
                move(g.width() - width(), g.height() - h);
                resize(width(), h);
            }
        } else {
            m_frame[Arrow] = LoadPixmap(dir + QStringLiteral("barDn_UpOutMax.png"));
            // Folding leaves m_barRect alone, so it still holds the full place and size to return
            // to.
            move(m_barRect.topLeft());
            resize(m_barRect.size());
        }
        update(m_arrowRect);
        m_collapsed = !m_collapsed;
    }
    QWidget::mousePressEvent(event);
}

void QWindDnToolbar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    setCursor(Qt::ArrowCursor);
    if (m_zoomDragging) {
        // The drag has the pointer: past the track's right end lie buttons it must not stop at.
        if (DragZoom(pos)) {
            emit ZoomDragged(m_nZoom);
            update();
        }
    } else if (!MouseMove(pos) && m_mouseDownBar) {
        MoveOtherSlider(pos);
    }
    QWidget::mouseMoveEvent(event);
}

bool QWindDnToolbar::DragZoom(QPoint pos)
{
    // The track's last column is just under 600: a drag reaches either end by going past it.
    const QRect track = m_slider->GetRect();
    // right() is the last column inside the track: one that starts at 1344 and is 90 wide ends at
    // 1433, so 1434 is already past it.
    const bool pastAnEnd = pos.x() < track.left() || pos.x() > track.right();
    if (pastAnEnd)
        m_slider->SetFromX(pos);
    else if (!m_slider->MouseMove(pos))
        return false;
    // A position past an end may give a value outside the range; the clamped one is written back
    // so that the handle and the percent agree.
    m_nZoom = std::clamp(m_slider->GetValue(), 10, 600);
    m_slider->SetValue(m_nZoom);
    return true;
}

void QWindDnToolbar::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
    // the flags are cleared there too.
    if (m_mouseDownBar) {
        MouseRelease(event->position().toPoint());
        m_mouseDownBar = false;
        m_zoomDragging = false;
        // Called after presses on buttons and the zoom slider as well, so an override must cope
        // with a release that ends no drag of its own.
        ReleaseOtherSlider(event->position().toPoint());
    }
    QWidget::mouseReleaseEvent(event);
}

void QWindDnToolbar::leaveEvent(QEvent *event)
{
    // The refresh spares the last clicked button's down look. The loop then clears it, except for
    // the five buttons listed, which keep what the refresh gave them.
    OnBtState(m_lastClicked);
    for (QVirBtton *b : Bttons()) {
        const int id = b->GetID();
        const bool keepsState = id == CommandIds::AddResolution || id == CommandIds::SubResolution
                             || id == CommandIds::AutoCrop || id == CommandIds::RectSelect || id == CommandIds::PicMode;
        if (!keepsState && id == m_lastClicked)
            b->SetState(0);
    }
    // The new states show only once painted: the pointer is gone, no move will paint them.
    update();
    QWidget::leaveEvent(event);
}

void QWindDnToolbar::showEvent(QShowEvent *event)
{
    // Each time the bar is shown, its window is activated and the bar takes the keyboard focus.
    activateWindow();
    setFocus();
    QWidget::showEvent(event);
}
