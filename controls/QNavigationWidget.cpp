/*
 * Paints a round wheel of buttons, turns pointer positions into button ids by distance and angle,
 * and passes page switches and menu commands to the host. A press runs HitTest, OnBtClick and
 * OnBtState in that order, with m_curPage as the shared record of the button that stays lit.
 * BuildMenu creates the actions once; later methods reach them by number and set ticks, captions
 * and enabling from host state. The mark toolbar is a separate window that follows the wheel when
 * it is shown, hidden or moved to another screen.
 */
#include "QNavigationWidget.h"

#include "CommandIds.h"
#include "DetachedProcess.h"
#include "GeometryHelpers.h"
#include "INavigationHost.h"
#include "LangPackage.h"
#include "ProgramPaths.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "QWinMarkToolBar.h"
#include "SaveFileNames.h"
#include "ScreenMetrics.h"
#include "ShellOpen.h"
#include "StartupLanguage.h"
#include "StayAbove.h"
#include "UiServices.h"
#include "ViewMode.h"
#include "WindowShape.h"
#include "ov.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {
int T(double v) { return int(v); }

const QString kWheelPicture = QStringLiteral(":res/UI/resource/UI/image/mainnav.png");
const QString kBuiltInLangPackage = QStringLiteral(":/res/img/resource/static/lang.xml");

// Row n - 1 of the table below describes action n, so its order has to match the Action enum; a
// row out of place would give a command another command's text.
struct ActionDef
{
    const char *caption;
    bool translated; // a package key, else a fixed text
};

// Captions of actions 1..24.
const ActionDef kActionDefs[QNavigationWidget::ActionCount] = {
    {"STRING_HideToolBar", true},        {"STRING_HideMarkBar", true},
    {"STRING_ChageDev", true},           {"STRING_FontSetting", true},
    {"STRING_Setting", true},            {"STRING_RecordScreen", true},
    {"STRING_BeginRecordVideo", true},   {"STRING_AuxiliaryEquipment", true},
    {"STRING_Aboart", true},             {"STRING_Exit", true},
    {"屏幕截图", false},                 {"条码识别", false},
    {"故障检测", false},                 {"STRING_ReSetVideoProperty", true},
    {"STRING_AutoExposure", true},       {"STRING_AutoForcus", true},
    {"STRING_AssistaPreview", true},     {"MJPG", false},
    {"YUY2", false},                     {"STRING_Skevra", true},
    {"STRING_ClassTest", true},          {"STRING_MoreScan", true},
    {"STRING_RecognScan", true},         {"STRING_SetWfNameAndPass", true},
};
}

// The host is kept as a plain pointer and used by slots, menu lambdas and event handlers, so it
// has to outlive the wheel.
QNavigationWidget::QNavigationWidget(INavigationHost *host, QWidget *parent, NavigationMenuSpec spec)
    : QWidget(parent)
    , m_host(host)
    , m_spec(std::move(spec))
{
    // Debug builds stop here on a null host; BuildMenu and the palette creation below use it
    // without a check.
    Q_ASSERT(m_host);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    m_wheelPicture = LoadPixmap(kWheelPicture);

    const double s = GetScaleFactor();
    const QRect a = GetAvailableRect();
    // The start offset from the right mixes units: 157 is scaled, startRightExtra is plain pixels.
    // A 1920 wide area at scale 1 with no extra gives x = 1763.
    m_x = T(a.width() - 157 * s - m_spec.startRightExtra);
    m_y = T(a.height() - m_spec.startBottom * s);
    move(m_x, m_y);
    m_wheelRect = QRect(0, 0, T(155 * s), T(155 * s));
    resize(m_wheelRect.width() + 5, m_wheelRect.height() + 5);
    // Has to precede LoadXml, which offsets each button from m_rect.
    SetRect(m_wheelRect);
    // Only the round wheel exists: its square corners and the faint edge of its rim neither
    // show nor take clicks.
    new WindowShape(this);

    BuildMenu();

    m_curPage = 400;
    OnBtState(m_curPage);
    // Created before the wheel is first shown, because showEvent and hideEvent use the palette
    // without a null check.
    m_markToolBar = std::make_unique<QWinMarkToolBar>(m_host->GetMarkToolBarHost());
    m_markToolBar->show();
    connect(m_markToolBar.get(), &QWinMarkToolBar::PostIsHide, this,
            qOverload<bool, QPoint>(&QNavigationWidget::HideNavigationeWdget));
    Init(this, this);
    LoadXml(ToolbarLayout::kToolBarsPath);
    m_lastHit = 400;
    // Without tracking, Qt sends move events only while a button is held, and sectors would not
    // light up under a hovering pointer.
    setMouseTracking(true);
}

