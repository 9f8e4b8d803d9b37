// The real program on a virtual screen, used as a new user would: the wheel's menu entry
// for repeated snapshots, interval 1 and count 3 typed into the pop-up, confirm; exactly
// three new pictures appear in the work folder. Every process started is stopped by its pid.
#include "E2EHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

TEST(MoreScanE2E, MenuEntryIntervalOneCountThreeSavesThreePictures)
{
    static int argc = 1;
    static char name[] = "e2e_more_scan_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
    ASSERT_TRUE(bin.isExecutable());
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir program(root.filePath(QStringLiteral("program")));
    QDir().mkpath(program.path());
    for (const QString &file : {QStringLiteral("Lumaro"), QStringLiteral("lang.xml"), QStringLiteral("tql.png")})
        QFile::copy(bin.dir().filePath(file), program.filePath(file));

    int display = 120;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) && display < 220)
        ++display;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));

    Processes procs;
    ASSERT_NE(procs.start(QStringLiteral("Xvfb"),
                          {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                          env),
              nullptr);
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); }, 10s));
    ASSERT_NE(procs.start(QStringLiteral("xcompmgr"), {}, env), nullptr);
    QProcess *lumaro = procs.start(program.filePath(QStringLiteral("Lumaro")), {}, env);
    ASSERT_NE(lumaro, nullptr);

    // The main window is the program's largest window, the wheel its square one.
    QRect main, wheel;
    QString wheelId;
    ASSERT_TRUE(Poll(
        [&] {
            for (const auto &[id, g] : VisibleWindows(lumaro->processId(), env)) {
                if (g.width() * g.height() > main.width() * main.height())
                    main = g;
                if (g.width() == g.height() && g.width() >= 100 && g.width() <= 300) {
                    wheel = g;
                    wheelId = id;
                }
            }
            return main.width() >= 500 && !wheel.isEmpty();
        },
        20s));
    QThread::msleep(2000); // the preview runs

    // Without a window manager nothing keeps the floating wheel above the main window.
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), wheelId}, env);
    QThread::msleep(300);
    // The menu button is the wheel sector below and right of the centre.
    const QPoint centre = wheel.center();
    const double a = 60 * 3.14159265 / 180;
    Click(centre + QPoint(int(55 * std::cos(a)), int(55 * std::sin(a))), env);
    QThread::msleep(600);
    // Recording the screen, recording the camera, then the repeated snapshot entry.
    for (const char *key : {"Down", "Down", "Down", "Return"}) {
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)}, env);
        QThread::msleep(150);
    }
    QThread::msleep(600);

    // The pop-up is centred in the main window; its boxes and confirm button at scale 1.
    const QPoint popup = main.topLeft() + QPoint((main.width() - 300) / 2, (main.height() - 150) / 2);
    const QStringList before = Pictures(home);
    Click(popup + QPoint(164, 50), env);
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("1")}, env);
    Click(popup + QPoint(164, 80), env);
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("3")}, env);
    Click(popup + QPoint(185, 122), env);

    const auto fresh = [&] {
        QStringList out;
        for (const QString &f : Pictures(home))
            if (!before.contains(f) && QImageReader(f).canRead())
                out << f;
        return out;
    };
    ASSERT_TRUE(Poll([&] { return fresh().size() >= 3; }, 30s)) << "new pictures: " << fresh().size();
    QThread::msleep(2500); // a fourth would have come by now
    const QStringList saved = fresh();
    EXPECT_EQ(saved.size(), 3) << saved.join(QLatin1Char(' ')).toStdString();

    const QString shot = qEnvironmentVariable("LUMARO_SHOT", root.filePath(QStringLiteral("more-scan.png")));
    RunTool(QString::fromLocal8Bit(qgetenv("XGRAB")), {shot}, env);
}

} // namespace
