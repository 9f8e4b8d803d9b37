#include "QFullSrnMark.h"

#include "CommandIds.h"
#include "IMarkHost.h"
#include "ScreenMetrics.h"
#include "ToolTypes.h"
#include "ViewType.h"
#include "WindowFrames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

namespace {
QFullSrnMark *g_screenMark = nullptr;
// How often and how long ShowOverPage looks for the program's windows.
constexpr std::chrono::milliseconds kSettleStep{20};
constexpr std::chrono::seconds kSettleBound{3};
}

QFullSrnMark *QFullSrnMark::Instance()
{
    return g_screenMark;
}

QFullSrnMark::QFullSrnMark(QWidget *, IMarkHost *host, ScreenMarkCommands commands)
    : QWidget(nullptr)
    , m_host(host)
    , m_commands(commands)
    , m_drawLayer(nullptr, host)
    , m_inputLayer(nullptr, &m_drawLayer, host)
{
    g_screenMark = this;
    m_inputLayer.SetExitHandler([this] { ExitMark(); });
    // Translucent windows would hide the desktop: the input layer paints it and the marks.
    if (!m_compositor.Running())
        UseDesktopPicture(true);
    connect(&m_compositor, &CompositorWatch::Changed, this, &QFullSrnMark::FollowCompositor);
    m_settle.setInterval(kSettleStep);
    connect(&m_settle, &QTimer::timeout, this, &QFullSrnMark::SettleStep);
    setAttribute(Qt::WA_TranslucentBackground);
    // The window itself paints nothing and must not catch clicks meant for other programs.
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowTransparentForInput);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
    // Nothing of it exists on screen: without a compositor it would lie black over every page,
    // and as a window of the screen's size it would be painted (its backing store filled and
    // sent to the X server) for nothing at every start. It is shown all the same, as the one
    // window the screen's marks belong to.
    setAttribute(Qt::WA_DontShowOnScreen);
    // The drawing layer goes back under the toolbars whenever one of them comes on the screen.
    qApp->installEventFilter(this);
    show();
}

QFullSrnMark::~QFullSrnMark()
{
    if (g_screenMark == this)
        g_screenMark = nullptr;
}

void QFullSrnMark::ExitMark()
{
    // Page switches show the layers without this window, which may be hidden already: its
    // own hiding would then leave them up.
    SetLayersVisible(false, false);
    hide();
    m_host->ShowMainMaximized();
}

void QFullSrnMark::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::ControlModifier) {
        ExitMark();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QFullSrnMark::closeEvent(QCloseEvent *e)
{
    ExitMark();
    e->ignore();
}

void QFullSrnMark::showEvent(QShowEvent *e)
{
    const QRect r = GetAvailableRect();
    m_inputLayer.SetRect(0, 0, r.width(), r.height());
    m_drawLayer.SetRect(0, 0, r.width(), r.height());
    // Over another page the main window hides the layers again at once (the window is shown
    // while the main window is made): mapping two full-screen windows, and without a compositor
    // grabbing the desktop, would only hold up the start.
    if (ShowsScreenMarks(m_host->CurViewType())) {
        SetLayersVisible(true, true);
        m_inputLayer.raise();
        m_inputLayer.TakeKeyboard();
    }
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(e);
}

void QFullSrnMark::UseDesktopPicture(bool on)
{
    m_desktopUnder = on;
    m_drawLayer.Core().SetPaintTarget(on ? static_cast<QWidget *>(&m_inputLayer) : &m_drawLayer);
    m_inputLayer.SetDesktopUnder(on);
}

void QFullSrnMark::FollowCompositor(bool running)
{
    if (m_desktopUnder != running)
        return;
    // Both layers leave the screen in the old form (which puts the text box away with them);
    // in the new one they come back as they were, the desktop's picture taken as it shows.
    const bool drawing = m_drawingShown;
    const bool input = m_inputShown;
    QList<WId> shown;
    for (QWidget *layer : {static_cast<QWidget *>(&m_inputLayer), static_cast<QWidget *>(&m_drawLayer)}) {
        if (layer->isVisible() && layer->windowHandle())
            shown.append(layer->windowHandle()->winId());
        layer->hide();
    }
    // The picture of the desktop must not catch them (nor the manager's frame of the input
    // layer, which goes later and in another process).
    if (!running)
        WindowFrames::WaitGone(shown, std::chrono::seconds(2));
    UseDesktopPicture(!running);
    // Back over the page once its windows are painted again: a compositor that left took
    // their pictures with it, and the screen shows black where they stand until then.
    ShowOverPage(drawing, input);
}

void QFullSrnMark::SetLayersVisible(bool drawing, bool input)
{
    // The last request wins over a wait for a page.
    m_settle.stop();
    m_drawingShown = drawing;
    m_inputShown = input;
    const bool wasShown = m_inputLayer.isVisible();
    if (m_desktopUnder) {
        m_drawLayer.hide();
        m_inputLayer.setVisible(drawing && input);
    } else {
        m_drawLayer.setVisible(drawing);
        m_inputLayer.setVisible(input);
    }
    KeepDrawLayerUnderToolbars();
    // A layer kept on top comes up above the toolbars: they go back over it as soon as the click
    // that chose the tool is done, not at the pointer's next move (without a compositor the
    // layer's picture would show them as they were).
    if (!wasShown && m_inputLayer.isVisible() && m_drawLayer.Core().Surface().pointerRaises)
        QMetaObject::invokeMethod(this, [this] { m_host->RaiseToolbars(); }, Qt::QueuedConnection);
}

void QFullSrnMark::ShowOverPage(bool drawing, bool input)
{
    // Nothing of them would show: nothing to wait for.
    if (m_desktopUnder ? !(drawing && input) : !(drawing || input)) {
        SetLayersVisible(drawing, input);
        return;
    }
    // Shown again, not only raised: a window manager stacks a window it maps above the
    // others (a raise sent before it mapped the page's window would be undone), and the input
    // layer takes its picture of the screen as it shows.
    m_drawLayer.hide();
    m_inputLayer.hide();
    m_drawingShown = drawing;
    m_inputShown = input;
    m_settleBound.setRemainingTime(kSettleBound);
    m_settle.start();
}

bool QFullSrnMark::ProgramWindowsShown() const
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || w == &m_drawLayer || w == &m_inputLayer || !w->isVisible()
            || w->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        if (!w->windowHandle() || !w->windowHandle()->isExposed())
            return false;
    }
    return true;
}