// Defined here, where QWinMarkToolBar is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
QNavigationWidget::~QNavigationWidget() = default;

// Creates all 24 actions first, wires them, and only then adds the ones listed in the spec to the
// visible menu. An action the program does not list still exists, so the update methods can use
// GetAction without asking which menu is in use.
void QNavigationWidget::BuildMenu()
{
    m_menu = new QMenu(this);
    for (int i = 0; i < ActionCount; ++i) {
        const ActionDef &d = kActionDefs[i];
        const QString text = d.translated ? GetLangString(QString::fromUtf8(d.caption)) : QString::fromUtf8(d.caption);
        m_actions[i] = new QAction(text, m_menu);
    }
    if (m_spec.logHideToolBarCaption) {
        // A translated caption is data, never a format.
        const QByteArray caption = GetAction(HideToolBar)->text().toUtf8();
        ovWriteInfo(4, "%s", caption.constData());
    }
    // Connects an action to a member slot of the wheel; the commands that go straight to the host
    // use lambdas below instead.
    auto on = [this](int number, auto slot) { connect(GetAction(number), &QAction::triggered, this, slot); };
    on(HideToolBar, &QNavigationWidget::onShowToolBar);
    on(HideMarkBar, &QNavigationWidget::onShowMarkBar);
    on(ChageDev, &QNavigationWidget::ChangeVideoDev);
    on(RecordScreen, &QNavigationWidget::onScreenRec);
    on(RecordVideo, &QNavigationWidget::onVideoRec);
    on(AuxiliaryEquipment, &QNavigationWidget::onAssitMachine);
    on(ResetVideoProperty, &QNavigationWidget::ReSetVideoProperty);
    on(AutoExposureAct, &QNavigationWidget::AutoExposure);
    on(AutoFocusAct, &QNavigationWidget::AutoFocus);
    on(AssistaPreview, &QNavigationWidget::ShowAssistantDev);
    on(Mjpg, &QNavigationWidget::ChangeToMjpg);
    on(Yuy2, &QNavigationWidget::ChangeToYUY2);
    on(SkevraAct, &QNavigationWidget::showKeyBoard);
    on(ClassTest, &QNavigationWidget::OpenOMR);
    on(MoreScan, &QNavigationWidget::MenuMoreScan);
    on(RecognScan, &QNavigationWidget::MenuAutoScan);
    INavigationHost *h = m_host;
    connect(GetAction(Setting), &QAction::triggered, this, [h] { h->SetPath(); });
    connect(GetAction(About), &QAction::triggered, this, [h] { h->ShowAboutDlg(); });
    connect(GetAction(Exit), &QAction::triggered, this, [h] { h->ExitSystem(); });
    connect(GetAction(Screenshot), &QAction::triggered, this, [h] { h->slot_scan2(); });
    connect(GetAction(Barcode), &QAction::triggered, this, [h] { h->slot_barcode(); });
    connect(GetAction(FindError), &QAction::triggered, this, [h] { h->slot_findError(); });
    connect(GetAction(WifiSettings), &QAction::triggered, this, [h] { h->SetWifi(); });
    // An action has to be checkable before setChecked has an effect. Both start ticked, and
    // UpdateMenuState replaces that when the spec asks for camera state.
    for (int n : {AutoExposureAct, AutoFocusAct}) {
        GetAction(n)->setCheckable(true);
        GetAction(n)->setChecked(true);
    }
    GetAction(Mjpg)->setCheckable(true);
    GetAction(Yuy2)->setCheckable(true);

    for (int entry : m_spec.entries) {
        switch (entry) {
        case NavigationMenuSpec::Separator:
            m_menu->addSeparator();
            break;
        case NavigationMenuSpec::LanguageMenu:
            m_langMenu = m_menu->addMenu(GetLangString(QStringLiteral("STRING_LanguageSet")));
            break;
        case NavigationMenuSpec::AssistPreviewWhenPresent:
            // Asked once, while the menu is built; a device that turns up later does not add the
            // entry.
            if (m_host->GetAssistDeviceCount() != 0)
                m_menu->addAction(GetAction(AssistaPreview));
            break;
        default:
            // Any other value is taken as an action number, and one outside 1..24 yields null and
            // is skipped.
            if (QAction *a = GetAction(entry))
                m_menu->addAction(a);
            break;
        }
    }
    // The language list is kept even when the program's menu does not show it.
    if (!m_langMenu)
        m_langMenu = new QMenu(GetLangString(QStringLiteral("STRING_LanguageSet")), m_menu);
    // Runs after every action exists and is checkable, since it sets their ticks and enabled state
    // from the host.
    if (m_spec.cameraMenuState)
        UpdateMenuState();

    QFile file(kBuiltInLangPackage);
    QDomDocument doc;
    // If the package cannot be opened or parsed, the language menu stays empty and the three lists
    // below stay at length zero, so ChangeLanguage has nothing to walk.
    if (file.open(QIODevice::ReadOnly) && doc.setContent(&file)) {
        const QDomNodeList langs = doc.elementsByTagName(QStringLiteral("Language"));
        for (int i = 0; i < langs.count(); ++i) {
            const QDomElement e = langs.at(i).toElement();
            QAction *a = m_langMenu->addAction(e.attribute(QStringLiteral("name")));
            a->setCheckable(true);
            // The tick marks the language the texts are shown in.
            a->setChecked(e.attribute(QStringLiteral("id")).toUtf8() == CurrentLanguageId());
            // The three lists grow together: position i is the same language in each, and that
            // position is also the index given to the host.
            m_langActions << a;
            m_langNames << e.attribute(QStringLiteral("name"));
            m_langIds << e.attribute(QStringLiteral("id"));
        }
    } else {
        qWarning() << "language list unreadable:" << kBuiltInLangPackage;
    }
    connect(m_langMenu, &QMenu::triggered, this, &QNavigationWidget::ChangeLanguage);
    m_markBarHidden = false;
    m_toolBarHidden = false;
}

