/*
 * Runs the live camera page: it joins the picture view, the bottom bar and the optional pop-ups,
 * and turns their signals into calls on the view, the device and the host. A bar button arrives in
 * HandleBtnInd, which hands the page itself to the command object from m_parts. Live captures are
 * requested from the device and end later in HandleScanFinished, HandleScanFailed or
 * HandleCaptureRefused. While the host reports the page paused, snapshots and recognition read the
 * picture file that FreezeOrResume saved instead. The resolution methods share m_resIndex, a
 * zero-based index, whereas the resolution pop-up's current value counts from one.
 */
#include "QVideoWidget.h"

#include "CamImageConvert.h"
#include "CommandIds.h"
#include "FailureTexts.h"
#include "FileHelpers.h"
#include "LangPackage.h"
#include "LiveViewAngle.h"
#include "MoreSnapPopup.h"
#include "QMoreSnapWidget.h"
#include "QPicMoldWidget.h"
#include "QResolutionWidget.h"
#include "QScanBttonWidget.h"
#include "QSnapTipWidget.h"
#include "QTureColorWidget.h"
#include "QVideoPropertyChange.h"
#include "QVideoShowWidget.h"
#include "QWindDnToolbar.h"
#include "ResolutionStepper.h"
#include "SaveFileNames.h"
#include "ScratchCapture.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "ToolTypes.h"
#include "UiServices.h"
#include "VideoDevice.h"
#include "VideoHost.h"
#include "VideoMarkLayer.h"
#include "VideoRotateTarget.h"
#include "ViewMode.h"
#include "ViewType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

