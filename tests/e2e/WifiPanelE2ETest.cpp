// The Wi-Fi panel as a new user meets it: the program on a private screen with a session bus
// and a keyring of its own, the simulated camera on a free port. The wheel's menu opens the
// panel; the name, the password, its removal and a restart reach the camera; the password is
// kept in the keyring and in no file or log; a restart shows it masked, and without a keyring
// the panel starts empty. Walked under a window manager with and without a compositor; every
// process is stopped by its pid.

#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kRebootMs = 2000;
// Points inside the panel (360 x 150 at scale 1, the captions as wide as their column; a
// wider caption moves the boxes and buttons right by as much, see Panel::shift). The button
// captions are English: "Remove password" widens its button and moves "Restart" right.
const QPoint kNameBox(114, 50);
const QPoint kPassBox(114, 80);
const QPoint kSendName(195, 52);
const QPoint kSendPass(195, 82);
const QPoint kRemovePass(135, 122);
const QPoint kReboot(264, 122);
const QRect kNameRow(232, 42, 120, 16);
const QRect kPassRow(232, 72, 120, 16);
const QRect kPassBoxInside(67, 73, 94, 14);
const QRect kNameBoxInside(67, 43, 94, 14);
constexpr int kNameBoxLeft = 64;

// The panel on screen: its rectangle and how far its captions pushed the boxes right.
struct Panel
{
    QRect rect;
    int shift = 0;
    QPoint at(QPoint p) const { return rect.topLeft() + p + QPoint(shift, 0); }
    QRect at(const QRect &r) const { return r.translated(rect.topLeft() + QPoint(shift, 0)); }
    bool isEmpty() const { return rect.isEmpty(); }
};

// The name box's left border: one column left of the first that is light along the whole
// box (the panel, the border and the captions' letters are dark).
int BoxBorder(const QImage &shot, const QRect &panel)
{
    for (int x = panel.left() + kNameBoxLeft - 4; x < panel.right(); ++x) {
        bool light = true;
        for (int y = panel.top() + 43; y <= panel.top() + 57 && light; ++y)
            light = shot.valid(x, y) && qGray(shot.pixel(x, y)) > 150;
        if (light)
            return x - 1 - panel.left();
    }
    return -1;
}

int Streams(quint16 port)
{
    return SimCameraState(port).value(QStringLiteral("stream_connections")).toObject().value(QStringLiteral("total")).toInt();
}

QString Digest(const QByteArray &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Sha256).toHex());
}

// Pixels in r (screen coordinates) that pass the test.
int Count(const QImage &shot, const QRect &r, const std::function<bool(QRgb)> &pass)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (shot.valid(x, y) && pass(shot.pixel(x, y)))
                ++n;
    return n;
}
bool IsStatus(QRgb p) { return Alert(QColor(p)); }
bool IsDark(QRgb p) { return qGray(p) < 100; }

// A session bus and a keyring daemon unlocked with a password of their own; both are
// children of the test, stopped by their pids.
struct PrivateKeyring
{
    QString address;

    bool Start(Processes &procs, const QProcessEnvironment &base)
    {
        QProcess *bus = procs.start(QStringLiteral("dbus-daemon"),
                                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                     QStringLiteral("--print-address=1")},
                                    base);
        if (!bus)
            return false;
        address = QString::fromUtf8(ReadLine(bus, 10s));
        if (address.isEmpty())
            return false;
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QProcess *keyring = procs.start(QStringLiteral("gnome-keyring-daemon"),
                                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                         QStringLiteral("--components=secrets")},
                                        env);
        if (!keyring)
            return false;
        // An empty password would store the keyring unencrypted.
        keyring->write("keyring-of-the-test\n");
        // No event loop runs here: the bytes go out only while waited for.
        keyring->waitForBytesWritten(5000);
        keyring->closeWriteChannel();
        // Ready once the Secret Service's name is owned on the bus.
        return Poll(
            [&] {
                return RunTool(QStringLiteral("dbus-send"),
                               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                QStringLiteral("string:org.freedesktop.secrets")},
                               env)
                    .contains(QStringLiteral("boolean true"));
            },
            20s);
    }
};

