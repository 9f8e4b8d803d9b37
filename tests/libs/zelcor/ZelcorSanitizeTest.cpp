// The control's threads: clearing and refilling while decodes run, and the
// host deleted with decodes pending, then the library unloaded. The host stays
// hidden, so only this library's threads run.
#include "ZelcorFixture.h"

#include "HostilePictures.h"
#include "ZelcorDecodeJob.h"
#include "ZelcorDecodePool.h"
#include "PictureDecoder.h"
#include "PictureHeader.h"
#include "PictureMemoryGate.h"

#include <QBuffer>

#include <dlfcn.h>

#include <limits>
#include <thread>

namespace {

// The view's decode threads alive in this process, by the name they carry.
int decodeThreads()
{
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == ZelcorDecodePool::kThreadName)
            ++n;
    }
    return n;
}

// What the picture's own header says its decode takes, as the view judges it.
qint64 decodeBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return PictureHeader::read(buffer).fullDecodeBytes();
}

class ZelcorSanitizeTest : public ZelcorFixture {
protected:
    bool showHost() const override { return false; }
    int smallOnesPass(int side, bool heavy, PictureMemoryGate::Ticket& held);
};

TEST_F(ZelcorSanitizeTest, ClearAndRefillWhileDecoding)
{
    makeImage("big.jpg", {2000, 1500});
    makeImage("small.jpg", {200, 150});
    for (int round = 0; round < 8; ++round) {
        ASSERT_EQ(lib->stopAddimage(handle), 0);
        ASSERT_EQ(lib->removeAll(handle, 0), 0);
        ASSERT_EQ(lib->restartThread(handle), 0);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(add(i % 2 ? "big.jpg" : "small.jpg"), 0);
        pumpEvents(5 * round);
    }
    ASSERT_TRUE(settled());
    ASSERT_EQ(rows().size(), 30u);
    for (const ZelcorRow& r : rows())
        EXPECT_EQ(r.state, ZelcorThumbItem::Decoded);
}

TEST_F(ZelcorSanitizeTest, CallsFromAnotherThreadArriveInOrder)
{
    makeImage("a.jpg", {800, 600});
    makeFolder("sub");
    std::vector<int> results;
    std::thread caller([&] {
        results.push_back(lib->setLanguage(handle, 1));
        for (int i = 0; i < 20; ++i)
            results.push_back(lib->addImages(handle, path(i % 5 ? "a.jpg" : "sub").constData()));
        results.push_back(lib->addImages(handle + 1000, path("a.jpg").constData()));
    });
    caller.join();
    EXPECT_EQ(results, [] {
        std::vector<int> expected(21, 0);
        expected.push_back(-1);
        return expected;
    }());
    ASSERT_TRUE(waitUntil([this] { return rows().size() == 20; }, 5000));
    ASSERT_TRUE(settled());
    const std::vector<ZelcorRow> r = rows();
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].kind, i % 5 ? ZelcorThumbItem::Picture : ZelcorThumbItem::Folder) << i;
        EXPECT_EQ(r[i].state, ZelcorThumbItem::Decoded) << i;
    }
}

TEST_F(ZelcorSanitizeTest, HostDeletedWithDecodesPendingThenUnloaded)
{
    makeImage("big.jpg", {2400, 1800});
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(add("big.jpg"), 0);
    host.reset();
    EXPECT_EQ(lib->removeAll(handle, 0), -1);
    pumpEvents(100);

    const QByteArray file = QFile::encodeName(lib->path());
    ASSERT_TRUE(lib->unload());
    // Gone from the process, and nothing it posted is left to run.
    EXPECT_EQ(dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    pumpEvents(100);
}

// Every large flat PNG decoded, a few at a time in the heavy lanes: under a sanitizer on a busy
// machine each decode takes seconds.
constexpr int kHeavyDecodesSettle = 180000;

// Large flat PNGs of side x side stand first in the folder, more of them than the view has
// threads, while the test holds all the memory the decodes may share but 8 MB: none of them can be
// decoded, the small pictures behind them can. Waits until the small ones have their thumbnails;
// returns how many large ones there are.
int ZelcorSanitizeTest::smallOnesPass(int side, bool heavy, PictureMemoryGate::Ticket& held)
{
    const int large = QThread::idealThreadCount() + 1;
    const QByteArray png = HostilePictures::flatPng(side);
    EXPECT_EQ(decodeBytes(png) > ZelcorDecodeJob::kHeavyBytes, heavy) << "a picture of the wrong weight";
    for (int i = 0; i < large; ++i)
        makeFile(QStringLiteral("large%1.png").arg(i), png);
    makeImage("small.jpg", {64, 48});
    EXPECT_TRUE(held.hold(PictureDecoder::kProcessBudget - (qint64(8) << 20), std::chrono::milliseconds(0)));
    for (int i = 0; i < large; ++i)
        EXPECT_EQ(add(QStringLiteral("large%1.png").arg(i)), 0);
    const int small = 6;
    for (int i = 0; i < small; ++i)
        EXPECT_EQ(add("small.jpg"), 0);
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<ZelcorRow> r = rows();
            for (int i = large; i < large + small; ++i)
                if (r.size() <= size_t(i) || r[size_t(i)].state != ZelcorThumbItem::Decoded)
                    return false;
            return true;
        },
        20000))
        << "the small pictures wait behind the large ones";
    return large;
}

