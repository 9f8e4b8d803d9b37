// A new user's first start of the real program (an account without a Documents folder), then
// the settings dialog from the wheel's menu and its folder picker, as a teacher opens them:
// the pictures folder is there, open to the user only, before anything is asked; the picker
// opens above the settings dialog (which stays on top) and holds the keyboard. Every process
// started is stopped by its pid.
#include "ProgramWalk.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The client windows from the bottom of the stack to the top, as the window manager keeps them.
QList<quint64> StackingOrder(const QProcessEnvironment &env)
{
    QList<quint64> out;
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x600003, 0x800007"
    const QString line = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, env);
    for (const QString &id : line.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << id.trimmed().toULongLong(nullptr, 16);
    return out;
}

// The settings dialog: 400 wide at least and more than 500 high.
bool IsSettingsDialog(const QRect &g)
{
    return g.width() >= 400 && g.width() < 600 && g.height() >= 515 && g.height() < 700;
}

// The wheel's menu in a program with one camera: screen and camera recording, the two scans,
// exposure, focus, the language list, then the settings.
constexpr int kSettingsRow = 8;

using FirstStartE2E = ProgramWalk;

TEST_P(FirstStartE2E, PicturesFolderIsMadeAndTheFolderPickerStandsAboveTheSettings)
{
    const QString documents = box->home + QStringLiteral("/Documents");
    ASSERT_FALSE(QFileInfo::exists(documents)) << "not a fresh account";
    ASSERT_NO_FATAL_FAILURE(Launch());

    const QFileInfo pictures(documents + QStringLiteral("/ovard files"));
    EXPECT_TRUE(pictures.isDir()) << "no pictures folder after the first start";
    const auto openToOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(pictures.permissions() & openToOthers, QFile::Permissions()) << "the new folder is open to others";

    Window settings;
    ASSERT_TRUE(MenuEntryUntil(
        Wheel(), kSettingsRow, [&] { return !(settings = FindWindow(pid, IsSettingsDialog, env)).first.isEmpty(); },
        env))
        << "no settings dialog";

    // Its folder group's browse button, at the right end of the folder line.
    const QStringList before = WindowIds(pid, env);
    QString picker;
    for (int press = 0; press < 3 && picker.isEmpty(); ++press) {
        Click(settings.second.topLeft() + QPoint(30 + 288 + 25, 75 + 30 + 15), env);
        Poll([&] { return !(picker = NewWindow(pid, before, env)).isEmpty(); }, 10s);
    }
    ASSERT_FALSE(picker.isEmpty()) << "the browse button opened nothing";

    // Above the settings dialog, where its buttons can be reached, and holding the keyboard.
    int pickerAt = -1, settingsAt = -1;
    EXPECT_TRUE(Poll(
        [&] {
            const QList<quint64> order = StackingOrder(env);
            pickerAt = int(order.indexOf(picker.toULongLong()));
            settingsAt = int(order.indexOf(settings.first.toULongLong()));
            return pickerAt >= 0 && settingsAt >= 0 && pickerAt > settingsAt;
        },
        10s))
        << "the folder picker lies under the settings dialog (" << pickerAt << " below " << settingsAt << ")";
    EXPECT_TRUE(Poll([&] { return FocusedWindow(env) == picker; }, 10s)) << "the picker takes no keys";

    // Escape cancels it; the settings dialog stays.
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}, env);
    EXPECT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(picker); }, 10s)) << "the picker stays";
    EXPECT_TRUE(WindowIds(pid, env).contains(settings.first));
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstStartE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