// Action numbers start at 1 and the array at 0, so action 24 is m_actions[23]. Zero, negative and
// larger numbers return null.
QAction *QNavigationWidget::GetAction(int number) const
{
    return number >= 1 && number <= ActionCount ? m_actions[number - 1] : nullptr;
}

// The number must be a valid action, as the result of GetAction is not checked, and the key must
// be a language package key rather than finished text.
void QNavigationWidget::SetCaption(int number, const char *key)
{
    GetAction(number)->setText(GetLangString(QString::fromLatin1(key)));
}

// Adds one button per child element of each NavigationToolBar node. Only a file that cannot be
// opened returns false; a parse failure is logged and the method goes on to return true.
bool QNavigationWidget::LoadXml(QString path)
{
    const double s = GetScaleFactor();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "wheel layout unreadable:" << path;
        return false;
    }
    QDomDocument doc;
    if (!doc.setContent(&file))
        qWarning() << "wheel layout does not parse:" << path;
    const QDomNodeList bars = doc.elementsByTagName(QStringLiteral("NavigationToolBar"));
    for (int i = 0; i < bars.count(); ++i) {
        for (QDomNode n = bars.at(i).firstChild(); !n.isNull(); n = n.nextSibling()) {
            const QDomElement e = n.toElement();
            if (e.isNull())
                continue; // comments carry no button
            // Layout values are unscaled and relative to the bar's rectangle. At scale 1.5 with
            // the bar at 0, X = 31 gives 46.5, cut to 46. A missing attribute reads as 0.
            const QRect r(m_rect.left() + T(e.attribute(QStringLiteral("X")).toInt() * s),
                          m_rect.top() + T(e.attribute(QStringLiteral("Y")).toInt() * s),
                          T(e.attribute(QStringLiteral("W")).toInt() * s),
                          T(e.attribute(QStringLiteral("H")).toInt() * s));
            // Layout entries hold file names only; the image folder is put in front here.
            auto pic = [&e](const char *name) {
                return ToolbarLayout::kImageDir + e.attribute(QString::fromLatin1(name));
            };
            AddBtton(this, e.attribute(QStringLiteral("Caption")), e.attribute(QStringLiteral("uID")).toInt(), r,
                     pic("picN"), pic("picDn"), pic("picOver"), QString());
        }
    }
    return true;
}

