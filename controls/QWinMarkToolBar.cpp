/*
 * Runs the marking palette: a frameless bar that reads its buttons from a layout, paints its frame
 * from pictures and turns clicks into tool choices for the host and the PostMarkVBtCmd signal.
 * Pop-ups for colour, opacity, width and line style send their values to the setters here, which
 * apply them to the host's current tool type. m_curToolId is the chosen tool and decides which
 * button is marked, while m_curBtnId is the last button clicked and decides which pop-up may stay
 * open. m_pos is the place of the open bar and is kept while it is collapsed.
 */
#include "QWinMarkToolBar.h"

#include "BuildTraits.h"
#include "CommandIds.h"
#include "GeometryHelpers.h"
#include "IMarkToolBarHost.h"
#include "LangPackage.h"
#include "QColorSet.h"
#include "QCurtain.h"
#include "QGeometryWidget.h"
#include "QLinesStyleWidget.h"
#include "QLineThickWidget.h"
#include "QSetOpcity.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"
#include "StayAbove.h"
#include "ToolTypes.h"
#include "ViewMode.h"
#include "WindowShape.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Cuts towards zero and does not round: 12.9 gives 12 and -12.9 gives -12.
int T(double v) { return int(v); }
// A picture that is not there counts as 0 wide, so the layout sums need no checks of their own.
int W(const std::unique_ptr<QPixmap> &p) { return p ? p->width() : 0; }
int H(const std::unique_ptr<QPixmap> &p) { return p ? p->height() : 0; }

std::unique_ptr<QPixmap> Picture(const char *name)
{
    return LoadPixmap(ToolbarLayout::kImageDir + QString::fromLatin1(name));
}

void Blit(QPainter &painter, const std::unique_ptr<QPixmap> &pic, QRect target)
{
    // Targets are often computed by subtraction and can come out empty or negative; those are
    // skipped.
    if (pic && target.width() > 0 && target.height() > 0)
        painter.drawPixmap(target, *pic);
}

// List positions of the pen buttons, of the buttons carrying a pop-up marker and of
// the colour button.
constexpr int kPenPositions[3] = {1, 2, 3};
// These are indexes into m_buttons, so they depend on the order of the entries in the layout: an
// entry inserted before them shifts every marker and sample. Position 8 carries both a marker and
// the colour sample.
constexpr int kMarkerPositions[5] = {6, 8, 9, 10, 11};
constexpr int kColorPosition = 8;
// The transparent strip left of the frame, where the tips show.
constexpr int kTipStrip = 100;
} // namespace

