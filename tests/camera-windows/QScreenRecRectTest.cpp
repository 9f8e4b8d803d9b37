// The screen-recording frame over a fake recording library: the block it hands over,
// its failures, its layout, drags and presets.
#include "BuildTraits.h"
#include "FakeScreenRecBackend.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "QAboutDialog.h"
#include "FailureTexts.h"
#include "QScreenRecRect.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the frame against a fake backend whose State the tests share: they set its results before a
// call and read the recorded calls and parameters after it. The screen is fixed at 1024 x 768 with
// a work area 740 high, so that geometry can be given as plain numbers.
class ScreenRecRectTest : public ::testing::Test
{
protected:
    void SetUp() override { ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740)); }
    void TearDown() override
    {
        // The frame goes first, while the forced metrics still hold.
        frame.reset();
        UnforceScreenMetrics();
    }
    QScreenRecRect &Make(QScreenRecRect::RecordSettings settings = {2, 3, 0x12345678u, {}})
    {
        // The new frame is built before the assignment destroys the old one, and both work on the
        // same lib. An old frame that is still recording therefore adds its Stop and Destroy to
        // the shared calls, and a reference from an earlier Make must no longer be used.
        frame = std::make_unique<QScreenRecRect>(nullptr, std::make_unique<FakeScreenRecBackend>(lib));
        frame->SetSettingsSource([settings] { return settings; });
        return *frame;
    }
    void Mouse(QEvent::Type type, QPoint local, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        const QPointF global = frame->mapToGlobal(QPointF(local));
        QMouseEvent e(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &e);
    }
    // Both points are in the frame's coordinates as they are before the drag.
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        // The frame moves under the pointer: each step is given in the frame's new coordinates.
        const QPoint globalTo = frame->mapToGlobal(to);
        Mouse(QEvent::MouseMove, frame->mapFromGlobal(globalTo));
        // Mapped again, because the move may have shifted the frame: once its left edge is 100
        // further right, the same screen point has a local x that is 100 less.
        Mouse(QEvent::MouseButtonRelease, frame->mapFromGlobal(globalTo), Qt::NoButton);
    }

    // Shared with the backend, so it can still be read after the frame is gone.
    std::shared_ptr<FakeScreenRecBackend::State> lib = std::make_shared<FakeScreenRecBackend::State>();
    FakeUiServices ui;
    std::unique_ptr<QScreenRecRect> frame;
};

TEST_F(ScreenRecRectTest, StartFillsTheBlockFromTheFrameAndTheSettings)
{
    struct Case {
        int devices;
        int audioSel;
        int expectAudio;
    } cases[] = {{2, 1, 1}, {2, 0, 0}, {2, -1, -1}, {2, 2, -1}, {0, 0, -1}};
    // The audio selection is passed on only as an index below the number of devices: 1 of 2 stays
    // 1, while 2 of 2 and 0 of 0 become -1, the value that -1 itself also keeps.
    for (const Case &c : cases) {
        lib->audioDevices = c.devices;
        lib->params.clear();
        QScreenRecRect &f = Make({c.audioSel, 3, 0x12345678u, {}});
        f.setGeometry(100, 50, 300, 200);
        f.show();
        bool hiddenAtStart = false;
        // Visibility is sampled at the moment the library starts; a check after the call could not
        // tell whether the frame was hidden in time.
        lib->onStart = [&] { hiddenAtStart = !f.isVisible(); };
        QSignalSpy started(&f, &QScreenRecRect::RecordStarted);
        // Typed without an ending: the file gets the shown filter's, and so its container.
        const QTemporaryDir dir;
        ui.pathAnswers.push_back(dir.filePath(QStringLiteral("lesson")));
        ui.filterAnswers.push_back(QStringLiteral("(*.avi)"));
        f.StartScreenRecord();
        ASSERT_EQ(lib->params.size(), 1u);
        const ScreenRecParams &p = lib->params[0];
        EXPECT_EQ(QString::fromUtf8(p.path), dir.filePath(QStringLiteral("lesson.avi")));
        EXPECT_EQ(p.audioDevice, c.expectAudio) << c.devices << " devices, AudioSel " << c.audioSel;
        EXPECT_EQ(p.frameRate, 20);
        // The block takes position and size, not corners. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        EXPECT_EQ((std::array{p.left, p.top, p.width, p.height}), (std::array{100, 50, 300, 200}));
        EXPECT_EQ(p.compression, 3);
        EXPECT_EQ(uint32_t(p.window), 0x12345678u);
        EXPECT_TRUE(hiddenAtStart) << "the grab would record the frame itself";
        EXPECT_TRUE(f.IsRecording());
        EXPECT_EQ(started.count(), 1);
        EXPECT_FALSE(f.isVisible());
        // The callback refers to locals of this pass and must not outlive them.
        lib->onStart = nullptr;
    }
}