// Maps a point to a button id: the inner disc is 406, the ring around it is split into six sectors
// of 60 degrees. A point outside the ring returns the previous result, so the answer depends on
// earlier calls as well as on p.
int QNavigationWidget::HitTest(QPoint p)
{
    const double s = GetScaleFactor();
    const QPoint c(m_wheelRect.width() / 2, m_wheelRect.height() / 2);
    const double d = PointDistance(p, c);
    int result = m_lastHit;
    // The limits are in unscaled wheel units. At scale 1 the centre is (77, 77), so (77, 100) lies
    // 23 away and is 406, while a point 50 away falls to the sector test.
    if (32 * s > d) {
        result = 406;
    } else if (78 * s > d) {
        // Each sector leaves out its lower bound and includes its upper one: 90 gives 403 and 91
        // gives 404. Sector 402 is the one that wraps through zero, from above 330 up to and
        // including 30, which is why it is the final else.
        const int angle = CalcLineAngle(QLine(c, p));
        if (angle > 30 && angle <= 90)
            result = 403;
        else if (angle > 90 && angle <= 150)
            result = 404;
        else if (angle > 150 && angle <= 210)
            result = 405;
        else if (angle > 210 && angle <= 270)
            result = 400;
        else if (angle > 270 && angle <= 330)
            result = 401;
        else
            result = 402;
    }
    m_lastHit = result;
    return result;
}

// The click is handled before the lights are set, so with the modal menu the buttons are refreshed
// only once that menu has closed.
void QNavigationWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton && m_wheelRect.contains(p)) {
        m_pressed = true;
        m_curPage = HitTest(p);
        OnBtClick(m_curPage);
        OnBtState(m_curPage);
    }
    QWidget::mousePressEvent(event);
}

void QNavigationWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    OnBtState(m_curPage);
    update();
    QWidget::mouseReleaseEvent(event);
}

// State 3 marks the button under the pointer, 2 the current page and 0 the rest; hover wins when
// both fall on one button. With page 400 current and the pointer on 401, 401 gets 3 and 400 gets
// 2.
void QNavigationWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int h = HitTest(event->position().toPoint());
    for (QVirBtton *b : std::as_const(m_buttons)) {
        if (b->GetID() == h) {
            const QRect r = b->GetRect();
            // The tip is anchored at the middle of the button's rectangle, not at the pointer, so
            // it does not wander as the pointer moves inside a sector.
            OnBtTip(h, b->GetCaption(), QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2), r);
            b->SetState(3);
        } else {
            b->SetState(b->GetID() == m_curPage ? 2 : 0);
        }
    }
    update();
    QWidget::mouseMoveEvent(event);
}

void QNavigationWidget::enterEvent(QEnterEvent *event)
{
    show();
    QWidget::enterEvent(event);
}

// Takes the hover light off the last sector; no further move event would do it once the pointer is
// outside.
void QNavigationWidget::leaveEvent(QEvent *event)
{
    OnBtState(m_curPage);
    update();
    QWidget::leaveEvent(event);
}

void QNavigationWidget::OnRepaint()
{
    repaint();
}

// The argument is ignored: the lit button comes from m_curPage, so callers have to set that first.
void QNavigationWidget::OnBtState(int)
{
    for (QVirBtton *b : std::as_const(m_buttons))
        b->SetState(b->GetID() == m_curPage ? 2 : 0);
}

// Records the page, then acts on it. Page switches call the host before ResetToolsAfterSwitch,
// which therefore reads the view mode as it is after the switch. The menu and exit entries leave
// the tools alone, and an unknown id only changes m_curPage.
void QNavigationWidget::OnBtClick(int uID)
{
    m_curPage = uID;
    switch (uID) {
    case CommandIds::NavVideo: m_host->switchToVideo(); ResetToolsAfterSwitch(); break;
    case CommandIds::NavContrast: m_host->switchToPresent(); ResetToolsAfterSwitch(); break;
    case CommandIds::NavScan: m_host->switchToSnap(); ResetToolsAfterSwitch(); break;
    case CommandIds::NavMenu: showMoreMenu(); break;
    case CommandIds::NavDesktop: m_host->switchToDesktop(); ResetToolsAfterSwitch(); break;
    case CommandIds::NavFile: m_host->switchToDirectory(); ResetToolsAfterSwitch(); break;
    case CommandIds::NavExit: m_host->ExitSystem(); break;
    default: break;
    }
}

