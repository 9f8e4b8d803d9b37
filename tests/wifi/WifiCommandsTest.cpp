// Camera commands and the size list of the Wi-Fi link.
#include "WifiLinkFixture.h"

#include "WifiCommandQueue.h"
#include "WifiResolutionList.h"

#include <thread>

namespace {

using kavix_fake::Command;
using WifiCommands = WifiLinkFixture;

// Walks the whole call record and keeps overwriting, so the latest call of that function wins. A
// function that was not called gives an empty string, so a match with real text also shows that
// the call was made.
std::string lastArguments(const std::string &function)
{
    std::string found;
    for (const auto &c : KavixFake::calls())
        if (c.function == function)
            found = c.arguments;
    return found;
}

TEST(WifiResolutionList, PositionsRunFromTheLargestArea)
{
    // Row 1 of this table is 1920x1080, row 0 is 1280x720 and row 2 is 640x480, so positions 0, 1
    // and 2, by falling area, give rows 1, 0 and 2. A position outside that range gives -1.
    const auto bytes = tableBytes(kThreeRows);
    const WifiResolutionList list(bytes.data());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Row(0), 1);
    EXPECT_EQ(list.Row(1), 0);
    EXPECT_EQ(list.Row(2), 2);
    EXPECT_EQ(list.Row(3), -1);
    EXPECT_EQ(list.Row(-1), -1);
    // Frame sizes: a size no row has is taken as row 0.
    EXPECT_EQ(list.PositionOfSize({1920, 1080}), 0);
    EXPECT_EQ(list.PositionOfSize({1280, 720}), 1);
    EXPECT_EQ(list.PositionOfSize({800, 600}), 1);

    // Both rows hold 921600 pixels. With equal areas both positions answer row 0, so a row does
    // not always belong to a single position.
    const auto same = tableBytes({{1280, 720, 25}, {720, 1280, 25}});
    const WifiResolutionList equal(same.data());
    EXPECT_EQ(equal.Row(0), 0);
    EXPECT_EQ(equal.Row(1), 0);

    EXPECT_TRUE(WifiResolutionList(nullptr).IsEmpty());
    const unsigned char none[4] = {};
    EXPECT_TRUE(WifiResolutionList(none).IsEmpty());
}

TEST(WifiCommandQueue, FetchesCoalesceAndSizesKeepTheLatestPosition)
{
    qint64 nowMs = 0;
    // The queue takes its time from this function, so setting nowMs moves its clock and the
    // one-second limit is tested without waiting.
    WifiCommandQueue queue([&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs)); });
    EXPECT_TRUE(queue.Push({WifiCommand::FetchTable}));
    EXPECT_FALSE(queue.Push({WifiCommand::FetchTable})) << "already queued";
    // Both pushes are accepted, but the second replaces the first: one Take gives position 2 and
    // the next finds nothing.
    EXPECT_TRUE(queue.Push({WifiCommand::ChangeSize, {}, 1}));
    EXPECT_TRUE(queue.Push({WifiCommand::ChangeSize, {}, 2}));
    EXPECT_EQ(queue.Take(std::chrono::milliseconds(0))->code, int(WifiCommand::FetchTable));
    const auto size = queue.Take(std::chrono::milliseconds(0));
    EXPECT_EQ(size->position, 2);
    EXPECT_FALSE(queue.Take(std::chrono::milliseconds(0)));
    // The first fetch was pushed and taken at 0 ms, so having left the queue does not make room
    // for another yet: 900 ms is refused, exactly 1000 ms is accepted.
    nowMs = 900;
    EXPECT_FALSE(queue.Push({WifiCommand::FetchTable})) << "within a second of the last";
    nowMs = 1000;
    EXPECT_TRUE(queue.Push({WifiCommand::FetchTable}));

    // The waiting fetch uses one place, so kCapacity - 1 names fill the queue. Name changes do not
    // replace one another as sizes do.
    for (int i = 1; i < WifiCommandQueue::kCapacity; ++i)
        EXPECT_TRUE(queue.Push({WifiCommand::ChangeName, "n"}));
    EXPECT_FALSE(queue.Push({WifiCommand::Reboot})) << "full";
    // The queued fetch was not pushed out by the user's commands, nor they by it.
    EXPECT_EQ(queue.Take(std::chrono::milliseconds(0))->code, int(WifiCommand::FetchTable));
    // The Take above freed a place, so the refusal after Stop is not for want of room, and the
    // names still queued are no longer handed out.
    queue.Stop();
    EXPECT_FALSE(queue.Push({WifiCommand::Reboot}));
    EXPECT_FALSE(queue.Take(std::chrono::milliseconds(0)));
}

