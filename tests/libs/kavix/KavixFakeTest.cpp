// The scriptable stand-in: what callers' unit tests rely on.
#include "KavixFake.h"
#include "KavixTestSupport.h"
#include "kavix.h"

#include <gtest/gtest.h>

#include <future>

using namespace kavix_fake;
using namespace kavixtest;
using namespace std::chrono_literals;

// Checks the fake from both its sides: KavixFake scripts frames, tables, results and holds, and
// the ordinary library calls must then answer as scripted. The script and the call log outlive a
// single test, so the fixture resets them before and after each one. Blocking is tested with the
// call on a second thread while the test thread releases or closes it.
class KavixFakeTest : public ::testing::Test {
protected:
    void SetUp() override { KavixFake::reset(); }
    void TearDown() override { KavixFake::reset(); }
};

TEST_F(KavixFakeTest, FramesTableResultsAndLog)
{
    EXPECT_EQ(Get_Frame(), nullptr);
    ASSERT_EQ(StartSocket(), 0);
    ASSERT_EQ(Http_Start(), 0);
    EXPECT_EQ(Http_Start(), -1);
    // Frames come out in the order queued: 3 bytes first, then one ten bytes over the capacity,
    // which is shortened, not dropped.
    KavixFake::queueFrame({1, 2, 3});
    KavixFake::queueFrame(std::vector<unsigned char>(KAVIX_FRAME_CAPACITY + 10, 7));
    EXPECT_EQ(frameCount(Get_Frame()), 3);
    EXPECT_EQ(frameCount(Get_Frame()), KAVIX_FRAME_CAPACITY) << "cut to the capacity";
    EXPECT_EQ(frameCount(Get_Frame()), 0);

    EXPECT_EQ(getResolutionParmas(), nullptr);
    // Each number takes four bytes, lowest first: one row, then 128 + 2 * 256 = 640, 224 + 256 =
    // 480 and a rate of 30.
    KavixFake::setTable(std::vector<unsigned char>{1, 0, 0, 0, 128, 2, 0, 0, 224, 1, 0, 0, 30, 0, 0, 0});
    const unsigned char *table = getResolutionParmas();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(readInt32(table + KAVIX_TABLE_ROW_OFFSET(0)), 640);
    // The scripted result wins over the table that is still set.
    KavixFake::setResult(Command::Table, 0);
    EXPECT_EQ(getResolutionParmas(), nullptr);

    KavixFake::setResult(Command::FpsRes, 0);
    EXPECT_EQ(SendChangeFpsRes(25, 1280, 720), 0);
    EXPECT_EQ(SendChangeName("Lab"), 1);
    Http_Stop();
    Http_Stop();
    // The refused second start is not counted, but the second stop is.
    EXPECT_EQ(KavixFake::httpStarts(), 1);
    EXPECT_EQ(KavixFake::httpStops(), 2);
    const auto calls = KavixFake::calls();
    const auto fpsres = std::find_if(calls.begin(), calls.end(), [](const Call &c) { return c.function == "SendChangeFpsRes"; });
    ASSERT_NE(fpsres, calls.end());
    EXPECT_EQ(fpsres->arguments, "25 1280 720");
    EXPECT_EQ(fpsres->thread, std::this_thread::get_id());
}

TEST_F(KavixFakeTest, HeldCommandWaitsForReleaseOrClose)
{
    ASSERT_EQ(StartSocket(), 0);
    KavixFake::hold(Command::Reboot);
    auto held = std::async(std::launch::async, [] { return SendReboot(); });
    // Releasing before the command is held would prove nothing, so the test waits for the hold
    // first.
    ASSERT_TRUE(KavixFake::waitUntilHeld(Command::Reboot, 10s));
    EXPECT_EQ(held.wait_for(50ms), std::future_status::timeout);
    KavixFake::release();
    ASSERT_EQ(held.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(held.get(), 1);

    KavixFake::hold(Command::Name);
    auto closed = std::async(std::launch::async, [] { return SendChangeName("Lab"); });
    ASSERT_TRUE(KavixFake::waitUntilHeld(Command::Name, 10s));
    CloseSocket();
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    // Closing ends a held command with -1, while the released one above finished with 1.
    EXPECT_EQ(closed.get(), -1);
    const auto calls = KavixFake::calls();
    const auto name = std::find_if(calls.begin(), calls.end(), [](const Call &c) { return c.function == "SendChangeName"; });
    ASSERT_NE(name, calls.end());
    EXPECT_NE(name->thread, std::this_thread::get_id());
}
