#pragma once
// Helpers of the end-to-end tests: processes stopped by their pid, bounded polls, short tool
// runs, and the screen and its windows as the private X server tells them.
#include "DoubleClick.h"
#include "PrivateDisplay.h"
#include "ScreenGrab.h"
#include "TestTime.h"
#include "XServerLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace e2e {

class Processes
{
public:
    ~Processes()
    {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            QProcess *p = it->get();
            if (p->state() == QProcess::NotRunning)
                continue;
            ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
            if (!p->waitForFinished(ScaledMs(10000))) {
                ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
        }
    }
    QProcess *start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        list.push_back(std::make_unique<QProcess>());
        QProcess *p = list.back().get();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        return p->waitForStarted(ScaledMs(10000)) ? p : nullptr;
    }
    std::vector<std::unique_ptr<QProcess>> list;
};

// Runs a short command to its end (bounded, scaled as Poll is) and returns its output.
inline QString RunTool(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                       std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(int(Scaled(bound).count()))) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Polls until done holds or the bound (scaled, TestTime.h) passes.
inline bool Poll(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + Scaled(bound);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(100);
    }
    return true;
}

inline QStringList Pictures(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// What xwininfo reports of a window: its name and where its own area lies on the screen,
// below a window manager's title bar (xdotool's geometry counts the title bar twice).
struct WindowFacts
{
    QString name;
    QRect geometry;
};
inline WindowFacts InspectWindow(const QString &id, const QProcessEnvironment &env)
{
    WindowFacts out;
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    bool known = false;
    const xcb_window_t w = id.toUInt(&known);
    if (!x.ok() || !known)
        return out;
    const auto geometry = XServerLink::own(xcb_get_geometry_reply(x.c(), xcb_get_geometry(x.c(), w), nullptr));
    if (!geometry)
        return out;
    // The outer corner, border included, on the root window.
    const auto at = XServerLink::own(xcb_translate_coordinates_reply(
        x.c(),
        xcb_translate_coordinates(x.c(), w, geometry->root, int16_t(-geometry->border_width),
                                  int16_t(-geometry->border_width)),
        nullptr));
    if (!at)
        return out;
    out.geometry = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    const QByteArray wide = x.property(w, x.atom("_NET_WM_NAME"));
    out.name = wide.isEmpty() ? QString::fromLatin1(x.property(w, XCB_ATOM_WM_NAME)) : QString::fromUtf8(wide);
    return out;
}

inline QRect AbsoluteGeometry(const QString &id, const QProcessEnvironment &env)
{
    return InspectWindow(id, env).geometry;
}

// The ids of a process's visible (viewable) windows, by their _NET_WM_PID, each level of the window
// tree before the next one below it.
inline QStringList WindowIds(qint64 pid, const QProcessEnvironment &env)
{
    QStringList out;
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return out;
    const xcb_atom_t pidAtom = x.atom("_NET_WM_PID");
    const std::function<void(xcb_window_t)> walk = [&](xcb_window_t parent) {
        const std::vector<xcb_window_t> children = x.children(parent);
        for (xcb_window_t w : children) {
            const QByteArray owner = x.property(w, pidAtom);
            uint32_t ownerPid = 0;
            if (owner.size() != sizeof ownerPid)
                continue;
            std::memcpy(&ownerPid, owner.constData(), sizeof ownerPid);
            if (ownerPid != uint32_t(pid))
                continue;
            const auto attributes = XServerLink::own(
                xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), w), nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                out.append(QString::number(w));
        }
        for (xcb_window_t w : children)
            walk(w);
    };
    walk(x.screen().root);
    return out;
}

// The visible windows of a process, by X window id, with their own areas on the screen.
inline QList<std::pair<QString, QRect>> VisibleWindows(qint64 pid, const QProcessEnvironment &env)
{
    QList<std::pair<QString, QRect>> out;
    for (const QString &id : WindowIds(pid, env))
        out.append({id, AbsoluteGeometry(id, env)});
    return out;
}

using Window = std::pair<QString, QRect>;

// The first visible window of a process whose geometry fits; an empty one when none does.
inline Window FindWindow(qint64 pid, const std::function<bool(const QRect &)> &fits, const QProcessEnvironment &env)
{
    for (const Window &w : VisibleWindows(pid, env))
        if (fits(w.second))
            return w;
    return {};
}

inline QString Xdotool(const QStringList &args, const QProcessEnvironment &env)
{
    return RunTool(QStringLiteral("xdotool"), args, env);
}

// A click; what it brings about is waited for by what shows.
inline void Click(QPoint at, const QProcessEnvironment &env)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")},
            env);
}

