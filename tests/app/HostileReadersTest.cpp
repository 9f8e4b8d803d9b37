// Every reader of outside pictures given the hostile kinds: the directory page's thumbnails,
// preview and viewer, the zoom viewer, a comparison pane and the Wi-Fi link's frames. Each
// picture is refused or shown within the decoder's budget, and the window answers while it is
// decoded: the test holds nearly all the memory the decodes share, so a decode waits mid-way
// until the test lets go, and meanwhile a timer of the GUI thread has to go on firing.
#include "ComparisonFixture.h"
#include "FakeOvHost.h"
#include "HostilePictures.h"
#include "ImageAllocationLimit.h"
#include "KavixFake.h"
#include "PictureDecoder.h"
#include "PictureLoader.h"
#include "PictureMemoryGate.h"
#include "QDirTreeWidget.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QImageWidget.h"
#include "QThumbItemWidget.h"
#include "WifiDeviceLink.h"
#include "ZelcorThumbItem.h"
#include "qimagePrintWidget.h"

#include <QListView>
#include <QTimer>

#include <thread>

namespace {

using kavix_fake::KavixFake;

// The most pixels a shown picture may have: what the decoder's budget holds at 32 bits a pixel.
constexpr qint64 kMostPixels = PictureDecoder::kMemoryBudget / 4;

bool withinBudget(QSize size)
{
    return size.isValid() && qint64(size.width()) * size.height() <= kMostPixels;
}

struct Kind
{
    QString name;
    QString suffix;
    QByteArray bytes;
    bool shown;
    qint64 paddedTo;
};

// The pictures whose outcome is known, made once: some take seconds to make.
const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> made = [] {
        std::vector<Kind> out;
        std::vector<HostilePictures::Case> all = HostilePictures::all();
        for (HostilePictures::Case &c : HostilePictures::beyondTheirClaims())
            all.push_back(std::move(c));
        for (const HostilePictures::Case &c : all)
            if (c.shown)
                out.push_back({c.name, c.suffix, c.bytes, *c.shown, 0});
        // A picture padded to a gigabyte, which is neither read whole nor taken for a large one.
        out.push_back({QStringLiteral("JPEG padded to 1 GiB"), QStringLiteral("jpg"),
                       HostilePictures::noiseJpeg(256, 192, false), true, PictureDecoder::kMaxFileBytes});
        return out;
    }();
    return made;
}

class HostileReaders : public ComparisonFixture
{
protected:
    void SetUp() override
    {
        ComparisonFixture::SetUp();
        InitImageAllocationLimit(); // the program's own
        QDirectoryWidget::SetLibraryPath(qEnvironmentVariable("ZELCOR_LIB"));
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("hostile")));
        for (const Kind &k : kinds()) {
            const QString path =
                program.filePath(QStringLiteral("hostile/%1.%2").arg(cases.size(), 3, 10, QLatin1Char('0')).arg(k.suffix));
            if (k.paddedTo > 0) {
                ASSERT_TRUE(HostilePictures::writePadded(path, k.bytes, k.paddedTo)) << qPrintable(path);
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(k.bytes) == k.bytes.size()) << qPrintable(path);
            }
            cases.push_back({k.name, path, k.bytes, k.shown, k.paddedTo > 0});
        }
    }
    void TearDown() override
    {
        letGo();
        EXPECT_TRUE(waitByClock([] { return PictureLoader::runningEverywhere() == 0; }));
        ComparisonFixture::TearDown();
        QDirectoryWidget::SetLibraryPath(QString());
    }

    // All the memory the decodes share but one megabyte.
    void hold() { ASSERT_TRUE(jam.hold(PictureDecoder::kProcessBudget - (1 << 20), std::chrono::milliseconds(0))); }
    void letGo() { jam.hold(0, std::chrono::milliseconds(0)); }

    // Runs the GUI thread's events until its timer has fired a few times.
    static bool answers()
    {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        return waitFor([&] { return ticks >= 3; });
    }

    struct Case
    {
        QString name;
        QString path;
        QByteArray bytes;
        bool shown;
        // The file is padded far beyond its bytes (no camera frame is).
        bool padded;
    };
    std::vector<Case> cases;
    PictureMemoryGate::Ticket jam;
};

// A reader on the GUI thread: starts reading a file, tells whether it still waits for the
// decode, and what it shows once it is done (an invalid size: nothing).
struct Reader
{
    const char *name;
    std::function<void(const QString &)> start;
    std::function<bool()> waiting;
    std::function<QSize()> shown;
    // Reduced to what it is shown at: every picture a reader with a screen shows is shown.
    bool reduced;
};