TEST_F(ScreenRecRectTest, FailuresLeaveTheFrameShownAndNotRecording)
{
    QScreenRecRect &f = Make();
    f.show();
    QSignalSpy started(&f, &QScreenRecRect::RecordStarted);

    // A cancelled save dialog does nothing.
    f.StartScreenRecord();
    // No answer was queued, which stands for the cancel; the library is not even handed a block.
    EXPECT_TRUE(lib->params.empty());

    // The library refuses the block: its box, nothing started.
    lib->preCapResult = -5;
    ui.pathAnswers.push_back(QStringLiteral("/tmp/a.mp4"));
    f.StartScreenRecord();
    ASSERT_NE(f.MessageBox(), nullptr);
    EXPECT_EQ(f.MessageBox()->GetText(), QStringLiteral("Screen capture failed!"));
    EXPECT_FALSE(lib->calls.contains(QStringLiteral("Start")));

    // The file cannot be made, or cannot take its name once the recording begins: the box names
    // the file and why, nothing started, and the frame comes back.
    const struct {
        // The first two cases fail while preparing, the third only at the start, after a prepare
        // that succeeded. In each of them startError goes with the cause that the text has to
        // name.
        int preCap, start, startError;
        RecordStartCause cause;
    } fileFailures[] = {
        {VIDRA_ERR_PATH, 0, 1, RecordStartCause::NoRoom},
        {VIDRA_ERR_ENCODER, 0, 5, RecordStartCause::Encoder},
        {0, -1, 4, RecordStartCause::NameRefused},
    };
    for (const auto &c : fileFailures) {
        lib->preCapResult = c.preCap;
        lib->startResult = c.start;
        lib->startError = c.startError;
        ui.pathAnswers.push_back(QStringLiteral("/tmp/a.mp4"));
        f.StartScreenRecord();
        ASSERT_NE(f.MessageBox(), nullptr);
        EXPECT_EQ(f.MessageBox()->GetText(), RecordCannotStartText(QStringLiteral("/tmp/a.mp4"), c.cause));
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.IsRecording());
    }
    lib->preCapResult = 0;
    // Followed by its own deletion: a new box may take the old one's address.
    const QPointer<QAboutDialog> box = f.MessageBox();

    // A path longer than the block holds is refused, not cut.
    lib->startResult = 0;
    // The path typed next has 5 + 300 + 4 = 309 characters. An unchanged number of blocks shows
    // that it is turned down before the library sees it.
    const size_t preCaps = lib->params.size();
    ui.pathAnswers.push_back(QStringLiteral("/tmp/") + QString(300, QLatin1Char('x')) + QStringLiteral(".mp4"));
    f.StartScreenRecord();
    EXPECT_EQ(lib->params.size(), preCaps);
    EXPECT_TRUE(box.isNull() && f.MessageBox()) << "a new box names the path";
    EXPECT_FALSE(f.IsRecording());
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(ScreenRecRectTest, StopReportsTheFileOnlyWhenItWasFinished)
{
    SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
    // Runs on an early return from a failed ASSERT as well, so that the language loaded here does
    // not carry over into other tests.
    const auto languageBack = qScopeGuard([] {
        ResetLanguagesForTest();
        SetLangPackagePathForTest(QString());
    });
    ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
    QScreenRecRect &f = Make();
    ASSERT_TRUE(f.StartRecord(QStringLiteral("/tmp/b.avi"), 0, 0, 479, 639));
    // A failed stop without a write error leaves the recording running and shows no box, so it can
    // be stopped again below.
    lib->stopResult = -1;
    EXPECT_FALSE(f.StopRecord());
    EXPECT_TRUE(f.IsRecording());
    EXPECT_EQ(f.MessageBox(), nullptr);
    lib->stopResult = 0;
    EXPECT_TRUE(f.StopRecord());
    EXPECT_FALSE(f.IsRecording());
    ASSERT_NE(f.MessageBox(), nullptr);
    // The camera recording's words, not the settings' caption of the folder.
    EXPECT_EQ(f.MessageBox()->GetText(), QStringLiteral("File saved to: /tmp/b.avi"));
    EXPECT_EQ(f.MessageBox()->GetText(), GetLangString(QStringLiteral("STRING_FileSaveTo")) + QStringLiteral("/tmp/b.avi"));

    // A file that could not be finished (its folder deleted, the disk full): the recording is
    // over, and the box says it was lost or not written, and why, never where it was saved.
    for (const int failure : {3, 1, 2}) {
        SCOPED_TRACE(failure);
        ASSERT_TRUE(f.StartRecord(QStringLiteral("/tmp/c.mp4"), 0, 0, 479, 639));
        lib->stopResult = -1;
        // The same -1 from the stop, now with a write error, means that the recording is over:
        // StopRecord returns true, and the box tells of the failure.
        lib->writeError = failure;
        EXPECT_TRUE(f.StopRecord());
        EXPECT_FALSE(f.IsRecording());
        ASSERT_NE(f.MessageBox(), nullptr);
        EXPECT_EQ(f.MessageBox()->GetText(), RecordStoppedText(failure, QStringLiteral("/tmp/c.mp4")));
        lib->stopResult = 0;
        lib->writeError = 0;
    }
}