// A pen stroke along the middle of `row`: a press near its left end, six moves slow enough for
// the stroke filter, a release near its right end; what it draws is waited for by what shows.
inline void Stroke(const QRect &row, const QProcessEnvironment &env)
{
    QStringList drag{QStringLiteral("mousemove"), QString::number(row.left() + 10), QString::number(row.center().y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 6; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(row.left() + 10 + (row.width() - 20) * i / 6)
             << QString::number(row.center().y() + (i % 2));
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    Xdotool(drag, env);
}

// The screen as a picture file: a PNG compressed lightly, since the walks read it back at once.
inline void Grab(const QString &file, const QProcessEnvironment &env)
{
    GrabScreen(env.value(QStringLiteral("DISPLAY"))).save(file, "PNG", 80);
}

// Whether the window `id` is what lies on top at `at` and takes a click there: the pointer is
// moved there and the screen's window under it (a window manager's frame holds the window) is
// asked for, as the X server picks where a click goes.
inline bool OnTopAt(const QString &id, QPoint at, const QProcessEnvironment &env)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}, env);
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    bool known = false;
    const xcb_window_t wanted = id.toUInt(&known);
    if (!x.ok() || !known)
        return false;
    const auto pointer = XServerLink::own(
        xcb_query_pointer_reply(x.c(), xcb_query_pointer(x.c(), x.screen().root), nullptr));
    if (!pointer || pointer->child == XCB_NONE)
        return false;
    const std::function<bool(xcb_window_t)> holds = [&](xcb_window_t w) {
        if (w == wanted)
            return true;
        for (xcb_window_t child : x.children(w))
            if (holds(child))
                return true;
        return false;
    };
    return holds(pointer->child);
}

// A click at `at` once the window `id` lies on top there and takes it: a full-screen layer that
// took the press before may lie over it for a while. The pointer comes from beside the spot, as
// a hand does (the Wi-Fi program's layer lifts the toolbars at the pointer's moves). False, and
// no click, when the window did not come on top within the bound.
inline bool ClickOnTop(const QString &id, QPoint at, const QProcessEnvironment &env,
                       std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto onTop = [&] {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x() + 3), QString::number(at.y())}, env);
        return OnTopAt(id, at, env);
    };
    if (!Poll(onTop, bound))
        return false;
    Click(at, env);
    return true;
}

// The wheel: a small square top-level window.
inline bool IsWheel(const QRect &g)
{
    return g.width() > 100 && g.width() < 200 && std::abs(g.width() - g.height()) < 10;
}

// The annotation palette: a tall narrow window of the program.
inline bool IsPalette(const QRect &g)
{
    return g.width() > 100 && g.width() < 300 && g.height() > 300 && g.height() < 500;
}

// A window of the process that shows and was not among before; empty while there is none.
inline QString NewWindow(qint64 pid, const QStringList &before, const QProcessEnvironment &env)
{
    for (const QString &id : WindowIds(pid, env))
        if (!before.contains(id))
            return id;
    return {};
}

// A window of the process not among before that is no balloon and no menu: a balloon shows and
// hides with the pointer, a menu goes with the click on its entry, either before it can be
// measured. Both are windows the window manager leaves alone (override-redirect), and are told
// apart so, not only by the type they say (the wheel's menu passed for the box); a box is managed.
inline QString NewBoxWindow(qint64 pid, const QStringList &before, const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return {};
    const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE");
    const std::array<xcb_atom_t, 4> passing = {x.atom("_NET_WM_WINDOW_TYPE_TOOLTIP"),
                                               x.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"),
                                               x.atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
                                               x.atom("_NET_WM_WINDOW_TYPE_MENU")};
    for (const QString &id : WindowIds(pid, env)) {
        if (before.contains(id))
            continue;
        const auto attributes = XServerLink::own(xcb_get_window_attributes_reply(
            x.c(), xcb_get_window_attributes(x.c(), xcb_window_t(id.toUInt())), nullptr));
        if (!attributes || attributes->override_redirect)
            continue;
        const QByteArray types = x.property(xcb_window_t(id.toUInt()), type);
        bool balloon = false; // or a menu
        for (qsizetype i = 0; i + qsizetype(sizeof(xcb_atom_t)) <= types.size(); i += sizeof(xcb_atom_t)) {
            xcb_atom_t t;
            std::memcpy(&t, types.constData() + i, sizeof t);
            balloon = balloon || std::find(passing.begin(), passing.end(), t) != passing.end();
        }
        if (!balloon)
            return id;
    }
    return {};
}

// True once a window of the process shows that was not among before.
inline bool NewWindowShown(qint64 pid, const QStringList &before, const QProcessEnvironment &env)
{
    return !NewWindow(pid, before, env).isEmpty();
}