// Pictures whose header says nothing heavy but whose decode cannot go on: each costs its own
// thread only, and the view deleted then stops them: no decode thread is left, although the
// memory they waited for is still held.
TEST_F(ZelcorSanitizeTest, PicturesThatCannotGoOnCostTheirOwnThreadOnlyAndStopWithTheView)
{
    PictureMemoryGate& gate = PictureMemoryGate::instance();
    PictureMemoryGate::Ticket held;
    const int large = smallOnesPass(3000, false, held); // 36 MB to decode each
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() > 0; }, 20000)) << "no large picture waits for memory";
    // Their waits run out (made to here, whatever the machine's speed): they wait again.
    const int before = gate.turnedAway();
    gate.turnAwayWaiting();
    ASSERT_TRUE(waitUntil([&] { return gate.turnedAway() > before && gate.waiting() > 0; }, 20000));
    // The large ones cannot have finished: the memory they need is still held.
    for (int i = 0; i < large; ++i)
        EXPECT_EQ(rows().at(size_t(i)).state, ZelcorThumbItem::Pending) << i;

    host.reset();
    // Asked to stop, they end at once: well within the gate's own wait.
    EXPECT_TRUE(waitByClock([] { return decodeThreads() == 0; }, std::chrono::seconds(3))) << decodeThreads();
    EXPECT_EQ(PictureMemoryGate::instance().waiting(), 0);
    EXPECT_EQ(PictureMemoryGate::instance().held(), held.bytes());
}

// A decode whose wait for the memory the others hold runs out is no broken picture: its entry
// stays pending, it waits again, and it is decoded once the memory is given back.
TEST_F(ZelcorSanitizeTest, ADecodeTurnedAwayForSharedMemoryComesBackPendingAndIsDecoded)
{
    PictureMemoryGate& gate = PictureMemoryGate::instance();
    PictureMemoryGate::Ticket held;
    ASSERT_TRUE(held.hold(PictureDecoder::kProcessBudget - (qint64(8) << 20), std::chrono::milliseconds(0)));
    makeFile("large.png", HostilePictures::flatPng(3000)); // 36 MB to decode
    ASSERT_EQ(add("large.png"), 0);
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }, 20000));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const int before = gate.turnedAway();
        gate.turnAwayWaiting();
        ASSERT_TRUE(waitUntil([&] { return gate.turnedAway() > before && gate.waiting() == 1; }, 20000))
            << "the decode turned away did not come back";
        QCoreApplication::processEvents(); // whatever it posted has arrived
        ASSERT_EQ(rows().size(), 1u);
        EXPECT_EQ(rows().front().state, ZelcorThumbItem::Pending);
    }
    held.hold(0, std::chrono::milliseconds(0));
    ASSERT_TRUE(settled(kHeavyDecodesSettle));
    EXPECT_EQ(rows().front().state, ZelcorThumbItem::Decoded);
}

// The folder changed (every picture removed) while decodes that cannot go on run, put aside or
// not: they stop, the threads stay within their set, and the view decodes what it is given next.
TEST_F(ZelcorSanitizeTest, AFolderChangeStopsTheDecodesItDrops)
{
    PictureMemoryGate::Ticket held;
    smallOnesPass(3000, false, held);
    const int serving = QThread::idealThreadCount() - 1;
    EXPECT_GT(decodeThreads(), serving) << "no decode was put aside";

    ASSERT_EQ(lib->stopAddimage(handle), 0);
    ASSERT_EQ(lib->removeAll(handle, 0), 0);
    EXPECT_TRUE(waitByClock([] { return PictureMemoryGate::instance().waiting() == 0; }, std::chrono::seconds(3)))
        << PictureMemoryGate::instance().waiting() << " decodes still wait";
    EXPECT_LE(decodeThreads(), 2 * serving);

    held.hold(0, std::chrono::milliseconds(0));
    ASSERT_EQ(lib->restartThread(handle), 0);
    ASSERT_EQ(add("small.jpg"), 0);
    ASSERT_TRUE(settled());
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows().front().state, ZelcorThumbItem::Decoded);
}

