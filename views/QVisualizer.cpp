/*
 * Keeps the comparison page's list of panes, places them and hands commands on to them. A change
 * of the list follows one pattern: take PaneListLock(), call ReleasePane on a pane that leaves,
 * edit m_panes, call PublishPanes, unlock, and leave layout and deletion for afterwards. The pane
 * count changes in two steps: SetPaneCount stores the wanted number and ChangePaneCount brings the
 * list to it. Toolbar commands arrive in HandleBtnInd, which does the page's own work and forwards
 * the rest according to m_locked, the kind of command and m_current. m_current is a position in
 * m_panes, not a pane, so it can lie past the end after a shrink.
 */
#include "QVisualizer.h"

#include "BuildTraits.h"
#include "CamImageConvert.h"
#include "CommandIds.h"
#include "CompareHost.h"
#include "FailureTexts.h"
#include "LangPackage.h"
#include "FrameRouter.h"
#include "FrameSlot.h"
#include "QCamaraDevice.h"
#include "QConstrastSigWidget.h"
#include "QContrastToolBar.h"
#include "QDefinedSplitWidget.h"
#include "QSnapTipWidget.h"
#include "QVideoShowWidget.h"
#include "ScreenMetrics.h"
#include "UiServices.h"
#include "ViewMode.h"
#include "ViewType.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <mutex>
#include <optional>
#include <shared_mutex>

namespace {

// The annotation tools: a choice holds on every pane.
bool IsToolChoice(int id)
{
    using namespace CommandIds;
    // Both tests are id ranges, so the order of the constants in CommandIds matters: an id placed
    // between MarkSelect and MarkText counts as a tool and goes to the whole page.
    return (id >= MarkSelect && id <= MarkText) || (id >= ShapeEllipse && id <= ShapeHighlight);
}

const ComparisonTraits &Traits()
{
    return BuildTraits::current().comparison;
}
}

QVisualizer::QVisualizer(QWidget *parent, CompareHost *host, QWidget *dialogParent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow)
    , m_host(host)
    , m_router(host ? host->Router() : nullptr)
{
    const double s = GetScaleFactor();
    const QRect screen = GetScreenRect();
    if (Traits().translucentPage)
        setAttribute(Qt::WA_TranslucentBackground);
    // Sized before CreatePanes, which lays the panes out from rect().
    resize(screen.size());
    move(0, 0);
    m_marginBottom = int(52 * s);
    CreatePanes();
    m_toolbar = new QContrastToolBar(this);
    m_toolbar->raise();
    m_toolbar->SetLockSource([this] { return m_locked; });
    if (m_host)
        m_toolbar->SetKeepOnTop([host] { host->KeepToolbarsOnTop(); });
    connect(m_toolbar, &QContrastToolBar::PostVBtCmd, this, &QVisualizer::HandleBtnInd);
    if (Traits().splitDialog) {
        // With a dialogParent the dialog is not the page's child and may be deleted before the
        // page; the QPointer then reads null, which the uses below check for.
        m_splitDialog = new QDefinedSplitWidget(dialogParent ? dialogParent : this, this);
        m_splitDialog->hide();
    }
}

// The panes must go here, while the list and the lock still exist. Left to QWidget's destructor
// they would die as children after the members, with their frame slots still published to the
// router.
QVisualizer::~QVisualizer()
{
    ClearPanes();
    delete m_splitDialog.data();
}

QConstrastSigWidget *QVisualizer::NewPane(bool toolbarAllowed)
{
    auto *pane = new QConstrastSigWidget(this, toolbarAllowed, m_host);
    connect(pane, &QConstrastSigWidget::WheelZoom, this, &QVisualizer::HandleWheelZoom);
    return pane;
}

