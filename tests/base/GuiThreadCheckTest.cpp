// The views' GUI-thread check: it stops every build the tests run in; a release build logs the
// first call off the GUI thread and refuses it.
#include "GuiThreadCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <thread>

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

bool offGuiThread(OffGuiThread action)
{
    bool onGui = true;
    std::thread([&] { onGui = CheckGuiThread("Entry", action); }).join();
    return onGui;
}

class GuiThreadCheck : public ::testing::Test
{
protected:
    int argc = 1;
    char name[8] = "check";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(GuiThreadCheck, TestBuildsStop)
{
    EXPECT_EQ(OffGuiThreadAction(), OffGuiThread::Stop);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(offGuiThread(OffGuiThread::Stop), "Entry called off the GUI thread");
}

TEST_F(GuiThreadCheck, ReleaseBuildsRefuseAndLogOnce)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    EXPECT_TRUE(CheckGuiThread("Entry", OffGuiThread::LogOnce));
    EXPECT_FALSE(offGuiThread(OffGuiThread::LogOnce));
    EXPECT_FALSE(offGuiThread(OffGuiThread::LogOnce));
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(g_messages.front().startsWith(QStringLiteral("Entry called off the GUI thread")));
}

} // namespace