// The window that takes the keys typed now: the client window (the one the window manager marks
// with WM_STATE) that holds the focus or holds the window that does; the focus window itself
// where none does; empty for no focus.
inline QString FocusedWindow(const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return {};
    const auto focus = XServerLink::own(xcb_get_input_focus_reply(x.c(), xcb_get_input_focus(x.c()), nullptr));
    if (!focus || focus->focus == XCB_NONE)
        return {};
    const xcb_atom_t wmState = x.atom("WM_STATE");
    for (xcb_window_t w = focus->focus; w != XCB_NONE;) {
        if (!x.property(w, wmState).isEmpty())
            return QString::number(w);
        xcb_window_t parent = XCB_NONE;
        x.children(w, &parent);
        w = parent;
    }
    return QString::number(focus->focus);
}

// The window of the process that was not among before and holds the keyboard now; empty when
// there is none.
inline QString NewFocusedWindow(qint64 pid, const QStringList &before, const QProcessEnvironment &env)
{
    const QString focus = FocusedWindow(env);
    return !focus.isEmpty() && !before.contains(focus) && WindowIds(pid, env).contains(focus) ? focus : QString();
}

// Waits until a window of the process that was not among before holds the keyboard: keys typed
// before a new dialog has the focus are lost on a busy machine. Its id; empty past the bound.
inline QString WaitForNewFocus(qint64 pid, const QStringList &before, const QProcessEnvironment &env,
                               std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    QString focus;
    Poll([&] { return !(focus = NewFocusedWindow(pid, before, env)).isEmpty(); }, bound);
    return focus;
}

// Types text into the box a press at `at` opens (a window of the process of its own) once the
// box holds the keyboard, until `shows` holds. A box may open without the keyboard: the press
// is given again, a little further into the box, up to `presses` times.
inline bool TypeIntoNewBox(qint64 pid, QPoint at, const QString &text, const std::function<bool()> &shows,
                           const QProcessEnvironment &env, int presses = 1)
{
    const QStringList before = WindowIds(pid, env);
    for (int press = 0; press < presses; ++press, at += QPoint(20, 6)) {
        Click(at, env);
        if (WaitForNewFocus(pid, before, env, std::chrono::seconds(10)).isEmpty())
            continue;
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, env);
        if (Poll(shows, std::chrono::seconds(10)))
            return true;
    }
    return false;
}

// Picks the menu entry `downs` rows down from the wheel's "more" sector (below its centre)
// until done holds. The keys go once the menu shows; a click a loaded machine did not take
// is given again, at most three times.
inline bool MenuEntryUntil(const Window &wheel, int downs, const std::function<bool()> &done,
                           const QProcessEnvironment &env)
{
    QStringList keys{QStringLiteral("key")};
    for (int i = 0; i < downs; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    const QPoint more = wheel.second.topLeft() + QPoint(77, 77 + 50);
    const qint64 pid = Xdotool({QStringLiteral("getwindowpid"), wheel.first}, env).trimmed().toLongLong();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QStringList before = WindowIds(pid, env);
        Click(more, env);
        if (!Poll([&] { return NewWindowShown(pid, before, env); }, std::chrono::seconds(8)))
            continue;
        Xdotool(keys, env);
        if (Poll(done, std::chrono::seconds(8)))
            return true;
    }
    return false;
}

// Types a full path into the save dialog the program opened (a window not among before) once it
// holds the keyboard, and accepts it; false when no such dialog took the focus.
inline bool AnswerSaveDialog(qint64 pid, const QStringList &before, const QString &path, const QProcessEnvironment &env)
{
    if (WaitForNewFocus(pid, before, env).isEmpty())
        return false;
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path}, env);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, env);
    return true;
}

// Starts a camera recording into path from the wheel's menu (its second entry asks for the
// file first); true once the file has bytes.
inline bool StartMenuRecording(qint64 pid, const Window &wheel, const QString &path, const QProcessEnvironment &env)
{
    const QStringList before = WindowIds(pid, env);
    // The dialog takes the focus; a window of the program that was not there before.
    const auto asked = [&] {
        const QString focus = FocusedWindow(env);
        return NewWindowShown(pid, before, env) || (!focus.isEmpty() && !before.contains(focus));
    };
    if (!MenuEntryUntil(wheel, 2, asked, env) || !AnswerSaveDialog(pid, before, path, env))
        return false;
    return Poll([&] { return QFileInfo(path).size() > 0; }, std::chrono::seconds(20));
}

// The title the program gives its main window; its other top-level windows (the full-screen
// mark layers, the wheel, the palette, tips) carry none of their own.
inline const QString &MainWindowTitle()
{
    static const QString title = QStringLiteral("Pravix");
    return title;
}

