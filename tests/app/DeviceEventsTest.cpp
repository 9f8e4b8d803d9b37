// Cameras unplugged and plugged in again, driven through the demo cameras.
#include "MainWindowFixture.h"
#include "EventWait.h"
#include "CommandIds.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "QAboutDialog.h"
#include "qerrorWidget.h"

#include <QTextEdit>
#include "QNavigationWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "ovtest.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

namespace {

int visibleDeviceBoxes()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QAboutDialog *>(w) && w->isVisible())
            ++n;
    return n;
}

class DeviceEvents : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ov = std::make_unique<OvInterface>();
    }
    void TearDown() override
    {
        ovTestForceResult(nullptr, 0);
        MainWindowFixture::TearDown();
        ov.reset();
    }
    QVideoShowWidget *live() { return window->Pages()->videoPage->GetVideoShow(); }
    bool framesFlow()
    {
        const int before = live()->FrameCount();
        return waitFor([&] { return live()->FrameCount() > before + 2; });
    }
};

TEST_F(DeviceEvents, UnplugShowsOneBoxAndAReplugRestartsTheMainCamera)
{
    Quorvel &w = Make();
    ASSERT_TRUE(framesFlow());
    const QString main = ov->GetModelPid().toUpper();
    const QString assist = ov->GetAssistModelId().toUpper();
    ASSERT_EQ(main, QStringLiteral("62C0"));
    ASSERT_EQ(assist, QStringLiteral("0585"));
    waitFor([] { return false; }, 200);  // the arrivals reported at start are handled

    ASSERT_EQ(ovTestRemoveDemoCamera(1), 0);  // the assistant camera
    ASSERT_TRUE(waitFor([&] { return w.DeviceMessageBox() != nullptr; }));
    EXPECT_FALSE(w.Wheel()->GetAction(QNavigationWidget::AssistaPreview)->isEnabled());
    // Followed by its own deletion: a new box may take the old one's address.
    const QPointer<QAboutDialog> first = w.DeviceMessageBox();
    ASSERT_EQ(ovTestRemoveDemoCamera(0), 0);  // the main camera
    ASSERT_TRUE(waitFor([&] { return first.isNull() && w.DeviceMessageBox(); }));
    EXPECT_EQ(visibleDeviceBoxes(), 1);
    EXPECT_FALSE(ov->IsMainCameraOpen());

    ASSERT_GE(ovTestAddDemoCamera("0585", 2), 0);
    ASSERT_TRUE(waitFor([&] { return w.Wheel()->GetAction(QNavigationWidget::AssistaPreview)->isEnabled(); }));
    ASSERT_GE(ovTestAddDemoCamera("62C0", 1), 0);
    ASSERT_TRUE(waitFor([&] { return ov->IsMainCameraOpen(); }));
    EXPECT_TRUE(framesFlow()) << "the main camera previews again after it came back";
    EXPECT_FALSE(w.State().exiting.load());
}

// The main camera comes and goes during a recording: one box at a time, shown without a
// loop of its own, that says the recording goes on.
TEST_F(DeviceEvents, FlappingCameraDuringARecordingLeavesOneBox)
{
    FakeUiServices ui;
    Quorvel &w = Make();
    ASSERT_TRUE(framesFlow());
    waitFor([] { return false; }, 200);
    ASSERT_TRUE(ov->StartRecord(QDir(program.path()).filePath(QStringLiteral("lesson.mp4"))));
    const size_t messages = ui.callsOf(FakeUiServices::Kind::Message).size();
    const auto mainIndex = [&] {
        for (const QCamaraDevice *d : *ov->GetDeviceList())
            if (d->GetHandle() == ov->GetMainDevice())
                return d->GetIndex();
        return -1;
    };
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            ASSERT_GE(ovTestReturnDemoCamera(), 0);
            ASSERT_TRUE(waitFor([&] { return ov->IsMainCameraOpen(); }));
        }
        ASSERT_EQ(ovTestRemoveDemoCamera(mainIndex()), 0);
        ASSERT_TRUE(waitFor([&] { return !ov->IsMainCameraOpen(); }));
    }
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), messages) << "a box of its own";
    EXPECT_EQ(visibleDeviceBoxes(), 1);
    ASSERT_NE(w.DeviceMessageBox(), nullptr);
    EXPECT_EQ(w.DeviceMessageBox()->GetText(), GetLangString(QStringLiteral("STRING_RecordCameraLeft")));
    EXPECT_TRUE(ov->StopRecord());
}

