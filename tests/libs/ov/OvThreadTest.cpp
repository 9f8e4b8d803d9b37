// The library under concurrent use (run under ThreadSanitizer and AddressSanitizer).
#include "OvTestSupport.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <set>
#include <thread>

namespace {

// Each thread works on images and a file of its own, so what the threads share is the library
// itself. Workers only count failures, and the main thread checks the count after the joins.
TEST(OvThreads, ParallelOperationsOnDifferentImages)
{
    QTemporaryDir dir;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Thread 0 writes one-channel images to t0.pcx, thread 1 three-channel ones to t1.png.
            const std::string file = local8(dir.filePath(QString("t%1.%2").arg(t).arg(t % 2 ? "png" : "pcx")));
            for (int i = 0; i < 15; ++i) {
                Held img(makePattern(64 + t, 48, t % 2 ? 3 : 1, i));
                Held out;
                const int rect[4] = {2, 2, 30, 20};
                // The chain stops at the first call that fails. The colour conversion must come
                // first because it fills out, which the threshold and the blend use, and the save
                // last, so that the file holds img as the comparison below finds it.
                bool ok = ovCvtImageColor(img, 6, out.out()) == 0 && ovRotateImage(img, 90, 1, nullptr, 0) == 0
                          && ovAdaptiveThresholdImage(out, 0, nullptr) == 0 && ovCropImage(img, rect, nullptr) == 0
                          && ovBlendImage(out, nullptr, img, nullptr, 30, 0) == 0 && ovSmoothImage(img, 0, nullptr) == 0
                          && ovSaveImage(img, file.c_str(), 0) == 0;
                Held back(ovLoadImage(file.c_str(), 0));
                ok = ok && back.get() != 0 && ovCompareImage(back, img) == 0;
                if (!ok)
                    ++failures;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

// A release on one thread while another is inside a call on the same image:
// the running call finishes on a live object, later calls fail cleanly.
TEST(OvThreads, ReleaseRacingAnOperation)
{
    for (int round = 0; round < 8; ++round) {
        // A bare handle, not a Held, because the test itself releases it while the worker is still
        // using it.
        const CamImage shared = makePattern(200, 150, 3, round);
        std::atomic<bool> started{false};
        std::atomic<int> succeeded{0};
        std::thread worker([&] {
            // The count is only an upper bound; the loop is meant to end when a call fails on the
            // released handle.
            for (int i = 0; i < 100000; ++i) {
                if (ovSmoothImage(shared, 7, nullptr) != 0)
                    break;
                // Set only after a smoothing has succeeded, so the release lands on a worker
                // already in its loop and succeeded cannot stay 0.
                started = true;
                ++succeeded;
                // The release may fall between the smoothing and this clone, so a 0 handle here is
                // a normal end too.
                Held copy(ovCloneImage(shared));
                if (copy.get() == 0)
                    break;
            }
        });
        waitByClock([&] { return started.load(); });
        EXPECT_EQ(ovReleaseImage(shared), 0);
        worker.join();
        EXPECT_GT(succeeded.load(), 0);
        EXPECT_EQ(ovGetImageProperty(shared, 1), -1);
        EXPECT_EQ(ovReleaseImage(shared), -1);
    }
}

// An in-place change is never seen half done by a reader on another thread.
TEST(OvThreads, ReadersSeeWholeImages)
{
    const int size[2] = {300, 200};
    // With all pixels equal, a whole pass should leave them equal, so a copy holding two values
    // was taken halfway through.
    Held img(ovCreateImage(size, 3, nullptr, -1, 0)); // all 0
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            ovReverseImage(img, nullptr);
        stop = true;
    });
    std::thread reader([&] {
        while (!stop) {
            Held copy(ovCloneImage(img));
            const uint8_t *d = ovGetImageData(copy);
            const int s = stride(copy);
            const uint8_t first = d[0];
            // Compares the first byte of the last pixel, offset 299 * 3 = 897, in every seventh
            // row with the top left byte.
            for (int y = 0; y < 200; y += 7)
                if (d[size_t(y) * s + 299 * 3] != first)
                    ++torn;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(OvThreads, HandlesStayUniqueAcrossThreads)
{
    // One list per thread, sized before the threads start, so each thread touches only its own and
    // no lock is needed.
    std::vector<std::vector<CamImage>> made(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const int size[2] = {4, 4};
            for (int i = 0; i < 300; ++i) {
                made[t].push_back(ovCreateImage(size, 1, nullptr, -1, 0));
                // Releases i = 0, 3, ... 297, so each thread keeps 200 of its 300 handles while
                // releases and creations overlap across threads.
                if (i % 3 == 0) { // release some as we go
                    ovReleaseImage(made[t].back());
                    made[t].pop_back();
                }
            }
        });
    for (auto &th : threads)
        th.join();
    std::set<CamImage> all;
    for (auto &v : made)
        for (CamImage h : v) {
            EXPECT_NE(h, 0u);
            // Only handles still live are compared; insert reports false when two of these 800 are
            // equal.
            EXPECT_TRUE(all.insert(h).second);
            EXPECT_EQ(ovReleaseImage(h), 0);
        }
}

TEST(OvThreads, LogLinesStayWhole)
{
    QTemporaryDir dir;
    // Set before the threads start and unset after they are joined, since changing the environment
    // while another thread reads it is a data race.
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const std::string payload(300, char('a' + t));
            for (int i = 0; i < 100; ++i)
                ovWriteInfo(4, "%d:%s", t, payload.c_str());
        });
    for (auto &th : threads)
        th.join();
    QFile f(dir.filePath("ov/ov.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int lines = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // The payload has no colon, so the last one ends the thread number: a line ending in 2:
        // must go on with 300 times c. Text mixed in from another thread breaks the run or its
        // length.
        const int colon = line.lastIndexOf(':');
        ASSERT_GT(colon, 0);
        const char t = line[colon - 1];
        EXPECT_EQ(line.mid(colon + 1), QByteArray(300, char('a' + (t - '0'))));
        ++lines;
    }
    // Four threads with 100 lines each: a lost or split line changes the count.
    EXPECT_EQ(lines, 400);
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
