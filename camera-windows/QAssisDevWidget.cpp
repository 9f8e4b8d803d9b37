/*
 * Runs a frameless floating window with a second camera's live picture and painted buttons. Frames
 * enter through SetImage() into m_feed, whose queued signal leads to OnFrameReady(), which keeps
 * the image for paintEvent(). Opening passes MayOpen() before ReopenAt(); the settings dialog
 * collects a format and a size and reopens the camera after a delay. A snapshot is only filed as a
 * request, and queued signals bring its outcome back later. The picture and hit areas are derived
 * from m_windowRect, so a change of it has to be followed by UpdateRects().
 */
#include "QAssisDevWidget.h"

#include "GuiThreadCheck.h"

#include "AssistFileNames.h"
#include "AssistHost.h"
#include "CameraList.h"
#include "CommandIds.h"
#include "FailureTexts.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "QCamaraDevice.h"
#include "QSnapTipWidget.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "SaveFileNames.h"
#include "ToolbarLayout.h"
#include "UiServices.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kAssistSection = 10;
} // namespace

// Takes the first assistant camera of the device list and shows the window only if that camera
// opens, so a caller can't count on it being visible. Without `ov` nothing is opened and no box
// appears.
QAssisDevWidget::QAssisDevWidget(QWidget *parent, OvInterface *ov, AssistHost *host)
    : QWidget(parent)
    , m_ov(ov)
    , m_host(host)
{
    Build();
    // The main view's camera is never taken: a lone camera of an unknown model is of type 2
    // and the main camera at once.
    if (const QList<QCamaraDevice *> *devices = ov ? ov->GetDeviceList() : nullptr) {
        for (QCamaraDevice *d : *devices) {
            if (CameraList::IsAssist(d, ov->GetMainDevice())) {
                m_camera = d;
                break;
            }
        }
    }
    if (m_camera) {
        m_hasCamera = true;
        m_modelId = m_camera->GetModelId();
        m_feed.SetName(m_modelId);
        m_snapRequest.SetModelId(m_modelId);
        m_cameraType = m_camera->GetSubtype();
        // Connected before OpenDevice() below, so the outcome of the first opening is heard too.
        connect(m_camera, &QCamaraDevice::OpenFinished, this, &QAssisDevWidget::HandleOpenFinished);
        // A type 3 camera offers both formats and starts with 2, MJPG; another type is used as its
        // own output type.
        m_outputType = m_cameraType == 3 ? 2 : m_cameraType;
        m_prevOutputType = m_outputType;
    }
    // Without a camera of its own the window refuses with the program's word.
    if (ov && OpenDevice())
        show();
}

// Opens and shows nothing; a camera can be given afterwards with SetCamera().
QAssisDevWidget::QAssisDevWidget(const QString &modelId, QWidget *parent)
    : QWidget(parent)
    , m_modelId(modelId)
{
    m_feed.SetName(m_modelId);
    m_snapRequest.SetModelId(m_modelId);
    Build();
}

// Moves the OpenFinished connection along with the pointer, so a camera given up can no longer
// hide this window. Null is allowed. The camera is not opened here, and the model id and output
// type stay as they were.
void QAssisDevWidget::SetCamera(QCamaraDevice *camera)
{
    if (m_camera)
        disconnect(m_camera, &QCamaraDevice::OpenFinished, this, &QAssisDevWidget::HandleOpenFinished);
    m_camera = camera;
    if (m_camera)
        connect(m_camera, &QCamaraDevice::OpenFinished, this, &QAssisDevWidget::HandleOpenFinished);
}

