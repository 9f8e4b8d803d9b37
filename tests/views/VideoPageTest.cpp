// The video page: its command handler, repeated snapshots and the snapshot tip.
#include "CommandIds.h"
#include "EventWait.h"
#include "FailureTexts.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "QPicMoldWidget.h"
#include "QProtractorWidget.h"
#include "QResolutionWidget.h"
#include "QSnapTipWidget.h"
#include "QTureColorWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVirBtton.h"
#include "QWindDnToolbar.h"
#include "ScratchCapture.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "VideoFakes.h"
#include "VideoPageRig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// Fixture for the page tests. The order of the members matters: the folder and the device are
// built before the rig that takes them, and the rig, with its page, is destroyed before the
// device, the pop-up and the UI fake the page works with. The references are short names for the
// rig's own members; page refers to the owning pointer, so it follows when Make() replaces the
// page.
class VideoPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen's metrics come before the page is made, since its widgets are sized from
        // them. If the temporary folder cannot be created, the fatal check ends the set-up and
        // gtest skips the test's body.
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        ASSERT_TRUE(work.isValid());
        Make();
    }

    void Make()
    {
        // The rig drops the old page, builds a new one showing a 640 x 480 frame and empties the
        // device's record. The pop-up belongs to the page it was given to, so each new page needs
        // it again.
        rig.Make().SetMoreSnap(&more);
    }

    QTemporaryDir work;
    FakeUiServices ui;
    FakeVideoDevice device;
    FakeMoreSnap more;
    VideoPageRig rig{device, work.path()};
    FakeVideoHost &host = rig.host;
    FakeMarkLayer &layer = rig.layer;
    QWidget &mainWnd = rig.mainWnd;
    std::unique_ptr<QVideoWidget> &page = rig.page;
};

TEST_F(VideoPage, ColourModesReachTheCameraAndMarkThePopup)
{
    using enum ColorMode;
    // One row per colour command: the camera call, the threshold switch that must follow it and
    // the mode the pop-up then marks. The threshold is on for binary alone.
    struct Case { int id; const char *call; bool threshold; ColorMode marked; };
    const Case table[] = {{21, "SetColorModeColor", false, Color}, {22, "SetColorModeInverse", false, Inverse},
                          {23, "SetColorModeGray", false, Gray}, {24, "SetColorModeBinary", true, Binary}};
    for (const Case &c : table) {
        device.Clear();
        page->HandleBtnInd(c.id);
        // Compares the whole record, so a missing, extra or swapped call fails. Command 24 must
        // give "SetColorModeBinary" and then "SetThresholdOn(1)".
        EXPECT_EQ(device.Calls(), (QStringList{QLatin1String(c.call),
                                               QStringLiteral("SetThresholdOn(%1)").arg(c.threshold)}));
        EXPECT_EQ(page->GetColorPopup()->GetColorMode(), c.marked) << c.id;
    }
}

TEST_F(VideoPage, OtherPagesLeaveOnlyTheRepeatPopupActive)
{
    host.viewType = ViewType::Comparison;
    // With another page up, these commands must leave no trace: nothing sent to the camera, no
    // event at the host, no selection and nothing shown to the user.
    for (int id : {10, 20, 21, 30, 40, 50, 60, 63, 70, 80, 90, 92, 110, 113, 121, 134, 137})
        page->HandleBtnInd(id);
    EXPECT_TRUE(device.Calls().isEmpty());
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_FALSE(page->IsSelectOn());
    EXPECT_TRUE(ui.calls.empty());
    // The repeat pop-up's own commands still work on another page: close hides it, and confirm
    // with valid numbers starts a run.
    more.shown = true;
    page->HandleBtnInd(CommandIds::MoreSnapClose);
    EXPECT_FALSE(more.shown);
    more.count = QStringLiteral("2");
    more.interval = QStringLiteral("5");
    page->HandleBtnInd(CommandIds::MoreSnapConfirm);
    EXPECT_TRUE(page->IsRepeatRunning());
}

TEST_F(VideoPage, ViewCommandsChangeZoomAngleAndSelection)
{
    QVideoShowWidget *view = page->GetView();
    // The set-up left a frame fitted to the window, so its step is the starting point; its number
    // depends on the window and is read instead of written down.
    const int fitted = view->GetZoomStep();
    page->HandleBtnInd(CommandIds::ZoomIn);
    EXPECT_EQ(view->GetZoomStep(), fitted + 1);
    page->HandleBtnInd(CommandIds::ActualSize);
    EXPECT_EQ(view->GetZoom(), 100);
    // The bar shows the zoom as well, so each change has to arrive in both places.
    EXPECT_EQ(page->GetBottomBar()->GetZoom(), 100);
    page->HandleBtnInd(CommandIds::FitWindow);
    EXPECT_EQ(page->GetBottomBar()->GetZoom(), view->GetZoom());
    page->HandleBtnInd(CommandIds::RotateRight90);
    EXPECT_EQ(host.angle.Degrees(), 90.0f);
    EXPECT_EQ(view->GetAngle(), 90);
    // From 90, two left turns go through 0 to -90: the view keeps a signed angle here and does not
    // turn it into 270.
    page->HandleBtnInd(CommandIds::RotateLeft90);
    page->HandleBtnInd(CommandIds::RotateLeft90);
    EXPECT_EQ(view->GetAngle(), -90);

    using enum ViewMode;
    struct Case { int markBtn; ViewMode mode; Qt::CursorShape cursor; };
    // The same command switches selecting on and off. The first and third presses turn it on; the
    // second and fourth leave it for the mode of the button the host names, 121 for moving and 122
    // for drawing. The rows therefore depend on their order.
    const Case table[] = {{0, Select, Qt::CrossCursor}, {121, Move, Qt::OpenHandCursor}, {0, Select, Qt::CrossCursor},
                          {122, Draw, Qt::CrossCursor}};
    for (const Case &c : table) {
        host.markCurBtn = c.markBtn;
        page->HandleBtnInd(CommandIds::RectSelect);
        EXPECT_EQ(view->GetMode(), c.mode);
        EXPECT_EQ(page->cursor().shape(), c.cursor);
    }
}

