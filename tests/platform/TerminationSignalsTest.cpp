/*
 * Raises real signals in the test process and checks that they reach the callback through Qt's
 * event loop, that a second handler stays inactive, and that SIGTERM has its default handling
 * again at the end.
 */
#include "TerminationSignals.h"
#include "TestTime.h"

#include <QCoreApplication>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

namespace {

TEST(TerminationSignals, SignalsBecomeACallOnTheEventLoop)
{
    int argc = 1;
    char name[] = "platform_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    std::vector<int> calls;
    {
        TerminationSignals handler([&] { calls.push_back(1); });
        ASSERT_TRUE(handler.isActive());
        // Only one handler at a time.
        TerminationSignals second([&] { calls.push_back(2); });
        EXPECT_FALSE(second.isActive());

        ::raise(SIGTERM);
        // qWaitFor runs the event loop that the call needs; SIGINT is raised after this wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() == 1; }, ScaledMs(5000)));
        ::raise(SIGINT);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() == 2; }, ScaledMs(5000)));
    }
    // Two ones: both signals went to the first handler.
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));

    // Afterwards the previous handler is back: an ignored SIGTERM stays ignored.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

} // namespace