void QVisualizer::CreatePanes()
{
    ClearPanes();
    // Panes have toolbars of their own up to toolbarPanes of them; ChangePaneCount and ResetPane
    // apply the same limit.
    const bool allowed = m_paneCount <= Traits().toolbarPanes;
    std::unique_lock lock(PaneListLock());
    for (int i = 0; i < m_paneCount; ++i) {
        QConstrastSigWidget *pane = NewPane(allowed);
        pane->lower();
        m_panes.append(pane);
    }
    PublishPanes();
    // The list is complete and published, so the lock is released before Layout, which shows the
    // panes and so runs their event code.
    lock.unlock();
    Layout(true);
}

void QVisualizer::ClearPanes()
{
    QList<QConstrastSigWidget *> gone;
    {
        std::unique_lock lock(PaneListLock());
        for (QConstrastSigWidget *pane : m_panes)
            pane->ReleasePane();
        // The swap leaves m_panes empty, so the next line publishes an empty list and the router
        // holds no slot of a pane about to be deleted.
        gone.swap(m_panes);
        PublishPanes();
    }
    // Out of the list first; their cameras stop outside the lock, whose callbacks take it.
    DeletePanes(gone);
}

// The panes must already be out of m_panes and the published list, and PaneListLock() must not be
// held. The cameras of the whole batch are stopped before the first pane is deleted.
void QVisualizer::DeletePanes(const QList<QConstrastSigWidget *> &panes)
{
    for (QConstrastSigWidget *pane : panes)
        pane->StopCamera();
    qDeleteAll(panes);
}

QList<QRect> QVisualizer::LayoutRects(QRect r, int n, int mb)
{
    constexpr int ml = 2, mt = 2, mr = 2, sp = 2;
    QList<QRect> rects;
    if (n <= 0)
        return rects;
    // QRect's right() is left() + width() - 1, so W and H are one less than the rectangle's size:
    // a page 1001 wide gives W = 1000.
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    const int W = R - L, H = B - T;
    if (n == 1) {
        rects.append(QRect(L + ml, T + mt, R - mr - ml, B - mb - mt));
    } else if (n <= Traits().oneRowPanes) {
        // What the margins and gaps leave is shared equally, rounded down. With W = 1000 and n =
        // 2, w = (1000 - 2 - 2 - 2) / 2 = 497, and the panes start at x = 2 and x = 501.
        const int w = (W - ml - mr - (n - 1) * sp) / n, h = H - mt - mb;
        for (int i = 0; i < n; ++i)
            rects.append(QRect(L + ml + i * (sp + w), T + mt, w, h));
    } else {
        // The column count rounds up, so an odd n leaves the last cell of the second row empty.
        // For n = 5, c = 3: panes 0 to 2 fill the first row, and pane 3 has 3 % 3 = 0 and 3 / 3 =
        // 1, the first column of the second row.
        const int c = (n + 1) / 2;
        const int w = (W - ml - mr - (c - 1) * sp) / c, h = (H - mt - mb - sp) / 2;
        for (int i = 0; i < n; ++i)
            rects.append(QRect(L + ml + (i % c) * (sp + w), T + mt + (i / c) * (sp + h), w, h));
    }
    return rects;
}

// full sets the geometry and shows the panes, for a new list or a resized page. Otherwise the
// panes are moved and their text edits hidden, and one that is hidden stays so. The rectangles are
// made for the panes really in the list, which RemovePane can bring below m_paneCount.
void QVisualizer::Layout(bool full)
{
    const int n = int(m_panes.size());
    if (m_paneCount == 0 || n == 0)
        return;
    const QList<QRect> rects = LayoutRects(rect(), n, m_marginBottom);
    for (int i = 0; i < n; ++i) {
        QConstrastSigWidget *pane = m_panes[i];
        const QRect g = m_paneCount == 1 && !full ? LayoutRects(rect(), 1, m_marginBottom)[0] : rects[i];
        pane->SetHome(g.topLeft());
        if (full) {
            pane->setGeometry(g);
            pane->show();
        } else {
            pane->resize(g.size());
            pane->move(g.topLeft());
            pane->HideTextEdit();
        }
        pane->ApplyToolbarRule();
    }
}

