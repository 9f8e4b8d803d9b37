// The capture queue between the threads that file snapshots and the frame thread that serves
// them: order, the limit, and the synchronous capture's bounded wait.
#include "CaptureQueue.h"
#include "HandleTable.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

CamImageHolder smallFrame()
{
    const int size[2] = {8, 8};
    return CamImageHolder(ovCreateImage(size, 3, nullptr, -1, 0));
}

CaptureRequest request(int filer, int n)
{
    return {QStringLiteral("%1/%2").arg(filer).arg(n), false, {}, false, 0};
}

// Two threads file while the frame thread serves: each request is served once, each filer's
// in its own order, and a request is refused as full only while the limit waits.
TEST(CaptureQueue, FramesServeEveryRequestOnceInOrder)
{
    CaptureQueue queue;
    constexpr int kFilers = 2, kEach = 200;
    std::atomic<int> queued{0}, full{0};
    std::atomic<bool> filing{true};
    std::vector<std::vector<int>> served(kFilers);
    std::thread frames([&] {
        while (filing.load() || served[0].size() + served[1].size() < size_t(queued.load())) {
            const std::deque<CaptureRequest> due = queue.TakeDue();
            EXPECT_LE(due.size(), size_t(CaptureQueue::kLimit));
            for (const CaptureRequest &r : due)
                served[size_t(r.path.section(u'/', 0, 0).toInt())].push_back(r.path.section(u'/', 1).toInt());
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> filers;
    for (int f = 0; f < kFilers; ++f)
        filers.emplace_back([&, f] {
            for (int n = 0; n < kEach; ++n)
                switch (queue.File(request(f, n), [] { return true; })) {
                case CaptureQueue::Filed::Queued: ++queued; break;
                case CaptureQueue::Filed::Full: ++full; break;
                case CaptureQueue::Filed::NoPicture: ADD_FAILURE() << "refused while live"; break;
                }
        });
    for (std::thread &t : filers)
        t.join();
    filing.store(false);
    frames.join();

    EXPECT_EQ(queued.load() + full.load(), kFilers * kEach);
    for (const std::vector<int> &numbers : served)
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()) &&
                    std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
    EXPECT_EQ(int(served[0].size() + served[1].size()), queued.load());

    // Without frames the queue holds the limit and refuses the next.
    for (int n = 0; n < CaptureQueue::kLimit; ++n)
        ASSERT_EQ(queue.File(request(0, n), [] { return true; }), CaptureQueue::Filed::Queued);
    EXPECT_EQ(queue.File(request(0, 99), [] { return true; }), CaptureQueue::Filed::Full);
    EXPECT_EQ(int(queue.DropWaiting().size()), CaptureQueue::kLimit);
    EXPECT_TRUE(queue.TakeDue().empty());
    EXPECT_EQ(queue.File(request(0, 0), [] { return false; }), CaptureQueue::Filed::NoPicture);
    EXPECT_TRUE(queue.TakeDue().empty());
}

// The synchronous capture's wait ends with a frame's own copy, or at once when the picture
// goes, never only at its bound; a wait that ran out is not served afterwards.
TEST(CaptureQueue, SynchronousWaitEndsWithTheFrameOrItsLoss)
{
    const size_t handlesBefore = ov::HandleTable::instance().size();
    {
        CaptureQueue queue;
        const CamImageHolder frame = smallFrame();
        ASSERT_TRUE(frame);
        const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(Scaled(60s));
        struct Case {
            const char *what;
            bool drop; // the picture goes instead of a frame coming
            CaptureQueue::CloneWait expected;
        };
        for (const Case c : {Case{"frame", false, CaptureQueue::CloneWait::Served},
                             Case{"picture lost", true, CaptureQueue::CloneWait::NoFrame}}) {
            std::atomic<bool> done{false};
            CamImageHolder clone;
            CaptureQueue::CloneWait result{};
            const auto start = std::chrono::steady_clock::now();
            std::thread waiter([&] {
                const auto turn = queue.SyncTurn();
                result = queue.WaitForClone(bound, [] { return true; }, &clone);
                done.store(true);
            });
            // Until the waiter has asked (neither call waits for it).
            while (!done.load()) {
                c.drop ? (void)queue.DropWaiting() : queue.ServeClone(frame.get());
                std::this_thread::yield();
            }
            waiter.join();
            EXPECT_EQ(result, c.expected) << c.what;
            EXPECT_LT(std::chrono::steady_clock::now() - start, bound / 2) << c.what;
            EXPECT_EQ(bool(clone), !c.drop) << c.what;
            EXPECT_NE(clone.get(), frame.get()) << c.what;
        }

        CamImageHolder late;
        EXPECT_EQ(queue.WaitForClone(1ms, [] { return true; }, &late), CaptureQueue::CloneWait::NoFrame);
        queue.ServeClone(frame.get()); // nobody waits: no copy is made
        EXPECT_EQ(queue.WaitForClone(1ms, [] { return false; }, &late), CaptureQueue::CloneWait::NotLive);
        EXPECT_FALSE(late);
    }
    EXPECT_EQ(ov::HandleTable::instance().size(), handlesBefore); // no copy left behind
}

} // namespace