QWinMarkToolBar::QWinMarkToolBar(IMarkToolBarHost *host, QWidget *parent)
    : ToolBarWidget(parent)
    , m_host(host)
{
    // The host is used without further checks and is not owned, so it has to outlive the bar.
    Q_ASSERT(m_host);
    const double s = GetScaleFactor();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    m_curToolId = m_curBtnId = CommandIds::MarkSelect;
    m_handleRectSet = false;
    m_collapsed = false;

    m_mid = Picture("bar_Mid.png");
    m_leftUp = Picture("barRt_leftUp.png");
    m_leftDn = Picture("barRt_LeftDn.png");
    m_up = Picture("barRt_Up.png");
    m_down = Picture("bar_Down.png");
    m_rightUp = Picture("barRt_rightUp.png");
    m_rightDn = Picture("barRt_RightDn.png");
    m_left = Picture("barRt_Left.png");
    m_right = Picture("bar_Right.png");
    m_handle = Picture("barRt_LeftOutMax.png");
    m_menuAdd = Picture("RBar_menuadd.png");

    const int h = T(356 * s) + 10;
    // The width includes the transparent strip. At scale 1 a corner picture 20 wide gives 20 + 95
    // + 97 = 212, and the height is 356 + 10 = 366.
    const int w = W(m_leftUp) + T(95 * s) + 97;
    m_barRect = QRect(0, 0, w, h);
    resize(w, h + 2);

    const QRect sr = GetScreenRect();
    // Lower right of the screen with a scaled gap of 240 below: at scale 1 a screen 1080 high puts
    // the top at 1080 - 366 - 240 = 474.
    m_pos = QPoint(sr.width() - w, sr.height() - h - T(240 * s));
    move(m_pos);
    // Must come before LoadXml, which places the buttons relative to m_rect.
    SetRect(m_barRect);
    // The strip left of the frame is for the tips: only the frame and a shown tip exist.
    new WindowShape(this);

    // The bar is both owner widget and handler, so the base class's state and repaint calls come
    // back to the overrides here.
    Init(this, this);
    m_xmlPath = QStringLiteral(":res/UI/resource/UI/MarkToolBar.xml");
    LoadXml(m_xmlPath);
    // Without tracking Qt sends moves only while a mouse button is down, and no hover would show.
    setMouseTracking(true);

    IMarkToolBarHost *pens = m_host;
    // Looks the pen up at each call, so a pop-up gets the values of the tool that is current then,
    // not at construction. A tool type without a pen gives nullopt, which the callbacks below pass
    // on.
    auto curToolPen = [pens]() -> std::optional<QToolPen> {
        return pens->GetToolPen(pens->GetCurToolType());
    };
    m_colorSet = std::make_unique<QColorSet>(pens);
    m_opcitySet = std::make_unique<QSetOpcity>([curToolPen]() -> std::optional<QColor> {
        const std::optional<QToolPen> pen = curToolPen();
        return pen ? std::optional<QColor>(pen->pen.color()) : std::nullopt;
    });
    m_lineThick = std::make_unique<QLineThickWidget>([curToolPen]() -> std::optional<int> {
        const std::optional<QToolPen> pen = curToolPen();
        return pen ? std::optional<int>(pen->pen.width()) : std::nullopt;
    });
    m_lineStyle = std::make_unique<QLinesStyleWidget>([curToolPen]() -> std::optional<int> {
        const std::optional<QToolPen> pen = curToolPen();
        return pen ? std::optional<int>(pen->styleCode) : std::nullopt;
    });
    m_geometry = std::make_unique<QGeometryWidget>(this);
    m_curtain = std::make_unique<QCurtain>([pens] { return pens->GetMainGeometry(); });
    // Moves the five setting pop-ups and so needs them all created; the shift used at start is a
    // separate build setting from the one SetScreenRect uses.
    PlacePopups(BuildTraits::current().markPopupShiftAtStart);
    m_curtain->move(0, 0);
    // Needs both the loaded buttons and the shape pop-up, since it puts the current shape's
    // picture on the shape button.
    ShowCurrentShape();

    // Marks the starting tool; the buttons have not been given a state by this bar before.
    OnBtState(m_curToolId);

    connect(m_colorSet.get(), &QColorSet::colorChanged, this, &QWinMarkToolBar::setCurPenColor);
    connect(m_opcitySet.get(), &QSetOpcity::opcityChanged, this, &QWinMarkToolBar::setCurPenOpcity);
    connect(m_lineThick.get(), &QLineThickWidget::LineWidthChanged, this, &QWinMarkToolBar::setCurPenWidth);
    connect(m_lineStyle.get(), &QLinesStyleWidget::LineStyleChanged, this, &QWinMarkToolBar::setCurPenStyle);
}

QWinMarkToolBar::~QWinMarkToolBar() = default;

bool QWinMarkToolBar::LoadXml(QString path)
{
    const double s = GetScaleFactor();
    const int frame = W(m_leftUp);
    const auto entries = ToolbarLayout::ReadWindows(path);
    // When the layout could not be read this adds no button; the last argument leaves out the
    // disabled pictures.
    AddSectionBttons(entries, [this, s, frame](const ToolbarLayout::Entry &e) {
        return ToolbarLayout::PaletteRect(m_rect, s, e, frame);
    }, false);
    // A file that opens but does not parse gives no button and still counts as read.
    return entries.has_value() || QFile(path).open(QIODevice::ReadOnly);
}

int QWinMarkToolBar::GetCurShapeID() const
{
    return m_geometry->GetCurShapeID();
}

// ---------------------------------------------------------------- clicks and states