TEST_F(HostileReaders, EachReaderRefusesOrShowsEveryPictureWithinTheBudgetAndTheWindowAnswers)
{
    Open();
    QDirectoryWidget *directory = window->Pages()->directoryPage;
    QFullSrcnImageView *viewer = directory->viewer();
    QImageWidget *preview = directory->preview();
    preview->resize(300, 260);
    qimagePrintWidget zoom;
    const Reader readers[] = {
        {"viewer", [&](const QString &p) { viewer->setImage(p); }, [&] { return viewer->isLoading(); },
         [&] { return viewer->picture().isNull() ? QSize() : viewer->picture().size(); }, true},
        {"preview",
         [&](const QString &p) {
             preview->setPath(p);
             preview->grab(); // its paint asks for the picture
         },
         [&] { return preview->isLoading(); },
         [&] { return preview->picture().isNull() ? QSize() : preview->picture().size(); }, true},
        {"zoom viewer", [&](const QString &p) { zoom.loadImage(p); }, [&] { return zoom.isLoading(); },
         [&] { return zoom.naturalSize().isEmpty() ? QSize() : zoom.naturalSize(); }, false},
        {"comparison pane",
         [&](const QString &p) {
             ui.calls.clear();
             pane(0)->LoadPicture(p);
         },
         [&] { return pane(0)->IsLoading(); },
         [&] {
             return ui.callsOf(FakeUiServices::Kind::Message).empty() ? view(0)->CurrentImage().size() : QSize();
         },
         true},
    };
    for (const Reader &r : readers) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(r.name) + ": " + c.name.toStdString());
            hold();
            r.start(c.path);
            // A picture that is shown needs the memory the test holds: it cannot have been
            // decoded yet, and the window answers meanwhile.
            if (c.shown)
                EXPECT_TRUE(r.waiting());
            EXPECT_TRUE(answers());
            letGo();
            ASSERT_TRUE(waitFor([&] { return !r.waiting(); }));
            const QSize shown = r.shown();
            if (!c.shown || r.reduced)
                EXPECT_EQ(shown.isValid(), c.shown) << shown.width() << "x" << shown.height();
            if (shown.isValid())
                EXPECT_TRUE(withinBudget(shown)) << shown.width() << "x" << shown.height();
        }
    }

    // The thumbnails: the whole folder at once.
    hold();
    emit directory->tree()->CurFolderChangedSignal(program.filePath(QStringLiteral("hostile")));
    QListView *thumbs = directory->host()->findChild<QListView *>(QStringLiteral("zelcorThumbView"));
    ASSERT_NE(thumbs, nullptr);
    EXPECT_TRUE(answers());
    const auto stateOf = [&](int row) { return thumbs->model()->index(row, 0).data(ZelcorThumbItem::StateRole).toInt(); };
    ASSERT_TRUE(waitFor([&] { return thumbs->model()->rowCount() == int(cases.size()); }));
    for (int i = 0; i < thumbs->model()->rowCount(); ++i)
        if (cases[size_t(i)].shown)
            EXPECT_EQ(stateOf(i), ZelcorThumbItem::Pending) << cases[size_t(i)].name.toStdString();
    letGo();
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < thumbs->model()->rowCount(); ++i)
            if (stateOf(i) == ZelcorThumbItem::Pending)
                return false;
        return true;
    }));
    for (int i = 0; i < thumbs->model()->rowCount(); ++i)
        EXPECT_EQ(stateOf(i) == ZelcorThumbItem::Decoded, cases[size_t(i)].shown) << cases[size_t(i)].name.toStdString();
}

// The Wi-Fi link decodes each frame on its frame thread: the window answers while it does, and a
// frame is dropped or handed on within the link's pixel budget and the decoder's.
TEST_F(HostileReaders, WifiFramesAreDroppedOrHandedOnWithinTheBudgetWhileTheWindowAnswers)
{
    KavixFake::reset();
    FakeOvHost host(program.path());
    auto made = std::make_unique<WifiDeviceLink>();
    WifiDeviceLink *link = made.get();
    OvInterface wifi(std::move(made));
    wifi.AttachHost(&host);
    wifi.AttachFrameSink(&host);
    for (const Case &c : cases) {
        if (c.padded)
            continue;
        SCOPED_TRACE(c.name.toStdString());
        const int before = host.frameCount();
        hold();
        std::atomic<bool> done{false};
        std::thread frameThread([&] {
            link->ProcessWifiFrame(reinterpret_cast<const unsigned char *>(c.bytes.constData()), int(c.bytes.size()));
            done = true;
        });
        EXPECT_TRUE(answers());
        if (c.shown)
            EXPECT_EQ(host.frameCount(), before) << "handed on before its memory was free";
        letGo();
        const bool ended = waitByClock([&] { return done.load(); });
        frameThread.join();
        ASSERT_TRUE(ended);
        if (!c.shown)
            EXPECT_EQ(host.frameCount(), before);
        if (host.frameCount() > before)
            EXPECT_TRUE(withinBudget(host.frame().size()));
    }
    wifi.DetachHost();
    KavixFake::reset();
}

// A newer picture asked of the viewer while the older is being decoded: the older never shows.
TEST_F(HostileReaders, TheViewerShowsOnlyTheNewestPictureAskedFor)
{
    Open();
    QFullSrcnImageView *viewer = window->Pages()->directoryPage->viewer();
    QImage a(30, 20, QImage::Format_RGB32), b(40, 10, QImage::Format_RGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    const QString pa = program.filePath(QStringLiteral("a.png")), pb = program.filePath(QStringLiteral("b.png"));
    ASSERT_TRUE(a.save(pa) && b.save(pb));
    hold();
    QList<QSize> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!viewer->picture().isNull() && (seen.isEmpty() || seen.last() != viewer->picture().size()))
            seen << viewer->picture().size();
    });
    watch.start(0);
    viewer->setImage(pa);
    ASSERT_TRUE(waitByClock([] { return PictureMemoryGate::instance().waiting() > 0; })) << "a is not decoding";
    viewer->setImage(pb);
    EXPECT_TRUE(answers());
    letGo();
    ASSERT_TRUE(waitFor([&] { return !viewer->isLoading(); }));
    ASSERT_TRUE(waitFor([] { return PictureLoader::runningEverywhere() == 0; }));
    EXPECT_TRUE(answers()); // whatever the older decode posted has run
    EXPECT_EQ(seen, QList<QSize>{QSize(40, 10)});
    EXPECT_EQ(viewer->path(), pb);
}

} // namespace