TEST_F(ScreenRecRectTest, ProgramTraitsOnTopAndTheLogOfAFailedPrepare)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        // Holds for this pass only. The frame is made after it and destroyed before the pass ends,
        // so it sees one set of traits throughout.
        BuildTraits::TestGuard traits(wifi ? BuildTraits::wifi() : BuildTraits::usb());
        QFile::remove(state.filePath(QStringLiteral("ov/ov.log")));
        QScreenRecRect &f = Make();
        EXPECT_EQ(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint), !wifi);
        lib->preCapResult = -5;
        EXPECT_FALSE(f.StartRecord(QStringLiteral("/tmp/a.mp4"), 0, 0, 99, 99));
        ASSERT_NE(f.MessageBox(), nullptr);
        QFile log(state.filePath(QStringLiteral("ov/ov.log")));
        // A log that does not exist reads as empty, which is good enough for the Wi-Fi pass.
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        EXPECT_EQ(text.contains("errCode=-5"), !wifi);
        // Cancel only hides the frame and tells the menu.
        QSignalSpy cancelled(&f, &QScreenRecRect::Cancelled);
        f.show();
        f.CanceScreen();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(cancelled.count(), 1);
        lib->preCapResult = 0;
        frame.reset();
    }
    qputenv("XDG_STATE_HOME", saved);
}

TEST_F(ScreenRecRectTest, AFrameDestroyedWhileRecordingFinishesTheFileFirst)
{
    QScreenRecRect &f = Make();
    ASSERT_TRUE(f.StartRecord(QStringLiteral("/tmp/c.mp4"), 10, 10, 200, 300));
    // Drops the calls made by the start, so that the list below holds just what the destruction
    // does, in order: the file is finished before the library is let go.
    lib->calls.clear();
    frame.reset();
    EXPECT_EQ(lib->calls, (QStringList{QStringLiteral("Stop"), QStringLiteral("Destroy")}));
}

TEST_F(ScreenRecRectTest, LayoutIsAFunctionOfTheSize)
{
    using L = QScreenRecRect::Layout;
    // Both corners of the rectangles below are inclusive. The start button is the centre, 799 / 2
    // = 399 and 599 / 2 = 299, plus and minus 100; the left handle spans y = 299 - 8 to 299 + 8.
    const L l = QScreenRecRect::LayoutFor(QSize(800, 600)); // R 799, B 599
    EXPECT_EQ(l.left, QRect(QPoint(0, 291), QPoint(20, 307)));
    EXPECT_EQ(l.right, QRect(QPoint(779, 291), QPoint(799, 307)));
    EXPECT_EQ(l.top, QRect(QPoint(391, 0), QPoint(407, 20)));
    EXPECT_EQ(l.bottom, QRect(QPoint(391, 579), QPoint(407, 599)));
    EXPECT_EQ(l.move, QRect(QPoint(20, 20), QPoint(779, 579)));
    EXPECT_EQ(l.close, QRect(QPoint(771, 569), QPoint(797, 597)));
    EXPECT_EQ(l.start, QRect(QPoint(299, 199), QPoint(499, 399)));
    EXPECT_EQ(l.fullScreen, QRect(QPoint(489, 569), QPoint(559, 597)));
    EXPECT_EQ(l.preset640, QRect(QPoint(701, 569), QPoint(769, 597)));

    QScreenRecRect &f = Make();
    f.show();
    // The frame is shown, so resize() delivers its event at once and the buttons are in place for
    // the checks.
    f.resize(640, 480);
    EXPECT_EQ(f.GetButton(QScreenRecRect::Start)->geometry(), QScreenRecRect::LayoutFor(QSize(640, 480)).start);
    EXPECT_EQ(f.GetButton(QScreenRecRect::Cancel)->geometry(), QScreenRecRect::LayoutFor(QSize(640, 480)).close);
}

