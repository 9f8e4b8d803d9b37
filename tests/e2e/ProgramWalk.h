#pragma once
// The start every walk shares: the program copied into a sandbox of its own on a private
// desktop (openbox with or without xcompmgr), the simulated Wi-Fi camera for the Wi-Fi
// program, the program started and its main window (and wheel) found standing still. A walk
// keeps only its own steps.
#include "LivePicture.h"
#include "ScreenPixels.h"
#include "SimCamera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2e {

enum class Program { Usb, Wifi };

// What a walk runs: which program, on which desktop: a window manager (openbox) with a
// compositing manager, or the same without one, where translucent windows show black.
struct WalkSetting
{
    Program program;
    bool compositor;
};

inline std::string WalkName(const ::testing::TestParamInfo<WalkSetting> &info)
{
    return std::string(info.param.program == Program::Wifi ? "Wifi" : "Usb")
           + (info.param.compositor ? "Composited" : "NoCompositor");
}

// The program on both desktops, or on one.
inline auto OnBothDesktops(Program program)
{
    return ::testing::Values(WalkSetting{program, true}, WalkSetting{program, false});
}
inline auto OnDesktop(Program program, bool compositor)
{
    return ::testing::Values(WalkSetting{program, compositor});
}

class ProgramWalk : public ::testing::TestWithParam<WalkSetting>
{
protected:
    void SetUp() override
    {
        UseCoreApplication();
        box = std::make_unique<ProgramSandbox>(GetParam().compositor, screenSize);
        ASSERT_TRUE(box->BinaryFound()) << "LUMARO_BIN names no program";
        ASSERT_TRUE(box->DisplayReady()) << "no private desktop";
        programPath = Wifi() ? CopyWifiProgram(*box) : box->program.filePath(QStringLiteral("Lumaro"));
        ASSERT_FALSE(programPath.isEmpty()) << "no copy of the Wi-Fi program";
        // The USB program films one demo camera unless a walk gives it another.
        env = box->Environment(Wifi() ? 0 : 1);
    }

    bool Wifi() const { return GetParam().program == Program::Wifi; }
    bool Composited() const { return GetParam().compositor; }

    // The simulated Wi-Fi camera (PNG frames unless `options` say otherwise) on `at` (0: a
    // free port); the program is sent to it.
    void StartCamera(const QStringList &options = {}, quint16 at = 0)
    {
        port = StartSimCamera(procs, at, options, &camera);
        ASSERT_NE(port, 0) << "the simulated camera did not start";
        env.insert(QStringLiteral("KAVIX_CAMERA"), QStringLiteral("127.0.0.1:%1").arg(port));
    }

