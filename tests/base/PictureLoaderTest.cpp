// A view's pictures decoded off the GUI thread: only the newest request's result arrives, the GUI
// thread goes on while a decode waits, a decode no longer wanted (superseded, cancelled, its
// loader gone, the program ending) stops, and a loader gone with decodes pending gets nothing.
// Decodes are held in the picture memory gate (the test holds all of it), so each waits there,
// mid-decode, until the test lets go or the decode is stopped. A JPEG's decode can instead be held
// as its rows are made, where it does not look at its stop: it stands for a reader busy elsewhere.
#include "EventWait.h"
#include "PictureDecoder.h"
#include "PictureLoader.h"
#include "PictureMemoryGate.h"
#include "TestTime.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

class PictureLoaderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void TearDown() override
    {
        letGo();
        openRows();
        // No decode thread outlives the test.
        EXPECT_TRUE(waitByClock([] { return PictureLoader::runningEverywhere() == 0; }));
    }

    QString picture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // All the memory the decodes share: a decode reads its header and then waits for the memory
    // of its pixels.
    void hold() { ASSERT_TRUE(jam.hold(PictureDecoder::kProcessBudget, std::chrono::milliseconds(0))); }
    void letGo() { jam.hold(0, std::chrono::milliseconds(0)); }
    // `n` decodes wait in the gate.
    static bool decodesWait(int n)
    {
        return waitByClock([n] { return PictureMemoryGate::instance().waiting() >= n; });
    }

    // Asked to stop, a decode ends at once: well within the gate's own wait.
    static bool runningSoon(int n)
    {
        return waitByClock([n] { return PictureLoader::runningEverywhere() == n; }, std::chrono::seconds(3));
    }

    // Options whose JPEG decodes are held as their rows are made, until openRows().
    PictureDecoder::Options heldAtRows()
    {
        PictureDecoder::Options options;
        options.allocate = [this](QSize size, QImage::Format format) {
            ++makingRows;
            std::unique_lock lock(rowsMutex);
            rowsOpened.wait_for(lock, Scaled(std::chrono::seconds(30)), [this] { return rowsOpen; });
            return QImage(size, format);
        };
        return options;
    }
    void openRows()
    {
        std::lock_guard lock(rowsMutex);
        rowsOpen = true;
        rowsOpened.notify_all();
    }

    // Every decode has ended, and whatever it posted has run.
    static bool allEnded()
    {
        const bool ended = waitFor([] { return PictureLoader::runningEverywhere() == 0; });
        QCoreApplication::processEvents();
        return ended;
    }

    QTemporaryDir dir;
    PictureMemoryGate::Ticket jam;
    std::atomic<int> makingRows{0};
    std::mutex rowsMutex;
    std::condition_variable rowsOpened;
    bool rowsOpen = false;
};

TEST_F(PictureLoaderTest, ANewerRequestStopsTheOneBeingDecodedWhoseResultNeverArrives)
{
    const QString a = picture(QStringLiteral("a.png"), QSize(30, 20));
    const QString b = picture(QStringLiteral("b.png"), QSize(40, 10));
    hold();
    PictureLoader loader;
    QStringList arrived;
    loader.load(a, {}, [&](PictureDecoder::Result r) { arrived << QStringLiteral("a %1").arg(r.image.width()); });
    ASSERT_TRUE(decodesWait(1)) << "a is not being decoded";
    loader.load(b, {}, [&](PictureDecoder::Result r) { arrived << QStringLiteral("b %1").arg(r.image.width()); });
    // a stops while the memory it waits for is still held; b waits for it.
    ASSERT_TRUE(runningSoon(1)) << PictureLoader::runningEverywhere() << " decodes run";
    ASSERT_TRUE(decodesWait(1)) << "b is not being decoded";

    // The GUI thread goes on while both wait: its timer fires, nothing has arrived.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }));
    EXPECT_TRUE(arrived.isEmpty());
    EXPECT_TRUE(loader.waiting());

    letGo();
    ASSERT_TRUE(waitFor([&] { return !loader.waiting(); }));
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(arrived, QStringList{QStringLiteral("b 40")});
}

