// Hostile pictures through every reader of the program: the fuzz corpus's, the generated ones that
// claim far more than they hold, and those that hold more than they announce or cost more than
// their size tells (containers of other formats, WebPs, many scans, frames and directories, a
// 16-bit PNG, a JPEG padded to 1 GiB).
// Per reader (preview pane, full-screen viewer, zoom viewer, comparison pane, the Wi-Fi link's
// frame decode on a frame thread of its own) and picture: the time until the reader has its answer
// (shown or refused), the longest gap of a 5 ms GUI timer meanwhile (the window answering; the
// read's own call counts as a gap) and the process's peak resident memory, reset before each
// (/proc/self/clear_refs); each reader is given a picture of one pixel after each, so the peak is
// its own and not that of the pictures the others keep.
// Then the PNG of 58 text chunks inflating to 464 MB in 469 KB where it cost most: the viewer's
// first edit (the picture read again: the call's time is its gap) and the directory page on a
// pictures folder of 40 copies of it, each thumbnailed, then the page ended.
// Then the directory page (FolderRuns.h) on a mixed folder: 40 of each of four kinds that cost
// time (the 10000 square progressive JPEG of 499 scans, the lossy WebP of 16383 square, the 16-bit
// PNG of 4000 square, a JPEG padded to 1 GiB) and of four that cost memory (the text-chunk PNG,
// the TIFF whose description is 400 MB, a 4000 x 3000 progressive JPEG, a 2000 square TIFF of 16
// samples) beside 40 normal JPEGs of 1 to 12 megapixels: the
// time until every normal picture has its thumbnail, against the page's time for a folder of 200
// normal JPEGs measured just before; then until every thumbnail settled: the longest GUI gap, the
// peak and what the process keeps; the page ended with the decodes still pending, timed. And on a
// folder of 100,000 small pictures (hard links): listed, its thumbnails in sight, scrolled to ten
// places and back to its top, each until the thumbnails in sight show: the longest GUI gap, the
// peak, what is kept, the page's end. Last the window ends with a picture being decoded.
// Goals: peak <= 600 MB, longest GUI gap <= 1000 ms, every normal picture of the mixed folder
// thumbnailed within the time of the 200, every end <= 1000 ms (exit code 2 otherwise).
// --smoke (the quick run that only shows the bench works: the four kinds, each through one reader,
// 1 of each and 4 normal pictures in the mixed folder, 2000 small ones, 2000 subfolders, 4 copies of
// the text-chunk PNG) says what it measured and ends within --smoke-seconds (60), the part running then and its clean-up:
// a part that would begin later is named and left out; its figures are not judged (exit 0).
// Then the directory page on a work folder of 100,000 subfolders (FolderRuns.h): until its tree
// holds them, the longest GUI gap and the peak; the page's end, whole and while still reading.
//   hostile_pictures [--smoke [--smoke-seconds N]] [--only readers|mixed|large|tree] [--large-count N] [--tree-count N]
//   hostile_pictures --make-mixed DIR   (writes the mixed folder into DIR and ends, to open it in
//                                        the program by hand)
// ZELCOR_LIB overrides the built thumbnail library; MALLOC_ARENA_MAX is printed as found.
#include "AllocatorArenas.h"
#include "BenchGui.h"
#include "BenchMeasure.h"
#include "BrowserHost.h"
#include "FakeUiServices.h"
#include "FolderRuns.h"
#include "HostilePictures.h"
#include "ImageAllocationLimit.h"
#include "LangPackage.h"
#include "LargeJpegs.h"
#include "LumaroMain.h"
#include "OvInterface.h"
#include "PictureLoader.h"
#include "ProgramPaths.h"
#include "QConstrastSigWidget.h"
#include "QDirTreeWidget.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QImageWidget.h"
#include "QMainWidget.h"
#include "QThumbItemWidget.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"
#include "RunDeadline.h"
#include "ScreenMetrics.h"
#include "StillImageEditor.h"
#include "WifiDeviceLink.h"
#include "ZelcorThumbItem.h"
#include "qimagePrintWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

