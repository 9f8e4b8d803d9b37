// The video page of both programs: which ids each serves in which page mode and with what
// effect, the Wi-Fi stepper steps, recognition and freeze in both forms, and the snapshot tip.
#include "CommandIds.h"
#include "WifiPageFixture.h"

#include "BuildTraits.h"
#include "ScreenMetrics.h"
#include "FailureTexts.h"
#include "LangPackage.h"
#include "QSnapTipWidget.h"
#include "QTureColorWidget.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "ScratchCapture.h"

#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <map>
#include <optional>

namespace {

class VideoPageVariants : public WifiPageFixture
{
};

const QStringList kNone;

TEST_F(VideoPageVariants, DispatcherTable)
{
    struct Row
    {
        int id;
        ViewType viewType;
        Variant variant;
        QStringList calls;  // device calls in order
        QStringList events; // main-window services called
        std::optional<ColorMode> colourMode; // the main window's afterwards (none: untouched)
        std::optional<ViewMode> viewMode;     // none: not checked
    };
    const QStringList color{QStringLiteral("SetColorModeColor"), QStringLiteral("SetThresholdOn(0)")};
    const QStringList inverse{QStringLiteral("SetColorModeInverse"), QStringLiteral("SetThresholdOn(0)")};
    const QStringList grey{QStringLiteral("SetColorModeGray"), QStringLiteral("SetThresholdOn(0)")};
    const QStringList binary{QStringLiteral("SetColorModeBinary"), QStringLiteral("SetThresholdOn(1)")};
    const QStringList preset{QStringLiteral("StopPreview"), QStringLiteral("SetOutputType(2)"),
                             QStringLiteral("ReopenDevice"), QStringLiteral("StartPreviewSize1")};
    const auto none = std::nullopt;
    const Row table[] = {
        {21, ViewType::Video, Variant::Wifi, color, kNone, ColorMode::Color, none},
        {22, ViewType::Video, Variant::Wifi, inverse, kNone, ColorMode::Inverse, none},
        {23, ViewType::Video, Variant::Wifi, grey, kNone, ColorMode::Gray, none},
        {24, ViewType::Video, Variant::Wifi, binary, kNone, ColorMode::Binary, none},
        {22, ViewType::Video, Variant::Usb, inverse, kNone, none, none},
        {24, ViewType::Video, Variant::Usb, binary, kNone, none, none},
        // Outside page mode 0 the Wi-Fi page does nothing at all.
        {22, ViewType::Comparison, Variant::Wifi, kNone, kNone, none, none},
        {121, ViewType::Snap, Variant::Wifi, kNone, kNone, none, ViewMode::Draw},
        {90, ViewType::Desktop, Variant::Wifi, kNone, kNone, none, none},
        // Ids the Wi-Fi page does not serve.
        {10, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {10, ViewType::Video, Variant::Usb, kNone, {QStringLiteral("property")}, none, none},
        {63, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {63, ViewType::Video, Variant::Usb, {QStringLiteral("SetAutoScan(1)")}, kNone, none, none},
        {92, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {92, ViewType::Video, Variant::Usb, preset, kNone, none, none},
        {99, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {99, ViewType::Video, Variant::Usb, kNone, {QStringLiteral("barcode")}, none, none},
        {101, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {101, ViewType::Video, Variant::Usb, {QStringLiteral("SelectModelPreset(2)")}, kNone, none, none},
        {137, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {137, ViewType::Video, Variant::Usb, kNone, {QStringLiteral("zoomviewer")}, none, none},
        {138, ViewType::Video, Variant::Wifi, kNone, kNone, none, none},
        {138, ViewType::Video, Variant::Usb, kNone, {QStringLiteral("desktop")}, none, none},
        // Served by both.
        {121, ViewType::Video, Variant::Wifi, kNone, kNone, none, ViewMode::Move},
        {125, ViewType::Video, Variant::Wifi, kNone, kNone, none, ViewMode::Draw},
        {50, ViewType::Video, Variant::Wifi, kNone, kNone, none, ViewMode::Select},
    };
    for (const Row &r : table) {
        SCOPED_TRACE(testing::Message() << Name(r.variant) << " id " << r.id << " in page mode " << int(r.viewType));
        Make(r.variant);
        host.viewType = r.viewType;
        host.events.clear();
        host.colorMode.reset();
        page->GetView()->SetMode(ViewMode::Draw);
        page->HandleBtnInd(r.id);
        EXPECT_EQ(device.Calls(), r.calls);
        EXPECT_EQ(host.events, r.events);
        EXPECT_EQ(host.colorMode, r.colourMode);
        if (r.viewMode)
            EXPECT_EQ(page->GetView()->GetMode(), r.viewMode);
        EXPECT_TRUE(ui.calls.empty());
    }
}

TEST_F(VideoPageVariants, TheWifiPageOwnsOnlyTheColourPopupAndAnswersNoRepeatPopup)
{
    Make(Variant::Wifi);
    EXPECT_NE(page->GetColorPopup(), nullptr);
    EXPECT_EQ(page->GetResolutionPopup(), nullptr);
    EXPECT_EQ(page->GetPicModePopup(), nullptr);
    EXPECT_EQ(page->GetMoreSnapWidget(), nullptr);
    ASSERT_NE(page->GetResolutionStepper(), nullptr);
    FakeMoreSnap more;
    more.shown = true;
    more.count = QStringLiteral("2");
    more.interval = QStringLiteral("5");
    page->SetMoreSnap(&more);
    for (ViewType viewType : {ViewType::Video, ViewType::Comparison}) {
        host.viewType = viewType;
        page->HandleBtnInd(CommandIds::MoreSnapClose);
        page->HandleBtnInd(CommandIds::MoreSnapConfirm);
        page->HandleBtnInd(CommandIds::ChangeResolution);
        page->HandleBtnInd(CommandIds::RotateAnyAngle);
    }
    EXPECT_TRUE(more.shown);
    EXPECT_FALSE(page->IsRepeatRunning());
    host.viewType = ViewType::Video;
    page->HandleBtnInd(CommandIds::ColorMode);
    EXPECT_FALSE(page->GetColorPopup()->isHidden());
    page->HandleBtnInd(CommandIds::ColorMode); // a shown pop-up stays
    EXPECT_FALSE(page->GetColorPopup()->isHidden());

    Make(Variant::Usb);
    EXPECT_EQ(page->GetResolutionStepper(), nullptr);
}

TEST_F(VideoPageVariants, APressOnThePictureClosesThePopupsAndElsewhereNothing)
{
    const auto press = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), page->GetView()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->GetView(), &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(p), page->GetView()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page->GetView(), &r);
    };
    Make(Variant::Wifi);
    mainWnd.show();
    page->show();
    page->HandleBtnInd(CommandIds::ColorMode);
    ASSERT_TRUE(page->GetColorPopup()->isVisible());
    const QRect picture = page->GetView()->GetImageRect();
    ASSERT_FALSE(picture.contains(QPoint(2, 2)));
    press(QPoint(2, 2));
    EXPECT_TRUE(page->GetColorPopup()->isVisible()) << "a press beside the picture";
    EXPECT_TRUE(host.events.isEmpty());
    press(picture.center());
    EXPECT_FALSE(page->GetColorPopup()->isVisible());
    EXPECT_EQ(host.events, QStringList{QStringLiteral("hideMarkPopups")});
}

TEST_F(VideoPageVariants, PenButtonsShowACrossOnWifiAndToolsKeepTheirMarks)
{
    for (Variant v : {Variant::Usb, Variant::Wifi}) {
        Make(v);
        page->HandleBtnInd(CommandIds::MarkPen1);
        EXPECT_EQ(page->cursor().shape(), v == Variant::Wifi ? Qt::CrossCursor : Qt::BitmapCursor) << Name(v);
        page->HandleBtnInd(CommandIds::ShapeTriangle);
        page->HandleBtnInd(CommandIds::MarkShape);
        EXPECT_EQ(page->GetView()->GetMode(), ViewMode::Draw) << Name(v);
        EXPECT_EQ(layer.markType, 4) << Name(v) << ": the triangle stays chosen";
        layer.calls.clear();
        page->HandleBtnInd(CommandIds::MarkText);
        EXPECT_FALSE(layer.calls.contains(QStringLiteral("FinishTextEdit"))) << Name(v) << ": an open box is kept";
        EXPECT_EQ(page->cursor().shape(), Qt::IBeamCursor) << Name(v);
    }
}

TEST_F(VideoPageVariants, WifiStepsStartFromTheStepperWhichFollowsTheCamera)
{
    Make(Variant::Wifi);
    WifiDnToolbar *bar = Bar();
    ASSERT_NE(bar, nullptr);
    const QString setRes = QStringLiteral("SetResolution(%1)");

    // The ends: 113 at 0 and 114 at the last size still ask and still place the stepper.
    bar->SetResolutionCount(3);
    bar->SetCurIndex(0);
    page->HandleBtnInd(CommandIds::AddResolution);
    EXPECT_EQ(device.Calls(), QStringList{setRes.arg(0)});
    EXPECT_EQ(bar->CurIndex(), 0);
    bar->SetCurIndex(2);
    device.Clear();
    page->HandleBtnInd(CommandIds::SubResolution);
    EXPECT_EQ(device.Calls(), QStringList{setRes.arg(2)});
    EXPECT_EQ(bar->CurIndex(), 2);

    // The list came late and the camera is at 1280x720: the next frame puts the stepper there,
    // so 114 asks for 640x480.
    Make(Variant::Wifi);
    bar = Bar();
    bar->SetResolutionCount(3);
    camera.position = 1;
    bar->UpdateResolutionLabel();
    page->HandleBtnInd(CommandIds::SubResolution);
    EXPECT_EQ(device.Calls(), QStringList{setRes.arg(2)});

    // Two quick 114 from the largest size go two sizes down; a frame between them does not
    // pull the stepper back to where the camera still is.
    Make(Variant::Wifi);
    bar = Bar();
    bar->SetResolutionCount(3);
    camera.position = 0;
    bar->UpdateResolutionLabel();
    page->HandleBtnInd(CommandIds::SubResolution);
    bar->UpdateResolutionLabel();
    page->HandleBtnInd(CommandIds::SubResolution);
    EXPECT_EQ(device.Calls(), (QStringList{setRes.arg(1), setRes.arg(2)}));
    camera.position = 2; // the camera got there
    bar->UpdateResolutionLabel();
    EXPECT_EQ(bar->CurIndex(), 2);

    // No list known: nothing is sent.
    Make(Variant::Wifi);
    Bar()->SetResolutionCount(0);
    page->HandleBtnInd(CommandIds::SubResolution);
    page->HandleBtnInd(CommandIds::AddResolution);
    EXPECT_TRUE(device.Calls().isEmpty());
}

// 113/114 with no list of sizes known ask the camera for nothing, yet the handle goes where
// the step puts it; once the list comes the stepper follows the camera again.
TEST_F(VideoPageVariants, WithoutAListTheStepsStillMoveTheHandle)
{
    const struct
    {
        const char *name;
        std::function<void(WifiDnToolbar &)> before;
        int id;
        int value;        // the slider's afterwards
        int index;        // the stepper's afterwards
        QStringList calls; // to the camera
        bool noList;
    } cases[] = {
        {"list dropped, 114", [](WifiDnToolbar &b) { b.SetResolutionCount(3); b.SetCurIndex(2); b.ChangPixCount(0); },
         CommandIds::SubResolution, 0, -1, kNone, true},
        {"list dropped, 113", [](WifiDnToolbar &b) { b.SetResolutionCount(3); b.SetCurIndex(2); b.ChangPixCount(0); },
         CommandIds::AddResolution, 0, 1, kNone, true},
        {"none reported, 114", [](WifiDnToolbar &b) { b.SetResolutionCount(0); }, CommandIds::SubResolution, 0, -1,
         kNone, true},
        {"one size, 114", [](WifiDnToolbar &b) { b.SetResolutionCount(1); }, CommandIds::SubResolution, 10, 0,
         {QStringLiteral("SetResolution(0)")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        camera.position = -1;
        Make(Variant::Wifi);
        WifiDnToolbar *bar = Bar();
        ASSERT_NE(bar, nullptr);
        c.before(*bar);
        device.Clear();
        page->HandleBtnInd(c.id);
        EXPECT_EQ(device.Calls(), c.calls);
        EXPECT_EQ(bar->GetResolutionSlider()->GetValue(), c.value);
        EXPECT_EQ(bar->CurIndex(), c.index);
        const QRect track = bar->ResolutionTrack();
        const QList<int> handles = HandleCentres(bar->grab().toImage(), track);
        ASSERT_EQ(handles.size(), 1);
        if (c.value == 0)
            EXPECT_LT(handles[0], track.left() + track.width() / 4) << "the handle stayed where it was";
        if (!c.noList)
            continue;
        // The list comes, the camera at its last size: the stepper stands there.
        bar->SetResolutionCount(3);
        camera.position = 2;
        bar->UpdateResolutionLabel();
        EXPECT_EQ(bar->CurIndex(), 2);
        EXPECT_EQ(bar->GetResolutionSlider()->GetValue(), 50);
    }
}

// The program's own bar on a camera that has no size table (the device reports no count and
// the main window never hears of one): once the bar has painted, as it does when the page
// shows, 113 and 114 step within no list, ask the camera for nothing and move the handle to
// the left end; when a list comes the paint takes its count.
TEST_F(VideoPageVariants, OnACameraWithoutSizesThePaintedBarsStepsMoveTheHandle)
{
    for (int id : {CommandIds::SubResolution, CommandIds::AddResolution}) {
        SCOPED_TRACE(id);
        device.resolutionCount = 0;
        rig.Make(WifiVideoPage::Parts());
        WifiDnToolbar *bar = Bar();
        ASSERT_NE(bar, nullptr);
        mainWnd.show();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWnd));
        const QRect track = bar->ResolutionTrack();
        QList<int> handles = HandleCentres(bar->grab().toImage(), track);
        ASSERT_EQ(handles.size(), 1);
        const int before = handles[0];
        EXPECT_EQ(bar->ResolutionCount(), 0) << "the paint took no count";
        device.Clear();
        page->HandleBtnInd(id);
        EXPECT_TRUE(device.Calls().isEmpty());
        EXPECT_EQ(bar->GetResolutionSlider()->GetValue(), 0);
        handles = HandleCentres(bar->grab().toImage(), track);
        ASSERT_EQ(handles.size(), 1);
        EXPECT_LT(handles[0], before) << "the handle stayed where it was";
        EXPECT_LT(handles[0], track.left() + track.width() / 4);

        device.resolutionCount = 4;
        bar->grab();
        EXPECT_EQ(bar->ResolutionCount(), 4);
        page->HandleBtnInd(CommandIds::SubResolution);
        EXPECT_EQ(device.CallsNamed(QStringLiteral("SetResolution")).size(), 1) << "a known list is asked for";
        mainWnd.hide();
    }
}

TEST_F(VideoPageVariants, WifiMarksGoWhenTheCameraReportsTheNewSizeNotOnTheRequest)
{
    device.switchesAtOnce = false; // the Wi-Fi camera answers from its command thread
    Make(Variant::Wifi);
    Bar()->SetResolutionCount(3);
    page->GetView()->FitToWindow();
    page->HandleBtnInd(CommandIds::SubResolution);
    QApplication::processEvents();
    EXPECT_EQ(device.CallsNamed(QStringLiteral("SetResolution")).size(), 1);
    EXPECT_FALSE(layer.calls.contains(QStringLiteral("ClearMarks")));
    EXPECT_TRUE(page->GetView()->IsLaidOut());
    emit device.ChangedResolut();
    QApplication::processEvents();
    EXPECT_TRUE(layer.calls.contains(QStringLiteral("ClearMarks")));
    EXPECT_FALSE(page->GetView()->IsLaidOut());
}

TEST_F(VideoPageVariants, RecognitionReadsOnlyAPictureOfThisCommand)
{
    const QString xxx = TempFolder::File(QStringLiteral("xxx.bmp"));
    const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
    const QString typed = work.path() + QStringLiteral("/notes");
    const QString unwritable = work.path() + QStringLiteral("/none/notes.txt");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    struct Case
    {
        const char *what;
        Variant variant;
        bool cameraWrites, stale, paused;
        QString answer;
        QString recognised; // "output|picture|crop"; empty: no recognition
        bool dialog;
        QString box; // the text of the one box shown; empty: none
    };
    const QString empty = GetLangString(QStringLiteral("STRING_NoPictureCame"));
    const Case table[] = {
        {"filter's extension", Variant::Wifi, true, false, false, typed, typed + ".doc|" + xxx + "|0", true, {}},
        {"filter's extension", Variant::Usb, true, false, false, typed, typed + ".doc|" + xxx + "|0", true, {}},
        {"unwritable", Variant::Wifi, true, false, false, unwritable, {}, true, OcrCannotSaveText(unwritable)},
        {"unwritable", Variant::Usb, true, false, false, unwritable, {}, true, OcrCannotSaveText(unwritable)},
        {"stale file, nothing captured", Variant::Wifi, false, true, false, typed, {}, false, empty},
        {"stale file, nothing captured", Variant::Usb, false, true, false, typed, {}, false, empty},
        {"frozen", Variant::Wifi, false, false, true, typed, typed + ".doc|" + frozen + "|0", true, {}},
        {"frozen", Variant::Usb, false, false, true, typed, typed + ".doc|" + frozen + "|0", true, {}},
    };
    // Boxes take their form from the program's traits; restored however the test ends.
    struct TraitsRestore
    {
        BuildTraits saved = BuildTraits::current();
        ~TraitsRestore() { BuildTraits::setCurrent(saved); }
    } restore;
    for (const Case &c : table) {
        SCOPED_TRACE(testing::Message() << Name(c.variant) << ": " << c.what);
        BuildTraits::setCurrent(c.variant == Variant::Wifi ? BuildTraits::wifi() : BuildTraits::usb());
        Make(c.variant);
        device.captureImage = c.cameraWrites ? picture : QImage();
        QFile::remove(xxx);
        if (c.stale)
            ASSERT_TRUE(picture.save(xxx));
        QFile::remove(frozen);
        host.paused = c.paused;
        if (c.paused)
            ASSERT_TRUE(picture.save(frozen));
        ui.pathAnswers = {c.answer};
        page->HandleBtnInd(CommandIds::Ocr);
        // A live picture is the next frame's: the page goes on once it is there.
        for (int i = 0; i < 100 && page->GetRecognitionCapture()->Waiting(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(page->GetRecognitionCapture()->Waiting());
        EXPECT_EQ(device.CallsNamed(QStringLiteral("RequestCaptureFor")).size(), c.paused ? 0 : 1);
        QStringList ocr;
        for (const QString &call : device.CallsNamed(QStringLiteral("RecognizeFile("))) {
            const QStringList args = call.mid(14, call.size() - 15).split(QLatin1Char(','));
            ocr << args.mid(0, 3).join(QLatin1Char('|'));
            EXPECT_EQ(args.value(3), QStringLiteral("0 0 0x0"));
        }
        EXPECT_EQ(ocr, c.recognised.isEmpty() ? QStringList() : QStringList{c.recognised});
        EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::SaveFile).size(), c.dialog ? 1u : 0u);
        const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
        EXPECT_EQ(boxes.size(), c.box.isEmpty() ? 0u : 1u);
        if (!c.box.isEmpty() && !boxes.empty()) {
            EXPECT_EQ(boxes.front().text, c.box);
            EXPECT_EQ(boxes.front().title, GetLangString(QStringLiteral("STRING_TITLE")));
            // The program's own box: one "STRING_MakeSure" button in Wi-Fi, Qt's OK in USB.
            EXPECT_EQ(boxes.front().detail, c.variant == Variant::Wifi
                                                ? QStringList{GetLangString(QStringLiteral("STRING_MakeSure"))}
                                                : QStringList());
        }
        if (c.stale)
            EXPECT_FALSE(QFileInfo::exists(xxx)) << "the old picture is gone";
    }
}

TEST_F(VideoPageVariants, FreezeStopsTheViewAndResumeStartsThePreviewOnWifi)
{
    const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
    device.pid.clear(); // a view bound to no named device
    for (Variant v : {Variant::Usb, Variant::Wifi}) {
        SCOPED_TRACE(Name(v));
        Make(v);
        ui.calls.clear();
        page->HandleBtnInd(CommandIds::PausePreview);
        EXPECT_TRUE(host.paused);
        EXPECT_EQ(page->GetView()->IsActive(), v == Variant::Usb) << "the Wi-Fi view always stops";
        EXPECT_EQ(device.Calls(),
                  (QStringList{QStringLiteral("CaptureToFile(%1,0,0 0 0x0,0,0,0)").arg(frozen), QStringLiteral("StopPreview")}));
        EXPECT_EQ(ui.totalSlept(), std::chrono::milliseconds(500));
        device.Clear();
        page->HandleBtnInd(CommandIds::PausePreview);
        EXPECT_FALSE(host.paused);
        EXPECT_TRUE(page->GetView()->IsActive());
        EXPECT_EQ(device.Calls(), v == Variant::Wifi ? QStringList{QStringLiteral("StartPreview")}
                                                     : (QStringList{QStringLiteral("ReopenDevice"),
                                                                    QStringLiteral("StartPreview")}));
    }
}

// A clock the test moves: the tip's hide waits on it.
struct FakeClock
{
    int now = 0;
    std::multimap<int, std::function<void()>> due;
    QSnapTipWidget::Scheduler Scheduler()
    {
        return [this](int ms, std::function<void()> done) { due.emplace(now + ms, std::move(done)); };
    }
    void Advance(int ms)
    {
        now += ms;
        while (!due.empty() && due.begin()->first <= now) {
            auto done = std::move(due.begin()->second);
            due.erase(due.begin());
            done();
        }
    }
};

TEST_F(VideoPageVariants, OneTipForTwoCapturesThatStaysOnWifi)
{
    host.geometry = QRect(0, 0, 800, 600); // the main window, smaller than the screen
    for (Variant v : {Variant::Usb, Variant::Wifi}) {
        SCOPED_TRACE(Name(v));
        Make(v);
        FakeClock clock;
        page->SetTipScheduler(clock.Scheduler());
        mainWnd.show(); // the tip lies over the page
        page->show();
        host.scanTip = v == Variant::Usb; // the Wi-Fi tip does not ask the option
        host.lastName = work.path() + QStringLiteral("/first.jpg");
        emit device.ScanFinished();
        QSnapTipWidget *tip = page->GetSnapTip();
        ASSERT_NE(tip, nullptr);
        // A longer second name: the tip widens to show all of it, still centred.
        host.lastName = work.path() + QStringLiteral("/2026-12-15_034850_001.jpg");
        clock.Advance(1000);
        emit device.ScanFinished();
        EXPECT_EQ(page->GetSnapTip(), tip);
        EXPECT_EQ(tip->GetFilePath(), host.lastName);
        EXPECT_GE(tip->width(), tip->fontMetrics().horizontalAdvance(host.lastName) + 10);
        EXPECT_TRUE(tip->isVisible());
        // Centred in the window it belongs to, within the work area.
        const QRect centre = QRect(mainWnd.mapToGlobal(QPoint(0, 0)), mainWnd.size()) & GetAvailableRect();
        EXPECT_LE((QRect(tip->mapToGlobal(QPoint(0, 0)), tip->size()).center() - centre.center()).manhattanLength(), 2)
            << "off the centre";
        EXPECT_EQ(bool(tip->windowFlags() & Qt::WindowStaysOnTopHint), v == Variant::Wifi);
        clock.Advance(5000);
        clock.Advance(5000);
        EXPECT_EQ(tip->isVisible(), v == Variant::Wifi) << "after 11 s";

        // The folder link: the Wi-Fi directory page stays on the folder it showed.
        tip->show();
        QImage sink(tip->size(), QImage::Format_ARGB32);
        tip->render(&sink); // the links are placed by the first paint
        const QPointF link = tip->GetOpenFolderRect().center();
        QMouseEvent press(QEvent::MouseButtonPress, link, tip->mapToGlobal(link), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tip, &press);
        EXPECT_EQ(host.events.value(host.events.size() - 1),
                  QStringLiteral("open(%1,)").arg(v == Variant::Wifi ? QString() : host.folder));
        page.reset();
    }
}

} // namespace

namespace {

// After a drag of the zoom slider to any percent, zoom in and zoom out step on from the step
// nearest it: in never shrinks the picture, out never grows it; 600 and 10 hold at the ends.
TEST_F(VideoPageVariants, ZoomButtonsStepFromTheDraggedPercent)
{
    struct Row { int dragged, in, out; };
    const Row table[] = {{10, 13, 10},   {40, 48, 33},   {100, 120, 83},  {250, 298, 207}, {600, 600, 429},
                         {55, 69, 48},   {130, 144, 100}, {333, 429, 298}, {475, 600, 429}, {12, 13, 10}};
    for (Variant v : {Variant::Usb, Variant::Wifi}) {
        Make(v);
        QVideoShowWidget *view = page->GetView();
        for (const Row &r : table) {
            for (const auto &[id, want] : {std::pair{CommandIds::ZoomIn, r.in}, std::pair{CommandIds::ZoomOut, r.out}}) {
                SCOPED_TRACE(testing::Message() << Name(v) << " dragged to " << r.dragged << ", command " << id);
                emit page->GetBottomBar()->ZoomDragged(r.dragged);
                ASSERT_EQ(view->GetZoom(), r.dragged);
                page->HandleBtnInd(id);
                EXPECT_EQ(view->GetZoom(), want);
                EXPECT_EQ(page->GetBottomBar()->GetZoom(), want);
            }
        }
    }
}

} // namespace