void QWinMarkToolBar::OnBtClick(int uID)
{
    // Starts as the clicked id, but the shape button replaces it with the current shape's id, and
    // that is what the signal carries.
    int u = uID;
    // mousePressEvent compares this right after the click to decide which pop-up stays open.
    m_curBtnId = u;
    m_host->UpdateScreenMarkLayers();
    switch (u) {
    case CommandIds::MarkSelect:
    case CommandIds::MarkLaserLine:
    case CommandIds::MarkEraser:
    case CommandIds::MarkText:
        m_curToolId = u;
        break;
    case CommandIds::MarkPen1:
    case CommandIds::MarkPen2:
    case CommandIds::MarkPen3:
        // Maps the button ids onto tool types by distance, so both sets must run in the same order
        // without gaps: MarkPen3 has to lie two above MarkPen1 to give Pen1 + 2.
        m_host->SetCurToolType(ToolTypes::Pen1 + (u - CommandIds::MarkPen1));
        m_curToolId = u;
        break;
    case CommandIds::MarkShape:
        TogglePopup(m_geometry.get());
        m_host->SetCurToolType(ToolTypes::Shape);
        m_host->SetLiveViewMode(ViewMode::Draw);
        m_curToolId = CommandIds::MarkShape;
        u = m_geometry->GetCurShapeID();
        break;
    case CommandIds::MarkColor:
        // The setting buttons leave m_curToolId alone, so the tool in use stays marked while its
        // colour, opacity or line is changed.
        TogglePopup(m_colorSet.get());
        break;
    case CommandIds::MarkOpacity:
        TogglePopup(m_opcitySet.get());
        break;
    case CommandIds::MarkLineType:
        TogglePopup(m_lineStyle.get());
        break;
    case CommandIds::MarkLineWidth:
        TogglePopup(m_lineThick.get());
        break;
    case CommandIds::MarkCurtain:
        m_curtain->show();
        break;
    case CommandIds::ShapeEllipse:
    case CommandIds::ShapeRectangle:
    case CommandIds::ShapeTriangle:
    case CommandIds::ShapeStar:
    case CommandIds::ShapeHighlight:
        // A shape picked in the pop-up changes only the picture on the shape button here; the id
        // then goes out unchanged in the signal.
        ShowCurrentShape();
        break;
    default:
        break;
    }
    // Also when the click came from elsewhere (the shape pop-up, a page change): the chosen
    // tool shows at once.
    OnBtState(u);
    // repaint() paints before it returns, unlike update(), so a visible bar shows the new choice
    // before the receivers of the signal run.
    repaint(m_barRect);
    emit PostMarkVBtCmd(u);
}

void QWinMarkToolBar::OnBtState(int)
{
    // The id passed in is ignored: the look depends on m_curToolId alone, 2 for the chosen tool
    // and 0 for the others. This also wipes a hover look, which is why leaveEvent and EndHover can
    // rely on it.
    for (QVirBtton *b : std::as_const(m_buttons))
        b->SetState(b->GetID() == m_curToolId ? 2 : 0);
}

void QWinMarkToolBar::OnRepaint()
{
    repaint();
}

// ---------------------------------------------------------------- pop-ups

void QWinMarkToolBar::ShowColorSet()
{
    if (m_colorSet)
        m_colorSet->show();
}

void QWinMarkToolBar::TogglePopup(QWidget *popup)
{
    // The button of an open pop-up closes it again.
    popup->setVisible(!popup->isVisible());
}

void QWinMarkToolBar::ShowCurrentShape()
{
    QVirBtton *button = FindBtton(CommandIds::MarkShape);
    const std::optional<ToolbarLayout::Entry> shape = m_geometry->ShapeEntry(m_geometry->GetCurShapeID());
    // Without a shape button or an entry for the shape, the old picture stays.
    if (!button || !shape)
        return;
    button->SetPicture(shape->picN, shape->picDn, shape->picOver, shape->picDis);
    update();
}

void QWinMarkToolBar::HidePopup(QWidget *popup, bool keep, bool force)
{
    // force beats keep. After a click on the colour button, HideColorSet(false) leaves the colour
    // pop-up open, while HideColorSet(true) closes it.
    if (popup && popup->isVisible() && (force || !keep))
        popup->hide();
}

void QWinMarkToolBar::HidePopups()
{
    HideColorSet(true);
    HideLineThick(true);
    HideLineStyle(true);
    HideOpcitySet(true);
    HideGeometry(true);
}

void QWinMarkToolBar::HideColorSet(bool force) { HidePopup(m_colorSet.get(), m_curBtnId == CommandIds::MarkColor, force); }
void QWinMarkToolBar::HideOpcitySet(bool force) { HidePopup(m_opcitySet.get(), m_curBtnId == CommandIds::MarkOpacity, force); }
void QWinMarkToolBar::HideLineStyle(bool force) { HidePopup(m_lineStyle.get(), m_curBtnId == CommandIds::MarkLineType, force); }
void QWinMarkToolBar::HideGeometry(bool force) { HidePopup(m_geometry.get(), m_curBtnId == CommandIds::MarkShape, force); }
void QWinMarkToolBar::HideLineThick(bool force) { HidePopup(m_lineThick.get(), m_curBtnId == CommandIds::MarkLineWidth, force); }