void QVisualizer::SetPaneCount(int n)
{
    // Caps the top end only; a negative count is stored as it is and ChangePaneCount takes it as
    // 0. The list itself does not change here.
    m_paneCount = std::min(n, Traits().maxPanes);
}

void QVisualizer::ChangePaneCount()
{
    const int n = int(m_panes.size());
    const int N = std::max(m_paneCount, 0);
    if (n == N)
        return;
    // Past the limit the panes that stay lose their toolbars as well, so old and new panes look
    // alike. The way back is below: with toolbarPanes at 4, going from 6 panes to 4 gives the 4
    // remaining ones their toolbars again.
    if (N > Traits().toolbarPanes)
        for (QConstrastSigWidget *pane : m_panes)
            pane->SetToolbarAllowed(false);
    QList<QConstrastSigWidget *> removed;
    {
        std::unique_lock lock(PaneListLock());
        if (n < N) {
            for (int i = n; i < N; ++i) {
                QConstrastSigWidget *pane = NewPane(N <= Traits().toolbarPanes);
                // Below the toolbar, as the first panes are: the bottom row reaches under its
                // collapse handle.
                pane->lower();
                m_panes.append(pane);
                GiveTool(pane);
                pane->show();
            }
        } else {
            if (n > Traits().toolbarPanes && N <= Traits().toolbarPanes)
                for (int i = 0; i < N; ++i)
                    m_panes[i]->SetToolbarAllowed(true);
            // Panes leave from the end, so those that stay keep their index and their order in the
            // router. They are collected in removed, because DeletePanes may run only after the
            // unlock.
            while (m_panes.size() > N) {
                QConstrastSigWidget *pane = m_panes.takeLast();
                pane->ReleasePane();
                pane->hide();
                removed.append(pane);
            }
        }
        PublishPanes();
        lock.unlock();
        Layout(false);
        raise();
    }
    DeletePanes(removed);
    update();
}

void QVisualizer::ApplyCount(int n)
{
    SetPaneCount(n);
    ChangePaneCount();
    update();
}

// Neither m_paneCount nor the layout changes: the other panes stay where they are until the next
// Layout, and a later ChangePaneCount with the same count adds a pane at the end.
void QVisualizer::RemovePane(int i)
{
    if (i < 0 || i >= m_panes.size())
        return;
    QConstrastSigWidget *pane = nullptr;
    {
        std::unique_lock lock(PaneListLock());
        pane = m_panes.takeAt(i);
        pane->ReleasePane();
        PublishPanes();
        lock.unlock();
        pane->hide();
    }
    DeletePanes({pane});
    update();
}

// Replaces the pane by an empty one at the same index and in the same rectangle, so the pane count
// and m_current stay valid. An index out of range does nothing, which callers passing m_current
// unchecked rely on.
void QVisualizer::ResetPane(int i)
{
    if (i < 0 || i >= m_panes.size())
        return;
    {
        std::unique_lock lock(PaneListLock());
        QConstrastSigWidget *fresh = NewPane(m_panes.size() <= Traits().toolbarPanes);
        QConstrastSigWidget *old = m_panes[i];
        old->ReleasePane();
        m_panes[i] = fresh;
        // From here the router has the new pane's slot in place of the old one's, so the old pane
        // can wait for its deletion without being fed.
        PublishPanes();
        lock.unlock();
        fresh->lower();
        fresh->setGeometry(old->geometry());
        fresh->SetHome(old->geometry().topLeft());
        GiveTool(fresh);
        fresh->show();
        // The old pane may be the one whose slot is running (or its chooser's): it goes
        // when control is back in the event loop, and stops its camera then.
        old->hide();
        old->deleteLater();
    }
    update();
}

void QVisualizer::ResetAndOpen(QConstrastSigWidget *asker)
{
    // A pane already replaced (or gone) asked twice: its replacement has been offered.
    if (!asker || !m_panes.contains(asker))
        return;
    if (m_current >= 0 && m_current < m_panes.size()) {
        ResetPane(m_current);
        // Read from the list again: ResetPane has just put a new pane at this index.
        m_panes[m_current]->HandleBtnInd(CommandIds::OpenPicture);
    } else {
        asker->HandleBtnInd(CommandIds::OpenPicture);
    }
}