TEST_F(WifiCommands, ResultsOfNamePasswordAndReboot)
{
    open();
    // An empty password goes out as SendClearPass and reports 4. Each step waits for its own
    // result before the next command, so the index into results tells which command answered.
    ov->SetWifiPass(QString());
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], 4);
    EXPECT_EQ(callCount("SendClearPass"), 1);
    EXPECT_EQ(callCount("SendChangePass"), 0);

    ov->SetWifiName(QString::fromUtf8("教室 3"));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(lastArguments("SendChangeName"), "教室 3");

    KavixFake::setResult(Command::Pass, 0);
    ov->SetWifiPass(QStringLiteral("geheim"));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results[2], 0);

    // A negative answer is reported as 0, like the failed password change above.
    KavixFake::setResult(Command::Reboot, -1);
    ov->RequestReboot();
    ASSERT_TRUE(waitUntil([&] { return results.size() == 4; }));
    EXPECT_EQ(results[3], 0);
}

TEST_F(WifiCommands, NoCallWhileIdleAndNoListBeforeAFrame)
{
    open();
    EXPECT_EQ(ov->QueryResolutionCount(), 0);
    EXPECT_EQ(ov->GetCurrentFps(), 10);
    EXPECT_EQ(ov->GetResolutionSize(0), QSize(0, 0));
    EXPECT_EQ(ov->PositionToRow(0), -1);
    // Leaves time for a stray call to be recorded: the questions above must be answered without
    // asking the camera.
    settle(300);
    EXPECT_EQ(callNames(), std::vector<std::string>{"StartSocket"});
}

TEST_F(WifiCommands, SizeStepsThroughTheList)
{
    openWithList(kThreeRows);
    EXPECT_EQ(counts, std::vector<int>{3});
    EXPECT_EQ(ov->QueryResolutionCount(), 3);
    EXPECT_EQ(ov->PositionToRow(0), 1);
    EXPECT_EQ(ov->GetResolutionSize(2), QSize(640, 480));
    EXPECT_EQ(ov->GetResolutionSize(3), QSize(0, 0));

    // True means only that the change was accepted. Position and frame rate follow the camera's
    // answer, so they are read after the wait. The arguments go out as rate, width, height.
    EXPECT_TRUE(ov->SetResolution(2));
    ASSERT_TRUE(waitUntil([&] { return sizeChanges == 1; }));
    EXPECT_EQ(lastArguments("SendChangeFpsRes"), "30 640 480");
    EXPECT_EQ(link->CurrentPosition(), 2);
    EXPECT_EQ(ov->GetCurrentFps(), 30);

    // The current position, before the list's start and past its end: nothing is sent.
    EXPECT_FALSE(ov->SetResolution(2));
    EXPECT_FALSE(ov->SetResolution(-1));
    EXPECT_FALSE(ov->SetResolution(3));

    // The camera refuses this change, yet SetResolution returns true because the answer comes
    // later. The position stays at 2, and the settle gives a wrong size change time to show.
    KavixFake::setResult(Command::FpsRes, 0);
    EXPECT_TRUE(ov->SetResolution(0));
    ASSERT_TRUE(waitUntil([&] { return callCount("SendChangeFpsRes") == 2; }));
    settle(200);
    EXPECT_EQ(sizeChanges, 1);
    EXPECT_EQ(link->CurrentPosition(), 2);
    EXPECT_EQ(lastArguments("SendChangeFpsRes"), "15 1920 1080");
}

