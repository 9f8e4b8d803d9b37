// Runs the real program from a program folder of its own, with its own home and runtime
// folders, and ends it the way a user or the system would.

#include "E2EHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Bound of each wait for the program, stretched on a loaded machine as every bound (TestTime.h):
// a start still under way on a busy two-core machine took up to 20 s before the orderly exit.
constexpr std::chrono::milliseconds kBound = 60s;

int BoundMs()
{
    return int(Scaled(kBound).count());
}

class Sandbox
{
public:
    Sandbox()
    {
        const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
        program = QDir(root.filePath(QStringLiteral("program")));
        QDir().mkpath(program.path());
        QDir().mkpath(root.filePath(QStringLiteral("home")));
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &name : {QStringLiteral("Lumaro"), QStringLiteral("Lumaro_wifi"), QStringLiteral("lang.xml"),
                                    QStringLiteral("tql.png"), QStringLiteral("tql.ico"), QStringLiteral("libZelcor.so")}) {
            const QString from = bin.dir().filePath(name);
            if (QFile::exists(from))
                QFile::copy(from, program.filePath(name));
        }
    }

    ~Sandbox()
    {
        // Whatever still runs is stopped by its pid.
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
        }
    }

    QString runtime() const { return root.filePath(QStringLiteral("run")); }
    // The user's own settings, and the shared file beside the program that only starts a new user.
    QString ini() const { return root.filePath(QStringLiteral("home/.config/Lumaro/Lumaro.ini")); }
    QString shared() const { return program.filePath(QStringLiteral("Lumaro.ini")); }
    QString lockFile() const { return QDir(runtime()).filePath(QStringLiteral("Lumaro.exe.lock")); }

    // On `display` when given, else offscreen.
    QProcess *start(const QString &locale = QStringLiteral("en_US.UTF-8"), const QString &program = QStringLiteral("Lumaro"),
                    const QString &cameras = QStringLiteral("1"), const QString &display = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &key : env.keys())
            if (key.startsWith(QLatin1String("LC_")) || key == QLatin1String("LANG") || key == QLatin1String("LANGUAGE"))
                env.remove(key);
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("OV_DEMO_CAMERAS"), cameras);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        processes.push_back(std::make_unique<QProcess>());
        QProcess *p = processes.back().get();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(root.path());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(this->program.filePath(program), {});
        EXPECT_TRUE(p->waitForStarted(BoundMs()));
        return p;
    }

    // True once `p` holds the single-instance lock (its pid is in the lock file).
    bool waitForLock(QProcess *p) const
    {
        const auto deadline = std::chrono::steady_clock::now() + Scaled(kBound);
        const QByteArray pid = QByteArray::number(p->processId());
        while (std::chrono::steady_clock::now() < deadline) {
            QFile f(lockFile());
            if (f.open(QIODevice::ReadOnly) && f.readLine().trimmed() == pid)
                return true;
            if (p->state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }

    // Sends `signal` to `p` and returns its exit code, or -1 when it did not end normally in time.
    static int stop(QProcess *p, int signal)
    {
        ::kill(static_cast<pid_t>(p->processId()), signal);
        if (!p->waitForFinished(BoundMs()) || p->exitStatus() != QProcess::NormalExit)
            return -1;
        return p->exitCode();
    }

    QTemporaryDir root;
    QDir program;
    std::vector<std::unique_ptr<QProcess>> processes;
};

class StartupE2E : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "e2e_startup_test";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        ASSERT_TRUE(QFileInfo(QString::fromLocal8Bit(qgetenv("LUMARO_BIN"))).isExecutable());
    }
};

TEST_F(StartupE2E, InterruptEndsOrderlyAndKeepsTheChosenLanguage)
{
    const struct
    {
        const char *ini;  // null: no settings file
        bool beside;      // the file lies beside the program, not in the user's config folder
        const char *locale;
        int signal;
        int lanuage;      // "/system/lanuage" written at exit
    } cases[] = {
        {nullptr, false, "ar_SA.UTF-8", SIGINT, -1},
        {nullptr, false, "en_GB.UTF-8", SIGTERM, 1},
        {nullptr, false, "zh_CN.UTF-8", SIGINT, 0},
        {"[system]\nlanuage=-1\n", false, "ko_KR.UTF-8", SIGINT, 9},
        {"[system]\nlanuage=13\n", false, "zh_CN.UTF-8", SIGTERM, 13},
        // A file without the key: no language is chosen, and 0 is saved.
        {"[Capture]\nAudioSel=-1\n", false, "ru_RU.UTF-8", SIGINT, 0},
        // The shared file starts a user who has none, and is left as it was.
        {"[system]\nlanuage=13\n", true, "zh_CN.UTF-8", SIGTERM, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.ini ? " with a settings file" : " without settings"));
        Sandbox box;
        if (c.ini) {
            const QString path = c.beside ? box.shared() : box.ini();
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        QProcess *p = box.start(QString::fromLatin1(c.locale));
        ASSERT_TRUE(box.waitForLock(p));
        EXPECT_EQ(Sandbox::stop(p, c.signal), 0);
        if (c.beside) {
            QFile f(box.shared());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray(c.ini));
        }
        ASSERT_TRUE(QFile::exists(box.ini()));
        QSettings written(box.ini(), QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("/system/lanuage")).toString(), QString::number(c.lanuage));
        EXPECT_TRUE(written.contains(QStringLiteral("/Picture/jpegquanlity")));
    }
}