// ---------------------------------------------------------------- pen setters

void QWinMarkToolBar::setCurPenColor(int idx)
{
    // Read once, so the change and the button update below are about the same tool type.
    const int t = m_host->GetCurToolType();
    m_host->SetToolPenColor(t, idx);
    AfterPenChange(t);
}

void QWinMarkToolBar::setCurPenOpcity(int val)
{
    const int t = m_host->GetCurToolType();
    // Turns percent into alpha from 0 to 255, cutting the fraction: 50 gives 127.5 and so 127, and
    // 100 gives 255.
    m_host->SetToolPenAlpha(t, T(val / 100.0 * 255.0));
    AfterPenChange(t);
}

void QWinMarkToolBar::setCurPenWidth(int width)
{
    const int t = m_host->GetCurToolType();
    m_host->SetToolPenWidth(t, width);
    AfterPenChange(t);
}

void QWinMarkToolBar::setCurPenStyle(LineStyleType lineStyle)
{
    const int t = m_host->GetCurToolType();
    m_host->SetToolLineStyle(t, lineStyle);
    AfterPenChange(t);
}

void QWinMarkToolBar::AfterPenChange(int toolType)
{
    // The marked button follows the tool type that was changed. A colour picked while the eraser
    // is chosen can therefore move the mark to the button the host names for that type.
    m_curToolId = m_host->ToolButtonId(toolType);
    OnBtState(m_curToolId);
    // When the host maps the type to the select button, the view mode is left as it is; any other
    // tool goes to drawing.
    if (m_curToolId != CommandIds::MarkSelect)
        m_host->SetLiveViewMode(ViewMode::Draw);
    update();
}

// ---------------------------------------------------------------- placement

QRect QWinMarkToolBar::HandleRect() const
{
    // The click area lies a little inside the painted handle, which starts at x 100: a picture of
    // 30 by 80 gives an area of 25 by 68. It depends on the current picture's size, and y0 must
    // match the one in paintEvent.
    const int y0 = m_barRect.height() / 2 - H(m_handle) / 2;
    return QRect(m_barRect.left() + 105, y0 + 5, W(m_handle) - 5, H(m_handle) - 12);
}

QRect QWinMarkToolBar::OpenFrame() const
{
    // Built from m_pos and not from the window's position, so it gives the open frame even while
    // the bar is collapsed.
    return QRect(m_pos + QPoint(kTipStrip, 0), QSize(m_barRect.width() - kTipStrip, m_barRect.height()));
}

void QWinMarkToolBar::SetScreenRect(QRect r, QPoint delta)
{
    const double s = GetScaleFactor();
    // QRect::right() is left + width - 1, so an area 1920 wide from 0 and a bar 212 wide give x =
    // 1919 - 212 = 1707.
    m_pos = QPoint(r.right() - m_barRect.width(), r.bottom() - m_barRect.height() - T(240 * s));
    move(m_pos);
    if (width() < m_barRect.width()) {
        resize(m_barRect.size());
        m_collapsed = false;
    }
    // Places the pop-ups relative to m_pos, so it has to follow the new position.
    PlacePopups(BuildTraits::current().markPopupShiftPlaced);
    // A curtain the user narrowed follows the main window; any other one covers it.
    if (!m_curtain->isVisible() || m_curtain->width() == r.width()) {
        m_curtain->resize(r.size());
        m_curtain->move(r.topLeft());
    } else {
        // Keeps the user's size and moves the curtain by as much as the caller says, so it stays
        // at the same spot relative to the window.
        m_curtain->move(m_curtain->pos() + delta);
    }
    m_curtain->ResetRects();
}

void QWinMarkToolBar::PlacePopups(int shift)
{
    const double s = GetScaleFactor();
    const int x = m_pos.x();
    const int y = m_pos.y();
    // All offsets are scaled and measured from the open bar. With the bar at x 1600, y 474, scale
    // 1 and shift 0, the colour pop-up goes to 1400, 664.
    m_colorSet->move(T(x - 200 * s + shift), T(y + 190 * s));
    m_opcitySet->move(T(x - 200 * s + shift), T(y + 210 * s));
    m_lineThick->move(T(x - 200 * s + shift), T(y + 150 * s));
    m_lineStyle->move(T(x - 200 * s + shift), T(y + 150 * s));
    m_geometry->move(T(x - 238 * s + shift), T(y + 100 * s));
}