    // For a walk over both programs: the Wi-Fi program's camera, 640 x 480 in JPEG (PNG frames
    // can stall on a loaded machine); the USB program films its demo camera.
    void StartWifiProgramsCamera()
    {
        if (Wifi())
            StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"),
                         QStringLiteral("640x480@15")});
    }

    // The program's environment with scripted V4L2 cameras (`cameras`, the fake library's
    // list) controlled through cameraDir; only the program gets them, the walk's tools see none.
    void ScriptedCameras(const QString &cameraDir, const QString &cameras, QProcessEnvironment &programEnv)
    {
        const QString lib = qEnvironmentVariable("FAKE_V4L2_LIB");
        ASSERT_TRUE(QFileInfo(lib).isFile()) << "FAKE_V4L2_LIB";
        env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QStringLiteral("0"));
        programEnv = env;
        programEnv.remove(QStringLiteral("OV_DEMO_CAMERAS"));
        programEnv.insert(QStringLiteral("LD_PRELOAD"), lib);
        programEnv.insert(QStringLiteral("FAKE_V4L2_DIR"), cameraDir);
        programEnv.insert(QStringLiteral("FAKE_V4L2_CAMERAS"), cameras);
    }

    // A desktop colour of its own: the window manager leaves the screen's root black.
    void PaintDesktop() const
    {
        RunTool(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#4070a0")}, env);
    }

    // Starts the program with the walk's environment, or with one only the program gets (the
    // tools the walk runs keep env), then waits until its main window and, when asked for, the
    // wheel show and stand still.
    void Launch(bool withWheel = true) { Launch(env, withWheel); }
    void Launch(const QProcessEnvironment &programEnv, bool withWheel = true)
    {
        program = procs.start(programPath, {}, programEnv);
        ASSERT_NE(program, nullptr) << "the program did not start";
        pid = program->processId();
        ASSERT_TRUE(WaitForWindows(pid, withWheel, env, windows, std::chrono::seconds(60)))
            << "the program's windows did not show";
        if (withWheel)
            ASSERT_EQ(windows.wheel.size(), QSize(160, 160)) << "the wheel (155 x 155 with a 5-pixel margin)";
    }

    // The wheel as Launch found it.
    Window Wheel() const { return {windows.wheelId, windows.wheel}; }

    // Waits for the annotation palette.
    void FindPalette()
    {
        ASSERT_TRUE(Poll([&] { return !(palette = FindWindow(pid, IsPalette, env)).first.isEmpty(); },
                         std::chrono::seconds(20)))
            << "no palette";
    }

    // Starts the program and waits for its windows, the palette when asked for, and the camera's
    // picture on the page (its last look kept as WALK-live.png).
    void LaunchToLivePicture(const QString &walk, bool withPalette = true)
    {
        ASSERT_NO_FATAL_FAILURE(Launch());
        if (withPalette)
            ASSERT_NO_FATAL_FAILURE(FindPalette());
        ASSERT_TRUE(WaitForLivePicture(windows.main, box->ShotPath(walk + QStringLiteral("-live.png")), env))
            << "no live picture";
    }

    // A walk's screenshot is kept as WALK-PROGRAM-DESKTOP-NAME.png where the walks keep their
    // screenshots: each pass of a walk keeps its own.
    QString WalkShotName(const QString &walk, const QString &name) const
    {
        return QStringLiteral("%1-%2-%3-%4.png")
            .arg(walk, Wifi() ? QLatin1String("wifi") : QLatin1String("usb"),
                 Composited() ? QLatin1String("composited") : QLatin1String("plain"), name);
    }

    // The screen now, kept under the walk's name.
    QImage WalkShot(const QString &walk, const QString &name) const
    {
        return KeptShot(WalkShotName(walk, name), *box, env);
    }

    // A screen the walk grabbed itself, kept as WalkShot keeps one.
    bool KeepWalkShot(const QImage &shot, const QString &walk, const QString &name) const
    {
        return shot.save(KeptShotPath(WalkShotName(walk, name), *box), "PNG");
    }

    // A work folder as a teacher's may be: lesson folders nested in their own, about 280 bytes
    // in all, with nothing a line could wrap at; the program is told to save there.
    void UseLongWorkFolder(QString &folder)
    {
        folder = box->home + QStringLiteral("/lessons");
        for (int i = 0; folder.toUtf8().size() < 275; ++i)
            folder += QStringLiteral("/Physics_Class_%1_Lesson_Recordings_And_Snapshots").arg(i);
        folder = folder.left(280);
        ASSERT_TRUE(QDir().mkpath(folder));
        QSettings ini(box->home + QStringLiteral("/.config/Lumaro/Lumaro.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("/Picture/Path"), folder);
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
        QFile::setPermissions(ini.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // The private screen's size; a walk sets another in its constructor.
    std::string screenSize = "1024x768";
    // Declared first, ended last: the processes end before their desktop.
    std::unique_ptr<ProgramSandbox> box;
    Processes procs;
    QProcessEnvironment env;
    QString programPath;
    QProcess *program = nullptr;
    qint64 pid = 0;
    QProcess *camera = nullptr;
    quint16 port = 0;
    ProgramWindows windows;
    Window palette;
};

} // namespace e2e