struct Worst
{
    double gapMs = 0;
    double peakMb = 0;
};

Worst g_worst;

double PeakMb()
{
    return benchmeasure::PeakKb() / 1024.0;
}

void Note(double gapMs, double peakMb)
{
    g_worst.gapMs = std::max(g_worst.gapMs, gapMs);
    g_worst.peakMb = std::max(g_worst.peakMb, peakMb);
}

// shown: 1 the reader shows a picture, 0 it refused, -1 not told (the Wi-Fi frame goes on to the
// frame path).
void Report(const char *reader, const QString &picture, double answerMs, double gapMs, int shown)
{
    const double peak = PeakMb();
    Note(gapMs, peak);
    std::printf("%-15s %-58s %8.1f ms  gap %7.1f ms %6.0f MB  %s\n", reader, qPrintable(picture.left(58)), answerMs,
                gapMs, peak, shown < 0 ? "" : shown ? "shown" : "refused");
    std::fflush(stdout);
}

// One read, started on the GUI thread and waited for with the events running; then `forget`
// (the reader given its one-pixel picture, waited for).
void Measure(const char *reader, const QString &picture, const std::function<void()> &start,
             const std::function<bool()> &answered, const std::function<int()> &shown,
             const std::function<void()> &forget = nullptr)
{
    QCoreApplication::processEvents();
    benchmeasure::ResetPeak();
    benchgui::StallProbe probe;
    probe.Start();
    QElapsedTimer clock;
    clock.start();
    start();
    const double callMs = clock.nsecsElapsed() / 1e6;
    benchgui::RunUntil(answered, 120000);
    const double answerMs = clock.nsecsElapsed() / 1e6;
    probe.Stop();
    Report(reader, picture, answerMs, std::max(callMs, probe.LongestGapMs()), shown());
    if (forget) {
        forget();
        benchgui::RunUntil(answered, 120000);
    }
}

struct Kind
{
    QString name;
    QString suffix;
    QByteArray bytes;
    // Written with a sparse hole up to this size (0: as it is).
    qint64 paddedTo = 0;
};

bool Write(const Kind &k, const QString &path)
{
    if (k.paddedTo > 0)
        return HostilePictures::writePadded(path, k.bytes, k.paddedTo);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(k.bytes) == k.bytes.size();
}

// The four kinds of the mixed folder: each costs time or memory where a reader lets it.
std::vector<Kind> CostlyKinds()
{
    return {
        {QStringLiteral("10000 square progressive JPEG of 499 scans"), QStringLiteral("jpg"),
         HostilePictures::manyScanJpeg(10000, 499)},
        {QStringLiteral("lossy WebP of 16383 square"), QStringLiteral("webp"), HostilePictures::lossyWebp(16383, 16383)},
        {QStringLiteral("4000 square 16-bit RGBA PNG"), QStringLiteral("png"), HostilePictures::flatPng(4000, 4000, 16, 6)},
        {QStringLiteral("1024 square JPEG padded to 1 GiB"), QStringLiteral("jpg"),
         HostilePictures::noiseJpeg(1024, 1024, false), qint64(1) << 30},
    };
}

// The picture whose text inflates a thousandfold: 58 compressed text chunks of 8 MB in 469 KB
// beside 64 x 64 pixels.
Kind TextChunkPng()
{
    return {QStringLiteral("64 square PNG of 58 zTXt chunks inflating to 464 MB (469 KB)"), QStringLiteral("png"),
            HostilePictures::textChunkPng(58, false)};
}