void QVisualizer::SigWndStop(int iDev)
{
    if (m_host)
        m_host->SetMainCameraPanes(0);
    // iDev is used as a pane index; ResetPane ignores one out of range.
    ResetPane(iDev);
}

void QVisualizer::OpenImages()
{
    if (m_paneCount == 0)
        return;
    const QStringList files = UiServices::instance().getOpenFileNames(
        nullptr, GetLangString(QStringLiteral("STRING_Open")), m_host ? m_host->SaveFolder() : QString(),
        tr("Images (*.bmp *.png *.jpg)"));
    // Files go to the panes in order from the first, and the surplus is dropped: 6 files for 4
    // panes load 4. An empty choice gives n = 0 and changes nothing.
    const int n = std::min({int(files.size()), m_paneCount, int(m_panes.size())});
    for (int i = 0; i < n; ++i) {
        QConstrastSigWidget *pane = m_panes[i];
        // A pane showing a camera gives it up before it takes the picture.
        if (pane->GetVideoShow()->IsActive())
            pane->ReleaseCamera();
        pane->LoadPicture(files[i]);
    }
}

QConstrastSigWidget *QVisualizer::CurrentPane() const
{
    return m_current >= 0 && m_current < m_panes.size() ? m_panes[m_current] : nullptr;
}

void QVisualizer::MakeCurrent(QConstrastSigWidget *pane)
{
    const int i = int(m_panes.indexOf(pane));
    if (i >= 0 && i != m_current) {
        m_current = i;
        update();
    }
}

// p is in page coordinates, as the panes' geometry is. A point in a gap or on the margin leaves
// the current pane as it was.
void QVisualizer::SetCurrentPaneAt(QPoint p)
{
    for (int i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i]->geometry().contains(p)) {
            m_current = i;
            break;
        }
    }
    update();
}

bool QVisualizer::IsDeviceShown(int index) const
{
    const QList<QCamaraDevice *> *list = m_host ? m_host->DeviceList() : nullptr;
    if (!list || index < 0 || index >= list->size() || !(*list)[index])
        return false;
    return IsDeviceShown((*list)[index]->GetPid());
}

// Cameras are told apart by model id alone, so two devices with the same GetPid() count as one: if
// either is shown, both are reported as shown.
bool QVisualizer::IsDeviceShown(const QString &modelId) const
{
    if (modelId.isEmpty())
        return false;
    for (QConstrastSigWidget *pane : m_panes) {
        const QVideoShowWidget *view = pane->GetVideoShow();
        if (view->IsActive() && view->DevName() == modelId)
            return true;
    }
    return false;
}

// The list and the router's reading of it must share one lock, so the router's is used whenever
// there is one.
RouteLock &QVisualizer::PaneListLock()
{
    return m_router ? m_router->Lock() : m_ownLock;
}

// Hands over the whole list each time, in pane order. The pointers lead into the panes' views, so
// a pane has to be published out before it is deleted. The lock is not taken here, since the
// callers already hold it.
void QVisualizer::PublishPanes()
{
    if (!m_router)
        return;
    std::vector<FrameSlot *> feeds;
    feeds.reserve(size_t(m_panes.size()));
    for (QConstrastSigWidget *pane : m_panes)
        feeds.push_back(&pane->GetVideoShow()->Feed());
    m_router->SetPanes(std::move(feeds));
}

void QVisualizer::SetViewRect(int x, int y, int w, int h)
{
    // The panes follow through resizeEvent, which runs Layout(true).
    resize(w, h);
    m_toolbar->SetViewRect(QRect(x, y, w, h));
    if (m_splitDialog)
        m_splitDialog->move((w - m_splitDialog->width()) / 2, (h - m_splitDialog->height()) / 2);
    if (m_snapTip)
        m_snapTip->CenterIn(x, y, w, h);
}

