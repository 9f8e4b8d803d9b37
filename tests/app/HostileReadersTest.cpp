// Every reader of outside pictures given the hostile kinds: the directory page's thumbnails,
// preview and viewer, the zoom viewer, a comparison pane and the Wi-Fi link's frames. Each
// picture is refused or shown within the decoder's budget, and the window answers while it is
// decoded: the test holds nearly all the memory the decodes share, so a decode waits mid-way
// until the test lets go, and meanwhile a timer of the GUI thread has to go on firing.
// And what a picture carries beside its pixels through each reader, each in a process of its own
// whose resident memory is measured: within the budget at its peak, and nothing of it kept.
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
#include "ResidentMemory.h"
#include "WifiDeviceLink.h"
#include "ZelcorThumbItem.h"
#include "qimagePrintWidget.h"

#include <QListView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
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
        for (auto more : {HostilePictures::beyondTheirClaims, HostilePictures::besideThePixels})
            for (HostilePictures::Case &c : more())
                all.push_back(std::move(c));
        for (const HostilePictures::Case &c : all)
            if (c.shown)
                out.push_back({c.name, c.suffix, c.bytes, *c.shown, c.paddedTo});
        // A picture padded to a gigabyte, which is neither read whole nor taken for a large one.
        out.push_back({QStringLiteral("JPEG padded to 1 GiB"), QStringLiteral("jpg"),
                       HostilePictures::noiseJpeg(256, 192, false), true, PictureDecoder::kMaxFileBytes});
        return out;
    }();
    return made;
}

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

// The Wi-Fi link as the program makes it (over the camera library's fake), handing its frames
// to a host that keeps the last.
struct WifiLinkOnHost
{
    explicit WifiLinkOnHost(const QString &folder) : host(folder)
    {
        KavixFake::reset();
        auto made = std::make_unique<WifiDeviceLink>();
        link = made.get();
        wifi = std::make_unique<OvInterface>(std::move(made));
        wifi->AttachHost(&host);
        wifi->AttachFrameSink(&host);
    }
    ~WifiLinkOnHost()
    {
        wifi->DetachHost();
        wifi.reset();
        KavixFake::reset();
    }
    WifiLinkOnHost(const WifiLinkOnHost &) = delete;
    WifiLinkOnHost &operator=(const WifiLinkOnHost &) = delete;
    void process(const QByteArray &frame)
    {
        link->ProcessWifiFrame(reinterpret_cast<const unsigned char *>(frame.constData()), int(frame.size()));
    }

    FakeOvHost host;
    WifiDeviceLink *link = nullptr;
    std::unique_ptr<OvInterface> wifi;
};

// The program's main window with its readers of outside pictures, as the user's folders and the
// Wi-Fi camera give them.
class ReaderFixture : public ComparisonFixture
{
protected:
    void SetUp() override
    {
        ComparisonFixture::SetUp();
        InitImageAllocationLimit(); // the program's own
        QDirectoryWidget::SetLibraryPath(qEnvironmentVariable("ZELCOR_LIB"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitByClock([] { return PictureLoader::runningEverywhere() == 0; }));
        ComparisonFixture::TearDown();
        QDirectoryWidget::SetLibraryPath(QString());
    }

    // The readers of the open window's GUI thread: the directory page's viewer and preview, the
    // zoom viewer, the first comparison pane.
    std::vector<Reader> guiReaders(qimagePrintWidget &zoom)
    {
        QDirectoryWidget *directory = window->Pages()->directoryPage;
        QFullSrcnImageView *viewer = directory->viewer();
        QImageWidget *preview = directory->preview();
        preview->resize(300, 260);
        return {
            {"viewer", [viewer](const QString &p) { viewer->setImage(p); }, [viewer] { return viewer->isLoading(); },
             [viewer] { return viewer->picture().isNull() ? QSize() : viewer->picture().size(); }, true},
            {"preview",
             [preview](const QString &p) {
                 preview->setPath(p);
                 preview->grab(); // its paint asks for the picture
             },
             [preview] { return preview->isLoading(); },
             [preview] { return preview->picture().isNull() ? QSize() : preview->picture().size(); }, true},
            {"zoom viewer", [&zoom](const QString &p) { zoom.loadImage(p); }, [&zoom] { return zoom.isLoading(); },
             [&zoom] { return zoom.naturalSize().isEmpty() ? QSize() : zoom.naturalSize(); }, false},
            {"comparison pane",
             [this](const QString &p) {
                 ui.calls.clear();
                 pane(0)->LoadPicture(p);
             },
             [this] { return pane(0)->IsLoading(); },
             [this] {
                 return ui.callsOf(FakeUiServices::Kind::Message).empty() ? view(0)->CurrentImage().size() : QSize();
             },
             true},
        };
    }

    // Runs the GUI thread's events until its timer has fired a few times.
    static bool answers()
    {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        return waitFor([&] { return ticks >= 3; });
    }
};

class HostileReaders : public ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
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
        ReaderFixture::TearDown();
    }

    // All the memory the decodes share but one megabyte.
    void hold() { ASSERT_TRUE(jam.hold(PictureDecoder::kProcessBudget - (1 << 20), std::chrono::milliseconds(0))); }
    void letGo() { jam.hold(0, std::chrono::milliseconds(0)); }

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