// Kinds that cost memory in a thumbnail rather than time, beside the costly ones in the mixed
// folder: together they fill the decodes' budget.
std::vector<Kind> MemoryKinds()
{
    std::vector<Kind> kinds{TextChunkPng()};
    for (const HostilePictures::Case &c : HostilePictures::besideThePixels())
        if (c.suffix == QLatin1String("tif"))
            kinds.push_back({c.name, c.suffix, c.bytes, c.paddedTo});
    kinds.push_back({QStringLiteral("4000 x 3000 progressive JPEG"), QStringLiteral("jpg"),
                     HostilePictures::noiseJpeg(4000, 3000, true)});
    kinds.push_back({QStringLiteral("2000 square TIFF of 16 samples"), QStringLiteral("tif"),
                     HostilePictures::sampleHeavyTiff(2000, 2000, 16, 0)});
    return kinds;
}

std::vector<Kind> AllKinds()
{
    std::vector<Kind> kinds;
    for (const auto &cases :
         {HostilePictures::all(), HostilePictures::beyondTheirClaims(), HostilePictures::besideThePixels()})
        for (const HostilePictures::Case &c : cases)
            kinds.push_back({c.name, c.suffix, c.bytes, c.paddedTo});
    kinds.push_back(TextChunkPng());
    kinds.push_back(CostlyKinds().back());
    return kinds;
}

class AloneHost : public BrowserHost
{
public:
    explicit AloneHost(QString folder) : m_folder(std::move(folder)) {}
    QWidget *ViewerParent() const override { return nullptr; }
    QString WorkFolder() const override { return m_folder; }
    int LanguageIndex() const override { return 0; }
    QString NewSaveFileName() override { return QString(); }
    void ResetMarkTool() override {}
    void KeepToolbarsOnTop() override {}
    void RecognizeFile(const QString &, const QString &) override {}

private:
    QString m_folder;
};

// What the text-chunk PNG costs where it costs most: the viewer's first edit (the picture read
// whole again, on the GUI thread) and the directory page on a pictures folder of 40 copies of it
// (each thumbnail's decode inflated all its text, and kept it); then the page ended with whatever
// it still decodes. Each with its time, the longest GUI gap and the peak.
struct TextChunkRun
{
    double editMs = -1;
    double folderMs = -1;
    int thumbnails = 0;
    double endMs = -1;
};