class WifiPanelWalk : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--reboot-ms"), QString::number(kRebootMs)}));
    }
    // The walk's environment with another session bus.
    QProcessEnvironment WithBus(const QString &bus) const
    {
        QProcessEnvironment out = env;
        out.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return out;
    }
    // Starts the program and opens the panel from the wheel's menu.
    Panel OpenPanel(const QProcessEnvironment &programEnv)
    {
        Launch(programEnv);
        if (HasFatalFailure())
            return {};
        Panel panel;
        Window found;
        MenuEntryUntil(
            Wheel(), 3,
            [&] {
                found = FindWindow(pid, [](const QRect &g) { return g.height() == 150 && g.width() >= 360; }, env);
                return !found.first.isEmpty();
            },
            env);
        panelId = found.first;
        panel.rect = found.second;
        int border = -1;
        if (panel.isEmpty()
            || !Poll([&] { return (border = BoxBorder(Shot(QStringLiteral("wifi-panel.png")), panel.rect)) >= 0; }, 10s))
            return {};
        panel.shift = border - kNameBoxLeft;
        return panel;
    }
    // A click into a box of the panel, and the text typed once the panel holds the keyboard
    // (the program takes the click before the keys that follow it).
    void Type(const Panel &panel, QPoint field, const QString &text)
    {
        Click(panel.at(field), env);
        EXPECT_TRUE(Poll([&] { return FocusedWindow(env) == panelId; }, 10s)) << "the panel takes no keys";
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}, env);
    }
    QImage Shot(const QString &name)
    {
        const QString file = box->ShotPath(name);
        Grab(file, env);
        return QImage(file);
    }
    bool Stop()
    {
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        return program->waitForFinished(ScaledMs(30000)) && program->exitStatus() == QProcess::NormalExit;
    }

    QString panelId;
};