// p is in the same coordinates as m_pos. Only a point over the bar takes the focus, but the bar is
// raised in either case.
void QWinMarkToolBar::KeepOnTop(QPoint p)
{
    // Best effort: the window manager decides about focus and stacking.
    if (rect().contains(p - m_pos)) {
        activateWindow();
        setFocus();
    }
    raise();
}

// ---------------------------------------------------------------- pointer

void QWinMarkToolBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (PressButtons(event, m_rect)) {
        // The click has set the last button: its own pop-up stays, the others close.
        HideColorSet(false);
        HideLineThick(false);
        HideOpcitySet(false);
        HideLineStyle(false);
        HideGeometry(false);
    }
    // The handle area is first filled in by paintEvent and refreshed after each toggle below.
    if (m_handleRect.contains(p)) {
        if (!m_collapsed) {
            const QRect m = m_host->GetMainGeometry();
            const int hw = W(m_handle);
            // Collapsing narrows the window to its left part, the strip and most of the handle,
            // and moves it to the right edge. A handle 30 wide and a right edge of 1919 give x
            // 1799 and width 120. m_pos is not touched, so opening can return to it.
            move(m.right() - hw - 90, m_pos.y());
            resize(hw + 90, m_barRect.height());
        } else {
            move(m_pos);
            resize(m_barRect.size());
        }
        // Flipped before the picture and the host call, since both go by the new state.
        m_collapsed = !m_collapsed;
        if (BuildTraits::current().markHandleFollowsState)
            m_handle = Picture(m_collapsed ? "barRt_LeftOutMin.png" : "barRt_LeftOutMax.png");
        // Worked out again because the new picture may have another size.
        m_handleRect = HandleRect();
        m_host->HideNavigationeWdget(m_collapsed);
    }
    QWidget::mousePressEvent(event);
}

void QWinMarkToolBar::enterEvent(QEnterEvent *event)
{
    show();
    QWidget::enterEvent(event);
}

void QWinMarkToolBar::leaveEvent(QEvent *event)
{
    // No further move arrives once the pointer has left, so a hover look is cleared here.
    OnBtState(m_curToolId);
    update();
    QWidget::leaveEvent(event);
}

void QWinMarkToolBar::showEvent(QShowEvent *event)
{
    activateWindow();
    setFocus();
    StayAboveOnceMapped(this);
    QWidget::showEvent(event);
}

void QWinMarkToolBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------- painting

void QWinMarkToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int L = m_barRect.left();
    const int Tp = m_barRect.top();
    const int Wd = m_barRect.width();
    const int Ht = m_barRect.height();
    const int B = m_barRect.bottom();
    // The 100 pixels left of the frame stay transparent.
    Blit(painter, m_leftUp, QRect(100, Tp, W(m_leftUp), H(m_leftUp)));
    Blit(painter, m_rightUp, QRect(Wd - W(m_rightUp), Tp, W(m_rightUp), H(m_rightUp)));
    // First pixel right of the upper left corner. With corners 20 wide and a bar of 212, x0 is 120
    // and the span between the corners is 212 - 120 - 20 = 72.
    const int x0 = W(m_leftUp) + 100;
    const int span = Wd - x0 - W(m_rightUp);
    if (span > 0) {
        Blit(painter, m_up, QRect(x0, Tp, span, H(m_up)));
        Blit(painter, m_down, QRect(x0, B - H(m_down), span, H(m_down)));
    }
    const int y0 = Ht / 2 - H(m_handle) / 2;
    Blit(painter, m_handle, QRect(L + 100, y0, W(m_handle), H(m_handle)));
    // Done once, at the first paint; after that mousePressEvent keeps the area up to date.
    if (!m_handleRectSet) {
        m_handleRect = HandleRect();
        m_handleRectSet = true;
    }
    // The left edge is painted in two pieces, above and below the handle, so the translucent
    // handle picture has no edge beneath it.
    Blit(painter, m_left, QRect(L + 100, Tp + H(m_leftUp), W(m_left), y0 - H(m_leftUp)));
    Blit(painter, m_left,
         QRect(L + 100, y0 + H(m_handle), W(m_left), B - (y0 + H(m_handle)) - H(m_down)));
    const int yc = Tp + H(m_leftUp);
    const int len = B - yc - H(m_down);
    if (len > 0) {
        Blit(painter, m_right, QRect(Wd - W(m_rightUp), yc, W(m_right), len));
        Blit(painter, m_mid, QRect(x0, yc, Wd - W(m_leftUp) - W(m_rightUp) - 100, len));
    }
    Blit(painter, m_leftDn, QRect(100, B - H(m_down), W(m_leftDn), H(m_leftDn)));
    Blit(painter, m_rightDn, QRect(Wd - W(m_rightDn), B - H(m_down), W(m_rightDn), H(m_rightDn)));
    // Comes last, or the middle picture would cover the buttons.
    DrawBttons(&painter);
}