TextChunkRun RunTextChunkPictures(QFullSrcnImageView &viewer, const QString &blank, BrowserHost &browser,
                                  StillImageEditor &editor, QWidget *window, const QString &work, int copies)
{
    TextChunkRun run;
    const Kind kind = TextChunkPng();
    const QString folder = QDir(work).filePath(QStringLiteral("text-chunks"));
    QDir().mkpath(folder);
    for (int n = 0; n < copies; ++n)
        Write(kind, QStringLiteral("%1/text_%2.png").arg(folder).arg(n, 3, 10, QLatin1Char('0')));
    const QString first = QStringLiteral("%1/text_000.png").arg(folder);

    viewer.setImage(first);
    benchgui::RunUntil([&] { return !viewer.isLoading(); }, 120000);
    benchmeasure::ResetPeak();
    QElapsedTimer clock;
    clock.start();
    viewer.doRotateLeft();
    run.editMs = clock.nsecsElapsed() / 1e6;
    Report("first edit", kind.name, run.editMs, run.editMs, int(!viewer.picture().isNull()));
    viewer.setImage(blank);
    benchgui::RunUntil([&] { return !viewer.isLoading(); }, 120000);

    benchmeasure::ResetPeak();
    auto page = std::make_unique<QDirectoryWidget>(browser, editor, window);
    page->resize(1920, 1050);
    page->show();
    const folderruns::PageRun opened = folderruns::OpenFolder(*page, folder, QString(), copies, 300000);
    run.folderMs = opened.ms;
    run.thumbnails = opened.decoded;
    const double peak = PeakMb();
    Note(opened.gapMs, peak);
    std::printf("thumbnails      folder of %d copies of it: %d shown in %.0f ms, longest GUI gap %.1f ms, peak %.0f MB\n",
                copies, opened.decoded, opened.ms, opened.gapMs, peak);
    QElapsedTimer end;
    end.start();
    page.reset();
    run.endMs = end.nsecsElapsed() / 1e6;
    std::printf("end             its page: %.0f ms\n", run.endMs);
    std::fflush(stdout);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    RunDeadline deadline("hostile_pictures", std::chrono::seconds(1800));
    // As the programs do.
    LimitAllocatorArenas();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&](const char *name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    // A smoke shows that the bench runs and what it measured, within the time it is given whatever
    // the load: a part that would begin after its time is named and left out.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QElapsedTimer run;
    run.start();
    const qint64 smokeMs = (option("--smoke-seconds").toInt() > 0 ? option("--smoke-seconds").toInt() : 60) * 1000LL;
    int smokeLeftOut = 0;
    const auto smokeSpent = [&](const char *part) {
        if (!smoke || run.elapsed() < smokeMs)
            return false;
        ++smokeLeftOut;
        std::printf("smoke           %s not measured: the smoke's %lld s are spent\n", part, smokeMs / 1000);
        return true;
    };
    const QString only = option("--only");
    const bool runReaders = only.isEmpty() || only == QLatin1String("readers");
    const bool runMixed = only.isEmpty() || only == QLatin1String("mixed");
    const bool runLarge = only.isEmpty() || only == QLatin1String("large");
    const bool runTree = only.isEmpty() || only == QLatin1String("tree");
    const int treeCount = option("--tree-count").toInt() > 0 ? option("--tree-count").toInt() : smoke ? 2000 : 100000;
    const int largeCount = option("--large-count").toInt() > 0 ? option("--large-count").toInt() : smoke ? 2000 : 100000;
    const QString makeMixed = option("--make-mixed");
    InitImageAllocationLimit();
    ForceScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    QTemporaryDir program, work;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    QFile::copy(QStringLiteral(LUMARO_SOURCE_DIR "/res/lang/lang.xml"), program.filePath(QStringLiteral("lang.xml")));
    LoadLanguage(QStringLiteral("1"));
    {
        const QByteArray library = qgetenv("ZELCOR_LIB");
        QDirectoryWidget::SetLibraryPath(library.isEmpty() ? QStringLiteral(ZELCOR_LIB_PATH)
                                                           : QString::fromLocal8Bit(library));
    }

    const std::vector<Kind> kinds = smoke ? CostlyKinds() : AllKinds();
    QDir(work.path()).mkpath(QStringLiteral("kinds"));
    QStringList paths;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const QString path = QStringLiteral("%1/kinds/%2.%3").arg(work.path()).arg(i, 2, 10, QLatin1Char('0')).arg(kinds[i].suffix);
        if (!Write(kinds[i], path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }
    std::printf("%zu pictures, load average %.1f, peak before %.0f MB\n", kinds.size(), benchmeasure::LoadAverage(),
                PeakMb());

    // Thumbnails: a folder of normal JPEGs alone, then the mixed folder.
    const int normalCount = smoke ? 4 : 40;
    const int referenceCount = smoke ? 8 : 200;
    const int ofEachKind = smoke ? 1 : 40;
    const QStringList reference = LargeJpegs::make(LargeJpegs::cacheRoot() + QStringLiteral("/%1").arg(referenceCount),
                                                   referenceCount);
    const QStringList normal = LargeJpegs::make(LargeJpegs::cacheRoot() + QStringLiteral("/%1").arg(normalCount),
                                                normalCount);
    LargeJpegs::warm(reference);
    const QString mixed = makeMixed.isEmpty() ? QDir(work.path()).filePath(QStringLiteral("mixed")) : makeMixed;
    QDir().mkpath(mixed);
    for (int n = 0; n < normalCount; ++n)
        QFile::copy(normal[n], QStringLiteral("%1/normal_%2.jpg").arg(mixed).arg(n, 3, 10, QLatin1Char('0')));
    std::vector<Kind> costly = CostlyKinds();
    for (Kind &k : MemoryKinds())
        costly.push_back(std::move(k));
    for (size_t k = 0; k < costly.size(); ++k)
        for (int n = 0; n < ofEachKind; ++n)
            Write(costly[k], QStringLiteral("%1/kind%2_%3.%4").arg(mixed).arg(k).arg(n, 3, 10, QLatin1Char('0')).arg(costly[k].suffix));
    const int mixedCount = normalCount + int(costly.size()) * ofEachKind;
    if (!makeMixed.isEmpty()) {
        std::printf("the mixed folder of %d is in %s\n", mixedCount, qPrintable(mixed));
        return 0;
    }

    FakeUiServices ui; // the comparison pane's message box, answered
    OvInterface ov;
    StillImageEditor editor;
    std::atomic<Quorvel *> slot{nullptr};
    auto window = std::make_unique<Quorvel>(ov, &slot);
    window->resize(1920, 1080);
    window->picturePath = work.path();
    window->show();

    AloneHost host(work.path());
    QFullSrcnImageView viewer(nullptr, editor, host);
    viewer.resize(1920, 1080);
    QImageWidget preview;
    preview.resize(300, 260);
    QImage pane(preview.size(), QImage::Format_ARGB32_Premultiplied);
    qimagePrintWidget zoom;
    const QString blank = QDir(work.path()).filePath(QStringLiteral("blank.png"));
    QImage(1, 1, QImage::Format_RGB32).save(blank);
    window->switchToPresent();
    QCoreApplication::processEvents();
    QConstrastSigWidget *comparison = window->Pages()->presentPage->Panes().value(0);
    auto link = std::make_unique<WifiDeviceLink>();
    WifiDeviceLink *wifi = link.get();
    OvInterface wifiOv(std::move(link));

    for (size_t i = 0; runReaders && i < kinds.size(); ++i) {
        const QString &path = paths[int(i)];
        const QString &name = kinds[i].name;
        // A smoke reads each kind through one reader (the first kind through the Wi-Fi frame too):
        // it shows that every reader and kind runs, in a part of the time.
        const auto reads = [&](size_t reader) { return !smoke || reader % kinds.size() == i; };
        if (smokeSpent("the readers' next picture"))
            break;
        if (reads(0))
            Measure(
                "preview", name,
                [&] {
                    preview.setPath(path);
                    preview.render(&pane, QPoint(), QRegion(), QWidget::RenderFlags()); // asks for it
                },
                [&] { return !preview.isLoading(); }, [&] { return int(!preview.picture().isNull()); },
                [&] {
                    preview.setPath(blank);
                    preview.render(&pane, QPoint(), QRegion(), QWidget::RenderFlags());
                });
        if (reads(1))
            Measure(
                "viewer", name, [&] { viewer.setImage(path); }, [&] { return !viewer.isLoading(); },
                [&] { return int(!viewer.picture().isNull()); }, [&] { viewer.setImage(blank); });
        if (reads(2))
            Measure(
                "zoom viewer", name, [&] { zoom.loadImage(path); }, [&] { return !zoom.isLoading(); },
                [&] { return int(zoom.naturalSize().width() > 0); }, [&] { zoom.loadImage(blank); });
        if (comparison && reads(3)) {
            Measure(
                "comparison", name,
                [&] {
                    ui.calls.clear();
                    comparison->LoadPicture(path);
                },
                [&] { return !comparison->IsLoading(); },
                [&] { return int(ui.callsOf(FakeUiServices::Kind::Message).empty()); },
                [&] { comparison->LoadPicture(blank); });
        }
        std::atomic<bool> decoded{false};
        std::thread frameThread;
        if (reads(4))
            Measure(
                "Wi-Fi frame", name,
                [&] {
                    frameThread = std::thread([&] {
                        const QByteArray &bytes = kinds[i].bytes;
                        wifi->ProcessWifiFrame(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
                        decoded = true;
                    });
                },
                [&] { return decoded.load(); }, [] { return -1; });
        if (frameThread.joinable())
            frameThread.join();
    }
    TextChunkRun text;
    if (runReaders && !smokeSpent("the text-chunk pictures"))
        text = RunTextChunkPictures(viewer, blank, window->GetBrowserHost(), editor, window.get(), work.path(),
                                    smoke ? 4 : 40);
    const Worst readers = g_worst;

    const auto makePage = [&] {
        auto page = std::make_unique<QDirectoryWidget>(window->GetBrowserHost(), editor, window.get());
        page->resize(1920, 1050);
        page->show();
        return page;
    };
    folderruns::Figures mixedRun, largeRun;
    if (runMixed && !smokeSpent("the mixed folder")) {
        mixedRun = folderruns::MixedFolder(makePage, QFileInfo(reference.first()).path(), referenceCount, mixed,
                                           mixedCount, QStringLiteral("normal_"), smoke);
        Note(mixedRun.gapMs, mixedRun.peakMb);
    }
    if (runLarge && !smokeSpent("the folder of many pictures")) {
        largeRun = folderruns::LargeFolder(makePage, work.path(), largeCount);
        Note(largeRun.gapMs, largeRun.peakMb);
    }
    folderruns::Figures treeRun;
    if (runTree && !smokeSpent("the folder of many subfolders")) {
        treeRun = folderruns::SubfolderTree(makePage, work.path(), treeCount);
        Note(treeRun.gapMs, treeRun.peakMb);
    }

    // The end: the window with a picture being decoded.
    viewer.setImage(paths.isEmpty() ? blank : paths.first());
    const int running = PictureLoader::runningEverywhere();
    const double endMs = folderruns::EndWindow(std::move(window));
    std::printf("end             the window with %d picture decodes running: %.0f ms\n", running, endMs);

    const auto peakOk = [](const folderruns::Figures &f) { return f.peakMb <= 600; };
    const bool memory = g_worst.peakMb <= 600 && (!runMixed || peakOk(mixedRun)) && (!runLarge || peakOk(largeRun))
                        && (!runTree || peakOk(treeRun));
    const bool thumbnails = (!runMixed || mixedRun.shown) && (!runLarge || largeRun.shown) && (!runTree || treeRun.shown) &&
                            (!runReaders || text.thumbnails == (smoke ? 4 : 40));
    const bool answering = g_worst.gapMs <= 1000;
    const bool ended = endMs <= 1000 && text.endMs <= 1000 && (!runMixed || mixedRun.endMs <= 1000) && (!runLarge || largeRun.endMs <= 1000)
                       && (!runTree || treeRun.endMs <= 1000);
    std::printf("worst: GUI gap %.1f ms of the readers, %.1f ms overall (goal <= 1000), peak %.0f MB (goal <= 600; "
                "mixed folder %.0f MB, kept %.0f MB; %d pictures %.0f MB, kept %.0f MB), thumbnails %s, end %.0f ms, "
                "pages %.0f and %.0f ms (goal <= 1000); load average %.1f; MALLOC_ARENA_MAX %s\n",
                readers.gapMs, g_worst.gapMs, g_worst.peakMb, mixedRun.peakMb, mixedRun.keptMb, largeCount,
                largeRun.peakMb, largeRun.keptMb, thumbnails ? "all shown in time" : "MISSING OR LATE", endMs,
                mixedRun.endMs, largeRun.endMs, benchmeasure::LoadAverage(),
                qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") ? qPrintable(qEnvironmentVariable("MALLOC_ARENA_MAX"))
                                                              : "unset");
    QDirectoryWidget::SetLibraryPath(QString());
    if (smoke) {
        // Its figures are told, not judged: a busy machine stretches them.
        std::printf("smoke           ran in %.0f s at load average %.1f, %d parts left out for time; figures not judged\n",
                    run.elapsed() / 1000.0, benchmeasure::LoadAverage(), smokeLeftOut);
        return 0;
    }
    return memory && thumbnails && answering && ended ? 0 : 2;
}
