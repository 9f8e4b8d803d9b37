// A view's pictures decoded off the GUI thread: only the newest request's result arrives, the GUI
// thread goes on while a decode waits, and a loader gone with decodes pending gets nothing.
// Decodes are held in the picture memory gate (the test holds all of it), so each waits there,
// mid-decode, until the test lets go.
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

#include <optional>

namespace {

class PictureLoaderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void TearDown() override
    {
        letGo();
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

    // Every decode has ended, and whatever it posted has run.
    static bool allEnded()
    {
        const bool ended = waitFor([] { return PictureLoader::runningEverywhere() == 0; });
        QCoreApplication::processEvents();
        return ended;
    }

    QTemporaryDir dir;
    PictureMemoryGate::Ticket jam;
};

TEST_F(PictureLoaderTest, ANewerRequestSupersedesOneBeingDecodedWhoseResultNeverArrives)
{
    const QString a = picture(QStringLiteral("a.png"), QSize(30, 20));
    const QString b = picture(QStringLiteral("b.png"), QSize(40, 10));
    hold();
    PictureLoader loader;
    QStringList arrived;
    loader.load(a, {}, [&](PictureDecoder::Result r) { arrived << QStringLiteral("a %1").arg(r.image.width()); });
    ASSERT_TRUE(decodesWait(1)) << "a is not being decoded";
    loader.load(b, {}, [&](PictureDecoder::Result r) { arrived << QStringLiteral("b %1").arg(r.image.width()); });
    ASSERT_TRUE(decodesWait(2)) << "b is not being decoded";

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

// Beyond the decodes that may run at once, a request waits for one to end; only the newest of
// those waiting is kept, and a cancelled request's result reaches no one.
TEST_F(PictureLoaderTest, OnlyTheNewestWaitingRequestIsDecodedAndCancelDropsIt)
{
    hold();
    PictureLoader loader;
    QStringList arrived;
    const int requests = PictureLoader::kMaxRunning + 3;
    for (int i = 0; i < requests; ++i) {
        const QString path = picture(QStringLiteral("p%1.png").arg(i), QSize(10 + i, 10));
        loader.load(path, {}, [&arrived, i](PictureDecoder::Result r) {
            arrived << QStringLiteral("%1 %2").arg(i).arg(r.image.width());
        });
        // The first ones are each under way before the next comes.
        if (i < PictureLoader::kMaxRunning)
            ASSERT_TRUE(decodesWait(i + 1)) << i;
    }
    EXPECT_EQ(PictureLoader::runningEverywhere(), PictureLoader::kMaxRunning);
    letGo();
    ASSERT_TRUE(waitFor([&] { return !loader.waiting(); }));
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(arrived, QStringList{QStringLiteral("%1 %2").arg(requests - 1).arg(10 + requests - 1)});

    hold();
    loader.load(picture(QStringLiteral("c.png"), QSize(5, 5)), {}, [&](PictureDecoder::Result) { arrived << "c"; });
    loader.cancel();
    EXPECT_FALSE(loader.waiting());
    letGo();
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(arrived.size(), 1);
}

// Deleted while its decode waits: the loader neither waits for it nor gets its result, and the
// decode's thread ends on its own once it can go on.
TEST_F(PictureLoaderTest, ALoaderGoneWithADecodePendingGetsNothing)
{
    const QString a = picture(QStringLiteral("a.png"), QSize(30, 20));
    hold();
    bool arrived = false;
    {
        PictureLoader loader;
        loader.load(a, {}, [&](PictureDecoder::Result) { arrived = true; });
        ASSERT_TRUE(decodesWait(1));
    }
    EXPECT_EQ(PictureLoader::runningEverywhere(), 1) << "the loader waited for its decode";
    // The program's end waits for it within its bound only.
    EXPECT_FALSE(PictureLoader::waitForAll(std::chrono::milliseconds(20)));
    letGo();
    EXPECT_TRUE(PictureLoader::waitForAll(Scaled(std::chrono::seconds(30))));
    ASSERT_TRUE(allEnded());
    EXPECT_FALSE(arrived);
}

} // namespace