QVideoWidget::QVideoWidget(QWidget *parent, VideoDevice *device, VideoHost *host, QWidget *popupParent,
                           VideoPageParts parts)
    : QWidget(parent), m_parts(std::move(parts)), m_device(device), m_host(host)
{
    // The pop-ups may belong to another widget than the page, so their lifetime does not follow
    // from the page's own children; the destructor deletes them one by one.
    QWidget *popups = popupParent ? popupParent : this;
    setMouseTracking(true);
    m_view = new QVideoShowWidget(this, m_device ? m_device->GetModelPid() : QString(), false, m_device, m_host);
    // The form has to be in place before frames arrive, so it is set before the view is made
    // active.
    m_view->SetForm(m_parts.viewForm);
    m_view->SetActive(true);
    m_view->show();
    m_bottomBar = m_parts.makeBar ? m_parts.makeBar(this, m_device) : new QWindDnToolbar(this);
    // The stepper is the bar seen through a second interface, not an object of its own. It stays
    // null when the bar made by makeBar does not implement ResolutionStepper.
    m_stepper = dynamic_cast<ResolutionStepper *>(m_bottomBar);
    m_bottomBar->show();
    // The bar gets callbacks rather than copies, so it reads the mode and the auto-crop state as
    // they are when it asks. Without a host, auto-crop reads as off.
    m_bottomBar->SetStateSources([this] { return m_view->GetMode(); },
                                 [this] { return m_host && m_host->AutoCrop(); });
    setCursor(Qt::OpenHandCursor);

    connect(m_bottomBar, &QWindDnToolbar::PostVBtCmd, this, &QVideoWidget::HandleBtnInd);
    connect(m_view, &QVideoShowWidget::ChangePixZoom, m_bottomBar, &QWindDnToolbar::ChangZoomSlider);
    connect(m_bottomBar, &QWindDnToolbar::ZoomDragged, m_view, &QVideoShowWidget::SetZoom);
    connect(m_bottomBar, &QWindDnToolbar::PopupsToHide, this, [this] {
        HideScanPopup();
        HideColorPopup();
        HidePicModePopup();
        HideResolutionPopup();
    });
    connect(m_view, &QVideoShowWidget::PressedInImage, this, [this] {
        HidePopups();
        if (m_host)
            m_host->HideMarkPopups();
    });

    if (m_parts.Has(VideoPageParts::ColorPopup)) {
        m_colorPopup = new QTureColorWidget(popups, this);
        m_colorPopup->hide();
    }
    if (m_parts.Has(VideoPageParts::ResolutionPopup)) {
        // The count is taken once here and later follows the device's ChangeRusoluSpliteOnDraw
        // signal. The sizes are asked for through the callback, which gives an invalid QSize while
        // there is no device or no main camera.
        m_resPopup = new QResolutionWidget(popups, this, m_device ? m_device->QueryResolutionCount() : 0,
                                           [this](int i) {
                                               return m_device && m_device->HasMainCamera()
                                                          ? m_device->GetResolutionSize(i)
                                                          : QSize();
                                           });
        m_resPopup->hide();
        connect(m_resPopup, &QResolutionWidget::ResolutionChosen, this, &QVideoWidget::SelectResolution);
        if (m_device)
            connect(m_device, &VideoDevice::ChangeRusoluSpliteOnDraw, m_resPopup, &QResolutionWidget::ChangPixCount);
    }
    if (m_parts.Has(VideoPageParts::PicModePopup)) {
        m_picModePopup = new QPicMoldWidget(popups, this);
        m_picModePopup->hide();
        if (m_device && m_device->SelectModelPreset(2))
            m_device->ApplyModelPreset();
    }
    // A protractor needs a live angle to write to, and a view without a host has none. Signals run
    // both ways: the protractor turns the view through HandleVideoViewRotator, and the view
    // reports its whole-degree angle back through ViewTurned.
    if (m_view->GetLiveAngle() && m_parts.Has(VideoPageParts::Protractor)) {
        m_rotateTarget = std::make_unique<VideoRotateTarget>(*m_view->GetLiveAngle(), *m_view);
        m_protractor = new QProtractorWidget(m_rotateTarget.get(), popups);
        m_protractor->hide();
        connect(m_protractor, &QProtractorWidget::VideoViewRoator, this, &QVideoWidget::HandleVideoViewRotator);
        connect(m_view, &QVideoShowWidget::ViewTurned, m_protractor, [this](int degrees) {
            m_protractor->SetAngle(float(degrees));
        });
    }
    if (m_parts.Has(VideoPageParts::MoreSnapPanel)) {
        m_moreSnapPanel = new QMoreSnapWidget(popups, this);
        m_moreSnapPanel->hide();
        // The rest of the page uses the panel through m_moreSnap; m_moreSnapPanel is kept for the
        // deletion.
        m_moreSnap = m_moreSnapPanel;
    }
    if (m_device) {
        m_recognitionCapture = new ScratchCapture(m_device, this);
        connect(m_recognitionCapture, &ScratchCapture::Ready, this,
                [this](const QString &picture) { RecognizePicture(picture, false); });
        connect(m_recognitionCapture, &ScratchCapture::Failed, this, [this](const QString &text) {
            UiServices::instance().programMessage(QMessageBox::Information, this, text);
        });
        connect(m_device, &VideoDevice::ScanFinished, this, &QVideoWidget::HandleScanFinished);
        connect(m_device, &VideoDevice::ScanFailed, this, &QVideoWidget::HandleScanFailed);
        connect(m_device, &VideoDevice::CaptureRefused, this, &QVideoWidget::HandleCaptureRefused);
    }
}

QVideoWidget::~QVideoWidget()
{
    delete m_view;
    m_view = nullptr;
    // Cleared before the bar is deleted, because it points into the same object; from here
    // GetResolutionStepper() returns null.
    m_stepper = nullptr;
    delete m_bottomBar;
    m_bottomBar = nullptr;
    delete m_snapTip;
    m_snapTip = nullptr;
    delete m_resPopup.data();
    delete m_scanPopup.data();
    delete m_colorPopup.data();
    delete m_picModePopup.data();
    delete m_protractor.data();
    delete m_moreSnapPanel.data();
}

void QVideoWidget::LayoutPopups(int x, int y, int w, int h)
{
    const QRect r(x, y, w, h);
    m_bottomBar->SetScreenRect(r);
    if (m_colorPopup)
        m_colorPopup->SetScreenRect(r);
    if (m_protractor)
        m_protractor->SetScreenRect(r);
    if (m_picModePopup)
        m_picModePopup->SetScreenRect(r);
    if (m_resPopup)
        m_resPopup->SetScreenRect(r);
    if (m_snapTip)
        m_snapTip->CenterIn(x, y, w, h);
    if (m_moreSnap) {
        const QSize s = m_moreSnap->Size();
        m_moreSnap->MoveTo(QPoint((w - s.width()) / 2, (h - s.height()) / 2));
    }
}