void QAssisDevWidget::Build()
{
    const QString dir = ToolbarLayout::kImageDir;
    m_hoverPics[0] = LoadPixmap(dir + QStringLiteral("mouseOver.png"));
    m_hoverPics[1] = LoadPixmap(dir + QStringLiteral("mouseNotOver.png"));
    m_hoverPics[2] = LoadPixmap(dir + QStringLiteral("mouseDown.png"));
    LoadButtons();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const double s = GetScaleFactor();
    // At scale 1 the window is 336 by 256 and the picture 320 by 240 at (8, 8): on each side a
    // border of 3, which scales, and a margin of 5, which does not. UpdateRects() does the same
    // sums for other sizes.
    m_windowRect = QRect(0, 0, int(326 * s + 10), int(246 * s + 10));
    m_savedRect = m_windowRect;
    m_pictureRect = QRect(int(3 * s + 5), int(3 * s + 5), int(320 * s), int(240 * s));
    // The strip of 5 pixels left out at the right and bottom is where HitPart() reports the resize
    // area.
    m_innerRect = QRect(0, 0, m_windowRect.width() - 5, m_windowRect.height() - 5);
    const QRect screen = GetScreenRect();
    m_anchor = QPoint((screen.width() - m_windowRect.width()) / 2, (screen.height() - m_windowRect.height()) / 2);
    // Qt delivers the resize event of a hidden widget before it is first shown, and resizeEvent()
    // then puts the buttons in their places.
    resize(m_windowRect.size());
    // Without tracking, moves arrive only while a button is held, and neither the hover states nor
    // the cursor shape would follow the pointer.
    setMouseTracking(true);
    move(int(20 * s), int(20 * s));
    m_tip = new QTitleTip(this);
    m_tip->hide();
    // The frame thread's reports arrive queued and are passed on from the GUI thread.
    connect(&m_snapRequest, &AssistSnapshotRequest::SavedSignal, this, &QAssisDevWidget::AssistScanFinished,
            Qt::QueuedConnection);
    connect(&m_snapRequest, &AssistSnapshotRequest::FailedSignal, this, &QAssisDevWidget::AssistScanFailed,
            Qt::QueuedConnection);
    connect(this, &QAssisDevWidget::AssistScanFinished, this, &QAssisDevWidget::HandleAssistSnap);
    connect(this, &QAssisDevWidget::AssistScanFailed, this, &QAssisDevWidget::HandleAssistSnapFailed);
    // Queued, so OnFrameReady() runs from the event loop and not inside the call that offers the
    // frame.
    connect(&m_feed, &FrameSlot::FrameReady, this, &QAssisDevWidget::OnFrameReady, Qt::QueuedConnection);
}

QAssisDevWidget::~QAssisDevWidget()
{
    // The buttons are in a plain list, the tip is a child of the main window and the dialog has no
    // parent: none of them would go with this widget by itself.
    qDeleteAll(m_buttons);
    delete m_snapTip;
    delete m_dialog;
}

void QAssisDevWidget::LoadButtons()
{
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"),
                                                    kAssistSection, ToolbarLayout::Nesting::Direct);
    // The window then works without buttons, and GetButton() returns null.
    if (!entries)
        return;
    const double s = GetScaleFactor();
    for (const ToolbarLayout::Entry &e : *entries) {
        if (!e.isElement)
            continue;
        auto *b = new QVirBtton;
        b->Create(e.caption, ToolbarLayout::PlainRect(QRect(), s, e), e.uID);
        b->SetPicture(e.picN, e.picDn, e.picOver, QString());
        b->SetEventHandler(this, true);
        m_buttons.append(b);
    }
}

// Null when the layout has no button of that id; callers must check.
QVirBtton *QAssisDevWidget::GetButton(int uID) const
{
    for (QVirBtton *b : m_buttons)
        if (b->GetID() == uID)
            return b;
    return nullptr;
}