TEST_F(StartupE2E, OneInstanceAtATimeAndAKilledOneLeavesNoBlock)
{
    Sandbox box;
    QProcess *first = box.start();
    ASSERT_TRUE(box.waitForLock(first));

    // The second start returns at once with 0 and writes nothing.
    QProcess *second = box.start();
    ASSERT_TRUE(second->waitForFinished(BoundMs()));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(box.ini()));

    // A first instance killed outright leaves its lock behind; the next start takes it over.
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(BoundMs()));
    EXPECT_TRUE(QFile::exists(box.lockFile()));
    QProcess *third = box.start();
    ASSERT_TRUE(box.waitForLock(third));
    EXPECT_EQ(Sandbox::stop(third, SIGTERM), 0);
    EXPECT_TRUE(QFile::exists(box.ini()));
}

// The box asking for the camera runs before the main loop; a polite kill still ends the
// program, as its close box would, with nothing written.
TEST_F(StartupE2E, ATerminationSignalEndsTheNoCameraBox)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Sandbox box;
        QProcess *p = box.start(QStringLiteral("en_US.UTF-8"), QStringLiteral("Lumaro"), QStringLiteral("0"));
        ASSERT_TRUE(box.waitForLock(p));
        EXPECT_EQ(Sandbox::stop(p, signal), 0);
        EXPECT_FALSE(QFile::exists(box.ini()));
    }
}

TEST_F(StartupE2E, TheWifiProgramStartsWithoutACameraAndSharesTheLock)
{
    Sandbox box;
    QProcess *wifi = box.start(QStringLiteral("en_US.UTF-8"), QStringLiteral("Lumaro_wifi"), QStringLiteral("0"));
    ASSERT_TRUE(box.waitForLock(wifi));
    // Both programs share one lock: the USB program does not start beside it.
    QProcess *usb = box.start();
    ASSERT_TRUE(usb->waitForFinished(BoundMs()));
    EXPECT_EQ(usb->exitCode(), 0);
    EXPECT_EQ(wifi->state(), QProcess::Running);
    EXPECT_EQ(Sandbox::stop(wifi, SIGINT), 0);
    ASSERT_TRUE(QFile::exists(box.ini()));
    EXPECT_TRUE(QSettings(box.ini(), QSettings::IniFormat)
                    .value(QStringLiteral("/Picture/Path"))
                    .toString()
                    .endsWith(QStringLiteral("/Documents/telvo files")));
}

TEST_F(StartupE2E, OpensMaximisedOnAnXScreen)
{
    Sandbox box;
    const QString shot = box.root.filePath(QStringLiteral("shot.png"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), box.root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.root.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.runtime());
    env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    // The script stretches its own bounds by the same scale (the variable is passed on).
    const QString bound = QString::number(Scaled(kBound).count() / 1000);
    run.start(QString::fromLocal8Bit(qgetenv("LUMARO_SOURCE_DIR")) + QStringLiteral("/tools/xvfb-shot"),
              {QStringLiteral("-o"), shot, QStringLiteral("-t"), bound, QStringLiteral("-p"), bound,
               QStringLiteral("-s"), QStringLiteral("0.5"), QStringLiteral("-n"), QStringLiteral("--"),
               box.program.filePath(QStringLiteral("Lumaro"))});
    ASSERT_TRUE(run.waitForStarted(BoundMs()));
    if (!run.waitForFinished(4 * BoundMs())) {
        ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
        run.waitForFinished(10000);
        FAIL() << "xvfb-shot did not finish";
    }
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    const std::string err = run.readAllStandardError().toStdString();
    ASSERT_EQ(run.exitCode(), 0) << out.toStdString() << err;
    // No window manager on the virtual screen: the window itself covers the work area.
    EXPECT_TRUE(out.contains(QStringLiteral("window \"Pravix\": 1024x768+0+0"))) << out.toStdString();
    EXPECT_EQ(QImage(shot).size(), QSize(1024, 768));
    // xvfb-shot ends the program politely and waits for its end, so it saved its settings.
    EXPECT_TRUE(QFile::exists(box.ini())) << err;
}

