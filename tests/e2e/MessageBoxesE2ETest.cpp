// The program's boxes about a long path, as a teacher meets them in both programs on openbox with
// and without a compositor: a recording asked for on a path longer than a recording may name
// cannot start, and its box stays on the screen with its button clear of the palette and the
// wheel, so the mouse closes it; in the USB program the box that names a recording's long file
// does the same. Judged from the program's windows on the screen; screenshots kept in
// LUMARO_SHOT_DIR. Every process is stopped by its pid.

#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QDir>
#include <QImage>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The wheel's menu row that starts and stops a camera recording (it asks for the file first).
constexpr int kRecordRow = 2;
const QRect kScreen(0, 0, 1024, 768);

// Where a window lies on the screen with its window manager's frame: its ancestor just below
// the root.
QRect OnScreen(const QString &id, const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    bool known = false;
    xcb_window_t w = id.toUInt(&known);
    if (!x.ok() || !known)
        return {};
    for (;;) {
        xcb_window_t parent = XCB_NONE;
        x.children(w, &parent);
        if (parent == XCB_NONE || parent == x.screen().root)
            break;
        w = parent;
    }
    return AbsoluteGeometry(QString::number(w), env);
}

// A window for a failure's message: its id, place, name, pid, types, and whether the window
// manager leaves it alone (override-redirect: menus and balloons).
QString Describe(const XServerLink &x, xcb_window_t w, const QProcessEnvironment &env)
{
    const WindowFacts facts = InspectWindow(QString::number(w), env);
    QString text = QStringLiteral("%1 %2,%3 %4x%5").arg(w).arg(facts.geometry.x()).arg(facts.geometry.y())
                       .arg(facts.geometry.width()).arg(facts.geometry.height());
    if (!facts.name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(facts.name);
    const QByteArray pid = x.property(w, x.atom("_NET_WM_PID"));
    if (pid.size() == sizeof(uint32_t)) {
        uint32_t n = 0;
        std::memcpy(&n, pid.constData(), sizeof n);
        text += QStringLiteral(" pid %1").arg(n);
    }
    const QByteArray types = x.property(w, x.atom("_NET_WM_WINDOW_TYPE"));
    for (qsizetype i = 0; i + qsizetype(sizeof(xcb_atom_t)) <= types.size(); i += sizeof(xcb_atom_t)) {
        xcb_atom_t t;
        std::memcpy(&t, types.constData() + i, sizeof t);
        const auto name = XServerLink::own(xcb_get_atom_name_reply(x.c(), xcb_get_atom_name(x.c(), t), nullptr));
        if (name)
            text += QLatin1Char(' ') + QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                             xcb_get_atom_name_name_length(name.get()));
    }
    const auto a = XServerLink::own(xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), w), nullptr));
    if (!a)
        text += QStringLiteral(" (gone)");
    else if (a->override_redirect)
        text += QStringLiteral(" override-redirect");
    return text;
}

// The window taken for a box, then the viewable windows that hold a point of the screen, from
// the top of the stack down: each top-level window (a frame of the window manager or a window of
// its own) with the windows inside it, to tell which one covers the box's button.
QString StackAt(const QString &box, QPoint at, const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return QStringLiteral("no X server");
    const auto viewable = [&](xcb_window_t w) {
        const auto a = XServerLink::own(xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), w), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    };
    QString out = QStringLiteral("the box: ") + Describe(x, box.toUInt(), env)
                  + QStringLiteral("; the windows there, from the top:");
    const std::vector<xcb_window_t> top = x.children(x.screen().root); // bottom first
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (!viewable(*it) || !InspectWindow(QString::number(*it), env).geometry.contains(at))
            continue;
        out += QStringLiteral("\n  ") + Describe(x, *it, env);
        const std::function<void(xcb_window_t, int)> inside = [&](xcb_window_t w, int depth) {
            for (xcb_window_t child : x.children(w))
                if (viewable(child) && depth < 3) {
                    out += QStringLiteral("\n    ") + QString(depth * 2, QLatin1Char(' ')) + Describe(x, child, env);
                    inside(child, depth + 1);
                }
        };
        inside(*it, 0);
    }
    return out;
}