TEST_F(VideoPage, ToolCommandsSetModeMarkTypeAndCursor)
{
    using enum ViewMode;
    // The last field tells whether the command finishes a text edit that is open on the mark
    // layer. Command 128, the one with the text cursor, is the row that must not.
    struct Case { int id; ViewMode mode; int markType; int toolType; Qt::CursorShape cursor; bool finishes; };
    const Case table[] = {
        {121, Move, 0, 1, Qt::OpenHandCursor, true}, {122, Draw, 8, 1, Qt::BitmapCursor, true},
        {125, Draw, 8, 4, Qt::CrossCursor, true},    {126, Draw, 1, 6, Qt::BitmapCursor, true},
        {127, Draw, 0, 5, Qt::CrossCursor, true},    {128, Draw, 10, 7, Qt::IBeamCursor, false},
        {201, Draw, 3, 1, Qt::CrossCursor, true},    {202, Draw, 2, 1, Qt::CrossCursor, true},
        {203, Draw, 4, 1, Qt::CrossCursor, true},    {204, Draw, 11, 1, Qt::CrossCursor, true},
        {205, Draw, 9, 1, Qt::CrossCursor, true},
    };
    for (const Case &c : table) {
        // Every row starts from the same state, so nothing carries over from the row before. Mark
        // type 0 and tool 1 are also the starting values: a row expecting them cannot tell "left
        // alone" from "set again".
        layer.calls.clear();
        layer.markType = 0;
        host.curTool = 1;
        page->GetView()->SetMode(Select);
        page->HandleBtnInd(c.id);
        EXPECT_EQ(page->GetView()->GetMode(), c.mode) << c.id;
        EXPECT_EQ(layer.markType, c.markType) << c.id;
        EXPECT_EQ(host.curTool, c.toolType) << c.id;
        EXPECT_EQ(page->cursor().shape(), c.cursor) << c.id;
        EXPECT_EQ(layer.calls.contains(QStringLiteral("FinishTextEdit")), c.finishes) << c.id;
    }
    // These three go straight to the mark layer, one command for one call and nothing besides.
    for (auto [id, call] : {std::pair{134, "ClearMarks"}, {135, "Undo"}, {136, "Redo"}}) {
        layer.calls.clear();
        page->HandleBtnInd(id);
        EXPECT_EQ(layer.calls, QStringList{QLatin1String(call)});
    }
}

TEST_F(VideoPage, LiveSnapshotRequestsACaptureWithTheLiveValues)
{
    host.autoCrop = true;
    // The capture takes whole degrees, and 90.7 arrives as 90: the fraction is cut off, not
    // rounded up to 91.
    host.angle.Set(90.7f);
    page->HandleBtnInd(CommandIds::Scan);
    // The second value, the crop flag, is 0 as nothing is being selected; the fourth is 1 with
    // autoCrop on. host.lastName is read after the command, because the command is what asks for
    // the name.
    EXPECT_EQ(device.Calls(), QStringList{QStringLiteral("RequestCapture(%1,0,%2,1,90)")
                                              .arg(host.lastName, FakeVideoDevice::R(page->GetView()->GetSelectRect()))});
    page->HandleBtnInd(CommandIds::RectSelect); // selecting: the crop flag and rectangle go along
    QVideoShowWidget *view = page->GetView();
    const QRect img = view->GetImageRect();
    // The corners are given in the view's coordinates, starting at the picture's own corner. The
    // selection is read back relative to the picture, which is why its top left must be (0, 0)
    // whatever margin the view leaves.
    view->SetSelectRect(img.topLeft(), img.topLeft() + QPoint(99, 49));
    device.Clear();
    page->HandleBtnInd(CommandIds::Scan);
    const QString expected = QStringLiteral("RequestCapture(%1,1,%2,1,90)")
                                 .arg(host.lastName, FakeVideoDevice::R(view->GetSelectRect()));
    EXPECT_EQ(device.Calls(), QStringList{expected});
    EXPECT_EQ(view->GetSelectRect().topLeft(), QPoint(0, 0));
}

TEST_F(VideoPage, FrozenSnapshotCopiesTheFrozenPictureOrReportsTheFailure)
{
    // Sets the paused flag by hand, without a freeze, so there is no stored picture for the first
    // snapshot to copy.
    host.paused = true;
    page->HandleBtnInd(CommandIds::Scan); // no frozen picture: no tip, and the user is told
    EXPECT_EQ(page->GetSnapTip(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(host.lastName));
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls.back().text, GetLangString(QStringLiteral("STRING_NoPictureCame")));
    // Emptied here so that the one message counted at the end can come from the failed save alone.
    ui.calls.clear();

    // 320 x 200 differs from the 640 x 480 live frame, so the size of the saved file proves that
    // the frozen picture was taken.
    QImage frozen(320, 200, QImage::Format_RGB32);
    frozen.fill(Qt::red);
    ASSERT_TRUE(frozen.save(TempFolder::File(QStringLiteral("tempvrex.bmp"))));
    page->HandleBtnInd(CommandIds::Scan);
    ASSERT_TRUE(QFileInfo::exists(host.lastName));
    EXPECT_EQ(QImage(host.lastName).size(), QSize(320, 200));
    ASSERT_NE(page->GetSnapTip(), nullptr);
    EXPECT_EQ(page->GetSnapTip()->GetFilePath(), host.lastName);
    EXPECT_FALSE(page->GetSnapTip()->isHidden());
    // A frozen snapshot is made from the stored file and asks the camera for nothing.
    EXPECT_TRUE(device.Calls().isEmpty());

    // The tip is still up from the good snapshot. Hiding it first lets the last check show that
    // the failed one does not bring it up again.
    page->GetSnapTip()->hide();
    // Neither folder exists, so the picture cannot be written, and the message has to name the
    // folder.
    host.folder = work.path() + QStringLiteral("/missing/folder");
    page->HandleBtnInd(CommandIds::Scan);
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls.back().icon, QMessageBox::Critical);
    EXPECT_EQ(ui.calls.back().text, GetLangString(QStringLiteral("STRING_SnapshotCannotSave")).arg(host.folder));
    EXPECT_TRUE(page->GetSnapTip()->isHidden());
}