TEST_F(DeviceEvents, AFailedRestartEndsTheProgram)
{
    Quorvel &w = Make();
    ASSERT_TRUE(framesFlow());
    waitFor([] { return false; }, 200);
    QStringList steps;
    w.SetExitStepTrace([&](const QString &step) { steps << step; });
    ASSERT_EQ(ovTestRemoveDemoCamera(0), 0);
    ASSERT_TRUE(waitFor([&] { return w.DeviceMessageBox() != nullptr; }));
    ovTestForceResult("ovStartPreview", -1);
    ASSERT_GE(ovTestAddDemoCamera("62C0", 1), 0);
    ASSERT_TRUE(waitFor([&] { return w.State().exiting.load(); }));
    EXPECT_EQ(steps.last(), QStringLiteral("quit"));
}

// A camera mounted upright starts the live view turned a quarter; the others start straight.
TEST_F(DeviceEvents, OnlyAPortraitCameraStartsTurned)
{
    const QByteArray cameras = qgetenv("OV_DEMO_CAMERAS");
    const struct {
        const char *cameras;
        float angle;
    } cases[] = {{"10A4:1", 90.0f}, {"62C0:1", 0.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        window.reset();
        ov.reset();
        qputenv("OV_DEMO_CAMERAS", c.cameras);
        ov = std::make_unique<OvInterface>();
        Quorvel &w = Make();
        EXPECT_FLOAT_EQ(w.Values().viewAngle.Degrees(), c.angle);
    }
    window.reset();
    ov.reset();
    qputenv("OV_DEMO_CAMERAS", cameras);
}

// A second check while the first one's window lies open behind the main window brings it to the
// front with the new state.
TEST_F(DeviceEvents, FaultCheckReportsCountAndStateAndComesToTheFront)
{
    Quorvel &w = Make();
    w.show();
    ASSERT_TRUE(framesFlow());
    w.slot_findError();
    ASSERT_NE(w.FaultWindow(), nullptr);
    EXPECT_TRUE(w.FaultWindow()->isVisible());
    auto text = [&](const char *name) {
        return w.FaultWindow()->findChild<QTextEdit *>(QLatin1String(name))->toPlainText();
    };
    EXPECT_EQ(text("text_1"), QStringLiteral("当前2个摄像头连接正常."));
    EXPECT_EQ(text("text_2"), QStringLiteral("当前摄像头状态:正常使用中"));

    w.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));
    w.Pages()->videoPage->HandleBtnInd(CommandIds::PausePreview);
    w.slot_findError();
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == w.FaultWindow(); }))
        << "the fault window stays behind the main window";
    // The pause command stops the preview: the check says paused, not closed.
    EXPECT_EQ(text("text_2"), QStringLiteral("当前摄像头状态:预览暂停"));

    // Resumed, it is in use again.
    w.Pages()->videoPage->HandleBtnInd(CommandIds::PausePreview);
    ASSERT_TRUE(framesFlow());
    w.slot_findError();
    EXPECT_EQ(text("text_2"), QStringLiteral("当前摄像头状态:正常使用中"));
}

TEST_F(DeviceEvents, WindowDestroyedWhileTheCameraDelivers)
{
    Make();
    ASSERT_TRUE(framesFlow());
    // Frames keep arriving on the camera's thread while every window goes.
    window.reset();
    EXPECT_EQ(slot.load(), nullptr);
    waitFor([] { return false; }, 100);
}

} // namespace