void QVideoWidget::HideScanPopup()
{
    if (m_scanPopup && m_scanPopup->isVisible())
        m_scanPopup->hide();
}

void QVideoWidget::HideResolutionPopup()
{
    if (m_resPopup && m_resPopup->isVisible())
        m_resPopup->hide();
}

void QVideoWidget::HideColorPopup()
{
    if (m_colorPopup && m_colorPopup->isVisible())
        m_colorPopup->hide();
}

void QVideoWidget::HidePicModePopup()
{
    if (m_picModePopup && m_picModePopup->isVisible())
        m_picModePopup->hide();
}

// Goes further than the bar's PopupsToHide handler, since it also closes the property panel. The
// protractor, the repeated-scan panel and the snapshot tip stay as they are.
void QVideoWidget::HidePopups()
{
    HideResolutionPopup();
    HideScanPopup();
    HideColorPopup();
    HidePicModePopup();
    m_bottomBar->HideVideoProperty();
}

// The bar's own panel comes first; the host is asked only when the bar has none. A panel already
// on screen is left alone.
void QVideoWidget::ShowPropertyPanel()
{
    QWidget *panel = m_bottomBar->GetPropertyPanel();
    if (panel && panel->isHidden())
        panel->show();
    else if (!panel && m_host)
        m_host->ShowPropertyPanel();
}

void QVideoWidget::StepResolution(int delta)
{
    // The index is capped at 4: from 3, a delta of 2 gives 4, not 5. A negative index is not
    // passed to the view.
    m_resIndex = std::min(m_resIndex + delta, 4);
    if (m_resIndex >= 0)
        m_view->SetResolution(m_resIndex);
}

// Unlike the step methods, a choice made here is also written to the host's video size setting. A
// negative index means nothing was chosen and changes nothing.
void QVideoWidget::SelectResolution(int index)
{
    if (index < 0)
        return;
    m_view->SetResolution(index);
    m_resIndex = index;
    if (m_host)
        m_host->SetVideoSizeSetting(index);
}

