#include "QConstrastSigWidget.h"

#include "BuildTraits.h"
#include "CommandIds.h"
#include "CompareHost.h"
#include "FrameRouter.h"
#include "LangPackage.h"
#include "PaneBinding.h"
#include "PictureDecoder.h"
#include "QCamaraDevice.h"
#include "QChangeVideoWidget.h"
#include "QConstrastSigToolbar.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "ToolTypes.h"
#include "UiServices.h"
#include "VideoMarkLayer.h"

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <mutex>

namespace {
// How long 301 waits after the capture before it reads the file.
constexpr std::chrono::milliseconds kScanSettle{500};
}

QConstrastSigWidget::QConstrastSigWidget(QVisualizer *page, bool toolbarAllowed, CompareHost *host)
    : QWidget(page, Qt::FramelessWindowHint | Qt::SubWindow)
    , m_owner(page)
    , m_toolbarAllowed(toolbarAllowed)
    , m_host(host)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(1400, 900);
    move(0, 0);
    m_view = new QVideoShowWidget(this, QString(), true);
    m_view->SetPaneHost(host);
    m_waitCursor.emplace(m_view);
    if (page)
        m_view->setGeometry(page->rect());
    m_toolbar = new QConstrastSigToolbar(this);
    m_toolbar->setVisible(toolbarAllowed);
    if (m_host)
        m_toolbar->SetKeepOnTop([host] { host->KeepToolbarsOnTop(); });
    connect(m_toolbar, &QConstrastSigToolbar::PostVBtCmd, this, &QConstrastSigWidget::HandleBtnInd);
    connect(m_view, &QVideoShowWidget::WheelMedieaZoom, this, &QConstrastSigWidget::HandleWheelZoom);
    // The input layer takes its presses itself: the page learns of them through the link.
    m_view->SetPaneLink([this] { return m_home; },
                        [this](QPoint p) {
                            if (m_owner)
                                m_owner->SetCurrentPaneAt(pos() + m_view->pos() + p);
                        });
    if (m_host)
        m_view->AttachMarkLayers(m_host->GetMarkHost(), m_host->FrameSwitch());
}

QString QConstrastSigWidget::StillFile() const
{
    return TempFolder::File(QStringLiteral("comparepane-%1.bmp").arg(reinterpret_cast<quintptr>(this), 0, 16));
}

QConstrastSigWidget::~QConstrastSigWidget()
{
    QFile::remove(StillFile());
    // Out of the page's list by now: no frame reaches the view any more.
    StopCamera();
    // The view and its layers outlive this part of the pane.
    m_view->SetPaneLink({}, {});
}

void QConstrastSigWidget::StopCamera()
{
    if (m_camera && m_camera->GetState() != 0)
        m_camera->StopPreview();
}

void QConstrastSigWidget::ApplyToolbarRule()
{
    if (m_toolbar)
        m_toolbar->setVisible(m_view->CurrentImage().isNull() && m_toolbarAllowed);
}

void QConstrastSigWidget::SetBinding(const QString &name, bool active)
{
    if (active)
        ForgetPendingPicture();
    std::unique_lock lock(m_owner->PaneListLock());
    m_view->SetDeviceName(name);
    m_view->SetActive(active);
}

void QConstrastSigWidget::SetBindingName(const QString &name)
{
    std::unique_lock lock(m_owner->PaneListLock());
    m_view->SetDeviceName(name);
}

void QConstrastSigWidget::HideChooser()
{
    if (m_chooser)
        m_chooser->hide();
}

void QConstrastSigWidget::ResetAndOpen()
{
    QPointer<QVisualizer> page(m_owner);
    QPointer<QConstrastSigWidget> self(this);
    QMetaObject::invokeMethod(
        m_owner,
        [page, self] {
            if (page)
                page->ResetAndOpen(self.data());
        },
        Qt::QueuedConnection);
}