// Close goes to the upper right corner, the others into a column at the right edge, centred on
// half the height. At scale 1 and a height of 256 their tops are 43, 78, 113, 148 and 183, each
// button 30 high with a gap of 5.
void QAssisDevWidget::LayoutButtons()
{
    const double s = GetScaleFactor();
    const int w = m_windowRect.width();
    const int h = m_windowRect.height() / 2;
    // Indexed by the distance from AssistRotateLeft90, so the ids up to AssistSetting must stay
    // consecutive and need one offset each.
    static const int kOffsets[] = {-85, -50, -15, 20, 55};
    for (QVirBtton *b : m_buttons) {
        const int id = b->GetID();
        if (id == CommandIds::AssistClose)
            b->SetRect(QRect(int(w - 25 * s - 5), int(5 * s + 5), int(20 * s), int(20 * s)));
        else if (id >= CommandIds::AssistRotateLeft90 && id <= CommandIds::AssistSetting)
            b->SetRect(QRect(int(w - 30 * s - 5), int(h + kOffsets[id - CommandIds::AssistRotateLeft90] * s), int(30 * s), int(30 * s)));
    }
}

// Code that sets a new m_windowRect calls this itself; resizeEvent() moves only the buttons.
void QAssisDevWidget::UpdateRects()
{
    const double s = GetScaleFactor();
    m_pictureRect = QRect(int(3 * s + 5), int(3 * s + 5), int(m_windowRect.width() - 6 * s - 10),
                          int(m_windowRect.height() - 6 * s - 10));
    m_innerRect = QRect(0, 0, m_windowRect.width() - 5, m_windowRect.height() - 5);
}

QRect QAssisDevWidget::GetPictureRect() const
{
    return m_pictureRect;
}

void QAssisDevWidget::resizeEvent(QResizeEvent *event)
{
    // The size really granted is taken over, as the window system may not give the one asked for.
    m_windowRect = QRect(0, 0, width(), height());
    LayoutButtons();
    QWidget::resizeEvent(event);
}

void QAssisDevWidget::ShowBox(const char *textId)
{
    UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                       GetLangString(QString::fromLatin1(textId)));
}

// Opens with the first size of the current output type. A refusal by MayOpen() leaves the camera
// untouched.
bool QAssisDevWidget::OpenDevice()
{
    if (!MayOpen())
        return false;
    if (m_camera->GetState() == 2)
        m_camera->StopPreview();
    return ReopenAt(0);
}

bool QAssisDevWidget::OpenDeviceAt(int index)
{
    // The order matters: ReopenAt() uses m_camera unchecked, and MayOpen() returns true only when
    // it is not null.
    return MayOpen() && ReopenAt(index);
}

// Each refusal shows its own text and clears m_opened. Without a host the pane check is skipped.
bool QAssisDevWidget::MayOpen()
{
    // One camera feeds either a comparison pane or this window, never both.
    if (m_host && m_host->PaneShowsModel(m_modelId)) {
        ShowBox("STRING_ConnectFaild");
        m_opened = false;
        return false;
    }
    // The camera may have become the main one since (the camera chooser): the main view
    // keeps it.
    if (!m_camera || (m_ov && m_ov->IsMainCamera(m_camera))) {
        ShowBox("STRING_NoAssiDev");
        m_opened = false;
        return false;
    }
    return true;
}

bool QAssisDevWidget::ReopenAt(int index)
{
    m_sizeIndex = index;
    m_camera->ReopenWith(m_outputType, index);
    // The missing handle is the sign of failure. No box is shown here; HandleOpenFinished() shows
    // one when the camera reports a state other than 0.
    if (!m_camera->GetHandle())
        return false;
    m_frameSize = m_camera->GetResolutionSize(index, m_outputType);
    m_opened = true;
    return true;
}

// Only puts the image into the slot; m_frame changes later, in OnFrameReady().
void QAssisDevWidget::SetImage(const QImage &image)
{
    if (!CheckGuiThread("QAssisDevWidget::SetImage"))
        return;
    m_feed.Offer(image);
}