void QWinMarkToolBar::DrawBttons(QPainter *painter)
{
    const double s = GetScaleFactor();
    // The buttons go first, because the samples and markers below are painted over their pictures.
    QVirToolBar::DrawBttons(painter);
    const qsizetype n = m_buttons.size();
    for (int k = 0; k < 3; ++k) {
        const int pos = kPenPositions[k];
        const std::optional<QToolPen> pen = m_host->GetToolPen(k + 1);
        if (pos < n && pen)
            DrawPenSample(painter, m_buttons[pos]->GetRect(), pen->styleCode, pen->pen.color());
    }
    if (m_menuAdd) {
        const int mw = m_menuAdd->width();
        const int mh = m_menuAdd->height();
        for (int pos : kMarkerPositions) {
            if (pos >= n)
                continue;
            const QRect r = m_buttons[pos]->GetRect();
            // Puts the marker in the lower right corner, one pixel in. For a button ending at x
            // 199 and a marker 10 wide at scale 1, it starts at 188.
            painter->drawPixmap(QRect(T(r.right() - s * mw - 1), T(r.bottom() - s * mh - 1), T(s * mw), T(s * mh)),
                                *m_menuAdd);
        }
    }
    if (kColorPosition < n) {
        const std::optional<QToolPen> pen = m_host->GetToolPen(m_host->GetCurToolType());
        // A tool type without a pen shows red.
        DrawColorSample(painter, m_buttons[kColorPosition]->GetRect(), pen ? pen->pen.color() : QColor(Qt::red));
    }
}

void QWinMarkToolBar::DrawPenSample(QPainter *painter, QRect r, int code, QColor c)
{
    // The sample box is a fixed share of the button: one of 57 by 57 at 0, 0 gives x 23, y 45,
    // width 26 and height 7. The height is taken from the button's width.
    const QRect q(T(r.left() + r.width() * 115 / 285.0), T(r.top() + r.height() * 225 / 285.0),
                  T(r.width() * 130 / 285.0), T(r.width() * 35 / 285.0));
    const double left = q.left();
    const double top = q.top();
    const double w = q.width();
    const double h = q.height();
    const double right = left + w;
    const double bottom = top + h;
    const double cy = top + h / 2;
    // The cases change pen and render hint; saving keeps that away from the markers and the colour
    // sample painted next.
    painter->save();
    painter->setBrush(Qt::NoBrush);
    const QBrush brush(c);
    switch (code) {
    case 1: {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(brush, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QPainterPath path(QPointF(left, cy));
        // The control points lie one box height above and below the box, which bends the line up,
        // then down. For a box from y 45 to 52 they are at 38 and 59, and both ends stay at the
        // middle height.
        path.cubicTo(QPointF(left + w / 4, top - h), QPointF(left + 3 * w / 4, bottom + h), QPointF(right, cy));
        painter->drawPath(path);
        break;
    }
    case 2:
        painter->setPen(QPen(brush, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(T(left), T(cy), T(right), T(cy));
        break;
    case 3:
        painter->setPen(QPen(brush, 1.5, Qt::DashLine, Qt::RoundCap, Qt::BevelJoin));
        painter->drawLine(T(left), T(cy), T(right), T(cy));
        break;
    case 4:
        painter->setPen(QPen(brush, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        DrawArrow(painter, QPointF(left, cy), QPointF(right, cy), 5, 30.0);
        break;
    case 5:
        painter->setPen(QPen(brush, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        DrawWaveLine(painter, QPoint(T(left), T(cy)), QPoint(T(right), T(cy)));
        break;
    // An unknown style code draws no sample, and the button keeps its plain picture.
    default:
        break;
    }
    painter->restore();
}

void QWinMarkToolBar::DrawColorSample(QPainter *painter, QRect r, QColor c)
{
    // The margin leaves a square of about 25.4 scaled pixels. A button 45 wide at scale 1 gives
    // 9.8, cut to 9, so the square is 27 wide.
    const int m = T((r.width() - 25.4 * GetScaleFactor()) / 2);
    painter->fillRect(QRect(r.left() + m, r.top() + m, r.width() - 2 * m, r.height() - 2 * m), c);
}