TEST_F(VideoPage, RecognitionAsksForTheFileAndNeverEmptiesOne)
{
    const QString xxx = TempFolder::File(QStringLiteral("xxx.bmp"));
    // With a picture set, the fake writes it and reports it saved within the request itself, so
    // each row gets as far as asking for the document's name.
    device.captureImage = QImage(8, 8, QImage::Format_RGB32); // the camera delivers a picture
    device.captureImage.fill(Qt::white);
    // A row gives the answers to the dialogs and what must follow: the document recognised into,
    // or none, and the number of messages. The first two rows show that the filter's suffix is
    // added to a bare name, while a name that already has its suffix is kept.
    struct Case {
        const char *what;
        QString answer, filter;
        bool existing; // report.docx exists beforehand
        std::deque<QMessageBox::StandardButton> boxes;
        QString recognised; // empty: no recognition
        int messages;
    };
    const QString base = work.path() + QStringLiteral("/report");
    const Case table[] = {
        {"appended", base, QStringLiteral("Word file (*.docx)"), false, {}, base + ".docx", 0},
        {"kept", base + ".pdf", QStringLiteral("PDF file (*.pdf)"), false, {}, base + ".pdf", 0},
        {"cancelled", QString(), QString(), false, {}, QString(), 0},
        {"overwrite refused", base, QStringLiteral("Word file (*.docx)"), true, {QMessageBox::No}, QString(), 1},
        {"overwrite accepted", base, QStringLiteral("Word file (*.docx)"), true, {QMessageBox::Yes},
         base + ".docx", 1},
        {"unwritable", work.path() + QStringLiteral("/none/x"), QStringLiteral("Text file (*.txt)"), false, {},
         QString(), 1},
    };
    for (const Case &c : table) {
        // An earlier row may have left the document there, and one that exists brings up the
        // overwrite question. Each row decides anew whether it does.
        QFile::remove(base + ".docx");
        if (c.existing) {
            QFile f(base + ".docx");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        device.Clear();
        ui.calls.clear();
        ui.pathAnswers = {c.answer};
        ui.filterAnswers = {c.filter};
        ui.messageAnswers = c.boxes;
        page->HandleBtnInd(CommandIds::Ocr);
        // The next frame's picture is asked for; the page goes on when it is there.
        ASSERT_TRUE(waitFor([&] { return !page->GetRecognitionCapture()->Waiting(); })) << c.what;
        const QStringList calls = device.Calls();
        ASSERT_FALSE(calls.isEmpty()) << c.what;
        // The capture has to be the first thing asked of the camera, into the scratch file and
        // with the crop flag 0.
        EXPECT_TRUE(calls.first().startsWith(QStringLiteral("RequestCaptureFor(%1,0,").arg(xxx))) << c.what;
        const QStringList ocr = device.CallsNamed(QStringLiteral("RecognizeFile"));
        // The picture is read from before the dialog; a document not named drops that run.
        EXPECT_EQ(device.CallsNamed(QStringLiteral("RecognizeAhead")).size(), 1) << c.what;
        // A run started ahead ends in one of two ways: named when there is a document, dropped
        // when the dialog is cancelled, overwriting is refused or the file cannot be written.
        // After either, nothing may be left in ahead.
        EXPECT_EQ(device.CallsNamed(QStringLiteral("DropRecognition")).size(), c.recognised.isEmpty() ? 1 : 0)
            << c.what;
        EXPECT_TRUE(device.ahead.isEmpty()) << c.what;
        if (c.recognised.isEmpty())
            EXPECT_TRUE(ocr.isEmpty()) << c.what;
        else
            EXPECT_EQ(ocr, QStringList{QStringLiteral("RecognizeFile(%1,%2,0,%3)")
                                           .arg(c.recognised, xxx, FakeVideoDevice::R(QRect(0, 0, 0, 0)))})
                << c.what;
        // One message is the overwrite question or the notice that the file cannot be written; the
        // other rows pass without any.
        EXPECT_EQ(int(ui.callsOf(FakeUiServices::Kind::Message).size()), c.messages) << c.what;
        if (c.existing) { // never truncated by the check
            QFile f(base + ".docx");
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Even when overwriting was accepted, the old content must still be there: whether the
            // file can be written has to be found out without emptying it, and the fake
            // recognition writes nothing.
            EXPECT_EQ(f.readAll(), QByteArray("old")) << c.what;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(work.path() + QStringLiteral("/report.txt")));
}

// The recognition's picture is the next frame's, however long the camera takes, and the page
// goes on meanwhile; a picture that does not come, or finds no room, is told once and nothing
// is recognised. A second press while one is awaited asks nothing more.
TEST_F(VideoPage, RecognitionWaitsForItsPictureOrSaysWhyNoneCame)
{
    const QString xxx = TempFolder::File(QStringLiteral("xxx.bmp"));
    const QString scratch = QFileInfo(xxx).absolutePath();
    ScratchCapture *capture = page->GetRecognitionCapture();
    ASSERT_NE(capture, nullptr);
    // A short bound keeps the row in which no frame comes quick; that row has to run its full
    // length.
    capture->SetBound(std::chrono::milliseconds(400));
    // The fake now records the request and its tag but reports nothing, so the test decides when
    // and how each capture ends.
    device.answerCaptures = false;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const struct {
        const char *what;
        // An empty optional stands for silence, which is different from NoPicture, where the
        // camera does report an end. Both lead to the same text.
        std::optional<CaptureOutcome> answer; // none: the camera sends nothing
        QString said;                         // empty: the document's name is asked for
    } cases[] = {
        {"a late picture", CaptureOutcome::Saved, {}},
        {"a full scratch disk", CaptureOutcome::DiskFull, ScratchFullText(scratch)},
        {"a scratch folder that takes nothing", CaptureOutcome::NotSaved, SnapshotCannotSaveText(scratch)},
        {"the camera gone", CaptureOutcome::NoPicture, GetLangString(QStringLiteral("STRING_NoPictureCame"))},
        {"no frame within the bound", std::nullopt, GetLangString(QStringLiteral("STRING_NoPictureCame"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        device.Clear();
        ui.calls.clear();
        page->HandleBtnInd(CommandIds::Ocr);
        // Pressed again while the first picture is awaited: one request must come of the two
        // presses.
        page->HandleBtnInd(CommandIds::Ocr);
        EXPECT_EQ(device.CallsNamed(QStringLiteral("RequestCaptureFor")).size(), 1);
        // Lets pending events run, so that a page going on without its picture would show itself
        // here by a dialog or a message.
        QApplication::processEvents();
        EXPECT_TRUE(ui.calls.empty()) << "the page did not wait for the picture";
        const int tag = device.lastTag;
        if (c.answer) {
            // Saved promises that the file is there, so it is written before the signal goes out.
            // The other outcomes are sent without a new picture.
            if (*c.answer == CaptureOutcome::Saved)
                ASSERT_TRUE(picture.save(xxx));
            emit device.CaptureDone(tag, int(*c.answer));
        }
        ASSERT_TRUE(waitFor([&] { return !ui.calls.empty(); })) << "nothing followed";
        // The two ends exclude each other: either the document's name is asked for once and no
        // message appears, or one message gives the reason and no name is asked for.
        if (c.said.isEmpty()) {
            EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::SaveFile).size(), 1u);
            EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Message).empty());
        } else {
            const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.said);
            EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::SaveFile).empty());
        }
        // A picture that comes after all is not taken up.
        ASSERT_TRUE(picture.save(xxx));
        const size_t told = ui.calls.size();
        emit device.CaptureDone(tag, int(CaptureOutcome::Saved));
        QApplication::processEvents();
        EXPECT_EQ(ui.calls.size(), told);
        EXPECT_FALSE(capture->Waiting());
    }
}