// However many decodes run long (here: wait for memory the test holds), the decode threads stay a
// fixed set, the serving ones and as many spare ones: no thread is made for each job put aside.
TEST_F(ZelcorSanitizeTest, DecodesThatRunLongNeverMakeMoreThreadsThanTheSet)
{
    PictureMemoryGate::Ticket held;
    const int serving = QThread::idealThreadCount() - 1;
    const QByteArray png = HostilePictures::flatPng(3000);
    ASSERT_TRUE(held.hold(PictureDecoder::kProcessBudget - (qint64(8) << 20), std::chrono::milliseconds(0)));
    const int large = 4 * QThread::idealThreadCount();
    for (int i = 0; i < large; ++i) {
        makeFile(QStringLiteral("large%1.png").arg(i), png);
        ASSERT_EQ(add(QStringLiteral("large%1.png").arg(i)), 0);
    }
    int most = 0;
    // Every thread of the set busy: the serving ones and the spare ones that took over.
    EXPECT_TRUE(waitUntil(
        [&] {
            most = std::max(most, decodeThreads());
            return PictureMemoryGate::instance().waiting() >= 2 * serving;
        },
        30000))
        << PictureMemoryGate::instance().waiting() << " decodes wait";
    EXPECT_FALSE(waitByClock(
        [&] {
            most = std::max(most, decodeThreads());
            return most > 2 * serving;
        },
        std::chrono::seconds(3)));
    EXPECT_LE(most, 2 * serving);
    held.hold(0, std::chrono::milliseconds(0));
    ASSERT_TRUE(settled(60000));
    EXPECT_LE(std::max(most, decodeThreads()), 2 * serving);
}

// Pictures whose header says they are heavy wait in the heavy lanes: the small pictures behind
// them pass, and no more of them are decoded at once than there are heavy lanes.
TEST_F(ZelcorSanitizeTest, HeavyPicturesTakeTheHeavyLanesOnly)
{
    PictureMemoryGate::Ticket held;
    const int large = smallOnesPass(6000, true, held); // 144 MB to decode each
    const auto waiting = [] { return PictureMemoryGate::instance().waiting(); };
    EXPECT_LE(waiting(), ZelcorDecodePool::kHeavyLanes);
    ASSERT_TRUE(waitByClock([&] { return waiting() == ZelcorDecodePool::kHeavyLanes; })) << waiting();
    EXPECT_FALSE(waitByClock([&] { return waiting() > ZelcorDecodePool::kHeavyLanes; }, std::chrono::seconds(2)))
        << waiting() << " heavy decodes at once";

    held.hold(0, std::chrono::milliseconds(0));
    ASSERT_TRUE(settled(kHeavyDecodesSettle));
    for (int i = 0; i < large; ++i)
        EXPECT_EQ(rows().at(size_t(i)).state, ZelcorThumbItem::Decoded) << i;
}

} // namespace

// Pictures whose headers claim sizes whose decode would take more than any reckoning in 64 bits
// holds: refused at once, not queued behind the heavy pictures that wait for memory.
TEST_F(ZelcorSanitizeTest, PicturesBeyondTheDecodersBudgetAreRefusedAtOnce)
{
    PictureMemoryGate::Ticket held;
    const int large = smallOnesPass(6000, true, held);
    const int side = std::numeric_limits<int>::max();
    const QByteArray claims[] = {HostilePictures::claimingPng(side, side, 8),
                                 HostilePictures::claimingPng(side, 2000000000, 8),
                                 HostilePictures::claimingPng(side, 2000000000, 16),
                                 HostilePictures::claimingPng(1500000000, 1073741824, 16)};
    const size_t first = rows().size();
    for (const QByteArray& claim : claims) {
        const QString name = QStringLiteral("claim%1.png").arg(rows().size());
        makeFile(name, claim);
        ASSERT_EQ(add(name), 0);
    }
    // Until each claim has its outcome; the heavy pictures' states at that moment.
    std::vector<ZelcorRow> seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = rows();
            for (size_t i = first; i < first + std::size(claims); ++i)
                if (seen.size() <= i || seen[i].state == ZelcorThumbItem::Pending)
                    return false;
            return true;
        },
        120000));
    for (size_t i = first; i < first + std::size(claims); ++i)
        EXPECT_EQ(seen[i].state, ZelcorThumbItem::Failed) << i;
    for (int i = 0; i < large; ++i)
        EXPECT_EQ(seen.at(size_t(i)).state, ZelcorThumbItem::Pending) << "a claim waited behind heavy picture " << i;
    held.hold(0, std::chrono::milliseconds(0));
    ASSERT_TRUE(settled(kHeavyDecodesSettle));
}
