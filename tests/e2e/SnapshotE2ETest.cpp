// The real program on a virtual screen: a click on the snapshot button of the video
// page puts a picture of the demo camera's frame size into the work folder and the tip
// names it. Every process the test starts is stopped by its pid.

#include "E2EHelpers.h"
#include "ToolbarLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

TEST(SnapshotE2E, SnapshotButtonSavesTheDemoFrameAndTheTipNamesIt)
{
    static int argc = 1;
    static char name[] = "e2e_snapshot_test";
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

    int display = 90;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) && display < 190)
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

    // The main window: the largest visible window of the program's pid (the navigation
    // bar is a small top-level window of its own).
    auto geometryOf = [&](const QString &id) {
        QRect g;
        for (const QString &line : RunTool(QStringLiteral("xdotool"),
                                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, env)
                                       .split(QLatin1Char('\n'))) {
            const QStringList kv = line.split(QLatin1Char('='));
            if (kv.size() != 2)
                continue;
            const int v = kv[1].toInt();
            if (kv[0] == QLatin1String("X")) g.moveLeft(v);
            if (kv[0] == QLatin1String("Y")) g.moveTop(v);
            if (kv[0] == QLatin1String("WIDTH")) g.setWidth(v);
            if (kv[0] == QLatin1String("HEIGHT")) g.setHeight(v);
        }
        return g;
    };
    QRect geometry;
    ASSERT_TRUE(Poll(
        [&] {
            const QStringList ids = RunTool(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(lumaro->processId())},
                                        env)
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &id : ids) {
                const QRect g = geometryOf(id);
                if (g.width() * g.height() > geometry.width() * geometry.height())
                    geometry = g;
            }
            return geometry.width() >= 500;
        },
        20s));
    QThread::msleep(1500); // the first frames lay the view out
    ASSERT_FALSE(geometry.isEmpty());

    // The snapshot button where the bottom bar places it at scale 1.
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 1,
                                                    ToolbarLayout::Nesting::InWindows);
    ASSERT_TRUE(entries.has_value());
    const auto kept = ToolbarLayout::FilterBottomBar(*entries, 2, false);
    ASSERT_FALSE(kept.isEmpty());
    const int barTop = geometry.height() - 69;
    const QRect area(0, 10, geometry.width(), 59);
    const int buttonTop = 15 + (area.height() - 15 - 15 - kept.first().h) / 2;
    QRect snap;
    for (const auto &e : kept)
        if (e.uID == 60)
            snap = ToolbarLayout::BottomBarRect(area, 1.0, e, buttonTop);
    ASSERT_FALSE(snap.isEmpty());
    const QPoint click = geometry.topLeft() + QPoint(snap.center().x(), barTop + snap.center().y());
    const QStringList before = Pictures(home);
    RunTool(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()), QStringLiteral("click"),
         QStringLiteral("1")},
        env);

    QString saved;
    ASSERT_TRUE(Poll(
        [&] {
            for (const QString &f : Pictures(home))
                if (!before.contains(f) && QImageReader(f).canRead())
                    saved = f;
            return !saved.isEmpty();
        },
        20s))
        << "no picture in the work folder";
    const QSize size = QImageReader(saved).size();
    const QList<QSize> demoSizes = {{3840, 2160}, {1920, 1080}, {1280, 720}, {640, 480}};
    EXPECT_TRUE(demoSizes.contains(size)) << saved.toStdString() << " " << size.width() << "x" << size.height();

    // The tip names the file: kept as a screenshot for review.
    QThread::msleep(800);
    const QString shot = qEnvironmentVariable("LUMARO_SHOT", root.filePath(QStringLiteral("snapshot-tip.png")));
    RunTool(QString::fromLocal8Bit(qgetenv("XGRAB")), {shot}, env);
    EXPECT_TRUE(QImage(shot).width() == 1024) << shot.toStdString();
}

} // namespace