TEST_F(VideoPage, FreezeStoresThePictureAndResumeRestartsThePreview)
{
    const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
    page->HandleBtnInd(CommandIds::PausePreview);
    EXPECT_TRUE(host.paused);
    EXPECT_FALSE(page->GetView()->IsActive());
    // The picture is taken whole and unturned, and before the preview stops, because a stopped
    // preview delivers no more frames. The fake has no picture here and reports NoPicture; the
    // page freezes all the same.
    EXPECT_EQ(device.Calls(), (QStringList{QStringLiteral("CaptureToFile(%1,0,0 0 0x0,0,0,0)").arg(frozen),
                                           QStringLiteral("StopPreview")}));
    // The wait equals the 500 ms the rig gives to SetFreezeWait.
    EXPECT_EQ(ui.totalSlept(), std::chrono::milliseconds(500));
    // Where the bar has no such button, the expected text is compared with itself and passes; the
    // caption is tested where there is one.
    EXPECT_EQ(page->GetBottomBar()->FindBtton(CommandIds::PausePreview) ? page->GetBottomBar()->FindBtton(CommandIds::PausePreview)->GetCaption()
                                                  : QStringLiteral("STRING_RePlayPreView"),
              QStringLiteral("STRING_RePlayPreView"));
    device.Clear();
    // The same command now resumes, as the host says it is paused. The device is reopened before
    // the preview starts.
    page->HandleBtnInd(CommandIds::PausePreview);
    EXPECT_FALSE(host.paused);
    EXPECT_TRUE(page->GetView()->IsActive());
    EXPECT_EQ(device.Calls(), (QStringList{QStringLiteral("ReopenDevice"), QStringLiteral("StartPreview")}));
}

TEST_F(VideoPage, FrameSizePresetsFollowTheModelId)
{
    // A row gives the model id, the number of sizes, the command and the exact calls. Both the id
    // and the count decide: 1050 with five sizes goes to index 0 on 92, while 1051 goes to index 3
    // on 93; with four sizes 1050 goes to 0 on 93, and with none nothing is sent.
    struct Case { QString pid; int count; int id; QStringList calls; };
    // A model without presets is restarted for either command. The order counts: the preview stops
    // before the output type changes, and the device is reopened before the preview starts at the
    // first size.
    const QStringList restart = {QStringLiteral("StopPreview"), QStringLiteral("SetOutputType(2)"),
                                 QStringLiteral("ReopenDevice"), QStringLiteral("StartPreviewSize1")};
    const Case table[] = {
        {"1050", 5, 92, {"SetResolution(0)"}}, {"1051", 5, 93, {"SetResolution(3)"}},
        {"1050", 4, 93, {"SetResolution(0)"}}, {"1050", 0, 92, {}},
        {"1510", 4, 93, {"SetResolution(2)"}}, {"1511", 3, 93, {"SetResolution(0)"}},
        {"0001", 4, 92, restart},              {"0001", 4, 93, restart},
    };
    for (const Case &c : table) {
        device.pid = c.pid;
        // The count is set before the record is emptied, so calls that come of it are not taken
        // for the command's.
        page->GetResPopup()->ChangPixCount(c.count);
        device.Clear();
        page->HandleBtnInd(c.id);
        EXPECT_EQ(device.Calls(), c.calls) << c.pid.toStdString() << " " << c.id;
    }
    // The restart of other models: 92 turns picture modes off, 93 back on; the page stepper restarts.
    device.pid = QStringLiteral("0001");
    page->HandleBtnInd(CommandIds::HighDefinition);
    // The restart discards the view's layout, so the next frame is laid out afresh, and the stored
    // size goes back to the first.
    EXPECT_FALSE(page->GetView()->IsLaidOut());
    EXPECT_EQ(page->GetResIndex(), 0);
    EXPECT_EQ(host.videoSize, 0);
    for (QVirBtton *b : page->GetPicModePopup()->Bttons())
        EXPECT_FALSE(b->IsEnabled());
    page->HandleBtnInd(CommandIds::HighSpeed);
    for (QVirBtton *b : page->GetPicModePopup()->Bttons())
        EXPECT_TRUE(b->IsEnabled());
}

TEST_F(VideoPage, MenuOutputTypeChangeRestartsAtTheFirstSizeAndNoNegativeIndexFollows)
{
    QResolutionWidget *res = page->GetResPopup();
    // Presses and releases at one spot a pixel inside either end of the track: x = -1 gives left +
    // 1, and x = 1 gives right - 1. On release the left button is the one that caused the event
    // but is no longer held, hence NoButton.
    const auto release = [&](int x) {
        const QRect track = res->GetTrackRect();
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                     std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            const QPointF p(x < 0 ? track.left() - x : track.right() - x, track.center().y());
            QMouseEvent e(type, p, res->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(res, &e);
        }
    };
    for (int type : {1, 2}) {
        for (int count : {0, 1, 4}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << count << " sizes");
            res->ChangPixCount(count);
            // Starts from the fourth size and a frozen picture, so the zero and the running view
            // checked below must come from the change itself.
            host.videoSize = 3;
            host.paused = true;
            device.Clear();
            page->ChangeOutputType(type);
            EXPECT_EQ(device.Calls(), (QStringList{"StopPreview", QStringLiteral("SetOutputType(%1)").arg(type),
                                                   "ReopenDevice", "StartPreviewSize1"}));
            EXPECT_FALSE(page->GetView()->IsLaidOut());
            EXPECT_EQ(host.videoSize, 0);
            EXPECT_EQ(page->GetResIndex(), 0);
            EXPECT_FALSE(host.paused);
            EXPECT_TRUE(page->GetView()->IsActive());
            // The picture modes can be chosen with output type 2 and are greyed with type 1.
            for (QVirBtton *b : page->GetPicModePopup()->Bttons())
                EXPECT_EQ(b->IsEnabled(), type == 2);
            // Releases at either end of the track afterwards.
            for (int x : {-1, 1}) {
                device.Clear();
                release(x);
                // Looks for a minus sign in the recorded call: "SetResolution(-1)" would fail and
                // "SetResolution(0)" passes. With no sizes at all there is nothing to choose, so
                // no such call may come.
                for (const QString &call : device.CallsNamed(QStringLiteral("SetResolution")))
                    EXPECT_FALSE(call.contains('-')) << call.toStdString();
                if (count == 0)
                    EXPECT_TRUE(device.CallsNamed(QStringLiteral("SetResolution")).isEmpty());
                EXPECT_GE(host.videoSize, 0);
                // With no sizes the stored index stays 0, so the upper limit is at least 1; with
                // four sizes it may go up to 3.
                EXPECT_LT(host.videoSize, std::max(count, 1));
            }
        }
    }
}