void QAssisDevWidget::OnFrameReady()
{
    if (!CheckGuiThread("QAssisDevWidget::OnFrameReady"))
        return;
    m_feed.RepaintTaken();
    FrameSlot::Taken taken = m_feed.Take();
    // If nothing fresh is waiting, the last frame stays on screen.
    if (taken.fresh) {
        m_frame = std::move(taken.image);
        update(m_pictureRect);
    }
    // One box at a time, however many camera frames ask for it.
    if (taken.empty && !m_emptyBoxShown) {
        // Set before the call, because a modal box may run its own event loop, and that can bring
        // the next report in here before ShowBox() returns.
        m_emptyBoxShown = true;
        ShowBox("STRING_ImageEmpty");
        m_emptyBoxShown = false;
    }
}

// The path of the request filed last, whose file may not be written yet.
QString QAssisDevWidget::GetSnapshotPath() const
{
    return m_snapRequest.Path();
}

void QAssisDevWidget::HandleOpenFinished(int nState)
{
    // State 0 counts as success; with any other the window tells the user and hides.
    if (nState == 0)
        return;
    ShowBox("STRING_ConnectFaild");
    hide();
}

// The tip is made at the first snapshot and then reused with new paths. The path is read when the
// signal is handled, so it is that of the latest request.
void QAssisDevWidget::HandleAssistSnap()
{
    // Must be put together as in Snapshot(), or the tip would name another folder than the one
    // written to.
    const QString folder = m_host ? QDir(m_host->PictureFolder()).filePath(QStringLiteral("Assist Files")) : QString();
    const QString path = GetSnapshotPath();
    if (!m_snapTip) {
        QWidget *main = m_host ? m_host->MainWindow() : nullptr;
        m_snapTip = new QSnapTipWidget(main, path, folder);
        m_snapTip->setModal(true);
    } else {
        m_snapTip->SetFilePath(path);
        m_snapTip->SetFolderPath(folder);
    }
    m_snapTip->show();
}

void QAssisDevWidget::HandleAssistSnapFailed()
{
    UiServices::instance().critical(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                    SnapshotCannotSaveText(QFileInfo(GetSnapshotPath()).absolutePath()));
}

void QAssisDevWidget::OnRepaint()
{
    repaint();
}

void QAssisDevWidget::OnBtState(int)
{
    for (QVirBtton *b : m_buttons)
        b->SetState(0);
}

// The caption is a text key and is looked up at each call, so the tip follows the language now
// loaded.
void QAssisDevWidget::OnBtTip(int, QString caption, QPoint pos, QRect rect)
{
    if (m_tip)
        m_tip->ShowTip(rect, pos, GetLangString(caption), 5, 10);
}

void QAssisDevWidget::OnBtClick(int uID)
{
    switch (uID) {
    case CommandIds::AssistClose:
        // Only a camera this window runs is stopped, never the main view's.
        if (m_camera && !(m_ov && m_ov->IsMainCamera(m_camera)))
            m_camera->StopPreview();
        // The window is only hidden, not destroyed: its buttons, rotation and settings dialog are
        // kept.
        m_opened = false;
        hide();
        break;
    case CommandIds::AssistRotateLeft90: Rotate(-90); break;
    case CommandIds::AssistRotateRight90: Rotate(90); break;
    case CommandIds::AssistScan: Snapshot(); break;
    case CommandIds::AssistRecord: Record(); break;
    case CommandIds::AssistSetting: ShowSettings(); break;
    default: break;
    }
}

void QAssisDevWidget::Rotate(int delta)
{
    // The angle adds up without wrapping: four turns to the right give 360, which draws like 0.
    m_angle += delta;
    const QPointF c = QRectF(GetPictureRect()).center();
    // Qt applies these steps to a point from last to first: the picture's centre goes to the
    // origin, the turn is made there, and the centre goes back. A plain rotate() would swing the
    // picture around the window's corner.
    m_rotation = QTransform().translate(c.x(), c.y()).rotate(m_angle).translate(-c.x(), -c.y());
    update(GetPictureRect());
}