void QNavigationWidget::ResetToolsAfterSwitch()
{
    if (!m_spec.pageClicksResetTools)
        return;
    // In Select mode the palette's RectSelect click and the bottom bar reset come first, so that
    // MarkSelect is the last tool command in either case.
    if (m_host->GetLiveViewMode() == ViewMode::Select) {
        m_markToolBar->OnBtClick(CommandIds::RectSelect);
        m_host->ResetBottomBarState();
    }
    m_markToolBar->OnBtClick(CommandIds::MarkSelect);
}

// Buttons keep the caption's key and the text is looked up at each tip, so a language change shows
// in the next tip without reloading the layout.
void QNavigationWidget::OnBtTip(int, QString caption, QPoint pos, QRect rect)
{
    if (m_tip)
        m_tip->ShowTip(rect, pos, GetLangString(caption), 5, 10);
}

// The normal picture is drawn after the base class has painted, whatever the button's state, so
// the icon stays on top of a highlight.
void QNavigationWidget::DrawBttons(QPainter *painter)
{
    QVirToolBar::DrawBttons(painter);
    for (QVirBtton *b : std::as_const(m_buttons)) {
        if (QPixmap *pic = b->GetNormalPixmap(); pic && !pic->isNull())
            painter->drawPixmap(b->GetRect(), *pic);
    }
}