TEST_F(WifiCommands, TheFirstFrameAfterTheListGivesThePositionAsFound)
{
    const struct {
        QSize frame;
        int position;
    } cases[] = {{{1920, 1080}, 0}, {{1280, 720}, 1}, {{800, 600}, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame.width());
        KavixFake::reset();
        counts.clear();
        KavixFake::setTable(tableBytes(kThreeRows));
        open();
        // The first frame asks for the list; it or the next one finds the position.
        const auto jpeg = encoded(patternImage(c.frame.width(), c.frame.height()), "JPEG");
        for (int i = 0; i < 3; ++i)
            KavixFake::queueFrame(jpeg);
        ov->StartPreview();
        ASSERT_TRUE(waitUntil([&] { return link->CurrentPosition() != -1; }));
        EXPECT_EQ(link->CurrentPosition(), c.position);
        ov.reset();
    }
}

TEST_F(WifiCommands, PositionStaysUnknownWithoutAList)
{
    // Without a table the frames are still shown, but no count is announced and the frame rate
    // stays at its default of 10.
    KavixFake::setTable(std::nullopt);
    open();
    for (int i = 0; i < 3; ++i)
        KavixFake::queueFrame(encoded(patternImage(16, 16)));
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return frames() == 3; }));
    EXPECT_EQ(link->CurrentPosition(), -1);
    EXPECT_EQ(ov->GetCurrentFps(), 10);
    EXPECT_TRUE(counts.empty());
}

TEST_F(WifiCommands, ANameChangeBehindAHeldRebootIsKept)
{
    open();
    KavixFake::hold(Command::Reboot);
    ov->RequestReboot();
    ASSERT_TRUE(KavixFake::waitUntilHeld(Command::Reboot, std::chrono::seconds(10)));
    // The held reboot has already left the queue, so all 8 places are free: this name and seven
    // passwords fill them, and the name after those is refused.
    ov->SetWifiName(QStringLiteral("Lab 3"));
    for (int i = 1; i < WifiCommandQueue::kCapacity; ++i)
        ov->SetWifiPass(QStringLiteral("pw%1").arg(i));
    ov->SetWifiName(QStringLiteral("one too many"));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], 0) << "a full queue refuses at once";
    KavixFake::release();
    // One refusal, the reboot (5), the name (1) and seven passwords (2) make ten. The refusal
    // comes first because the others wait behind the held reboot.
    ASSERT_TRUE(waitUntil([&] { return results.size() == 10; }));
    EXPECT_EQ(results[1], 5);
    EXPECT_EQ(results[2], 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), 2), 7);
    EXPECT_EQ(lastArguments("SendChangeName"), "Lab 3");
}

TEST_F(WifiCommands, ClosingLetsTheRunningCommandEndFirst)
{
    open();
    KavixFake::hold(Command::Name);
    ov->SetWifiName(QStringLiteral("Lab"));
    ASSERT_TRUE(KavixFake::waitUntilHeld(Command::Name, std::chrono::seconds(10)));
    // Starts at -1 so that a thread that stored nothing cannot pass for a close that waited.
    std::atomic<int> closedWhileHeld{-1};
    // Released once the close waits for the command, or has closed the socket under it. The link
    // lives while its close waits, and a sound close closes nothing before the release.
    std::thread releaser([&, link = link] {
        // The main thread is blocked in the reset below while the command is held, so the release
        // has to come from this thread. The count is taken before the release, since a CloseSocket
        // after it is the expected one.
        waitByClock([&] { return callCount("CloseSocket") > 0 || link->CloseWaitsForCommand(); });
        closedWhileHeld.store(callCount("CloseSocket"));
        KavixFake::release();
    });
    ov.reset();
    releaser.join();
    EXPECT_EQ(closedWhileHeld.load(), 0) << "closed under a running command";
    const auto names = callNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "CloseSocket");
    EXPECT_EQ(callCount("CloseSocket"), 1);
}

} // namespace