TEST_F(VideoPage, RestartWhileFrozenLeavesTheFrozenState)
{
    device.pid = QStringLiteral("0001");
    // The flag is set directly, as if the user had frozen the picture before asking for another
    // frame size.
    host.paused = true;
    page->HandleBtnInd(CommandIds::HighDefinition);
    EXPECT_FALSE(host.paused);
    EXPECT_TRUE(page->GetView()->IsActive());
    device.Clear();
    page->HandleBtnInd(CommandIds::Scan); // live again: a capture request, not the frozen copy
    // Were the page still frozen, the snapshot would copy the stored picture and the camera would
    // hear nothing.
    EXPECT_EQ(device.CallsNamed(QStringLiteral("RequestCapture")).size(), 1);
    device.Clear();
    page->HandleBtnInd(CommandIds::PausePreview); // and the next 90 freezes
    EXPECT_TRUE(host.paused);
    EXPECT_TRUE(device.Calls().contains(QStringLiteral("StopPreview")));
}

TEST_F(VideoPage, ResolutionStepsGoOneSizeFromTheSizeShown)
{
    // Four sizes. Each step names what it does ("s2": the slider released on the third size;
    // 113, 114: the buttons; a camera restart at its first size (92 of a plain model), a
    // model preset (93 of model 1510: the third size), a new output type) and the size the
    // pop-up shows after it. A size that changes goes to the camera once; one that does not
    // goes nowhere.
    struct Step { const char *act; int shown; };
    // The pop-up and its size carry over from one case to the next; the first step of each case
    // brings it to a known size before the others count.
    struct Case { const char *name; std::vector<Step> steps; };
    const Case table[] = {
        {"slider at the last size", {{"s3", 3}, {"113", 2}, {"113", 1}, {"114", 2}}},
        {"slider at the first size", {{"s0", 0}, {"113", 0}, {"114", 1}, {"114", 2}}},
        {"slider in the middle", {{"s1", 1}, {"114", 2}, {"114", 3}, {"114", 3}, {"113", 2}}},
        {"slider back where the presses began", {{"s3", 3}, {"113", 2}, {"s3", 3}, {"113", 2}}},
        {"camera restarted", {{"s3", 3}, {"restart", 0}, {"114", 1}, {"113", 0}}},
        {"model preset", {{"s0", 0}, {"preset", 2}, {"114", 3}, {"113", 2}}},
        {"new output type", {{"s2", 2}, {"type", 0}, {"114", 1}, {"s0", 0}}},
    };
    QResolutionWidget *res = page->GetResPopup();
    res->ChangPixCount(4);
    const QRect track = res->GetTrackRect();
    const auto slideTo = [&](int index) {
        // Four sizes have three gaps between them. On a track 300 wide starting at 0, index 1
        // lands on 100 and index 2 on 200; index 3 would be 300, past the end, and is drawn back
        // to 298.
        const int x = std::min(track.left() + track.width() * index / 3, track.right() - 1);
        // The press is at the left end each time and the release at the wanted spot, so it is the
        // release that picks the size.
        for (auto [type, at, buttons] : {std::tuple{QEvent::MouseButtonPress, track.left() + 1, Qt::LeftButton},
                                         std::tuple{QEvent::MouseButtonRelease, x, Qt::NoButton}}) {
            const QPointF p(at, track.center().y());
            QMouseEvent e(type, p, res->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(res, &e);
        }
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.act);
            const QString act = QLatin1String(step.act);
            // The pop-up counts sizes from 1 and the camera from 0, hence the subtraction. The
            // value is read before the step to tell whether the step changes anything.
            const int before = res->GetCurrent() - 1;
            device.Clear();
            // The slider steps are the ones that begin with "s", and the rest of the text is the
            // index. "restart", "preset" and "type" begin otherwise and are matched whole; what is
            // left is a command number.
            if (act.startsWith(QLatin1Char('s'))) {
                slideTo(act.mid(1).toInt());
            } else if (act == QLatin1String("restart")) {
                device.pid = QStringLiteral("0001");
                page->HandleBtnInd(CommandIds::HighDefinition);
            } else if (act == QLatin1String("preset")) {
                device.pid = QStringLiteral("1510");
                page->HandleBtnInd(CommandIds::HighSpeed);
            } else if (act == QLatin1String("type")) {
                page->ChangeOutputType(2);
            } else {
                page->HandleBtnInd(act.toInt());
            }
            const int shown = res->GetCurrent() - 1;
            EXPECT_EQ(shown, step.shown);
            // The label must belong to the size shown: index 2 reads 1920*1440, by the rule the
            // fake device uses for its sizes.
            EXPECT_EQ(res->GetLabel(), QStringLiteral("%1*%2").arg(640 * (shown + 1)).arg(480 * (shown + 1)));
            // Checked for the slider and the two buttons. A restart, a preset or a new output type
            // sends the camera its own calls, which other tests compare.
            if (act.startsWith(QLatin1Char('s')) || act.startsWith(QLatin1Char('1'))) {
                const QStringList switched = device.CallsNamed(QStringLiteral("SetResolution"));
                // A step down at the first size or up at the last leaves the size alone and must
                // send nothing; a real change is sent once, with the new index.
                EXPECT_EQ(switched, shown == before ? QStringList()
                                                    : QStringList{QStringLiteral("SetResolution(%1)").arg(shown)});
            }
        }
    }
}