// Beyond the decodes that may run at once (superseded ones busy where they do not look at their
// stop), a request waits for one to end; only the newest of those waiting is kept, and a
// cancelled request's decode stops and its result reaches no one.
TEST_F(PictureLoaderTest, OnlyTheNewestWaitingRequestIsDecodedAndCancelDropsIt)
{
    PictureLoader loader;
    QStringList arrived;
    const int requests = PictureLoader::kMaxRunning + 3;
    for (int i = 0; i < requests; ++i) {
        const QString path = picture(QStringLiteral("p%1.jpg").arg(i), QSize(10 + i, 10));
        loader.load(path, heldAtRows(), [&arrived, i](PictureDecoder::Result r) {
            arrived << QStringLiteral("%1 %2").arg(i).arg(r.image.width());
        });
        // The first ones are each under way before the next comes.
        if (i < PictureLoader::kMaxRunning)
            ASSERT_TRUE(waitByClock([&] { return makingRows.load() == i + 1; })) << i;
    }
    EXPECT_EQ(PictureLoader::runningEverywhere(), PictureLoader::kMaxRunning);
    EXPECT_EQ(makingRows.load(), PictureLoader::kMaxRunning);
    openRows();
    ASSERT_TRUE(waitFor([&] { return !loader.waiting(); }));
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(arrived, QStringList{QStringLiteral("%1 %2").arg(requests - 1).arg(10 + requests - 1)});

    hold();
    loader.load(picture(QStringLiteral("c.png"), QSize(5, 5)), {}, [&](PictureDecoder::Result) { arrived << "c"; });
    ASSERT_TRUE(decodesWait(1));
    loader.cancel();
    EXPECT_FALSE(loader.waiting());
    EXPECT_TRUE(runningSoon(0)) << "the cancelled decode still waits for memory";
    letGo();
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(arrived.size(), 1);
}

// Deleted while its decode waits: the loader does not wait for it, its decode stops (the memory
// it waited for still held) and no result reaches anyone.
TEST_F(PictureLoaderTest, ALoaderGoneStopsItsDecodeAndGetsNothing)
{
    const QString a = picture(QStringLiteral("a.png"), QSize(30, 20));
    hold();
    bool arrived = false;
    {
        PictureLoader loader;
        loader.load(a, {}, [&](PictureDecoder::Result) { arrived = true; });
        ASSERT_TRUE(decodesWait(1));
    }
    EXPECT_TRUE(runningSoon(0)) << "the decode of a loader gone still runs";
    QCoreApplication::processEvents();
    EXPECT_FALSE(arrived);
}

// At the program's end, the views still there: their decodes are asked to stop, and the wait for
// them, bounded, ends as they stop. A stopped decode's result reaches no one.
TEST_F(PictureLoaderTest, TheProgramsEndStopsEveryDecode)
{
    hold();
    PictureLoader viewer;
    PictureLoader pane;
    int arrived = 0;
    viewer.load(picture(QStringLiteral("a.png"), QSize(30, 20)), {}, [&](PictureDecoder::Result) { ++arrived; });
    pane.load(picture(QStringLiteral("b.png"), QSize(20, 30)), {}, [&](PictureDecoder::Result) { ++arrived; });
    ASSERT_TRUE(decodesWait(2));
    // The wait alone keeps to its bound.
    EXPECT_FALSE(PictureLoader::waitForAll(std::chrono::milliseconds(20)));
    PictureLoader::stopAll();
    EXPECT_TRUE(PictureLoader::waitForAll(Scaled(std::chrono::seconds(3)))) << "a decode did not stop";
    QCoreApplication::processEvents();
    EXPECT_EQ(arrived, 0);
}

} // namespace