void QVideoWidget::resizeEvent(QResizeEvent *event)
{
    // The view covers the page whole: the page paints nothing, and a strip beside the view
    // would show what lies below it.
    m_view->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void QVideoWidget::showEvent(QShowEvent *event)
{
    m_bottomBar->show();
    m_view->show();
    QWidget::showEvent(event);
}

void QVideoWidget::hideEvent(QHideEvent *event)
{
    m_bottomBar->hide();
    m_bottomBar->HideVideoProperty();
    m_view->hide();
    QWidget::hideEvent(event);
}

void QVideoWidget::HandleBtnInd(int nBtID)
{
    // Taken before the command runs, because the command may change the page shown. The command
    // runs in either case and is told whether the video page was current; the repaint below
    // follows this earlier answer too.
    const bool current = m_host && m_host->CurViewType() == ViewType::Video;
    if (m_parts.commands)
        m_parts.commands->Run(*this, nBtID, current);
    if (!current)
        return;
    m_view->update();
    m_bottomBar->update();
}

void QVideoWidget::ShowColorPopup()
{
    if (m_colorPopup && m_colorPopup->isHidden())
        m_colorPopup->show();
}

void QVideoWidget::SetColourMode(ColorMode mode)
{
    if (m_colorPopup)
        m_colorPopup->SetColorMode(mode);
    if (m_device) {
        switch (mode) {
        case ColorMode::Color: m_device->SetColorModeColor(); break;
        case ColorMode::Inverse: m_device->SetColorModeInverse(); break;
        case ColorMode::Gray: m_device->SetColorModeGray(); break;
        case ColorMode::Binary: m_device->SetColorModeBinary(); break;
        }
        // The threshold belongs to the binary mode alone, so choosing one of the other modes
        // switches it off again.
        m_device->SetThresholdOn(mode == ColorMode::Binary);
    }
    if (m_colorPopup)
        m_colorPopup->update();
}

void QVideoWidget::FitView()
{
    m_view->FitToWindow();
    // The fit works out its own percentage, so the bar's slider is set from the view afterwards.
    m_bottomBar->SetZoomValue(m_view->GetZoom());
}

void QVideoWidget::ShowActualSize()
{
    m_view->ActualSize();
    m_view->ShowZoomTip();
    m_bottomBar->SetZoomValue(100);
}

void QVideoWidget::TurnBy(float degrees)
{
    // The view is turned to the angle that Turn returns, not by the step given here. The cast cuts
    // toward zero, so 29.6 becomes 29. A view without a live angle does not turn.
    if (LiveViewAngle *angle = m_view->GetLiveAngle())
        m_view->RotateView(int(angle->Turn(degrees)));
}

int QVideoWidget::LiveAngleWhole() const
{
    const LiveViewAngle *angle = m_view->GetLiveAngle();
    // Zero without a live angle, so captures are then requested unturned.
    return angle ? angle->Whole() : 0;
}

void QVideoWidget::ShowProtractor()
{
    if (m_protractor) {
        m_protractor->show();
        m_protractor->raise();
    }
}

void QVideoWidget::ToggleSelect()
{
    m_selectOn = !m_selectOn;
    if (m_selectOn) {
        m_view->SetMode(ViewMode::Select);
        setCursor(Qt::CrossCursor);
        return;
    }
    // Leaving selection does not restore a remembered mode; the mark toolbar's current button
    // decides. MarkSelect leads back to moving the picture with the open hand, and another button
    // leads to drawing with the cross.
    if (m_host->MarkToolbarCurBtnID() == CommandIds::MarkSelect) {
        m_view->SetMode(ViewMode::Move);
        setCursor(Qt::OpenHandCursor);
    } else {
        m_view->SetMode(ViewMode::Draw);
        setCursor(Qt::CrossCursor);
    }
    m_view->ClearSelection();
}

void QVideoWidget::MoreScan()
{
    // One command both stops and starts: during a run it ends the run, otherwise it opens the
    // panel, and the run itself begins in StartRepeatedRun. The timer exists whenever
    // m_repeatRunning is set, because that method creates it first.
    if (m_repeatRunning) {
        m_repeatTimer->stop();
        m_repeatRunning = false;
        m_host->SetMoreScanText(QStringLiteral("STRING_MoreScan"));
    } else if (m_moreSnap && !m_moreSnap->IsShown()) {
        m_moreSnap->Show();
    }
}

void QVideoWidget::CloseMoreSnap()
{
    if (m_moreSnap && m_moreSnap->IsShown())
        m_moreSnap->Hide();
}

void QVideoWidget::ToggleAutoScan()
{
    m_autoScan = !m_autoScan;
    if (m_device)
        m_device->SetAutoScan(m_autoScan);
}

void QVideoWidget::ToggleAutoCrop()
{
    m_host->SwitchAutoCrop();
    // The view's crop frame is flipped, not set from the host's state, so the two agree only while
    // they start alike and change together.
    m_view->ToggleCropFrame();
}

void QVideoWidget::ShowPicModePopup()
{
    if (m_picModePopup && m_picModePopup->isHidden())
        m_picModePopup->show();
}

void QVideoWidget::ShowResolutionPopup()
{
    if (m_resPopup && m_resPopup->isHidden())
        m_resPopup->show();
}

void QVideoWidget::StepPopupResolution(int delta)
{
    if (!m_resPopup)
        return;
    const int count = m_resPopup->GetCount();
    if (count < 1) // no sizes known: nothing to step to
        return;
    // One step from the size the pop-up shows, however it came there: its slider, a step,
    // or a restart of the camera.
    const int shown = std::clamp(m_resPopup->GetCurrent() - 1, 0, count - 1);
    // Both ends are clamped. With 5 sizes and the pop-up at 5, shown is 4, and a delta of 1 gives
    // 4 again, so the camera is not asked to switch to the size it already has. m_resIndex is
    // still updated, which brings it in line with the pop-up.
    const int next = std::clamp(shown + delta, 0, count - 1);
    m_resIndex = next;
    if (next == shown)
        return;
    m_view->SetResolution(next);
    m_resPopup->SetCurIndex(next);
}

void QVideoWidget::MarkCommand(int id)
{
    VideoMarkLayer *layer = m_view->GetMarkLayer();
    if (!layer)
        return;
    switch (id) {
    case CommandIds::MarkDelete: layer->ClearMarks(); break;
    case CommandIds::MarkUndo: layer->Undo(); break;
    case CommandIds::MarkRedo: layer->Redo(); break;
    default: break;
    }
}

void QVideoWidget::SetViewMode(ViewMode mode) { m_view->SetMode(mode); }
void QVideoWidget::SetToolType(int toolType) { m_host->SetCurToolType(toolType); }
int QVideoWidget::CurrentToolMarkType() const { return m_host->GetToolMarkType(m_host->GetCurToolType()); }

int QVideoWidget::EraserDiameter() const
{
    // Scales with the zoom so that the eraser covers the same part of the picture at each zoom. A
    // pen width of 2 at 150 percent gives 6 * 2 * 150 / 100 = 18. The result is cut to a whole
    // number: width 1 at 33 percent gives 1.98 and so 1.
    return int(6 * m_host->GetToolPenWidth(ToolTypes::Eraser) * m_view->GetZoom() / 100.0);
}

void QVideoWidget::FinishText()
{
    if (VideoMarkLayer *layer = m_view->GetMarkLayer())
        layer->FinishTextEdit();
}

void QVideoWidget::SetMarkType(int type)
{
    if (VideoMarkLayer *layer = m_view->GetMarkLayer())
        layer->SetMarkType(type);
}

void QVideoWidget::TakeLiveSnapshot(const QString &name)
{
    if (!m_device)
        return;
    // This only asks for the capture; the result comes back through the device's signals. The
    // selection rectangle is passed in every mode, and the flag before it says whether the view is
    // in selection mode.
    m_device->RequestCapture(name, m_view->GetMode() == ViewMode::Select, m_view->GetSelectRect(), m_host->AutoCrop(),
                             LiveAngleWhole());
}

void QVideoWidget::Snapshot()
{
    const QString name = m_host->NewSaveFileName();
    if (!m_host->IsPaused())
        return TakeLiveSnapshot(name); // the tip follows ScanFinished
    // The file FreezeOrResume wrote when the page was paused. No new capture is requested here, as
    // the preview is stopped.
    const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
    if (!QFileInfo::exists(frozen))
        return TellFrozenPictureMissing(frozen);
    QString taken;
    // A result of 0 means saved. The name really used comes back in taken and can differ from the
    // one asked for.
    if (const int r = SavePictureFile(QImage(frozen), name, &taken); r != 0) {
        ovWriteInfo(2, "snapshot not saved: %s (%s)", QFile::encodeName(name).constData(), SaveResultText(r));
        // Takes the same path as a failure reported by the device, so it also ends a repeated run.
        HandleScanFailed(name, int(SaveRefusalOf(r)));
        return;
    }
    // The host has to learn the changed name before HandleScanFinished, which asks it for the last
    // image name to show in the tip.
    if (taken != name)
        m_host->PictureTookName(name, taken);
    HandleScanFinished();
}

void QVideoWidget::TellFrozenPictureMissing(const QString &path)
{
    // Saved at the freeze and gone since: no picture either.
    const CaptureOutcome why = m_frozenOutcome == CaptureOutcome::Saved ? CaptureOutcome::NoPicture : m_frozenOutcome;
    UiServices::instance().programMessage(QMessageBox::Information, this, ScratchCapture::FailureText(why, path));
}

void QVideoWidget::Recognize()
{
    ovWriteStage("recognition pressed");
    if (m_host && m_host->IsPaused()) {
        // The link is stopped: a capture would wait for nothing. The frozen frame is the picture.
        const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
        if (!QFileInfo::exists(frozen))
            return TellFrozenPictureMissing(frozen);
        return RecognizePicture(frozen, true);
    }
    // Created only with a device, so without one there is nothing to capture from. When the
    // capture is done, its Ready signal continues in RecognizePicture.
    if (!m_recognitionCapture)
        return;
    const QString path = TempFolder::File(QStringLiteral("xxx.bmp"));
    // An earlier capture's file must not pass for this one's.
    QFile::remove(path);
    // The next frame writes it, as for a snapshot; the page goes on when it is there. A press
    // while a picture is awaited adds nothing.
    m_recognitionCapture->Request(path, m_view->GetMode() == ViewMode::Select, m_view->GetSelectRect(),
                                  m_host && m_host->AutoCrop(), LiveAngleWhole());
}

void QVideoWidget::RecognizePicture(const QString &picture, bool frozen)
{
    ovWriteStage("recognition picture taken");
    // A captured picture is already cut to the selection; the frozen frame is whole.
    const bool crop = frozen && m_view->GetMode() == ViewMode::Select;
    // Read while the teacher names the document: the name only says where the text goes.
    if (m_device)
        m_device->RecognizeAhead(picture, crop, crop ? m_view->GetSelectRect() : QRect(0, 0, 0, 0));
    ovWriteStage("recognition name asked");
    const QString name = SaveFileNames::Ask(this, GetLangString(QStringLiteral("STRING_SAVE_AS")),
                                            m_host ? m_host->PictureFolder() : QString(),
                                            tr(SaveFileNames::kDocumentFilter));
    ovWriteStage("recognition named");
    // Nothing is created here: the OCR writer makes the file, so a failed or cancelled
    // recognition leaves no emptied document behind.
    const bool writable = !name.isEmpty() && CanWriteFileAt(name);
    // Recognition was already started above, before the name was known, so it has to be settled
    // either way: a writable name tells it where the text goes, while a cancelled dialog or an
    // unwritable place drops it.
    if (m_device) {
        if (writable)
            m_device->NameRecognition(name);
        else
            m_device->DropRecognition();
    }
    if (name.isEmpty())
        return;
    if (!writable) {
        UiServices::instance().programMessage(QMessageBox::Information, nullptr, OcrCannotSaveText(name));
        return;
    }
    // Reached only once a usable name was given. After a cancel or a refused file the selection
    // stays, so the same area can be tried again.
    m_view->ClearSelection();
}

void QVideoWidget::FreezeOrResume(FreezeForm form)
{
    const bool wasPaused = m_host->IsPaused();
    m_bottomBar->SetPlayState(wasPaused);
    // Set before PublishShownSize, whose answer depends on whether the picture is frozen.
    m_host->SetPaused(!wasPaused);
    // Frozen, the frames from here on are whole: the last one stays to be zoomed into.
    m_view->PublishShownSize();
    if (!wasPaused) {
        // The view stops taking frames before the capture below. With a form other than
        // ViewAlwaysStops, a view that has no device name stays active.
        if (form == FreezeForm::ViewAlwaysStops || !m_view->GetDeviceName().isEmpty())
            m_view->SetActive(false);
        const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
        // Snapshot and Recognize go by the file's existence alone, so a file from an earlier
        // freeze must not remain if this capture fails.
        QFile::remove(frozen);
        // Kept to say why, should a snapshot or recognition of the frozen picture find none.
        m_frozenOutcome = m_device ? m_device->CaptureToFile(frozen, false, QRect(0, 0, 0, 0), false, 0, 0)
                                   : CaptureOutcome::NoPicture;
        // The preview is stopped only after the capture and this wait.
        UiServices::instance().sleep(m_freezeWait);
        if (m_device)
            m_device->StopPreview();
    } else {
        m_view->SetActive(true);
        if (m_device) {
            // Reopening, where the form asks for it, has to come before the preview is started.
            if (form == FreezeForm::ReopenDevice)
                m_device->ReopenDevice();
            m_device->StartPreview();
        }
    }
}

// For the four model ids tested below, the preset only selects a resolution index. Other models
// have the preview stopped, the output type set to 2 and the device reopened at its first size.
// Needs the resolution pop-up; the restart path also needs the picture mode pop-up and the host.
void QVideoWidget::FrameSizePreset(bool highDefinition)
{
    const QString pid = m_device ? m_device->GetModelPid() : QString();
    const int count = m_resPopup->GetCount();
    const auto apply = [&](int index) {
        if (m_device)
            m_device->SetResolution(index);
        m_resPopup->SetCurIndex(index);
        // The pop-up's current value is one-based, so index 3 is shown as 4.
        m_resPopup->SetCurrent(index + 1);
        m_resIndex = index;
    };
    if (pid == QLatin1String("1050") || pid == QLatin1String("1051")) {
        if (highDefinition) {
            if (count >= 1)
                apply(0);
        } else {
            // With 5 sizes the lower preset takes index 3; with 4 it falls back to index 0,
            // although index 3 would exist.
            apply(count > 4 ? 3 : 0);
        }
        return;
    }
    if (pid == QLatin1String("1510") || pid == QLatin1String("1511")) {
        if (highDefinition) {
            if (count >= 1)
                apply(0);
        } else {
            // As above with a lower limit: 4 sizes give index 2, and 3 sizes give index 0.
            apply(count > 3 ? 2 : 0);
        }
        return;
    }
    if (m_device) {
        m_device->StopPreview();
        m_device->SetOutputType(2);
    }
    // Done while the preview is stopped, so the first frame after the restart is laid out afresh
    // instead of keeping the zoom and position of the old size.
    m_view->ResetLayout();
    if (m_device) {
        m_device->ReopenDevice();
        m_device->StartPreviewSize1();
    }
    m_resPopup->SetCurIndex(0);
    if (highDefinition) {
        m_bottomBar->SetEnable(false);
        HidePicModePopup();
        m_picModePopup->SetEnable(false);
    } else {
        m_bottomBar->SetEnable(true);
        m_picModePopup->SetEnable(true);
    }
    m_resPopup->SetCurrent(1);
    m_resIndex = 0;
    m_host->SetVideoSizeSetting(0);
    ShowRestartedPreview();
}

// The same restart as in FrameSizePreset, with the type given by the caller. The order matters:
// stop, set the type, forget the layout, reopen, start.
void QVideoWidget::ChangeOutputType(int type)
{
    if (m_device) {
        m_device->StopPreview();
        m_device->SetOutputType(type);
    }
    m_view->ResetLayout();
    if (m_device) {
        m_device->ReopenDevice();
        m_device->StartPreviewSize1();
    }
    m_resPopup->SetCurIndex(0);
    // Type 2 alone keeps the bar and the picture mode pop-up enabled; for another type the pop-up
    // is also closed, as it could no longer be used.
    const bool mjpg = type == 2;
    m_bottomBar->SetEnable(mjpg);
    m_picModePopup->SetEnable(mjpg);
    if (!mjpg)
        HidePicModePopup();
    m_resPopup->SetCurrent(1);
    m_resIndex = 0;
    if (m_host)
        m_host->SetVideoSizeSetting(0);
    ShowRestartedPreview();
}

void QVideoWidget::ShowRestartedPreview()
{
    // A restart of a running page needs nothing more. On a paused page this undoes the view, bar
    // and host side of the freeze; the caller has already started the device.
    if (!m_host || !m_host->IsPaused())
        return;
    // The preview runs again, so the page is no longer frozen.
    m_bottomBar->SetPlayState(true);
    m_view->SetActive(true);
    m_host->SetPaused(false);
    m_view->PublishShownSize();
    m_view->update();
    m_bottomBar->update();
}

void QVideoWidget::ApplyPicMode(int mode)
{
    if (m_device && m_device->SelectModelPreset(mode)) {
        m_device->ApplyModelPreset();
        // The preset changes values the property panel shows, so the panel reloads them. The cast
        // gives null when the bar has no panel or one of another class, and then there is nothing
        // to reload.
        if (auto *panel = qobject_cast<QVideoPropertyChange *>(m_bottomBar->GetPropertyPanel()))
            panel->LoadPresetValues();
    }
}

void QVideoWidget::StartRepeatedRun()
{
    if (!m_repeatTimer) {
        m_repeatTimer = new QTimer(this);
        connect(m_repeatTimer, &QTimer::timeout, this, &QVideoWidget::timerScannerDone);
    }
    // Both flags stay false without a panel, so the check below returns before m_moreSnap is used.
    // Text that is empty, not a number or too large for the type also leaves its flag false.
    bool countOk = false, intervalOk = false;
    const qlonglong count = m_moreSnap ? m_moreSnap->CountText().trimmed().toLongLong(&countOk, 10) : 0;
    const qlonglong interval = m_moreSnap ? m_moreSnap->IntervalText().trimmed().toLongLong(&intervalOk, 10) : 0;
    // The upper bound on the count is what lets it be stored as an int below without loss.
    if (!countOk || !intervalOk || count < 1 || count > std::numeric_limits<int>::max() || interval < 1
        || interval > 86400) {
        UiServices::instance().warning(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                       GetLangString(QStringLiteral("STRING_SetTimeSplitOrNo")));
        return;
    }
    if (m_moreSnap->IsShown())
        m_moreSnap->Hide();
    m_repeatRunning = true;
    m_repeatCount = int(count);
    m_repeatInterval = int(interval);
    // The interval is multiplied by the length of one second held in m_secondLength: at 1000
    // milliseconds, an interval of 5 fires every 5000. The first picture comes after one full
    // interval, not at once.
    m_repeatTimer->start(std::chrono::milliseconds(m_repeatInterval * m_secondLength.count()));
    m_host->SetMoreScanText(QStringLiteral("STRING_StopMoreScan"));
    // Setting this after the start is early enough, because the timer fires from the event loop
    // and not inside start().
    m_repeatDone = 0;
}

void QVideoWidget::timerScannerDone()
{
    // Pictures are counted when requested, not when saved. A count of 3 takes pictures on ticks 1
    // to 3, and tick 4 ends the run, so the stop text stays for one interval after the last
    // request.
    if (m_repeatDone < m_repeatCount) {
        ++m_repeatDone;
        TakeLiveSnapshot(m_host->NewSaveFileName());
        return;
    }
    m_repeatTimer->stop();
    m_host->SetMoreScanText(QStringLiteral("STRING_MoreScan"));
    m_repeatRunning = false;
}

void QVideoWidget::StopRepeatedRun()
{
    if (m_repeatRunning) {
        m_repeatTimer->stop();
        m_host->SetMoreScanText(QStringLiteral("STRING_MoreScan"));
        m_repeatRunning = false;
    }
}

void QVideoWidget::HandleScanFailed(const QString &path, int why)
{
    // Stopped before the message is shown, so the timer does not go on requesting pictures and
    // raising the same failure again.
    StopRepeatedRun();
    UiServices::instance().programMessage(QMessageBox::Critical, this,
                                          SnapshotCannotSaveText(QFileInfo(path).absolutePath(), SaveRefusal(why)));
}

void QVideoWidget::HandleCaptureRefused()
{
    StopRepeatedRun();
    UiServices::instance().programMessage(QMessageBox::Information, this,
                                          GetLangString(QStringLiteral("STRING_ImageEmpty")));
}

void QVideoWidget::HandleScanFinished()
{
    if (!m_host)
        return;
    const QString file = m_host->LastImageName();
    const QString folder = m_host->PictureFolder();
    // One tip is made at the first picture and reused; later pictures only replace its file and
    // folder.
    if (!m_snapTip) {
        m_snapTip = new QSnapTipWidget(this, file, folder);
        m_snapTip->SetOpenHandler(
            [this](const QString &dir, const QString &path) {
                // Without tipOpensItsFolder the directory page gets an empty folder and the file
                // path alone.
                m_host->OpenInDirectoryPage(m_parts.tipOpensItsFolder ? dir : QString(), path);
            });
        m_snapTip->SetHideInterval(m_parts.tipHideMs);
        if (m_tipScheduler)
            m_snapTip->SetScheduler(m_tipScheduler);
        if (m_parts.tipOnScreen) // a tip that stays must not sink under other windows
            m_snapTip->StandAboveOtherWindows();
        m_snapTip->setModal(true);
    } else {
        m_snapTip->SetFilePath(file);
        m_snapTip->SetFolderPath(folder);
    }
    // A tip that belongs on the screen is shown regardless of the host's setting. Otherwise a
    // setting turned off also hides a tip still visible from an earlier picture.
    if (m_parts.tipOnScreen || m_host->ScanTip()) {
        m_snapTip->show();
        m_snapTip->raise(); // over the view and the bar
    } else {
        m_snapTip->hide();
    }
}

void QVideoWidget::HandleVideoViewRotator(float angle)
{
    LiveViewAngle *live = m_view->GetLiveAngle();
    if (!live)
        return;
    const int v = int(live->Turn(angle));
    const int a = std::abs(v);
    // Starts from the present quarter turn, because the ranges below leave out 45, 135, 225 and
    // 315 degrees: exactly there the old value stays. An angle of 100 gives -90, and so does -270,
    // which is the same direction as 90; -100 gives 90.
    int rotate = m_view->GetRotate();
    if (a <= 44 || a >= 316)
        rotate = 0;
    else if ((v >= 46 && v <= 134) || (v >= -314 && v <= -226))
        rotate = -90;
    else if (a >= 136 && a <= 224)
        rotate = 180;
    else if ((v >= 226 && v <= 314) || (v >= -134 && v <= -46))
        rotate = 90;
    m_view->SetRotate(rotate);
    m_view->RotateView(v);
    update();
}

ResolutionStepper *QVideoWidget::GetResolutionStepper() const
{
    // Null when the bar is no stepper, and again once the destructor has begun to take the page
    // down, so callers must check it.
    return m_stepper.load();
}
