// The programs read their language package on a thread of their own while the toolkit starts.
// On a loaded machine the read can end before the application object exists; the toolkit must
// still take the thread that makes the application as its main thread, else the application's
// event filters see none of that thread's events (a drag out of a window follows the pointer
// through one and hung at its first position). A probe process starts that way (the toolkit
// picks its main thread once per process) and reports what its filter saw.
#include "TestTime.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(StartupThread, AnApplicationFilterSeesTheEventsAfterTheLanguageReadEndedFirst)
{
    const QString probe = qEnvironmentVariable("STARTUP_THREAD_PROBE");
    ASSERT_FALSE(probe.isEmpty()) << "STARTUP_THREAD_PROBE";
    const QString package = qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(probe, {package});
    ASSERT_TRUE(p.waitForStarted(ScaledMs(10000)));
    ASSERT_TRUE(p.waitForFinished(ScaledMs(30000))) << "the probe did not end";
    EXPECT_EQ(p.readAllStandardOutput().trimmed().toStdString(), "SEEN");
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}
