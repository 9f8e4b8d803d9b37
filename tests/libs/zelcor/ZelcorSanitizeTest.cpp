// The control's threads: clearing and refilling while decodes run, and the
// host deleted with decodes pending, then the library unloaded. The host stays
// hidden, so only this library's threads run.
#include "ZelcorFixture.h"

#include <dlfcn.h>

#include <thread>

namespace {

class ZelcorSanitizeTest : public ZelcorFixture {
protected:
    bool showHost() const override { return false; }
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

} // namespace
