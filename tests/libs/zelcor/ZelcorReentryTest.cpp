// Re-entry from callbacks driven by real clicks; run under the address
// sanitizer (the painting of a shown window runs on Qt's own pool threads,
// which the thread sanitizer cannot follow).
#include "ZelcorFixture.h"

#include <QDir>

namespace {

class ZelcorReentryTest : public ZelcorFixture {
protected:
    // What the directory page does on a folder change.
    void showFolder(const QByteArray& folder)
    {
        EXPECT_EQ(lib->stopAddimage(handle), 0);
        EXPECT_EQ(lib->removeAll(handle, 0), 0);
        EXPECT_EQ(lib->restartThread(handle), 0);
        const QDir listed(QFile::decodeName(folder));
        for (const QFileInfo& entry : listed.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                           QDir::Name | QDir::DirsFirst))
            EXPECT_EQ(lib->addImages(handle, QFile::encodeName(entry.filePath()).constData()), 0);
    }

    std::vector<QByteArray> shownPaths() const
    {
        std::vector<QByteArray> out;
        for (const ZelcorRow& r : rows())
            out.push_back(r.path);
        return out;
    }
};

TEST_F(ZelcorReentryTest, DoubleClickCallbackClearsAndAddsAgain)
{
    // Each folder holds the other, so every double click on row 0 changes folder.
    makeFolder("one/two");
    QDir(dir.path()).mkpath("two/one");
    for (const char* folder : {"one", "two"})
        for (int i = 0; i < 12; ++i)
            makeImage(QString("%1/p%2.jpg").arg(folder).arg(i, 2, 10, QChar('0')), {1600, 1200});
    rec.onDbClick = [this](const std::string& path, int mode) {
        if (mode != 0)
            return;
        const QByteArray next = path.find("/one/two") != std::string::npos ? this->path("two") : this->path("one");
        showFolder(next);
    };
    showFolder(path("one"));

    for (int round = 0; round < 6; ++round) {
        const QByteArray expected = round % 2 == 0 ? path("two") : path("one");
        mouseOn(0, false);
        mouseOn(0, true);
        ASSERT_TRUE(waitUntil([&] { return rows().size() == 13 && rows()[1].path.startsWith(expected); }, 5000))
            << "round " << round;
    }
    ASSERT_TRUE(settled());
    const std::vector<QByteArray> shown = shownPaths();
    ASSERT_EQ(shown.size(), 13u);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(rows()[i].state, ZelcorThumbItem::Decoded) << shown[i].constData();
}

TEST_F(ZelcorReentryTest, CallbackMayDeleteTheHost)
{
    makeImage("p.png", {64, 64});
    makeImage("big.jpg", {2000, 1500});
    ASSERT_EQ(add("p.png"), 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(add("big.jpg"), 0);
    rec.onDbClick = [this](const std::string&, int) { host.reset(); };
    mouseOn(0, false);
    mouseOn(0, true);
    ASSERT_TRUE(waitUntil([this] { return !host; }, 3000));
    const size_t calls = rec.calls.size();
    pumpEvents(200);
    EXPECT_EQ(rec.calls.size(), calls);
    EXPECT_EQ(lib->addImages(handle, path("p.png").constData()), -1);
}

} // namespace