// Paints from back to front: wheel picture, dark rim and spokes, inner circle, white ring, then
// the buttons. If the picture did not load, the decoration is skipped but the buttons are still
// drawn.
void QNavigationWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_wheelPicture) {
        const double s = GetScaleFactor();
        const int w = m_wheelRect.width();
        const int h = m_wheelRect.height();
        painter.drawPixmap(m_wheelRect, *m_wheelPicture);
        QColor line(1, 58, 77, 180);
        painter.setPen(QPen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawEllipse(0, 0, w, h);
        painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // End points in unscaled wheel units, one spoke per sector border. At scale 2 the first
        // runs from (154, 8) to (154, 90). They have to agree with the angle limits in HitTest, or
        // clicks would not match the drawn sectors.
        static const int spokes[6][4] = {{77, 4, 77, 45},    {13, 41, 50, 62},   {13, 115, 50, 92},
                                         {77, 110, 77, 151}, {105, 62, 142, 41}, {105, 92, 143, 115}};
        for (const auto &k : spokes)
            painter.drawLine(T(k[0] * s), T(k[1] * s), T(k[2] * s), T(k[3] * s));
        // A diameter of 64 gives the radius of 32 that HitTest uses for the centre button; change
        // both together.
        painter.drawEllipse(T(46 * s), T(46 * s), T(64 * s), T(64 * s));
        painter.setPen(QPen(QColor(255, 255, 255, 180), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int m = T(4 * s);
        painter.drawEllipse(m, m, w - 2 * m, h - 2 * m);
    }
    // The sectors' square highlights stay inside the round: the window's shape, taken from
    // the painting when it shows, must hold whichever sector is lit later.
    painter.setClipRegion(QRegion(m_wheelRect.adjusted(2, 2, -2, -2), QRegion::Ellipse));
    DrawBttons(&painter);
}

void QNavigationWidget::closeEvent(QCloseEvent *event)
{
    m_host->ExitSoft(1);
    event->accept();
}

// The palette is raised after the wheel, so where the two overlap its request for the top comes
// last.
void QNavigationWidget::showEvent(QShowEvent *event)
{
    m_markToolBar->show();
    KeepOnTop(QPoint(0, 0));
    m_markToolBar->KeepOnTop(QPoint(0, 0));
    StayAboveOnceMapped(this);
    QWidget::showEvent(event);
}

void QNavigationWidget::hideEvent(QHideEvent *event)
{
    m_markToolBar->hide();
    QWidget::hideEvent(event);
}

// Places the wheel from the screen's right and bottom edges, so a screen that does not start at 0
// works too. For 1920 x 1080 at scale 1, right is 1919 and bottom 1079, giving (1762, 862). The
// rectangle is kept for HideNavigationeWdget(bool).
void QNavigationWidget::SetScreenRect(QRect screen, QPoint delta)
{
    const double s = GetScaleFactor();
    m_x = T(screen.right() - 157 * s);
    m_y = T(screen.bottom() - 217 * s);
    move(m_x, m_y);
    m_screenRect = screen;
    m_markToolBar->SetScreenRect(screen, delta);
}

// Slides the wheel to the screen edge or back and stores the new position. It relies on the
// rectangle saved by SetScreenRect. At scale 1 on a 1920 wide screen, hiding gives x = 1892 and a
// width of 155 - 130 = 25.
void QNavigationWidget::HideNavigationeWdget(bool bhide)
{
    const double s = GetScaleFactor();
    const QRect sr = m_screenRect;
    m_x = bhide ? T(sr.right() - 27 * s) : T(sr.right() - 157 * s);
    m_y = T(sr.bottom() - 217 * s);
    move(m_x, m_y);
    // The wheel keeps its own height: a taller window would cover the buttons below it.
    resize(bhide ? T(m_wheelRect.width() - 130 * s) : m_wheelRect.width() + 5, m_wheelRect.height() + 5);
}

void QNavigationWidget::HideNavigationeWdget(bool bhide, QPoint pt)
{
    const double s = GetScaleFactor();
    // The wheel keeps its own height here too (a full-height window would cover the bars below).
    if (bhide) {
        // The shift starts from the stored position, so repeated calls do not add up: m_x = 1763
        // and pt.x() = 100 give 1683 each time, and the other branch returns to 1763.
        move(m_x - pt.x() + 20, m_y - pt.y());
        resize(T(m_wheelRect.width() - 130 * s), m_wheelRect.height() + 5);
    } else {
        move(m_x, m_y);
        resize(m_wheelRect.width() + 5, m_wheelRect.height() + 5);
    }
}

void QNavigationWidget::KeepOnTop(QPoint)
{
    // Best effort: the window manager has the last word on stacking and focus.
    activateWindow();
    setFocus();
    raise();
}

// Opens the menu in one of two ways: through UiServices at the cursor, or with show(), which
// returns at once while the menu stays open.
void QNavigationWidget::showMoreMenu()
{
    if (m_spec.modalMenuAtCursor) {
        UiServices::instance().execMenu(m_menu, QCursor::pos());
        return;
    }
    // The size hint is used because a menu that has not been shown yet has no final size to clamp
    // with.
    const QSize size = m_menu->sizeHint();
    const QPoint p = ClampPopupPos(QCursor::pos(), size, GetAvailableRect());
    // Moves the menu left by a third of its width after clamping: a 240 wide menu clamped to x =
    // 900 opens at 820.
    m_menu->move(p.x() - size.width() / 3, p.y());
    if (m_tip && m_tip->isVisible())
        m_tip->HideTip();
    m_menu->show();
}

// Exposure flag 1 decides whether the exposure entry can be used; flag 0 is the on/off value that
// AutoExposure flips. An output type other than 1 or 2 leaves both format ticks as they were.
void QNavigationWidget::UpdateMenuState()
{
    const bool exposure = m_host->GetExposureFlag(1);
    GetAction(AutoExposureAct)->setEnabled(exposure);
    GetAction(AutoExposureAct)->setChecked(exposure);
    const bool focus = m_host->IsFocusSupported();
    GetAction(AutoFocusAct)->setEnabled(focus);
    GetAction(AutoFocusAct)->setChecked(focus);
    const int type = m_host->GetOutputType();
    if (type == 1 || type == 2) {
        GetAction(Yuy2)->setChecked(type == 1);
        GetAction(Mjpg)->setChecked(type == 2);
    }
    GetAction(ClassTest)->setEnabled(false);
}

// Looks every translated caption up again, choosing the wording of two-way entries from the
// current state. Screenshot, Barcode, FindError, Mjpg and Yuy2 are left out because their texts
// are fixed and not package keys.
void QNavigationWidget::UpdateMenuText()
{
    SetCaption(HideToolBar, m_toolBarHidden ? "STRING_DisplayToolBar" : "STRING_HideToolBar");
    SetCaption(HideMarkBar, m_markBarHidden ? "STRING_DisplayMarkBar" : "STRING_HideMarkBar");
    SetCaption(RecordScreen, m_host->IsScreenRecording() ? "STRING_EndRecordScreen" : "STRING_RecordScreen");
    SetCaption(RecordVideo, m_recording ? "STRING_EndRecordVideo" : "STRING_BeginRecordVideo");
    for (int n : {AuxiliaryEquipment, Setting, FontSetting, About, Exit, ResetVideoProperty, AutoExposureAct,
                  AutoFocusAct, ChageDev, AssistaPreview, SkevraAct, ClassTest})
        SetCaption(n, kActionDefs[n - 1].caption);
    SetCaption(MoreScan, "STRING_MoreScan");
    SetCaption(RecognScan, m_recognScan ? "STRING_StopRecognScan" : "STRING_RecognScan");
    SetCaption(WifiSettings, "STRING_SetWfNameAndPass");
    m_langMenu->setTitle(GetLangString(QStringLiteral("STRING_LanguageSet")));
}

void QNavigationWidget::EnableChangeDev(bool on)
{
    GetAction(ChageDev)->setEnabled(on);
}

void QNavigationWidget::EnableAssistPreview(bool on)
{
    GetAction(AssistaPreview)->setEnabled(on);
}

// Clears every tick and sets the one whose name matches. The language package is loaded by id,
// while the host and translator get the position: the third language sends 2 and "2".
void QNavigationWidget::ChangeLanguage(QAction *action)
{
    for (int i = 0; i < m_langIds.size(); ++i) {
        m_langActions[i]->setChecked(false);
        if (action && m_langNames[i] == action->text()) {
            LoadLanguage(m_langIds[i]);
            m_host->SetLanguageIndex(i);
            m_langActions[i]->setChecked(true);
            LoadTranslator(QString::number(i));
        }
    }
    // Has to follow LoadLanguage, since the captions are read from the language now loaded.
    UpdateMenuText();
    // The directory page is told the stored position, as the host keeps it.
    int index = -1;
    for (int i = 0; i < m_langActions.size(); ++i)
        if (m_langActions[i]->isChecked())
            index = i;
    m_host->DirectorySetLanguage(index);
    m_host->DirectoryRetranslateMenu();
    // Bars and pop-ups look their captions up when drawing: repaint them all now.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->update();
}

// Starting blocks the settings and camera entries; they come back only when the host reports that
// the recording stopped. The camera entry also waits for a running camera recording to end.
void QNavigationWidget::onScreenRec()
{
    if (m_host->IsDeviceRemoved())
        return;
    if (!m_host->IsScreenRecording()) {
        m_host->ShowScreenRecorder();
        GetAction(Setting)->setEnabled(false);
        GetAction(ChageDev)->setEnabled(false);
    } else if (m_host->StopScreenRecord()) {
        SetCaption(RecordScreen, "STRING_RecordScreen");
        GetAction(Setting)->setEnabled(true);
        GetAction(ChageDev)->setEnabled(m_recording == 0);
    }
}

void QNavigationWidget::onVideoRec()
{
    if (m_recording == 0) {
        // Without a camera nothing can start; a running recording still stops.
        if (m_host->IsDeviceRemoved())
            return;
        const QString name = SaveFileNames::Ask(this, GetLangString(QStringLiteral("STRING_SAVE_AS")),
                                                m_host->PictureFolder(), tr(SaveFileNames::kVideoFilter));
        // An empty name means nothing was chosen. On that or a failed start the method leaves
        // before any caption, button or flag has changed.
        if (name.isEmpty() || !m_host->StartRecord(name))
            return;
        SetCaption(RecordVideo, "STRING_EndRecordVideo");
        GetAction(ChageDev)->setEnabled(false);
        m_host->SetCameraBtnsEnable(false);
        m_host->SetResolutionPopupEnable(false);
        m_recording = 1;
    } else {
        // If the host cannot stop, m_recording stays 1 and the entry still offers to end the
        // recording.
        if (!m_host->StopRecord())
            return;
        RecordEnded();
    }
}

// Reached from the stop command and when a recording ends by itself; the check on m_recording
// makes a second call do nothing.
void QNavigationWidget::RecordEnded()
{
    if (m_recording == 0)
        return;
    SetCaption(RecordVideo, "STRING_BeginRecordVideo");
    // Mirror of the rule in onScreenRec: the camera can be changed only while neither kind of
    // recording runs.
    GetAction(ChageDev)->setEnabled(!m_host->IsScreenRecording());
    // The camera buttons always come back; the resolution pop-up only
    // when there is a size to choose.
    m_host->SetCameraBtnsEnable(true);
    m_host->SetResolutionPopupEnable(m_host->GetResolutionCount() > 1);
    m_recording = 0;
}

void QNavigationWidget::onAssitMachine()
{
    // The assistant program is not shipped; there is nothing to start.
}

// The caption names what the next click will do, so a hidden palette offers to display it.
void QNavigationWidget::onShowMarkBar()
{
    m_markBarHidden = !m_markBarHidden;
    SetCaption(HideMarkBar, m_markBarHidden ? "STRING_DisplayMarkBar" : "STRING_HideMarkBar");
    m_markToolBar->setVisible(!m_markBarHidden);
}

void QNavigationWidget::onShowToolBar()
{
    m_toolBarHidden = !m_toolBarHidden;
    SetCaption(HideToolBar, m_toolBarHidden ? "STRING_DisplayToolBar" : "STRING_HideToolBar");
    m_host->SetBottomBarVisible(!m_toolBarHidden);
}

void QNavigationWidget::ChangeVideoDev()
{
    m_host->ShowCameraChooser();
}

void QNavigationWidget::ReSetVideoProperty()
{
    m_host->ResetVideoProperty();
}

// Flips the host's flag 0 and sets the tick from the result, so the tick follows the flag and not
// Qt's own toggling on a click.
void QNavigationWidget::AutoExposure()
{
    const bool on = !m_host->GetExposureFlag(0);
    m_host->SetExposureFlag(0, on);
    m_host->SetAutoExposure(on);
    GetAction(AutoExposureAct)->setChecked(on);
}

// The state is kept in m_autoFocus, which starts true, so the first use turns auto focus off.
void QNavigationWidget::AutoFocus()
{
    m_autoFocus = !m_autoFocus;
    m_host->SetAutoFocus(m_autoFocus);
    GetAction(AutoFocusAct)->setChecked(m_autoFocus);
}

void QNavigationWidget::ChangVideoDevFinished(int)
{
    // The limit is inclusive: a maximum of 10000 sets both exposure flags, 10001 clears both.
    // UpdateMenuState has to come after, as it reads flag 1.
    const bool usable = m_host->GetExposureMax() <= 10000;
    m_host->SetExposureFlag(0, usable);
    m_host->SetExposureFlag(1, usable);
    UpdateMenuState();
    m_host->RepaintBottomBar();
}

void QNavigationWidget::ShowAssistantDev()
{
    m_host->ShowAssistantWindow();
}

// The host is called only for a real change, but the ticks are always set: clicking the format
// already in use makes Qt untick it, and this puts the tick back. Type 1 is YUY2 and type 2 is
// MJPG.
void QNavigationWidget::ChangeOutputType(int type)
{
    if (m_host->GetOutputType() != type)
        m_host->ChangeOutputType(type);
    GetAction(Mjpg)->setChecked(type == 2);
    GetAction(Yuy2)->setChecked(type == 1);
}

void QNavigationWidget::ChangeToMjpg()
{
    ChangeOutputType(2);
}

void QNavigationWidget::ChangeToYUY2()
{
    ChangeOutputType(1);
}

void QNavigationWidget::showKeyBoard()
{
    // Only the program folder's own copy, by absolute path, with no shell.
    DetachedProcess::Start(ProgramPaths::ProgramFile(QStringLiteral("Skevra")), QStringList());
}

void QNavigationWidget::OpenOMR()
{
}

void QNavigationWidget::MenuMoreScan()
{
    m_host->PostVideoCommand(CommandIds::MoreScan);
}

// The same command is posted for start and stop; m_recognScan only chooses which caption is shown.
void QNavigationWidget::MenuAutoScan()
{
    m_recognScan = !m_recognScan;
    m_host->PostVideoCommand(CommandIds::RecognScan);
    SetCaption(RecognScan, m_recognScan ? "STRING_StopRecognScan" : "STRING_RecognScan");
}

void QNavigationWidget::cloudPlatform()
{
    ShellOpen::Open(QUrl(QStringLiteral("https://www.example.org/classroom")));
}