TEST_F(HostileReaders, EachReaderRefusesOrShowsEveryPictureWithinTheBudgetAndTheWindowAnswers)
{
    Open();
    QDirectoryWidget *directory = window->Pages()->directoryPage;
    qimagePrintWidget zoom;
    for (const Reader &r : guiReaders(zoom)) {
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
    WifiLinkOnHost wifi(program.path());
    const FakeOvHost &host = wifi.host;
    for (const Case &c : cases) {
        if (c.padded)
            continue;
        SCOPED_TRACE(c.name.toStdString());
        const int before = host.frameCount();
        hold();
        std::atomic<bool> done{false};
        std::thread frameThread([&] {
            wifi.process(c.bytes);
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

namespace {

// What a picture carries beside its pixels through every reader (the PNG text chunks, the TIFF's
// 400 MB description), each reader and picture in a process of its own, so that the process's
// resident memory is that reader's alone.
class BesideThePixels : public ReaderFixture
{
protected:
    // A 64 square picture's decode takes well under a megabyte: a quarter of a picture's budget
    // leaves room for whatever the reader's window draws.
    static constexpr qint64 kMostGrowth = PictureDecoder::kMemoryBudget / 4;
    // What a reader may keep of a picture it has let go: a thumbnail, a row of its grid.
    static constexpr qint64 kMostKept = qint64(16) << 20;

    // The reader reads a blank picture (so that its own first steps are behind it), the picture
    // at path (bytes: a camera's frame of it), then the blank again. Exits 0 when it showed the
    // picture, its peak grew by at most kMostGrowth and it kept at most kMostKept; says what it
    // took either way.
    [[noreturn]] void readAlone(const std::string &name, const QString &path, const QByteArray &bytes)
    {
        Open();
        QDirectoryWidget *directory = window->Pages()->directoryPage;
        qimagePrintWidget zoom;
        std::vector<Reader> readers = guiReaders(zoom);
        QDir(program.path()).mkpath(QStringLiteral("blank"));
        const QString blank = picture(QStringLiteral("blank/blank.png"), Qt::white, QSize(8, 8));

        // The thumbnails: the directory page on the picture's folder.
        const auto thumbs = [directory] {
            return directory->host()->findChild<QListView *>(QStringLiteral("zelcorThumbView"));
        };
        const auto thumbState = [thumbs](const QString &p) {
            QListView *view = thumbs();
            if (!view || view->model()->rowCount() != 1)
                return -1;
            const QModelIndex row = view->model()->index(0, 0);
            return QFile::decodeName(row.data(ZelcorThumbItem::PathRole).toByteArray()) == p
                       ? row.data(ZelcorThumbItem::StateRole).toInt()
                       : -1;
        };
        QString asked;
        readers.push_back({"thumbnails",
                           [&](const QString &p) {
                               asked = p;
                               emit directory->tree()->CurFolderChangedSignal(QFileInfo(p).path());
                           },
                           [&] {
                               const int state = thumbState(asked);
                               return state == -1 || state == ZelcorThumbItem::Pending;
                           },
                           [&] { return thumbState(asked) == ZelcorThumbItem::Decoded ? QSize(1, 1) : QSize(); },
                           false});

        // The Wi-Fi link's frame decode, on a frame thread.
        WifiLinkOnHost wifi(program.path());
        const FakeOvHost &host = wifi.host;
        std::thread frameThread;
        std::atomic<bool> frameDone{true};
        int framesBefore = 0;
        const auto frameOf = [&](const QString &p) {
            QFile file(p);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QByteArray frame;
        readers.push_back({"Wi-Fi frames",
                           [&](const QString &p) {
                               if (frameThread.joinable())
                                   frameThread.join();
                               frame = p == path ? bytes : frameOf(p);
                               framesBefore = host.frameCount();
                               frameDone = false;
                               frameThread = std::thread([&] {
                                   wifi.process(frame);
                                   frameDone = true;
                               });
                           },
                           [&] { return !frameDone.load(); },
                           [&] { return host.frameCount() > framesBefore ? host.frame().size() : QSize(); }, false});

        // The viewer's first edit: the picture shown, then turned, which reads it whole again.
        QFullSrcnImageView *viewer = directory->viewer();
        const bool editing = name == "viewer's first edit";
        const auto reader = std::find_if(readers.begin(), readers.end(), [&](const Reader &r) {
            return r.name == (editing ? std::string("viewer") : name);
        });
        if (reader == readers.end()) {
            std::fprintf(stderr, "no reader %s\n", name.c_str());
            std::_Exit(2);
        }
        const auto read = [&](const QString &p) {
            reader->start(p);
            return waitFor([&] { return !reader->waiting(); });
        };
        bool done = read(blank);
        if (editing)
            done = done && read(path);
        ResidentMemory::giveBackFree();
        const qint64 before = ResidentMemory::now();
        ResidentMemory::resetPeak();
        if (editing)
            viewer->doRotateLeft();
        else
            done = done && read(path);
        const bool shown = reader->shown().isValid();
        const qint64 peak = ResidentMemory::peak() - before;
        done = done && read(blank);
        if (frameThread.joinable())
            frameThread.join();
        ResidentMemory::giveBackFree();
        const qint64 kept = ResidentMemory::now() - before;
        std::fprintf(stderr, "%s: %s, peak %lld MB over the start, %lld MB kept\n", name.c_str(),
                     !done ? "did not end" : shown ? "shown" : "NOT SHOWN", static_cast<long long>(peak >> 20),
                     static_cast<long long>(kept >> 20));
        std::_Exit(done && shown && peak <= kMostGrowth && kept <= kMostKept ? 0 : 1);
    }
};

TEST_F(BesideThePixels, EachReaderStaysWithinTheBudgetAndKeepsNothingOfIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<HostilePictures::Case> cases = HostilePictures::besideThePixels();
    for (size_t i = 0; i < cases.size(); ++i) {
        const HostilePictures::Case &c = cases[i];
        // A folder of its own: the thumbnails' page shows it alone.
        const QString path = program.filePath(QStringLiteral("beside/%1/picture.%2").arg(i).arg(c.suffix));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(HostilePictures::writePadded(path, c.bytes, c.paddedTo)) << qPrintable(path);
        for (const char *reader : {"thumbnails", "preview", "viewer", "viewer's first edit", "zoom viewer",
                                   "comparison pane", "Wi-Fi frames"}) {
            // A camera sends no file padded to hundreds of megabytes.
            if (c.paddedTo > 0 && std::string(reader) == "Wi-Fi frames")
                continue;
            SCOPED_TRACE(std::string(reader) + ": " + c.name.toStdString());
            EXPECT_EXIT(readAlone(reader, path, c.bytes), testing::ExitedWithCode(0), "");
        }
    }
}

} // namespace