void QConstrastSigWidget::LoadPicture(const QString &path)
{
    // A pane is never larger than the screen: a picture larger than twice the screen is decoded
    // at that scale where its format allows, as the viewer decodes it.
    PictureDecoder::Options options;
    options.target = (screen() ? screen()->size() : size()) * 2;
    // The pane shows what it showed until the picture arrives, under a busy cursor.
    m_waitCursor->Begin();
    m_loader.load(path, options, [this, path](PictureDecoder::Result decoded) {
        m_waitCursor->End();
        if (!decoded.ok()) {
            qWarning("comparison pane: cannot load %s: %s", qPrintable(path), qPrintable(decoded.why));
            UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                               GetLangString(QStringLiteral("STRING_ImageEmpty")));
            ApplyToolbarRule();
            return;
        }
        // Fitted anew for the picture that arrived.
        m_view->ResetLayout();
        m_view->setImage(decoded.image);
        if (m_toolbar)
            m_toolbar->hide();
    });
}

void QConstrastSigWidget::ForgetPendingPicture()
{
    // A picture still decoding arrives late: the pane shows the camera the user chose since.
    m_loader.cancel();
    m_waitCursor->End();
}

void QConstrastSigWidget::UnbindCamera()
{
    const QString name = m_view->DevName();
    if (!name.isEmpty()) {
        if (m_view->IsActive() && m_host && name == m_host->MainCameraName())
            m_host->SetMainCameraPanes(0);
        SetBinding(QString(), false);
    }
    // After the lock: stopping waits for the camera's callbacks, which take it.
    if (m_camera && m_camera->GetState() != 0)
        m_camera->StopPreview();
}

void QConstrastSigWidget::ReleaseCamera()
{
    PaneBinding *binding = m_host ? m_host->CameraBinding() : nullptr;
    if (!binding) {
        UnbindCamera();
        return;
    }
    std::unique_lock lock(m_owner->PaneListLock());
    LetCameraGo(*binding);
}

void QConstrastSigWidget::LetCameraGo(PaneBinding &binding)
{
    if (!m_view->IsActive())
        return;
    m_view->SetActive(false);
    // The router binds the first active pane again at its next frame.
    binding.Clear();
}

void QConstrastSigWidget::OfferToCamera()
{
    PaneBinding *binding = m_host->CameraBinding();
    if (binding->bound.load()) {
        // The one camera shows in a pane already (this one, or another).
        UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                           GetLangString(QStringLiteral("STRING_ConnectFaild")));
        if (m_toolbar)
            m_toolbar->show();
        return;
    }
    // A candidate: the router binds it at the next frame when no pane before it is one.
    ForgetPendingPicture();
    {
        std::unique_lock lock(m_owner->PaneListLock());
        m_view->SetActive(true);
    }
    ShowFrozenFrame();
}

void QConstrastSigWidget::ShowFrozenFrame()
{
    if (FrameRouter *router = m_host ? m_host->Router() : nullptr)
        router->OfferFrozenFrame();
}

void QConstrastSigWidget::ReleasePane()
{
    // The page holds its pane-list write lock here.
    if (PaneBinding *binding = m_host ? m_host->CameraBinding() : nullptr) {
        LetCameraGo(*binding);
        return;
    }
    const QString name = m_view->DevName();
    if (name.isEmpty() || !m_host)
        return;
    if (name == m_host->MainCameraName()) {
        m_view->SetDeviceName(QString());
        m_host->SetMainCameraPanes(0);
    }
    const QString assist = m_host->AssistWindowModelId();
    if (!assist.isEmpty() && name == assist)
        m_view->SetDeviceName(QString());
}

void QConstrastSigWidget::HideTextEdit()
{
    if (VideoMarkLayer *layer = m_view->GetMarkLayer())
        layer->HideTextEdit();
}

void QConstrastSigWidget::HandleWheelZoom(int a, QPoint pt)
{
    emit WheelZoom(a, pt);
}

void QConstrastSigWidget::StopCameraNamed(const QString &modelId)
{
    const QList<QCamaraDevice *> *list = m_host ? m_host->DeviceList() : nullptr;
    if (!list)
        return;
    for (QCamaraDevice *d : *list)
        if (d && d->GetPid() == modelId) {
            d->StopPreview();
            return;
        }
}

