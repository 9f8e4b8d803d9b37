// A folder of large JPEGs shown by the thumbnail library, against decoding the
// same files one after another with QImageReader::setScaledSize.
//   zelcor_bench [--dir DIR] [--count N] [--lib PATH] [--shot PNG]
// The JPEGs (1 to 12 megapixels) are made once into DIR and reused. Reports
// the time from the folder change until every item shows its thumbnail, the
// sequential time, their ratio and the longest gap a 5 ms GUI timer saw; then
// the time back to the pictures seen first, scrolled from the end, until they
// are painted with their thumbnails, against one paint of the view.

#include "AllocatorArenas.h"
#include "BenchGui.h"
#include "BenchMeasure.h"
#include "LargeJpegs.h"
#include "ZelcorLibrary.h"
#include "ZelcorThumbItem.h"
#include "ZelcorThumbView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kThumb = 128;

} // namespace

int main(int argc, char** argv)
{
    // As the programs that load the library do.
    LimitAllocatorArenas();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir = LargeJpegs::cacheRoot();
    int count = 200;
    QString libPath = QStringLiteral(ZELCOR_LIB_PATH);
    QString shot;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--dir")
            dir = args[i + 1];
        else if (args[i] == "--count")
            count = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--lib")
            libPath = QFileInfo(args[i + 1]).absoluteFilePath();
        else if (args[i] == "--shot")
            shot = args[i + 1];
    }
    dir += QString("/%1").arg(count);
    const QStringList files = LargeJpegs::make(dir, count);
    LargeJpegs::warm(files);

    QElapsedTimer clock;
    clock.start();
    int decoded = 0;
    for (const QString& f : files) {
        QImageReader reader(f);
        const QSize size = reader.size();
        reader.setScaledSize(size.scaled(kThumb, kThumb, Qt::KeepAspectRatio));
        decoded += reader.read().isNull() ? 0 : 1;
    }
    const double sequentialMs = clock.nsecsElapsed() / 1e6;

    ZelcorLibrary lib(libPath);
    if (!lib.isComplete()) {
        std::fprintf(stderr, "%s\n", qPrintable(lib.errorString()));
        return 1;
    }
    auto create = lib.createThumbnail;
    auto init = lib.initLib;
    auto stop = lib.stopAddimage;
    auto removeAll = lib.removeAll;
    auto restart = lib.restartThread;
    auto addImages = lib.addImages;

    auto host = std::make_unique<QWidget>();
    host->resize(1024, 700);
    host->show();
    const int handle = create();
    if (init(handle, static_cast<uintptr_t>(host->winId()), 0, 310, 23) != 0) {
        std::fprintf(stderr, "zqcInitLib failed\n");
        return 1;
    }
    auto* view = host->findChild<QListView*>("zelcorThumbView");

    benchgui::StallProbe probe;
    probe.Start();
    QApplication::processEvents();

    // The folder change, as the directory page makes it.
    clock.restart();
    stop(handle);
    removeAll(handle, 0);
    restart(handle);
    const QFileInfoList listed =
        QDir(dir).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& entry : listed)
        addImages(handle, QFile::encodeName(entry.filePath()).constData());
    const double addLoopMs = clock.nsecsElapsed() / 1e6;
    auto allShown = [&] {
        if (view->model()->rowCount() != listed.size())
            return false;
        for (int i = 0; i < std::min(view->model()->rowCount(), ZelcorThumbView::kWantedRows); ++i)
            if (view->model()->index(i, 0).data(ZelcorThumbItem::StateRole).toInt() != ZelcorThumbItem::Decoded)
                return false;
        return true;
    };
    // The check runs off the probe's timer so it stalls nothing itself for long.
    bool done = false;
    double controlMs = 0;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!done && allShown()) {
            done = true;
            controlMs = clock.nsecsElapsed() / 1e6;
        }
    });
    check.start(2);
    QElapsedTimer limit;
    limit.start();
    while (!done && limit.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    probe.Stop();
    check.stop();

    std::printf("cores %d, %d JPEGs (1-12 MP), thumbnails %dx%d\n", QThread::idealThreadCount(), count, kThumb,
                kThumb);
    std::printf("sequential QImageReader::setScaledSize: %.0f ms (%d decoded)\n", sequentialMs, decoded);
    if (!done) {
        std::printf("control: not every item showed its thumbnail within 10 minutes\n");
        return 1;
    }
    std::printf("control, folder change to every thumbnail shown: %.0f ms\n", controlMs);
    std::printf("ratio control / sequential: %.3f (goal below 1)\n", controlMs / sequentialMs);
    std::printf("of which the page's own listing and add loop: %.1f ms\n", addLoopMs);
    std::printf("longest gap of the 5 ms GUI timer: %.1f ms (goal <= 50)\n", probe.LongestGapMs());

    // Scrolled to the end, then back to the pictures seen first: until those in sight show their
    // thumbnails, painted; against one paint of the view with every thumbnail in place (all that
    // a browser keeping every thumbnail does then).
    const auto sightShown = [&] {
        int inSight = 0;
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const QModelIndex at = view->model()->index(i, 0);
            if (!view->visualRect(at).intersects(view->viewport()->rect()))
                continue;
            ++inSight;
            if (at.data(ZelcorThumbItem::StateRole).toInt() != ZelcorThumbItem::Decoded)
                return false;
        }
        return inSight > 0;
    };
    view->scrollToBottom();
    benchgui::RunUntil(sightShown, 60000);
    std::vector<double> back, paint;
    for (int round = 0; round < 5; ++round) {
        view->scrollToBottom();
        benchgui::RunUntil(sightShown, 60000);
        clock.restart();
        view->scrollToTop();
        benchgui::RunUntil(sightShown, 60000);
        view->viewport()->repaint();
        back.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        view->viewport()->repaint();
        paint.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("back to the pictures seen first: %.2f ms until painted with their thumbnails, one paint %.2f ms "
                "(medians of 5): ratio %.2f\n",
                benchmeasure::Median(back), benchmeasure::Median(paint),
                benchmeasure::Median(back) / std::max(0.01, benchmeasure::Median(paint)));
    if (!shot.isEmpty()) {
        view->scrollToTop();
        QApplication::processEvents();
        host->grab().save(shot);
    }
    host.reset();
    lib.unload();
    return 0;
}