// When locked, the panes all zoom by the same step at the same point, which keeps their pictures
// comparable. Otherwise the current pane zooms, whichever pane sent the signal.
void QVisualizer::HandleWheelZoom(int a, QPoint pt)
{
    if (m_locked) {
        for (QConstrastSigWidget *pane : m_panes)
            pane->GetVideoShow()->WheelZoom(a, pt);
    } else if (QConstrastSigWidget *pane = CurrentPane()) {
        pane->GetVideoShow()->WheelZoom(a, pt);
    }
}

void QVisualizer::SetCursors(int id)
{
    std::optional<ViewMode> mode;
    Qt::CursorShape shape = Qt::ArrowCursor;
    using namespace CommandIds;
    if (id == MarkSelect) {
        mode = ViewMode::Move;
        shape = Qt::OpenHandCursor;
    } else if ((id >= MarkPen1 && id <= MarkLaserLine) || id == MarkShape || (id >= ShapeEllipse && id <= ShapeHighlight)) {
        mode = ViewMode::Draw;
        shape = Qt::CrossCursor;
    } else if (id == MarkText) {
        mode = ViewMode::Draw;
        shape = Qt::IBeamCursor;
    }
    // An id that is no annotation tool leaves mode empty, and the cursors stay as they are.
    if (!mode)
        return;
    for (QConstrastSigWidget *pane : m_panes)
        if (pane->GetVideoShow()->GetMode() == *mode)
            pane->setCursor(shape);
}

// With MarkSelect held nothing is sent and the new pane stays as it was built. Otherwise the
// command goes first, because SetCursors passes over a pane whose view is not in the tool's mode.
void QVisualizer::GiveTool(QConstrastSigWidget *pane)
{
    if (m_toolCommand == CommandIds::MarkSelect)
        return;
    pane->HandleBtnInd(m_toolCommand);
    SetCursors(m_toolCommand);
}

void QVisualizer::HandleBtnInd(int id)
{
    const bool current = !m_host || m_host->CurViewType() == ViewType::Comparison;
    // Handled before the test of the current page, so the dialog can be confirmed or closed while
    // another page is up.
    if (Traits().splitDialog && (id == CommandIds::SplitDefinedClose || id == CommandIds::SplitDefinedConfirm)) {
        if (id == CommandIds::SplitDefinedConfirm) {
            const QString text = m_splitDialog ? m_splitDialog->CountText() : QString();
            bool ok = false;
            const int n = text.toInt(&ok, 10);
            // Digits past an int's range ask for more panes than there can be.
            ApplyCount(text.isEmpty() ? 0 : (ok ? n : Traits().maxPanes));
        }
        if (m_splitDialog && m_splitDialog->isVisible())
            m_splitDialog->hide();
        return;
    }
    if (!current)
        return;
    switch (id) {
    case CommandIds::SplitThree: ApplyCount(Traits().singleLayoutPanes); return;
    case CommandIds::SplitTwo: ApplyCount(2); return;
    case CommandIds::SplitFour: ApplyCount(4); return;
    case CommandIds::SplitDefined:
        if (!m_splitDialog)
            break; // no pane-count dialog: forwarded like any other id
        if (m_splitDialog->isHidden()) {
            m_splitDialog->show();
            m_splitDialog->raise();
        }
        return;
    case CommandIds::Import: OpenImages(); return;
    // The pane is emptied, not taken away: ResetPane puts a new one in its place and the count
    // stays.
    case CommandIds::DeletePane: ResetPane(m_current); return;
    case CommandIds::Scan: PageSnapshot(); return;
    case CommandIds::OpenPicture:
    case CommandIds::OpenVideo:
        // Goes to the current pane alone even when the page is locked; without a current pane
        // nothing happens.
        if (QConstrastSigWidget *pane = CurrentPane())
            pane->HandleBtnInd(id);
        return;
    case CommandIds::Lock: m_locked = !m_locked; return;
    case CommandIds::ToolbarCollapsed:
    case CommandIds::ToolbarExpanded: {
        // The collapsed bar leaves a margin of 2 pixels, so the panes grow into its space;
        // expanded it is 52 times the scale, 78 at a scale of 1.5.
        m_marginBottom = id == CommandIds::ToolbarCollapsed ? 2 : int(52 * GetScaleFactor());
        Layout(false);
        return;
    }
    default: break;
    }
    SetCursors(id);
    // One tool for the whole page: a drag on a pane that was not current draws with the
    // chosen pen (with the tool on the current pane only, its first drag panned the
    // picture and the later ones drew nothing).
    const bool tool = IsToolChoice(id);
    // Remembered for panes made later, which get it through GiveTool.
    if (tool)
        m_toolCommand = id;
    if (m_locked || tool) {
        // A copy: a pane's command may not change the list, but the walk must not care.
        const QList<QConstrastSigWidget *> panes = m_panes;
        for (QConstrastSigWidget *pane : panes)
            pane->HandleBtnInd(id);
    } else if (QConstrastSigWidget *pane = CurrentPane()) {
        pane->HandleBtnInd(id);
    }
}