// The program's main window (by its title, its own area below a window manager's title bar)
// and, when asked for, the wheel; polled until both show and have stood still for a few polls
// (a window manager places and maximises the main window after it shows, and the wheel
// follows it), or the bound passes.
struct ProgramWindows
{
    QRect main;
    QString mainId;
    QRect wheel;
    QString wheelId;
};
inline bool WaitForWindows(qint64 pid, bool withWheel, const QProcessEnvironment &env, ProgramWindows &out,
                           std::chrono::milliseconds bound)
{
    int still = 0;
    return Poll(
        [&] {
            ProgramWindows now;
            for (const QString &id : WindowIds(pid, env)) {
                const WindowFacts w = InspectWindow(id, env);
                if (w.name == MainWindowTitle()) {
                    now.main = w.geometry;
                    now.mainId = id;
                }
                if (withWheel && IsWheel(w.geometry)) {
                    now.wheel = w.geometry;
                    now.wheelId = id;
                }
            }
            const bool found = now.main.width() >= 500 && (!withWheel || !now.wheel.isEmpty());
            still = found && now.main == out.main && now.wheel == out.wheel ? still + 1 : 0;
            out = now;
            return still >= 3;
        },
        bound);
}

// The test binary's own event loop object, made once.
inline void UseCoreApplication()
{
    static int argc = 1;
    static char name[] = "e2e_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The built program copied with its files into a folder of its own, beside a HOME and a runtime
// folder of its own, run on a private screen (1024 x 768 unless said) under a window manager,
// with or without a compositor.
class ProgramSandbox
{
public:
    explicit ProgramSandbox(bool compositor = true, const std::string &screen = "1024x768")
        : home(root.filePath(QStringLiteral("home"))), runtime(root.filePath(QStringLiteral("run"))),
          program(root.filePath(QStringLiteral("program"))), display(screen, compositor, true)
    {
        const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
        m_binFound = bin.isExecutable();
        if (!m_binFound)
            return;
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(program.path());
        for (const QString &file : {QStringLiteral("Lumaro"), QStringLiteral("lang.xml"), QStringLiteral("tql.png")})
            QFile::copy(bin.dir().filePath(file), program.filePath(file));
    }

    // Another file of the build beside the copied program (as an installation has it).
    bool CopyBesideProgram(const QString &name) const
    {
        const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
        return QFile::copy(bin.dir().filePath(name), program.filePath(name));
    }

    bool BinaryFound() const { return m_binFound; }
    bool DisplayReady() const { return display.Ready(); }
    void EndDisplay() { display.EndServer(); }
    // The desktop's compositing manager goes or comes while the program runs.
    void StopCompositor() { display.StopCompositor(); }
    bool StartCompositor() { return display.StartCompositor(); }
    // The window manager goes, or comes and takes the program's windows as they are.
    void StopWindowManager() { display.StopWindowManager(); }
    // A window manager that exits leaves its check window's id on the root: it is back only
    // once that window lives again (it holds the screen then), or a window shown before takes
    // no state requests from it.
    bool StartWindowManager()
    {
        if (!display.StartWindowManager())
            return false;
        return Poll(
            [&] {
                const XServerLink x(QString::fromStdString(display.Display()));
                if (!x.ok())
                    return false;
                const QByteArray check = x.property(x.screen().root, x.atom("_NET_SUPPORTING_WM_CHECK"));
                if (check.size() != sizeof(xcb_window_t))
                    return false;
                xcb_window_t w = 0;
                std::memcpy(&w, check.constData(), sizeof w);
                return bool(XServerLink::own(xcb_get_geometry_reply(x.c(), xcb_get_geometry(x.c(), w), nullptr)));
            },
            std::chrono::seconds(10));
    }
    QString FilePath(const QString &name) const { return root.filePath(name); }
    // Where a screenshot is kept: LUMARO_SHOT when set.
    QString ShotPath(const QString &name) const { return qEnvironmentVariable("LUMARO_SHOT", root.filePath(name)); }

    // The program's environment: this HOME, the private screen, the demo cameras asked for.
    QProcessEnvironment Environment(int demoCameras) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.Display()));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // A session bus where a desktop keeps one, and none there: without an address libdbus
        // starts a bus through the private display, which on a loaded machine holds the
        // program's first window (its accessibility bridge asks the bus) for tens of seconds.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QString::number(demoCameras));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        return env;
    }

    QTemporaryDir root;
    const QString home;
    const QString runtime;
    const QDir program;

private:
    PrivateDisplay display;
    bool m_binFound = false;
};

} // namespace e2e