// Files a request and returns at once. The angle goes with it as it is now, so a turn made
// afterwards does not alter this request.
void QAssisDevWidget::Snapshot()
{
    if (!m_host)
        return;
    const QString folder = QDir(m_host->PictureFolder()).filePath(QStringLiteral("Assist Files"));
    // mkpath() also succeeds for a folder that already exists, so false means that there is
    // nowhere to save, and no request is filed.
    if (!QDir().mkpath(folder)) {
        UiServices::instance().critical(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                        SnapshotCannotSaveText(folder));
        return;
    }
    // The last name may still be waiting for its frame: it counts as taken.
    m_snapRequest.File(m_modelId,
                       AssistFileNames::UniqueSnapshotName(folder, QDateTime::currentDateTime(),
                                                           m_host->FormatName(), m_snapRequest.Path()),
                       float(m_angle));
}

// One button both starts and stops. It may be missing from the layout, and recording works without
// it.
void QAssisDevWidget::Record()
{
    if (!m_ov)
        return;
    QVirBtton *button = GetButton(CommandIds::AssistRecord);
    const QString dir = ToolbarLayout::kImageDir;
    if (!m_recording) {
        const QString name = SaveFileNames::Ask(this, GetLangString(QStringLiteral("STRING_SAVE_AS")),
                                                m_host ? m_host->PictureFolder() : QString(),
                                                tr(SaveFileNames::kVideoFilter));
        // An empty name means the file dialog was cancelled. In both cases m_recording and the
        // button keep their idle state.
        if (name.isEmpty() || !m_ov->StartAssistRecord(name))
            return;
        m_recording = true;
        if (button) {
            button->SetCaption(QStringLiteral("STRING_EndRecordVideo"));
            button->SetPicture(dir + QStringLiteral("bar_Recoding.png"), dir + QStringLiteral("bar_Recoding.png"),
                               dir + QStringLiteral("Bar_Recorddb.png"), QString());
        }
    } else {
        StopRecordingIfRunning();
    }
    update();
}

// Does nothing when no recording runs, so it can be called before any step that stops the camera.
// If StopAssistRecord() fails, m_recording stays true and the next press tries to stop again.
void QAssisDevWidget::StopRecordingIfRunning()
{
    if (!m_recording || !m_ov || !m_ov->StopAssistRecord())
        return;
    m_recording = false;
    if (QVirBtton *button = GetButton(CommandIds::AssistRecord)) {
        const QString dir = ToolbarLayout::kImageDir;
        button->SetCaption(QStringLiteral("STRING_BeginRecordVideo"));
        button->SetPicture(dir + QStringLiteral("Bar_Record.png"), dir + QStringLiteral("bar_Recoding.png"),
                           dir + QStringLiteral("Bar_Recorddb.png"), QString());
    }
}