void QFullSrnMark::SettleStep()
{
    if (!ProgramWindowsShown() && !m_settleBound.hasExpired())
        return;
    // The input layer's picture of the desktop paints the program's windows first.
    SetLayersVisible(m_drawingShown, m_inputShown);
}

bool QFullSrnMark::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Expose && watched->isWindowType()) {
        const auto *window = static_cast<QWindow *>(watched);
        // A window manager stacks a layer it maps over the toolbars, once it has taken it in.
        if (window == m_inputLayer.windowHandle() && m_inputLayer.isVisible())
            m_host->RaiseToolbars();
        if (window == m_drawLayer.windowHandle() || (window->flags() & Qt::WindowStaysOnTopHint))
            KeepDrawLayerUnderToolbars();
    }
    return QWidget::eventFilter(watched, e);
}

void QFullSrnMark::KeepDrawLayerUnderToolbars()
{
    // It bypasses the window manager, which stacks the toolbars' frames among its own windows
    // only: raised, or mapped anew, they stay under a window it does not manage. So the layer
    // goes under them itself, each time it or one of them comes on the screen.
    // The windows' handles, not the widgets' ids: a window made anew (its flags changed) keeps
    // its widget's old id.
    if (!m_drawLayer.isVisible() || !m_drawLayer.windowHandle())
        return;
    QList<WId> toolbars;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != &m_drawLayer && w != &m_inputLayer && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)
            && w->windowHandle())
            toolbars.append(w->windowHandle()->winId());
    }
    WindowFrames::StackUnder(m_drawLayer.windowHandle()->winId(), toolbars);
}

void QFullSrnMark::hideEvent(QHideEvent *e)
{
    m_settle.stop();
    m_drawingShown = m_inputShown = false;
    m_inputLayer.hide();
    m_drawLayer.hide();
    QWidget::hideEvent(e);
}

void QFullSrnMark::HandleToolBarId(int nBtnID)
{
    const ViewType view = m_host->CurViewType();
    if (ServesOwnAnnotation(view))
        return; // the video and comparison pages serve the toolbar themselves
    const ScreenMarkCommands::Row *row = m_commands.Find(nBtnID);
    if (!row)
        return;
    using A = ScreenMarkCommands::Action;
    switch (row->action) {
    case A::Tool:
    case A::ToolCross:
    case A::ToolFinishingText:
        if (const AnnotationTool *shared = AnnotationTool::Find(nBtnID)) {
            AnnotationTool tool = *shared;
            if (row->action == A::ToolCross)
                tool.cursor[AnnotationTool::Screen] = {AnnotationTool::Cursor::Cross, {}};
            if (row->action == A::ToolFinishingText)
                tool.finishText = true;
            ApplyAnnotationTool(tool);
        }
        break;
    case A::Clear:
        m_drawLayer.ClearMarks();
        break;
    case A::ClearAndUpdateLayers:
        m_drawLayer.ClearMarks();
        m_host->UpdateScreenMarkLayersByTool();
        break;
    case A::Undo:
        m_drawLayer.onUndo();
        break;
    case A::Redo:
        m_drawLayer.onRedo();
        break;
    case A::ZoomViewer:
        m_host->ToggleZoomViewer();
        break;
    case A::DesktopScan:
        m_host->CaptureDesktop();
        break;
    }
}

void QFullSrnMark::FinishText() { m_drawLayer.FinishTextEdit(); }
void QFullSrnMark::SetToolType(int toolType) { m_host->SetCurToolType(toolType); }
int QFullSrnMark::CurrentToolMarkType() const { return m_host->GetToolMarkType(m_host->GetCurToolType()); }
void QFullSrnMark::SetMarkType(int type) { m_drawLayer.SetMarkType(type); }
void QFullSrnMark::SetToolCursor(const QCursor &cursor) { m_inputLayer.setCursor(cursor); }
int QFullSrnMark::EraserDiameter() const { return 6 * m_host->GetToolPen(ToolTypes::Eraser).width(); }