TEST_F(ScreenRecRectTest, DragsMoveAndResizeButNeverBelowTheSmallestSide)
{
    QScreenRecRect &f = Make();
    f.setGeometry(100, 100, 400, 300);
    f.show();
    const QPoint leftHandle = f.CurrentLayout().left.center();
    // The right edge stays at x = 499: the left one moves from 100 to 200, and the width falls
    // from 400 to 300.
    Drag(leftHandle, leftHandle + QPoint(100, 0));
    EXPECT_EQ(f.geometry(), QRect(200, 100, 300, 300));
    // Inwards past the limit: refused, the frame keeps its last width.
    Drag(f.CurrentLayout().left.center(), f.CurrentLayout().left.center() + QPoint(250, 0));
    EXPECT_EQ(f.width(), 300);
    // 300 - 193 = 107 is the smallest width taken; one pixel more, in the next drag, would give
    // 106.
    Drag(f.CurrentLayout().left.center(), f.CurrentLayout().left.center() + QPoint(193, 0));
    EXPECT_EQ(f.width(), 107);
    Drag(f.CurrentLayout().left.center(), f.CurrentLayout().left.center() + QPoint(1, 0));
    EXPECT_EQ(f.width(), 107) << "106 is refused";

    const QPoint bottomHandle = f.CurrentLayout().bottom.center();
    Drag(bottomHandle, bottomHandle + QPoint(0, 50));
    EXPECT_EQ(f.height(), 350);
    const QPoint inside = f.CurrentLayout().move.center() + QPoint(0, 40);
    const QPoint before = f.pos();
    Drag(inside, inside + QPoint(-30, 20));
    EXPECT_EQ(f.pos(), before + QPoint(-30, 20));
    EXPECT_EQ(f.size(), QSize(107, 350));
}

TEST_F(ScreenRecRectTest, PresetsCentreTheFrameAndOnlyTheChosenButtonShowsDown)
{
    QScreenRecRect &f = Make();
    using B = QScreenRecRect;
    auto downs = [&] {
        return std::array{f.GetButton(B::FullScreen)->isDown(), f.GetButton(B::Preset1024)->isDown(),
                          f.GetButton(B::Preset800)->isDown(), f.GetButton(B::Preset640)->isDown()};
    };
    // A new frame begins with the 800 preset down, before anything is clicked.
    EXPECT_EQ(downs(), (std::array{false, false, true, false}));
    f.GetButton(B::FullScreen)->click();
    // Full screen fills the work area, 740 high, not the whole screen of 768.
    EXPECT_EQ(f.geometry(), QRect(0, 0, 1024, 740));
    EXPECT_EQ(downs(), (std::array{true, false, false, false}));
    f.GetButton(B::Preset800)->click();
    // Centred in the work area: (1024 - 800) / 2 = 112 and (740 - 600) / 2 = 70. The 640 preset
    // below gives 192 and 130 in the same way.
    EXPECT_EQ(f.geometry(), QRect(112, 70, 800, 600));
    EXPECT_EQ(downs(), (std::array{false, false, true, false}));
    f.GetButton(B::Preset640)->click();
    EXPECT_EQ(f.geometry(), QRect(192, 130, 640, 480));
    EXPECT_EQ(downs(), (std::array{false, false, false, true}));
    EXPECT_EQ(f.GetButton(B::Start)->geometry(), B::LayoutFor(QSize(640, 480)).start);

    f.show();
    QSignalSpy cancelled(&f, &QScreenRecRect::Cancelled);
    f.GetButton(B::Cancel)->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(cancelled.count(), 1);
}

} // namespace