void QAssisDevWidget::ShowSettings()
{
    // Built at first use and kept; the texts are set below at each call, so a change of language
    // reaches an existing dialog.
    if (!m_dialog) {
        m_dialog = new QDialog(nullptr, Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        m_dialog->setFixedSize(280, 140);
        const QRect screen = GetScreenRect();
        m_dialog->move(screen.width() / 2, screen.height() / 2 - 200);
        m_typeLabel = new QLabel(m_dialog);
        m_typeLabel->setGeometry(25, 25, 95, 20);
        m_typeBox = new QComboBox(m_dialog);
        m_typeBox->setGeometry(100, 25, 95, 20);
        // Only type 3 gives a choice; other cameras get the one format they deliver.
        if (m_cameraType == 3)
            m_typeBox->addItems({QStringLiteral("MJPG"), QStringLiteral("YUY2")});
        else
            m_typeBox->addItem(m_cameraType == 1 ? QStringLiteral("YUY2") : QStringLiteral("MJPG"));
        m_sizeLabel = new QLabel(m_dialog);
        m_sizeLabel->setGeometry(25, 60, 95, 20);
        m_sizeBox = new QComboBox(m_dialog);
        m_sizeBox->setGeometry(100, 60, 95, 20);
        m_prevOutputType = m_outputType;
        FillSizes();
        m_okButton = new QPushButton(m_dialog);
        m_okButton->setGeometry(220, 100, 50, 30);
        // Connected after both boxes are filled, so that filling them does not count as the user's
        // choice.
        connect(m_typeBox, &QComboBox::currentTextChanged, this, &QAssisDevWidget::OnOutPicType);
        connect(m_sizeBox, &QComboBox::currentTextChanged, this, &QAssisDevWidget::OnSizeIndex);
        connect(m_okButton, &QPushButton::clicked, this, &QAssisDevWidget::setCamareOutPicAgr);
    }
    m_dialog->setWindowTitle(GetLangString(QStringLiteral("STRING_Setting")));
    m_typeLabel->setText(GetLangString(QStringLiteral("STRING_Compress")));
    m_sizeLabel->setText(GetLangString(QStringLiteral("STRING_Resolut")));
    m_okButton->setText(GetLangString(QStringLiteral("STRING_MakeSure")));
    m_dialog->setModal(true);
    m_dialog->show();
}

// Adds the sizes in the camera's own order, so an item's position is also the resolution index
// that OnSizeIndex() stores.
void QAssisDevWidget::FillSizes()
{
    // The first item added to an empty box becomes current and would be reported as a choice. As
    // no signal gets out, OnOutPicType() sets m_sizeIndex to 0 itself.
    m_sizeBox->blockSignals(true);
    m_sizeBox->clear();
    if (m_camera) {
        const int n = m_camera->GetResolutionCountFor(m_outputType);
        for (int i = 0; i < n; ++i) {
            const QSize size = m_camera->GetResolutionSize(i, m_outputType);
            m_sizeBox->addItem(QStringLiteral("%1*%2").arg(size.width()).arg(size.height()));
        }
    }
    m_sizeBox->blockSignals(false);
}

// Notes the format for the OK button; the camera is not touched yet. Each format has its own
// sizes, so a real change refills the list and returns to the first one.
void QAssisDevWidget::OnOutPicType(QString str)
{
    if (str == QLatin1String("YUY2"))
        m_outputType = 1;
    else if (str == QLatin1String("MJPG"))
        m_outputType = 2;
    if (m_outputType != m_prevOutputType) {
        FillSizes();
        m_sizeIndex = 0;
        m_prevOutputType = m_outputType;
    }
}

void QAssisDevWidget::OnSizeIndex(QString str)
{
    if (m_sizeBox) {
        // findText() gives -1 for a text not in the list, and the old index then stays.
        const int i = m_sizeBox->findText(str);
        if (i >= 0)
            m_sizeIndex = i;
    }
}

// Applies the dialog's choice in two steps: the preview stops now, and the camera reopens after
// m_reopenDelay. Format and size are read when the timer fires, and the dialog stays open until
// then.
void QAssisDevWidget::setCamareOutPicAgr()
{
    if (!m_camera)
        return;
    // A recording of this camera is finished before the camera goes away under it.
    StopRecordingIfRunning();
    m_camera->StopPreview();
    // Becomes null if the camera is destroyed during the delay; the comparison with m_camera
    // catches a SetCamera() made meanwhile. With `this` as context the call is dropped if the
    // window goes first.
    QPointer<QCamaraDevice> camera(m_camera);
    QTimer::singleShot(m_reopenDelay, this, [this, camera] {
        if (!camera || camera != m_camera)
            return;
        // Set before Reopen(), which is given only the size index.
        m_camera->SetSubtype(m_outputType);
        m_camera->Reopen(m_sizeIndex);
        m_frameSize = m_camera->GetResolutionSize(m_sizeIndex, m_outputType);
        if (m_dialog)
            m_dialog->hide();
    });
}

// 2 is the area that moves the window, 3 the strip that resizes it, -1 outside; 1, a button, is
// set by mousePressEvent(). The inner area lies within the window and must be tested first: at 336
// by 256, x = 333 misses it and gives 3.
int QAssisDevWidget::HitPart(QPoint pt) const
{
    if (m_innerRect.contains(pt))
        return 2;
    if (m_windowRect.contains(pt))
        return 3;
    return -1;
}

void QAssisDevWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    // Buttons are painted in list order, so going backwards asks the topmost one first.
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i) {
        if (m_buttons[i]->MousePress(pt)) {
            m_hitPart = 1;
            return;
        }
    }
    m_hitPart = HitPart(pt);
    // Full screen neither moves nor resizes, and keeps the place it returns to: the press of
    // the double click that leaves it comes here first.
    if ((m_hitPart == 2 || m_hitPart == 3) && !m_fullScreen) {
        m_dragging = true;
        m_pressPoint = pt;
        m_anchor = pos();
    }
}

void QAssisDevWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    bool taken = false;
    for (int i = int(m_buttons.size()) - 1; i >= 0 && !taken; --i)
        taken = m_buttons[i]->MouseMove(pt);
    // No button is under the pointer, so a highlight left from an earlier move is removed.
    if (!taken) {
        for (QVirBtton *b : m_buttons)
            b->SetState(0);
    }
    if (event->buttons() & Qt::LeftButton) {
        if (m_dragging && m_hitPart == 2) {
            // The point is relative to the window, which follows the pointer, so the difference is
            // only the newest movement and m_pressPoint must stay as it is.
            m_anchor += pt - m_pressPoint;
            move(m_anchor);
        } else if (m_dragging && m_hitPart == 3) {
            m_windowRect.setSize(m_windowRect.size() + QSize(pt.x() - m_pressPoint.x(), pt.y() - m_pressPoint.y()));
            // The upper left corner stays put while resizing, so the start point has to advance.
            // Pressed at 333 and moved to 340 and 345, the width grows by 7 and then 5; with a
            // fixed start it would grow by 7 and then 12.
            m_pressPoint = pt;
            resize(m_windowRect.size());
            UpdateRects();
        }
    } else {
        const int part = HitPart(pt);
        setCursor(part == 3 ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
        if (part != m_hitPart) {
            m_hitPart = part;
            update();
        }
    }
}

void QAssisDevWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Comes before the loop, which returns as soon as a button takes the release.
    m_dragging = false;
    const QPoint pt = event->position().toPoint();
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i)
        if (m_buttons[i]->MouseRelease(pt))
            return;
}

void QAssisDevWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // The double click's own press began a drag; the rest of that click moves nothing.
    m_dragging = false;
    m_fullScreen = !m_fullScreen;
    if (m_fullScreen) {
        // Size and place are kept apart, in m_savedRect and m_anchor, and the next double click
        // restores both.
        m_savedRect = m_windowRect;
        m_anchor = pos();
        m_windowRect = QRect(QPoint(0, 0), GetScreenRect().size());
        move(0, 0);
    } else {
        m_windowRect = m_savedRect;
        move(m_anchor);
    }
    resize(m_windowRect.size());
    UpdateRects();
}

void QAssisDevWidget::leaveEvent(QEvent *)
{
    // No more moves arrive once the pointer is outside, so a highlighted button would stay lit.
    for (QVirBtton *b : m_buttons)
        b->SetState(0);
    update();
}

void QAssisDevWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, m_windowRect);
    const QRect picture = GetPictureRect();
    // A window that knows its model but has no frame yet shows an empty picture area, not this
    // text.
    if (!m_hasCamera && m_modelId.isEmpty()) {
        painter.drawText(picture, Qt::AlignCenter, GetLangString(QStringLiteral("STRING_NoAssiDev")));
    } else {
        if (!m_frame.isNull()) {
            // The rotation must cover the picture alone: without restore() the buttons would turn
            // with it.
            painter.save();
            painter.setTransform(m_rotation, true);
            painter.drawImage(m_pictureRect, m_frame);
            painter.restore();
        }
    }
    // Drawn last, as the column of buttons lies over the picture.
    for (QVirBtton *b : m_buttons)
        b->Draw(&painter);
}
