// The Wi-Fi program's annotation on a real X server (Xvfb with xcompmgr), filming the
// simulated Wi-Fi camera: every mark type drawn with xdotool over the live picture, which
// keeps moving while a stroke is held; on the desktop page every mark over a small test
// window, which the select tool's click reaches. Screenshots go to LUMARO_SHOT_DIR when
// set. The camera and every other process started here are stopped by pid.

#include "AnnotationE2EKit.h"
#include "BuildTraits.h"
#include "WifiDeviceLink.h"

namespace {

using namespace annotation_e2e;

class WifiAnnotationE2E : public AnnotationE2E
{
protected:
    std::unique_ptr<OvInterface> MakeInterface() override
    {
        // A free port: the camera names the one it listens on. JPEG frames, as the camera sends.
        camera.start(qEnvironmentVariable("KAVIX_SIMCAM"),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--format"), QStringLiteral("jpeg"),
                      QStringLiteral("--max-seconds"), QStringLiteral("300")});
        if (!camera.waitForStarted(10000))
            return nullptr;
        QByteArray said;
        WaitFor(
            [&] {
                said += camera.readAllStandardOutput();
                return said.contains('\n') || camera.state() == QProcess::NotRunning;
            },
            10000);
        const QList<QByteArray> words = said.trimmed().split(' ');
        if (words.size() != 2 || words[0] != "LISTENING")
            return nullptr;
        qputenv("KAVIX_CAMERA", "127.0.0.1:" + words[1]);
        port = words[1];
        return std::make_unique<OvInterface>(std::make_unique<WifiDeviceLink>());
    }
    void TearDown() override
    {
        AnnotationE2E::TearDown();
        if (camera.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(camera.processId()), SIGTERM);
            if (!camera.waitForFinished(10000)) {
                ::kill(static_cast<pid_t>(camera.processId()), SIGKILL);
                camera.waitForFinished(5000);
            }
        }
    }

    // The camera's own account: frames sent and streams opened.
    std::string CameraState()
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("5"),
                                            QStringLiteral("http://127.0.0.1:%1/sim/state").arg(QString::fromLatin1(port))});
        WaitFor([&] { return curl.state() == QProcess::NotRunning; }, 8000);
        return curl.readAllStandardOutput().toStdString();
    }

    QProcess camera;
    QByteArray port;
};

TEST_F(WifiAnnotationE2E, EveryMarkOverTheMovingLivePicture)
{
    ASSERT_NE(live()->GetLiveMarkLayers(), nullptr);
    const QRect image = live()->ViewMatrix().mapRect(live()->ImageRect());
    const QRect area = image.intersected(live()->rect()).adjusted(20, 20, -20, -80);
    const QPoint origin = live()->mapToGlobal(QPoint(0, 0));

    // A stroke held still: the picture goes on under the pen.
    Choose(kTools[0]);
    // Off the middle, where the view's zoom tip may stand for a while after a re-fit.
    const QPoint at = origin + area.topLeft() + QPoint(60, 60);
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("mousedown"), QStringLiteral("1")}));
    const int framesAtPress = live()->FrameCount();
    EXPECT_TRUE(WaitFor([&] { return live()->FrameCount() >= framesAtPress + 3; }, 10000))
        << "frames " << framesAtPress << " -> " << live()->FrameCount() << "; camera running "
        << (camera.state() == QProcess::Running) << ", its state: " << CameraState();
    EXPECT_TRUE(liveCore().IsPressed());
    Shot(QStringLiteral("wifi-annotation-live-held.png"));
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(at.x() + 80), QString::number(at.y() + 10),
                         QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_EQ(liveCore().Marks().size(), 1u);
    Send(134);

    DrawEveryType(liveCore(), area.translated(origin), "wifi-live");
    Shot(QStringLiteral("wifi-annotation-live.png"));
    const int frames = live()->FrameCount();
    EXPECT_TRUE(WaitFor([&] { return live()->FrameCount() > frames; }, 10000)) << "the picture stood still";
    Send(135);
    EXPECT_TRUE(liveCore().Marks().back()->m_hidden);
    Send(136);
    EXPECT_FALSE(liveCore().Marks().back()->m_hidden);
}

TEST_F(WifiAnnotationE2E, ScreenMarksOverAnotherWindowAndTheSelectToolsClick)
{
    ScreenMarksOverAWindow(QStringLiteral("wifi-screen"));
}

} // namespace

int main(int argc, char **argv)
{
    return RunOnPrivateDisplay(argc, argv, [] { BuildTraits::setCurrent(BuildTraits::wifi()); });
}