TEST_P(WifiPanelWalk, NamePasswordRemovalRestartAndTheKeyring)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.Start(procs, box->Environment(0)));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.address);
    const Panel panel = OpenPanel(env);
    ASSERT_FALSE(panel.isEmpty()) << "no panel from the menu";

    // A name.
    Type(panel, kNameBox, QStringLiteral("Room 12"));
    Click(panel.at(kSendName), env);
    EXPECT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("name")).toString() == QLatin1String("Room 12"); }, 20s));
    EXPECT_TRUE(Poll([&] { return Count(Shot(QStringLiteral("wifi-name.png")), panel.at(kNameRow), IsStatus) > 20; }, 10s))
        << "no status in the name row";

    // Seven characters: refused here, the camera untouched. Each row tells its own: the password
    // row why, the name row that nothing was sent.
    Type(panel, kPassBox, QStringLiteral("1234567"));
    Click(panel.at(kSendPass), env);
    QImage refused;
    EXPECT_TRUE(Poll([&] {
        refused = Shot(QStringLiteral("wifi-short.png"));
        return Count(refused, panel.at(kPassRow), IsStatus) > 20;
    }, 10s)) << "no status in the password row";
    EXPECT_GT(Count(refused, panel.at(kNameRow), IsStatus), 20) << "no status in the name row";
    EXPECT_TRUE(SimCameraState(port).value(QStringLiteral("open")).toBool());

    // Eight: the camera holds its digest.
    Type(panel, kPassBox, QStringLiteral("Secret-8"));
    Click(panel.at(kSendPass), env);
    EXPECT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("password_sha256")).toString() == Digest("Secret-8"); }, 20s));

    // Removed: the camera is open again and the warning shows.
    const QStringList before = WindowIds(pid, env);
    Click(panel.at(kRemovePass), env);
    EXPECT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("open")).toBool(); }, 20s));
    EXPECT_TRUE(Poll([&] { return NewWindowShown(pid, before, env); }, 20s)) << "no warning";
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, env);
    EXPECT_TRUE(Poll([&] { return !NewWindowShown(pid, before, env); }, 10s));

    // A password again, kept for the next start.
    Type(panel, kPassBox, QStringLiteral("Lesson-9x"));
    Click(panel.at(kSendPass), env);
    EXPECT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("password_sha256")).toString() == Digest("Lesson-9x"); }, 20s));

    // Restart: frames come back within the reboot time and a second.
    const int streams = Streams(port);
    const QStringList beforeReboot = WindowIds(pid, env);
    Click(panel.at(kReboot), env);
    ASSERT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("reboots")).toInt() >= 1; }, 20s));
    ASSERT_TRUE(Poll([&] { return !SimCameraState(port).value(QStringLiteral("rebooting")).toBool(); }, 20s));
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(Poll([&] { return Streams(port) > streams; }, 30s));
    EXPECT_LT(std::chrono::steady_clock::now() - up, std::chrono::milliseconds(kRebootMs) + 1s);
    if (Poll([&] { return NewWindowShown(pid, beforeReboot, env); }, 10s))
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, env);

    ASSERT_TRUE(Stop());
    // The name is in the settings; the password in no file under HOME or the program folder
    // (the keyring's file is encrypted) and in no log.
    QFile ini(box->home + QStringLiteral("/.config/Lumaro/Lumaro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    EXPECT_TRUE(settings.contains("wifiname=Room 12")) << settings.constData();
    for (const QString &root : {box->home, box->program.path()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.filePath().toStdString();
            const QByteArray bytes = f.readAll();
            EXPECT_FALSE(bytes.contains("Secret-8")) << it.filePath().toStdString();
            EXPECT_FALSE(bytes.contains("Lesson-9x")) << it.filePath().toStdString();
        }
    }

    // The next start shows the keyring's password, masked.
    const Panel again = OpenPanel(env);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_TRUE(Poll([&] { return Count(Shot(QStringLiteral("wifi-kept.png")), again.at(kPassBoxInside), IsDark) > 15; }, 10s))
        << "no bullets in the password box";
    ASSERT_TRUE(Stop());

    // Without a keyring the panel starts empty.
    const QProcessEnvironment bare = WithBus(QStringLiteral("unix:path=") + box->FilePath(QStringLiteral("no-bus")));
    const Panel empty = OpenPanel(bare);
    ASSERT_FALSE(empty.isEmpty());
    // Looked at once the panel is painted: its name box shows the kept name.
    QImage shot;
    EXPECT_TRUE(Poll([&] {
        shot = Shot(QStringLiteral("wifi-bare.png"));
        return Count(shot, empty.at(kNameBoxInside), IsDark) > 15;
    }, 10s)) << "no name in the panel";
    EXPECT_EQ(Count(shot, empty.at(kPassBoxInside), IsDark), 0);
    ASSERT_TRUE(Stop());
}

// The panel left open and covered by the main window comes to the front when the menu asks for
// it again, taking the clicks there.
TEST_P(WifiPanelWalk, ASecondOpeningBringsThePanelToTheFront)
{
    const Panel panel = OpenPanel(env);
    ASSERT_FALSE(panel.isEmpty()) << "no panel from the menu";
    const QPoint probe = panel.at(kNameRow).center();
    ASSERT_TRUE(Poll([&] { return OnTopAt(panelId, probe, env); }, 10s));
    // A press on the camera picture, clear of the panel: the main window comes up over it.
    Click(windows.main.topLeft() + QPoint(100, 200), env);
    ASSERT_TRUE(Poll([&] { return !OnTopAt(panelId, probe, env); }, 20s)) << "the main window did not cover it";
    EXPECT_TRUE(MenuEntryUntil(Wheel(), 3, [&] { return OnTopAt(panelId, probe, env); }, env))
        << "the panel stays behind the main window";
}

bool NearBlack(QRgb p)
{
    return qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16;
}

// The panel over a plain grey camera picture, where nothing dark lies beneath its edge.
class WifiPanelLook : public WifiPanelWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        const QString pictures = box->FilePath(QStringLiteral("camera"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        QImage grey(640, 480, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        ASSERT_TRUE(grey.save(QDir(pictures).filePath(QStringLiteral("grey.png"))));
        ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"),
                                             QStringLiteral("640x480@15"), QStringLiteral("--images"), pictures}));
    }
};

// Nothing black along the panel's edge (its frame's corners and bottom row paint nothing),
// with or without a compositor. Kept for review.
TEST_P(WifiPanelLook, NoBlackAboutThePanel)
{
    const Panel panel = OpenPanel(env);
    ASSERT_FALSE(panel.isEmpty()) << "no panel from the menu";
    const QRect r = panel.rect;
    const QRect inside = r.adjusted(3, 3, -3, -3);
    const QRect edge = r.adjusted(-2, -2, 2, 2);
    const QImage shot = KeptShot(Composited() ? QStringLiteral("wifi-panel-composited.png")
                                              : QStringLiteral("wifi-panel-bare.png"),
                                 *box, env);
    EXPECT_EQ(Count(shot, edge, NearBlack) - Count(shot, inside, NearBlack), 0) << "black about the panel";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiPanelLook, OnBothDesktops(Program::Wifi), WalkName);
INSTANTIATE_TEST_SUITE_P(Desktops, WifiPanelWalk, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