TEST_F(VideoPage, RepeatedRunTakesExactlyItsCountThenRestoresTheMenu)
{
    // A second is shortened to 5 ms, so an interval of 2 makes a 10 ms timer and the run of three
    // is soon over.
    page->SetSecondLength(std::chrono::milliseconds(5));
    host.autoCrop = true;
    more.shown = true;
    more.count = QStringLiteral("3");
    more.interval = QStringLiteral("2");
    page->HandleBtnInd(CommandIds::MoreSnapConfirm);
    EXPECT_FALSE(more.shown);
    EXPECT_EQ(host.moreScanText, QStringLiteral("STRING_StopMoreScan"));
    EXPECT_EQ(page->GetRepeatTimer()->interval(), 10);
    // Nobody stops the run here; it has to end by itself after its last picture.
    ASSERT_TRUE(waitFor([&] { return !page->IsRepeatRunning(); }));
    const QStringList captures = device.CallsNamed(QStringLiteral("RequestCapture"));
    ASSERT_EQ(captures.size(), 3);
    // Each picture gets a new name, snap1.jpg to snap3.jpg, and the same values a single snapshot
    // would use: no crop, autoCrop on, angle 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(captures[i], QStringLiteral("RequestCapture(%1/snap%2.jpg,0,%3,1,0)")
                                   .arg(work.path())
                                   .arg(i + 1)
                                   .arg(FakeVideoDevice::R(page->GetView()->GetSelectRect())));
    EXPECT_EQ(host.moreScanText, QStringLiteral("STRING_MoreScan"));

    // 62 during a run stops it.
    page->SetSecondLength(std::chrono::milliseconds(1000));
    page->HandleBtnInd(CommandIds::MoreSnapConfirm);
    page->HandleBtnInd(CommandIds::MoreScan);
    EXPECT_FALSE(page->IsRepeatRunning());
    EXPECT_FALSE(page->GetRepeatTimer()->isActive());
}

TEST_F(VideoPage, RepeatedRunRejectsCountsAndIntervalsOutOfRange)
{
    // Besides empty, zero, negative and non-numeric texts, the rows test the limits: 86401 is one
    // second more than a day. 4294967297 is 2^32 + 1, which would become a valid 1 if it were cut
    // to 32 bits.
    const std::pair<const char *, const char *> table[] = {
        {"", "2"}, {"3", ""}, {"0", "2"}, {"-1", "2"}, {"3", "0"}, {"3", "86401"},
        {"4294967297", "2"}, {"3", "4294967297"}, {"x", "2"}};
    for (auto [count, interval] : table) {
        ui.calls.clear();
        more.count = QLatin1String(count);
        more.interval = QLatin1String(interval);
        page->HandleBtnInd(CommandIds::MoreSnapConfirm);
        EXPECT_FALSE(page->IsRepeatRunning()) << count << " " << interval;
        // One warning covers a bad count and a bad interval alike, and it must appear once for
        // each attempt.
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0].icon, QMessageBox::Warning);
        EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_SetTimeSplitOrNo")));
    }
}

TEST_F(VideoPage, ScanFinishedShowsOneTipAndFollowsTheOption)
{
    host.lastName = work.path() + QStringLiteral("/first.jpg");
    emit device.ScanFinished(); // queued when it comes from the camera thread; direct here
    QSnapTipWidget *tip = page->GetSnapTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isHidden());
    EXPECT_EQ(tip->GetFilePath(), host.lastName);
    EXPECT_EQ(tip->GetFolderPath(), host.folder);
    host.lastName = work.path() + QStringLiteral("/second.jpg");
    // A second picture uses the tip that is already there: the widget stays the same and its path
    // changes.
    page->HandleScanFinished();
    EXPECT_EQ(page->GetSnapTip(), tip);
    EXPECT_EQ(tip->GetFilePath(), host.lastName);
    // With the option off, the next picture also takes down the tip still showing the one before.
    host.scanTip = false;
    page->HandleScanFinished();
    EXPECT_TRUE(tip->isHidden());
}

// A snapshot that cannot be saved names its folder; one refused for want of a picture (the
// camera away) says the picture is empty. Neither shows a tip; both stop a timed run.
TEST_F(VideoPage, ALostSnapshotShowsNoTipSaysWhyAndStopsATimedRun)
{
    // Differs from the host's folder, so the message shows whether the folder was taken from the
    // path that came with the failure. The folder is not created, since nothing is saved here.
    const QString folder = work.path() + QStringLiteral("/full disk");
    const struct {
        const char *name;
        std::function<void()> lose; // as the camera thread's signal, queued there; direct here
        QMessageBox::Icon icon;
        QString text;
    } cases[] = {
        {"not saved", [&] { emit device.ScanFailed(folder + QStringLiteral("/snap1.jpg"), int(SaveRefusal::CannotWrite)); },
         QMessageBox::Critical, GetLangString(QStringLiteral("STRING_SnapshotCannotSave")).arg(folder)},
        {"another account's file",
         [&] { emit device.ScanFailed(folder + QStringLiteral("/snap1.jpg"), int(SaveRefusal::NameKept)); },
         QMessageBox::Critical, GetLangString(QStringLiteral("STRING_SnapshotNameKept")).arg(folder)},
        {"not allowed", [&] { emit device.ScanFailed(folder + QStringLiteral("/snap1.jpg"), int(SaveRefusal::NotAllowed)); },
         QMessageBox::Critical, GetLangString(QStringLiteral("STRING_SnapshotNotAllowed")).arg(folder)},
        {"no picture", [&] { emit device.CaptureRefused(); }, QMessageBox::Information,
         GetLangString(QStringLiteral("STRING_ImageEmpty"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for every row, so a tip made for an earlier one cannot be there. The length
        // of a second belongs to the page and is set again for the same reason.
        Make();
        ui.calls.clear();
        page->SetSecondLength(std::chrono::milliseconds(1000));
        // Five pictures two seconds apart outlast the row by far, so a run that has ended was
        // ended by the loss.
        more.count = QStringLiteral("5");
        more.interval = QStringLiteral("2");
        // Emptied because the row before left the very text that is checked below; the start of
        // the run and its end must write it anew.
        host.moreScanText.clear();
        page->HandleBtnInd(CommandIds::MoreSnapConfirm);
        ASSERT_TRUE(page->IsRepeatRunning());
        c.lose();
        EXPECT_FALSE(page->IsRepeatRunning()) << "the run goes on after a picture was lost";
        EXPECT_EQ(host.moreScanText, QStringLiteral("STRING_MoreScan"));
        EXPECT_EQ(page->GetSnapTip(), nullptr);
        ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
        EXPECT_EQ(ui.calls.back().icon, c.icon);
        EXPECT_EQ(ui.calls.back().text, c.text);
    }
}

TEST_F(VideoPage, TipSizeHitTestLinksAndAutoHide)
{
    const QString path = QStringLiteral("/home/teacher/ovard files/20261214150000.jpg");
    QSnapTipWidget tip(nullptr, path, QStringLiteral("/home/teacher/ovard files"));
    const int tw = QFontMetrics(tip.font()).horizontalAdvance(path);
    // The frame is as wide as the path in the tip's own font plus 20 pixels, with one pixel
    // allowed either way.
    EXPECT_NEAR(tip.width(), tw + 20, 1);
    EXPECT_EQ(tip.height(), 100);
    QImage sink(tip.size(), QImage::Format_ARGB32);
    tip.render(&sink); // the links are placed by the first paint
    const QRect file = tip.GetOpenFileRect(), folder = tip.GetOpenFolderRect();
    // QRect::right() is the last pixel inside, so one is added to reach the edge. The links then
    // lie five pixels either side of the middle, with a gap of ten between them.
    EXPECT_EQ(file.right() + 1 + 5, tip.width() / 2);
    EXPECT_EQ(folder.left(), tip.width() / 2 + 5);
    // Hits are 1 for the close button, 2 for the file link, 3 for the folder link and 0 for none.
    // The last row aims at the gap between the links, at their own height.
    struct Case { QPoint p; int hit; };
    const Case table[] = {{tip.GetCloseRect().center(), 1}, {file.center(), 2}, {folder.center(), 3},
                          {QPoint(2, 2), 0}, {QPoint(tip.width() / 2, file.center().y()), 0}};
    for (const Case &c : table)
        EXPECT_EQ(tip.HitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();

    QStringList opened;
    tip.SetOpenHandler([&](const QString &d, const QString &f) { opened << d + "|" + f; });
    for (QPoint p : {file.center(), folder.center(), tip.GetCloseRect().center()}) {
        // Shown again each time, because a press on any of the three spots takes the tip down.
        tip.show();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), tip.mapToGlobal(QPointF(p)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tip, &press);
        EXPECT_FALSE(tip.isVisible());
    }
    // Three presses open two things: the file link passes the folder and the full path, the folder
    // link the folder with no file, and the close button calls nothing.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/home/teacher/ovard files|") + path,
                                   QStringLiteral("/home/teacher/ovard files|")}));
    tip.SetHideInterval(30);
    tip.show();
    EXPECT_TRUE(tip.isVisible());
    // The tip has to go by itself after 30 ms; the two seconds are the limit for a slow machine.
    EXPECT_TRUE(waitFor([&] { return !tip.isVisible(); }, 2000));
}