class MessageBoxesE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
        PaintDesktop();
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(FindPalette());
        ASSERT_TRUE(WaitForLivePicture(windows.main, box->FilePath(QStringLiteral("live.png")), env, 60s))
            << "no camera picture";
    }

    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("message-boxes"), name);
    }

    // A folder of the sandbox whose path is `length` bytes long, made of names of nearly 200
    // characters without a blank, a hyphen or a slash (nothing a box could wrap at).
    QString LongFolder(int length)
    {
        QString folder = box->FilePath(QStringLiteral("lessons"));
        for (int i = 0; folder.size() + 1 < length; ++i)
            folder += (QLatin1Char('/') + QStringLiteral("Lesson_Recordings_Of_The_Physics_Class").repeated(5)
                       + QString::number(i))
                          .left(length - folder.size());
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    // The box the program shows next, not among before; empty when none shows.
    QString NextWindow(const QStringList &before)
    {
        QString shown;
        Poll([&] { return !(shown = NewBoxWindow(pid, before, env)).isEmpty(); }, 20s);
        return shown;
    }

    // A box of the program on the screen, frame and all, whose button at `button` (from its own
    // top-left corner) lies on top and closes it.
    void ExpectOnTheScreenAndClosedByItsButton(const QString &id, const std::function<QPoint(QRect)> &button,
                                               const QString &name)
    {
        Shot(name);
        const QRect framed = OnScreen(id, env);
        EXPECT_TRUE(kScreen.contains(framed)) << "the box lies at " << framed.x() << "," << framed.y() << " "
                                              << framed.width() << " x " << framed.height();
        const QRect own = AbsoluteGeometry(id, env);
        const QPoint at = own.topLeft() + button(own);
        ASSERT_TRUE(kScreen.contains(at)) << "the button is off the screen";
        // The hand goes to the button first, as a user's does: a balloon of the toolbar it leaves
        // goes with it.
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}, env);
        EXPECT_TRUE(Poll([&] { return OnTopAt(id, at, env); }, 10s))
            << "another window covers the box's button at " << at.x() << "," << at.y() << "; "
            << StackAt(id, at, env).toStdString();
        Click(at, env);
        EXPECT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(id); }, 10s)) << "the button did not close the box";
    }
};

TEST_P(MessageBoxesE2E, ARecordingThatCannotStartOnALongPathGivesABoxTheMouseCloses)
{
    const QString path = LongFolder(300) + QStringLiteral("/clip.mp4");
    ASSERT_GT(path.toUtf8().size(), 259) << "a path a recording may name";
    const QStringList before = WindowIds(pid, env);
    const auto asked = [&] { return NewWindowShown(pid, before, env); };
    ASSERT_TRUE(MenuEntryUntil(Wheel(), kRecordRow, asked, env)) << "no save dialog";
    ASSERT_TRUE(AnswerSaveDialog(pid, before, path, env)) << "the dialog took no keys";
    // The dialog goes; the box comes.
    ASSERT_TRUE(Poll([&] { return NewBoxWindow(pid, before, env).isEmpty(); }, 20s)) << "the dialog stayed";
    const QString message = NextWindow(before);
    ASSERT_FALSE(message.isEmpty()) << "no box";
    EXPECT_FALSE(QFileInfo::exists(path));
    // The toolkit's box: its button at its lower right corner.
    ExpectOnTheScreenAndClosedByItsButton(message, [](QRect own) { return QPoint(own.width() - 50, own.height() - 22); },
                                          QStringLiteral("cannot-start"));
}

// Only the USB program names the file when a recording stops.
using SavedRecordingBoxE2E = MessageBoxesE2E;

TEST_P(SavedRecordingBoxE2E, TheBoxThatNamesALongRecordingsFileStaysOnTheScreen)
{
    const QString path = LongFolder(240) + QStringLiteral("/clip.mp4");
    ASSERT_LE(path.toUtf8().size(), 259) << "a path a recording may name";
    ASSERT_TRUE(StartMenuRecording(pid, Wheel(), path, env)) << "the recording did not start";
    const QStringList recording = WindowIds(pid, env);
    ASSERT_TRUE(MenuEntryUntil(Wheel(), kRecordRow, [&] { return !NewBoxWindow(pid, recording, env).isEmpty(); }, env))
        << "no box after the stop";
    const QString saved = NewBoxWindow(pid, recording, env);
    // The program's one-line box: its OK button at the right, 65 pixels down, 20 high.
    ExpectOnTheScreenAndClosedByItsButton(saved, [](QRect own) { return QPoint(own.width() - 35, 75); },
                                          QStringLiteral("saved"));
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, MessageBoxesE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, MessageBoxesE2E, OnBothDesktops(Program::Wifi), WalkName);
INSTANTIATE_TEST_SUITE_P(UsbDesktops, SavedRecordingBoxE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