TEST_F(StartupE2E, TheWheelOpensTheDirectoryPageWithTheWorkFolderThumbnails)
{
    Sandbox box;
    ASSERT_TRUE(QFile::exists(box.program.filePath(QStringLiteral("libZelcor.so"))));
    const QDir work(box.root.filePath(QStringLiteral("work")));
    ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("lesson one"))));
    // Flat colours seen nowhere else on the screen: their thumbnails show in the shot.
    const QColor colours[] = {QColor(17, 201, 143), QColor(201, 47, 160)};
    const QString names[] = {QStringLiteral("green board.png"), QStringLiteral("notes.png")};
    for (int i = 0; i < 2; ++i) {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(colours[i]);
        ASSERT_TRUE(picture.save(work.filePath(names[i])));
    }
    {
        QSettings ini(box.ini(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("/system/lanuage"), 1);
        ini.setValue(QStringLiteral("/Picture/Path"), work.path());
    }

    PrivateDisplay display("1024x768", true, true);
    ASSERT_TRUE(display.Ready());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.Display()));
    QProcess *program = box.start(QStringLiteral("en_US.UTF-8"), QStringLiteral("Lumaro"), QStringLiteral("1"),
                                  env.value(QStringLiteral("DISPLAY")));
    e2e::ProgramWindows found;
    ASSERT_TRUE(e2e::WaitForWindows(program->processId(), true, env, found, kBound));

    // The directory sector lies left of the wheel's centre; the window is the wheel plus a
    // 5 pixel margin, its ring of sectors 55 of 155 wheel units out.
    const int side = found.wheel.width() - 5;
    const QPoint directory = found.wheel.topLeft() + QPoint(side / 2 - 55 * side / 155, side / 2);
    const QString shot = box.root.filePath(QStringLiteral("shot.png"));
    const auto shown = [&](const QColor &c) {
        const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
        int near = 0;
        for (int y = 0; y < screen.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
            for (int x = 0; x < screen.width(); ++x)
                near += qAbs(qRed(line[x]) - c.red()) < 8 && qAbs(qGreen(line[x]) - c.green()) < 8
                        && qAbs(qBlue(line[x]) - c.blue()) < 8;
        }
        return near;
    };
    // A thumbnail of a 4:3 picture at 128 pixels is 128 x 96; most of it must show.
    const auto bothShown = [&] {
        e2e::Grab(shot, env);
        return shown(colours[0]) > 128 * 96 / 2 && shown(colours[1]) > 128 * 96 / 2;
    };
    // A click that comes before the wheel takes input is lost; clicking the page's sector
    // again is harmless. Thumbnails decode on the library's own threads: polled, bounded.
    bool seen = false;
    for (int attempt = 0; attempt < 4 && !seen; ++attempt) {
        e2e::Click(directory, env);
        e2e::Xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}, env);
        seen = e2e::Poll(bothShown, 20s);
    }
    EXPECT_TRUE(seen);

    // Kept for the documentation when asked for.
    if (const QString keep = QString::fromLocal8Bit(qgetenv("LUMARO_E2E_KEEP_SHOT")); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(shot, keep);
    }
    ASSERT_EQ(QImage(shot).size(), QSize(1024, 768));
    for (const QColor &c : colours)
        EXPECT_GT(shown(c), 128 * 96 / 2) << qPrintable(c.name());

    // A double click on a thumbnail opens the viewer over the page, a double click on the
    // viewer closes it and the thumbnails show again: the page's windows must not lie over
    // the viewer and take its clicks.
    const auto doubleClick = [&](QPoint at) {
        ASSERT_TRUE(e2e::DoubleClick(at, env)) << "the double click was not taken";
        e2e::Xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}, env);
    };
    QRect thumb;
    {
        const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.pixelColor(x, y) == colours[0])
                    thumb |= QRect(x, y, 1, 1);
    }
    ASSERT_FALSE(thumb.isEmpty());
    const auto viewerShown = [&] {
        e2e::Grab(shot, env);
        return shown(colours[0]) > 400 * 300 && shown(colours[1]) == 0;
    };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        doubleClick(thumb.center());
        opened = e2e::Poll(viewerShown, 20s);
    }
    ASSERT_TRUE(opened) << "the viewer did not open";
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        doubleClick(QPoint(512, 400));
        closed = e2e::Poll([&] { return bothShown() && shown(colours[0]) < 400 * 300; }, 20s);
    }
    EXPECT_TRUE(closed) << "the viewer stayed over the directory page";
    EXPECT_EQ(Sandbox::stop(program, SIGTERM), 0);
}

} // namespace