void QVisualizer::PageSnapshot()
{
    const double s = GetScaleFactor();
    // grab() draws the child widgets in their stacking order, so the bar goes below the panes for
    // the picture. It is raised again straight after, before the save can fail and return.
    m_toolbar->lower();
    const QPixmap shot = grab(QRect(0, 0, width(), int(height() - 50 * s)));
    m_toolbar->raise();
    const QString asked = m_host ? m_host->NewSaveFileName() : QString();
    QString name;
    if (const int r = SavePictureFile(shot.toImage(), asked, &name); r != 0) {
        ovWriteInfo(2, "page snapshot not saved: %s (%s)", QFile::encodeName(asked).constData(), SaveResultText(r));
        UiServices::instance().critical(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                        SnapshotCannotSaveText(QFileInfo(asked).absolutePath(), SaveRefusalOf(r)));
        return;
    }
    // Reached after a successful save only. The tip is made once and reused, so a later snapshot
    // just gives it the new path and folder.
    const QString folder = m_host ? m_host->PictureFolder() : QString();
    if (!m_snapTip) {
        m_snapTip = new QSnapTipWidget(this, name, folder);
        if (Traits().tipOnScreen) {
            m_snapTip->StandAboveOtherWindows();
            m_snapTip->SetHideInterval(QSnapTipWidget::kStaysUp);
        }
        if (m_host) {
            CompareHost *host = m_host;
            // The handler keeps the host's pointer for as long as the tip lives, so the host has
            // to outlive the page.
            m_snapTip->SetOpenHandler(
                [host](const QString &dir, const QString &file) { host->OpenInDirectoryPage(dir, file); });
        }
        m_snapTip->setModal(true);
    } else {
        m_snapTip->SetFilePath(name);
        m_snapTip->SetFolderPath(folder);
    }
    m_snapTip->show();
}

void QVisualizer::mousePressEvent(QMouseEvent *event)
{
    SetCurrentPaneAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void QVisualizer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200));
    if (QConstrastSigWidget *pane = CurrentPane()) {
        const QRect g = pane->geometry();
        p.setPen(QColor(255, 0, 0));
        // The frame lies one pixel outside the pane, because the pane is a child and would paint
        // over anything beneath it. A pane at x = 2 of width 497 covers 2 to 498; the lines fall
        // on 1 and 499, inside the margin and the 2-pixel gap.
        p.drawRect(g.left() - 1, g.top() - 1, g.width() + 1, g.height() + 1);
    }
}

void QVisualizer::resizeEvent(QResizeEvent *event)
{
    Layout(true);
    QWidget::resizeEvent(event);
}

void QVisualizer::showEvent(QShowEvent *event)
{
    m_toolbar->show();
    if (m_host)
        m_host->KeepToolbarsOnTop();
    QWidget::showEvent(event);
}