void QConstrastSigWidget::HandleOpenVideo(int n)
{
    if (n == -2) {
        if (m_toolbar && m_toolbarAllowed)
            m_toolbar->show();
        return;
    }
    if (n == -1) {
        HideChooser();
        ResetAndOpen();
        return;
    }
    const QList<QCamaraDevice *> *list = m_host ? m_host->DeviceList() : nullptr;
    if (!list || list->isEmpty()) {
        if (m_toolbar)
            m_toolbar->show();
        return;
    }
    // The chosen row's camera as the chooser knew it; every step uses this object.
    QCamaraDevice *d = m_chooser ? m_chooser->DeviceAt(n) : nullptr;
    const QString rowId = d ? d->GetPid() : QString();
    const QString mainName = m_host->MainCameraName();
    const QString shown = m_view->DevName();
    if (!shown.isEmpty()) {
        if (!rowId.isEmpty() && shown == rowId) {
            HideChooser();
            return;
        }
        if (shown != mainName)
            StopCameraNamed(shown);
    }
    // The camera bound so far reports to this pane no more.
    if (m_camera && m_camera != d)
        disconnect(m_camera, &QCamaraDevice::OpenFinished, this, &QConstrastSigWidget::HandleOpenFished);
    if (!d) {
        // The row's camera has gone since the chooser was built: as if it failed to start.
        HideChooser();
        SetBinding(QString(), false);
        ResetAndOpen();
        return;
    }
    SetBinding(rowId, true);
    m_view->ResetLayout();

    if (rowId == mainName) {
        HideChooser();
        if (m_host->MainCameraPanes() <= 0) {
            m_host->SetMainCameraPanes(m_host->MainCameraPanes() + 1);
            if (m_toolbar)
                m_toolbar->hide();
            ShowFrozenFrame();
        } else {
            // Another pane shows the main camera already.
            SetBindingName(QString());
            ResetAndOpen();
        }
        return;
    }
    const QString assist = m_host->AssistWindowModelId();
    if (!assist.isEmpty() && assist == rowId) {
        HideChooser();
        if (m_host->AssistWindowOpened()) {
            SetBinding(QString(), false);
            ResetAndOpen();
            return;
        }
    }
    connect(d, &QCamaraDevice::OpenFinished, this, &QConstrastSigWidget::HandleOpenFished, Qt::UniqueConnection);
    m_camera = d;
    if (m_toolbar)
        m_toolbar->hide();
    // May report a failure at once; the reset it asks for is posted, so nothing runs here after it.
    d->Reopen(2);
}

void QConstrastSigWidget::HandleOpenFished(int r)
{
    HideChooser();
    if (r == -1)
        ResetAndOpen();
}

void QConstrastSigWidget::SetViewMode(ViewMode mode) { m_view->SetMode(mode); }

void QConstrastSigWidget::SetToolType(int toolType)
{
    if (m_host)
        m_host->SetCurToolType(toolType);
}

int QConstrastSigWidget::CurrentToolMarkType() const
{
    return m_host ? m_host->GetToolMarkType(m_host->GetCurToolType()) : AnnotationTool::KeepMark;
}

int QConstrastSigWidget::EraserDiameter() const
{
    return int(6 * (m_host ? m_host->GetToolPenWidth(ToolTypes::Eraser) : 1) * m_view->GetZoom() / 100.0);
}

void QConstrastSigWidget::FinishText()
{
    if (VideoMarkLayer *layer = m_view->GetMarkLayer())
        layer->FinishTextEdit();
}

void QConstrastSigWidget::SetMarkType(int type)
{
    if (VideoMarkLayer *layer = m_view->GetMarkLayer())
        layer->SetMarkType(type);
}