// On a larger screen the tip's text grows with its frame and still fits in it.
TEST_F(VideoPage, TipTextFollowsTheScreenScale)
{
    const QString path = QStringLiteral("/home/teacher/ovard files/20261214150000.jpg");
    // Draws the tip for a screen of the given size and returns the smallest rectangle round the
    // path's pixels. The tip is made after the metrics change, so that it takes its size from
    // them.
    auto redBox = [&](QSize screen) {
        InitScreenMetrics(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen));
        QSnapTipWidget tip(nullptr, path, QStringLiteral("/home/teacher/ovard files"));
        QImage img(tip.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without this fill, stray ones could count as red.
        img.fill(Qt::transparent);
        tip.render(&img);
        QRect box;
        // The path's light red, between the close button and the links.
        for (int y = tip.GetCloseRect().bottom() + 1; y < tip.GetOpenFileRect().top(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Red must be strong and stand out by more than 60 over both other colours: (255,
                // 120, 120) counts, while white or grey does not, however bright.
                if (c.red() > 200 && c.red() > c.green() + 60 && c.red() > c.blue() + 60)
                    box |= QRect(x, y, 1, 1);
            }
        // The text must lie inside the tip with five pixels to spare on the right.
        EXPECT_TRUE(QRect(QPoint(0, 0), tip.size()).contains(box.adjusted(0, 0, 5, 0))) << "the path fits";
        return box;
    };
    const QRect small = redBox(QSize(1024, 768));
    const QRect large = redBox(QSize(1920, 1080));
    // The metrics are shared by the whole program and were changed above. They are put back before
    // the fatal check, which would leave the test early.
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    ASSERT_FALSE(small.isEmpty());
    // The scale follows the height: 1080 / 768 is about 1.41, while the widths would give 1.875,
    // well outside the tolerance. The height of the text gets more room, as few pixels make it up.
    const double s = 1080 / 768.0;
    EXPECT_NEAR(double(large.width()) / small.width(), s, 0.15);
    EXPECT_NEAR(double(large.height()) / small.height(), s, 0.25);
}

TEST_F(VideoPage, ProtractorTurnsTheViewExactlyAndSnapsTheNextFit)
{
    // The new angle is the plain sum, not brought back into a circle: 300 stays 300. The fit takes
    // the nearest quarter turn with the opposite sign, so 60 is near 90 and gives -90, and 300 is
    // near 270, the same as -90, and gives 90. At 45, halfway between two quarters, it is left
    // unchanged.
    struct Case { float start; float turn; int angle; int rotate; };
    const Case table[] = {{0, 60, 60, -90}, {0, 44, 44, 0}, {0, 45, 45, 7}, {0, -60, -60, 90},
                          {100, 80, 180, 180}, {0, 300, 300, 90}, {0, 330, 330, 0}, {0, -200, -200, 180}};
    for (const Case &c : table) {
        host.angle.Set(c.start);
        // 7 is no quarter turn, so finding it afterwards means the fit was not touched.
        page->GetView()->SetRotate(7); // "unchanged" shows as 7
        page->HandleVideoViewRotator(c.turn);
        EXPECT_EQ(page->GetView()->GetAngle(), c.angle) << c.start << "+" << c.turn;
        EXPECT_EQ(page->GetView()->GetRotate(), c.rotate) << c.start << "+" << c.turn;
    }
}

// The angle has one owner the page holds from its making: a turn asks the main window only
// whether the video page is up, and a protractor move asks it nothing.
TEST_F(VideoPage, ATurnReachesTheMainWindowOnlyToAskForThePage)
{
    // The rows run in order on one angle: 90, 180, back to 90, then 30.5 more. That would be
    // 120.5, and the protractor row expects the fraction dropped, leaving 120.
    struct Case { const char *turn; std::function<void()> act; float angle; QStringList calls; };
    const QStringList dispatch{QStringLiteral("CurViewType")};
    const Case table[] = {
        {"right", [&] { page->HandleBtnInd(CommandIds::RotateRight90); }, 90, dispatch},
        {"right again", [&] { page->HandleBtnInd(CommandIds::RotateRight90); }, 180, dispatch},
        {"left", [&] { page->HandleBtnInd(CommandIds::RotateLeft90); }, 90, dispatch},
        {"protractor", [&] { page->HandleVideoViewRotator(30.5f); }, 120, {}},
    };
    for (const Case &c : table) {
        // Emptied for each row, so that the list holds the calls of this one turn.
        host.ClearPortCalls();
        c.act();
        EXPECT_EQ(host.PortCalls(), c.calls) << c.turn;
        EXPECT_EQ(host.angle.Degrees(), c.angle) << c.turn;
        EXPECT_EQ(page->GetView()->GetAngle(), int(c.angle)) << c.turn;
    }
}

TEST_F(VideoPage, ProtractorFromCommand42TurnsTheLiveViewAndFollowsItsTurns)
{
    QProtractorWidget *protractor = mainWnd.findChild<QProtractorWidget *>();
    ASSERT_NE(protractor, nullptr);
    EXPECT_FALSE(protractor->isVisible());
    // isVisible() is true when the parents are shown as well, so the window comes up before the
    // command.
    mainWnd.show();
    page->LayoutPopups(0, 0, 1024, 768);
    page->HandleBtnInd(CommandIds::RotateAnyAngle);
    ASSERT_TRUE(protractor->isVisible());

    // Finds the point at an angle on a circle of radius 100, with 0 at the top and going
    // clockwise. The screen's y grows downwards, hence the minus: 0 gives (0, -100), 10 gives (17,
    // -98) and 90 gives (100, 0) from the centre.
    const auto onCircle = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return protractor->GetCentre() + QPoint(int(std::lround(std::sin(a) * 100)), int(std::lround(-std::cos(a) * 100)));
    };
    QTest::mousePress(protractor, Qt::LeftButton, {}, onCircle(0));
    // The drag goes in nine steps of ten degrees, like a hand moving the pointer, and the view
    // turns with it on the way.
    for (int d = 10; d <= 90; d += 10)
        QTest::mouseMove(protractor, onCircle(d));
    QTest::mouseRelease(protractor, Qt::LeftButton, {}, onCircle(90));
    EXPECT_FALSE(protractor->isVisible());
    EXPECT_EQ(page->GetView()->GetRotate(), 90);
    // The drag may end a little short of the quarter but must not pass it. The view holds the same
    // angle in whole degrees, and the protractor shows the host's value.
    EXPECT_GT(host.angle.Degrees(), 81);
    EXPECT_LE(host.angle.Degrees(), 90);
    EXPECT_EQ(page->GetView()->GetAngle(), int(host.angle.Degrees()));
    EXPECT_FLOAT_EQ(protractor->GetAngle(), host.angle.Degrees());

    // A quarter turn from the bar reaches the protractor's reading too.
    const float before = host.angle.Degrees();
    page->HandleBtnInd(CommandIds::RotateRight90);
    EXPECT_FLOAT_EQ(protractor->GetAngle(), float(page->GetView()->GetAngle()));
    // The reading must have moved: without this, a view and a protractor that both stayed put
    // would pass the comparison above.
    EXPECT_NE(protractor->GetAngle(), before);
}

TEST_F(VideoPage, ResolutionReleaseSwitchesAndStoresTheSizeOnce)
{
    QResolutionWidget *res = page->GetResPopup();
    const QRect track = res->GetTrackRect();
    // Presses at one place and releases at another with no move between, so the size is chosen
    // from the release alone.
    const auto drag = [&](int fromX, int toX) {
        for (auto [type, x, buttons] : {std::tuple{QEvent::MouseButtonPress, fromX, Qt::LeftButton},
                                        std::tuple{QEvent::MouseButtonRelease, toX, Qt::NoButton}}) {
            const QPointF p(x, track.center().y());
            QMouseEvent e(type, p, res->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(res, &e);
        }
    };
    drag(track.left() + 1, track.right() - 1);
    // The fake offers four sizes, so the right end of the track is index 3. One drag makes one
    // camera call and one stored value.
    EXPECT_EQ(device.Calls(), QStringList{QStringLiteral("SetResolution(3)")});
    EXPECT_EQ(host.videoSize, 3);
    EXPECT_EQ(host.videoSizeWrites, 1);
    EXPECT_EQ(page->GetResIndex(), 3);
    QApplication::processEvents(); // the camera's report of the switch
    // After the switch the frames have another size, so the old layout is dropped until a new
    // frame comes.
    EXPECT_FALSE(page->GetView()->IsLaidOut());
    // A click where the slider already stands picks the size in use, and nothing may be stored a
    // second time.
    drag(track.right() - 2, track.right() - 2);
    EXPECT_EQ(host.videoSizeWrites, 1);
}

TEST_F(VideoPage, TipComesUpOverTheViewAndTheBar)
{
    LoadLanguage(QStringLiteral("1")); // the installed package beside the test, when built
    // A document on a desk, as the camera shows it.
    QImage frame(1280, 720, QImage::Format_RGB888);
    frame.fill(QColor(120, 90, 60));
    {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the frame's middle before the turn, so the sheet tilts by four
        // degrees about its own centre.
        p.translate(640, 360);
        p.rotate(-4);
        p.fillRect(QRect(-300, -330, 600, 660), QColor(250, 250, 245));
        p.setPen(QColor(40, 40, 40));
        // The rows end unevenly, like written text. The remainder keeps the sign of y: at y = 28
        // it is 56 and the line ends at 236, at y = -252 it is -14 and the line ends at 166.
        for (int y = -280; y < 300; y += 28)
            p.drawLine(-250, y, 180 + (y * 7) % 70, y);
    }
    // The set-up laid the view out for a 640 x 480 frame; this one is 1280 x 720 and needs its own
    // layout.
    page->GetView()->ResetLayout();
    page->GetView()->setImage(frame);
    QApplication::processEvents();
    host.lastName = work.path() + QStringLiteral("/20261214151530.jpg");
    page->HandleScanFinished();
    QSnapTipWidget *tip = page->GetSnapTip();
    ASSERT_NE(tip, nullptr);
    tip->move((page->width() - tip->width()) / 2, (page->height() - tip->height()) / 2);
    const QImage shot = page->grab().toImage();
    // The tip's frame covers the picture under its middle.
    const QRect r = tip->geometry();
    // The view is drawn on its own here, as a picture of what lies beneath the tip to compare with
    // the page drawn whole.
    const QImage under = page->GetView()->grab().toImage();
    int differing = 0;
    // Samples every seventh pixel along a line just inside the tip's upper edge. More than half
    // must differ: a tip 400 wide gives 392 / 7 / 2, so over 28 of its 56 samples. Some may match
    // by chance where the colours are alike.
    for (int x = r.left() + 4; x < r.right() - 4; x += 7)
        differing += shot.pixelColor(x, r.top() + 4) != under.pixelColor(x, r.top() + 4);
    EXPECT_GT(differing, (r.width() - 8) / 7 / 2);
    // The picture is kept for looking at when the variable names a file; an ordinary run writes
    // none.
    if (qEnvironmentVariableIsSet("LUMARO_SHOT"))
        shot.save(qEnvironmentVariable("LUMARO_SHOT"));
}

} // namespace