void QConstrastSigWidget::HandleBtnInd(int id)
{
    if (ApplyAnnotationTool(id))
        return;
    VideoMarkLayer *layer = m_view->GetMarkLayer();
    switch (id) {
    case CommandIds::FitWindow:
        m_view->FitToWindow();
        m_view->update();
        break;
    case CommandIds::ActualSize:
        m_view->ActualSize();
        m_view->update();
        break;
    case CommandIds::RotateLeft90:
        m_view->RotateView(m_view->GetAngle() - 90);
        m_view->repaint();
        break;
    case CommandIds::RotateRight90:
        m_view->RotateView(m_view->GetAngle() + 90);
        m_view->repaint();
        break;
    case CommandIds::ZoomIn:
        m_view->ZoomIn();
        m_view->update();
        break;
    case CommandIds::ZoomOut:
        m_view->ZoomOut();
        m_view->update();
        break;
    case CommandIds::MarkDelete:
        if (layer)
            layer->ClearMarks();
        break;
    case CommandIds::MarkUndo:
        if (layer)
            layer->Undo();
        break;
    case CommandIds::MarkRedo:
        if (layer)
            layer->Redo();
        break;
    case CommandIds::ZoomViewer:
        if (m_host && BuildTraits::current().comparison.paneZoomAndDesktop)
            m_host->OpenZoomViewer();
        break;
    case CommandIds::DesktopScan:
        if (m_host && BuildTraits::current().comparison.paneZoomAndDesktop)
            m_host->SlotDesktopScan();
        break;
    case CommandIds::ScanToCompare: ScanToCompare(); break;
    case CommandIds::OpenPicture: OpenPicture(); break;
    case CommandIds::OpenVideo:
        if (m_host && m_host->CameraBinding())
            OfferToCamera();
        else
            ChooseCamera();
        break;
    default: break;
    }
}

void QConstrastSigWidget::ScanToCompare()
{
    ReleaseCamera();
    // A still file of the pane's own: the video page's frozen frame stays untouched.
    const QString p = StillFile();
    QFile::remove(p);
    if (m_host)
        m_host->CaptureToFile(p, BuildTraits::current().comparison.scanAtViewAngle ? int(m_host->ViewAngle()) : 0);
    // Blocks the GUI thread; kept, as the capture's own pace expects it.
    UiServices::instance().sleep(kScanSettle);
    LoadPicture(p);
}

void QConstrastSigWidget::OpenPicture()
{
    ReleaseCamera();
    const QString file = UiServices::instance().getOpenFileName(
        this, QString(), m_host ? m_host->PictureFolder() : QString(), tr("Images (*.png *.bmp *.jpg)"));
    if (file.isEmpty())
        ApplyToolbarRule();
    else
        LoadPicture(file);
}

void QConstrastSigWidget::ChooseCamera()
{
    if (m_chooser) {
        m_chooser->show();
        return;
    }
    const QList<QCamaraDevice *> *list = m_host ? m_host->DeviceList() : nullptr;
    if (!list) {
        if (m_toolbar)
            m_toolbar->show();
        return;
    }
    m_chooser = std::make_unique<QChangeVideoWidget>(nullptr, -1, list);
    if (m_host)
        m_chooser->SetKeepOnTop([host = m_host] { host->KeepToolbarsOnTop(); });
    connect(m_chooser.get(), &QChangeVideoWidget::OpenningVideo, this, &QConstrastSigWidget::HandleOpenVideo);
    const QRect screen = GetScreenRect();
    m_chooser->move((screen.width() - m_chooser->width()) / 2, (screen.height() - m_chooser->height()) / 2);
    m_chooser->setModal(true);
    m_chooser->show();
}

// Presses on the view and on the toolbar come here too: both leave them unaccepted.
void QConstrastSigWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_owner)
        m_owner->MakeCurrent(this);
    QWidget::mousePressEvent(event);
}

void QConstrastSigWidget::resizeEvent(QResizeEvent *event)
{
    const double s = GetScaleFactor();
    const int w = rect().width(), h = rect().height();
    m_view->resize(w, h);
    if (m_toolbar)
        m_toolbar->move(int(w / 2 - 85 * s), int(h / 2 - 50 * s));
    ApplyToolbarRule();
    m_view->FitToWindow();
    m_view->update();
    QWidget::resizeEvent(event);
}

void QConstrastSigWidget::showEvent(QShowEvent *event)
{
    ApplyToolbarRule();
    if (m_host)
        m_host->KeepToolbarsOnTop();
    QWidget::showEvent(event);
}
