/*
 * Drives the directory page with the events running and turns what happens into times, GUI gaps
 * and memory figures. A run restarts the memory peak, starts a StallProbe and a clock, makes a
 * page or emits its tree's folder signal, and then runs events until the list view or the folder
 * tree reaches the wanted state. That state is read from outside the page, through the thumbnail
 * items' roles and the tree's items. The printed lines are detail; the returned Figures are what
 * the caller judges. The peak belongs to the whole process, so the runs must follow one another.
 */
#include "FolderRuns.h"

#include "BenchGui.h"
#include "BenchMeasure.h"
#include "QDirTreeWidget.h"
#include "QDirectoryWidget.h"
#include "QThumbItemWidget.h"
#include "ZelcorThumbItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include <unistd.h>

namespace folderruns {
namespace {

// Resident memory at this moment; PeakMb instead gives the highest value since the last
// benchmeasure::ResetPeak.
double RssMb()
{
    return benchmeasure::StatusKb("VmRSS:") / 1024.0;
}

double PeakMb()
{
    return benchmeasure::PeakKb() / 1024.0;
}

// Found by object name, so renaming the view in the page makes this null. OpenFolder and
// LargeFolder then return their default figures, which count as not shown.
QListView *ViewOf(QDirectoryWidget &page)
{
    return page.host()->findChild<QListView *>(QStringLiteral("zelcorThumbView"));
}

int StateOf(QListView *view, int row)
{
    return view->model()->index(row, 0).data(ZelcorThumbItem::StateRole).toInt();
}

// The rows in sight, probed on a grid finer than the items' (a folder of any size).
std::set<int> InSight(QListView *view)
{
    std::set<int> rows;
    const QRect area = view->viewport()->rect();
    // A third of a grid cell puts several probes on each item, and the set drops the repeats: a
    // cell 150 wide is probed every 50 pixels. The floor of 8 keeps the step positive when the
    // view has no grid size; a step of 0 would loop forever.
    const int stepX = std::max(8, view->gridSize().width() / 3);
    const int stepY = std::max(8, view->gridSize().height() / 3);
    for (int y = 0; y < area.height(); y += stepY)
        for (int x = 0; x < area.width(); x += stepX)
            if (const QModelIndex at = view->indexAt(QPoint(x, y)); at.isValid())
                rows.insert(at.row());
    return rows;
}

// Every row in sight has its thumbnail, or is known to have none.
bool SightShown(QListView *view)
{
    const std::set<int> rows = InSight(view);
    // An empty set must fail here: all_of is true of nothing, so a view not yet laid out would
    // pass as fully shown.
    return !rows.empty()
           && std::all_of(rows.begin(), rows.end(), [&](int r) { return StateOf(view, r) != ZelcorThumbItem::Pending; });
}

int Pending(QListView *view)
{
    int n = 0;
    // Counts the whole model, not just the rows in sight. A null view counts as 0 pending.
    for (int i = 0; view && i < view->model()->rowCount(); ++i)
        n += StateOf(view, i) == ZelcorThumbItem::Pending;
    return n;
}

// The events run for ms, the process left to give back what it gives back.
void Idle(int ms)
{
    QElapsedTimer idle;
    idle.start();
    // The wait ends by its own condition after ms; the extra second is only the bound
    // RunUntil-style waits need, kept clear of the normal end.
    benchgui::SleepUntil([&] { return idle.elapsed() >= ms; }, ms + 1000);
}

double EndPage(std::unique_ptr<QDirectoryWidget> page)
{
    QElapsedTimer end;
    end.start();
    // Destroyed here, between the two clock readings, so the page's destructor is what gets timed;
    // left to the end of the function it would fall outside the measurement.
    page.reset();
    return end.nsecsElapsed() / 1e6;
}

// A small picture of its own for each source: a camera's snapshot in a teacher's folder.
bool WriteSource(const QString &path, int index)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    // The remainder keeps the hue within the 0 to 359 that fromHsv takes: index 6 gives 420, so
    // hue 60.
    picture.fill(QColor::fromHsv((index * 70) % 360, 160, 200));
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 6));
    for (int k = 0; k < 12; ++k)
        p.drawLine(0, k * 40 + index * 7, 640, 480 - k * 40);
    // Painting has to be finished before the image is read for saving.
    p.end();
    return picture.save(path, "JPG", 85);
}

} // namespace

PageRun OpenFolder(QDirectoryWidget &page, const QString &folder, const QString &prefix, int expected, qint64 boundMs)
{
    QListView *view = ViewOf(page);
    PageRun run;
    if (!view)
        return run;
    // Counts the rows whose file name has the prefix, and how many of those are Decoded. A wanted
    // picture that was refused stays in the first number only, so OpenFolder then waits until its
    // bound.
    const auto count = [&] {
        int wanted = 0, decoded = 0;
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const QByteArray path = view->model()->index(i, 0).data(ZelcorThumbItem::PathRole).toByteArray();
            if (!QFileInfo(QFile::decodeName(path)).fileName().startsWith(prefix))
                continue;
            ++wanted;
            decoded += StateOf(view, i) == ZelcorThumbItem::Decoded;
        }
        return std::pair(wanted, decoded);
    };
    benchgui::StallProbe probe;
    // Events left over from making and showing the page run before the probe starts, so they don't
    // count as a gap of the folder.
    QCoreApplication::processEvents();
    probe.Start();
    QElapsedTimer clock;
    clock.start();
    emit page.tree()->CurFolderChangedSignal(folder);
    const bool done = benchgui::RunUntil(
        [&] {
            const auto [wanted, decoded] = count();
            // The row count is needed as well: in a model still empty both counts are 0 and equal,
            // and the wait would end at once.
            return view->model()->rowCount() == expected && decoded == wanted;
        },
        boundMs);
    run.ms = done ? clock.nsecsElapsed() / 1e6 : -1;
    probe.Stop();
    // Counted again after the wait, so a run that hit its bound still tells how far it got.
    std::tie(run.wanted, run.decoded) = count();
    run.gapMs = probe.LongestGapMs();
    return run;
}

Figures MixedFolder(const PageMaker &makePage, const QString &reference, int referenceCount, const QString &mixed,
                    int mixedCount, const QString &normalPrefix, bool smoke)
{
    PageRun alone;
    {
        // This page ends with the block, before the peak is reset and the starting memory is read
        // for the mixed folder.
        auto page = makePage();
        alone = OpenFolder(*page, reference, QString(), referenceCount, 300000);
    }
    std::printf("thumbnails      %d normal JPEGs alone: %.0f ms, longest GUI gap %.1f ms\n", referenceCount, alone.ms,
                alone.gapMs);

    Figures f;
    benchmeasure::ResetPeak();
    const double before = RssMb();
    {
        auto page = makePage();
        const PageRun run = OpenFolder(*page, mixed, normalPrefix, mixedCount, 300000);
        std::printf("thumbnails      mixed folder of %d: %d of %d normal shown in %.0f ms (alone: %.0f ms), longest GUI "
                    "gap %.1f ms, peak %.0f MB so far\n",
                    mixedCount, run.decoded, run.wanted, run.ms, alone.ms, run.gapMs, PeakMb());
        QListView *view = ViewOf(*page);
        benchgui::StallProbe probe;
        probe.Start();
        QElapsedTimer clock;
        clock.start();
        // Any state other than Pending counts as settled, so a refused picture doesn't hold this
        // up as it would in OpenFolder.
        const bool settled = benchgui::RunUntil([&] { return Pending(view) == 0; }, 600000);
        const double settleMs = clock.nsecsElapsed() / 1e6;
        probe.Stop();
        Idle(2000);
        // Read while the page still exists: this includes what the page itself holds, after two
        // seconds of events in which memory can be given back.
        f.keptMb = RssMb();
        f.peakMb = PeakMb();
        // OpenFolder stopped its own probe, so the gap of the whole run is the larger of the two.
        f.gapMs = std::max(run.gapMs, probe.LongestGapMs());
        // Both times are checked for -1 first; a mixed run that timed out would otherwise compare
        // as faster than the reference.
        const bool inTime = smoke || (run.ms >= 0 && alone.ms >= 0 && run.ms <= alone.ms);
        f.shown = settled && run.wanted > 0 && run.decoded == run.wanted && inTime;
        std::printf("thumbnails      mixed folder settled %s after %.0f ms more, longest GUI gap %.1f ms: resident %.0f "
                    "MB before, peak %.0f MB, kept %.0f MB once settled\n",
                    settled ? "" : "NOT", settleMs, probe.LongestGapMs(), before, f.peakMb, f.keptMb);
        std::printf("end             the settled page: %.0f ms\n", EndPage(std::move(page)));
    }
    // The end with the costly decodes still pending, on a page of its own.
    auto page = makePage();
    // Returns once the normal pictures are decoded, without waiting for the others, so those may
    // still be pending when the page ends. This page's end is the one kept in endMs; the settled
    // page's is only printed.
    OpenFolder(*page, mixed, normalPrefix, mixedCount, 300000);
    const int pending = Pending(ViewOf(*page));
    f.endMs = EndPage(std::move(page));
    std::printf("end             the mixed folder's page with %d thumbnails pending: %.0f ms\n", pending, f.endMs);
    return f;
}

Figures LargeFolder(const PageMaker &makePage, const QString &work, int count)
{
    Figures f;
    const QString folder = QDir(work).filePath(QStringLiteral("large"));
    QDir().mkpath(folder);
    // A file takes at most 65000 names on ext4: a source picture for every 50000.
    QStringList sources;
    // One source for each started 50000, matching sources[i / 50000] below: 100000 pictures need
    // two, 100001 need three.
    for (int s = 0; s * 50000 < count; ++s) {
        const QString source = QDir(work).filePath(QStringLiteral("source%1.jpg").arg(s));
        if (!WriteSource(source, s)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return f;
        }
        sources << source;
    }
    QElapsedTimer made;
    made.start();
    for (int i = 0; i < count; ++i) {
        // Padded to six digits, so up to a million names sort in number order: 42 becomes
        // snapshot_000042.jpg.
        const QByteArray name = QFile::encodeName(QStringLiteral("%1/snapshot_%2.jpg").arg(folder).arg(i, 6, 10, QLatin1Char('0')));
        // link() fails on a name that already exists, so the work folder must not hold the
        // pictures of an earlier run. The sources lie in the same work folder because a hard link
        // can't cross file systems.
        if (::link(QFile::encodeName(sources[i / 50000]).constData(), name.constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", name.constData());
            return f;
        }
    }
    std::printf("large folder    %d pictures (links of %lld of 640 x 480) made in %.1f s\n", count,
                static_cast<long long>(sources.size()), made.elapsed() / 1000.0);

    // Reset after the files are made, so that encoding the sources doesn't count in the page's
    // peak.
    benchmeasure::ResetPeak();
    const double before = RssMb();
    auto page = makePage();
    QListView *view = ViewOf(*page);
    if (!view)
        return f;
    benchgui::StallProbe probe;
    QCoreApplication::processEvents();
    probe.Start();
    QElapsedTimer clock;
    clock.start();
    emit page->tree()->CurFolderChangedSignal(folder);
    // Listed, and laid out to its last row (the scroll bar then spans the whole folder).
    const bool listed = benchgui::RunUntil(
        [&] {
            return view->model()->rowCount() == count && !page->isListing()
                   && view->visualRect(view->model()->index(count - 1, 0)).isValid();
        },
        300000);
    const double listedMs = clock.nsecsElapsed() / 1e6;
    // Read with the probe still running; it goes on through the scrolling, so gapMs at the end
    // covers the listing too.
    const double listedGap = probe.LongestGapMs();
    const bool first = benchgui::RunUntil([&] { return SightShown(view); }, 120000);
    const double firstMs = clock.nsecsElapsed() / 1e6;
    std::printf("large folder    listed and laid out in %.0f ms (longest GUI gap %.1f ms), the thumbnails in sight "
                "after %.0f ms\n",
                listedMs, listedGap, firstMs);

    // Scrolled as a teacher looks for an old lesson: to the end, to places in between, back to the top.
    QScrollBar *bar = view->verticalScrollBar();
    std::vector<int> places{bar->maximum(), bar->maximum() / 2, bar->maximum() / 4, bar->maximum() * 3 / 4};
    // The fixed seed gives the same places on each run with the same scroll range.
    QRandomGenerator random(7);
    for (int i = 0; i < 6; ++i)
        places.push_back(int(random.bounded(bar->maximum() + 1)));
    std::vector<double> times;
    bool scrolled = true;
    for (const int place : places) {
        clock.restart();
        bar->setValue(place);
        // The wait stands left of the &&, so it still runs, and is timed, after an earlier place
        // has failed.
        scrolled = benchgui::RunUntil([&] { return SightShown(view); }, 60000) && scrolled;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    // Timed apart from the ten places, since the rows at the top were already shown once and would
    // blur the median.
    clock.restart();
    bar->setValue(0);
    const bool back = benchgui::RunUntil([&] { return SightShown(view); }, 60000);
    const double backMs = clock.nsecsElapsed() / 1e6;
    probe.Stop();
    Idle(2000);
    f.keptMb = RssMb();
    f.peakMb = PeakMb();
    f.gapMs = probe.LongestGapMs();
    f.shown = listed && first && scrolled && back;
    std::printf("large folder    scrolled to %zu places: thumbnails in sight after %.0f ms (median), %.0f ms (worst); "
                "back to the top, seen before: %.0f ms; longest GUI gap %.1f ms\n",
                times.size(), benchmeasure::Median(times), *std::max_element(times.begin(), times.end()), backMs, f.gapMs);
    f.endMs = EndPage(std::move(page));
    std::printf("large folder    resident %.0f MB before, peak %.0f MB, kept %.0f MB once settled; the page ended in "
                "%.0f ms\n",
                before, f.peakMb, f.keptMb, f.endMs);
    return f;
}

// Takes sole ownership, so raw pointers the caller got from the window dangle after this call, and
// no page can be made over it any more.
double EndWindow(std::unique_ptr<QWidget> window)
{
    QElapsedTimer end;
    end.start();
    window.reset();
    return end.nsecsElapsed() / 1e6;
}

namespace {

// The folders the page's tree holds under the work folder's subfolder `name` (two levels).
int TreeFoldersUnder(QDirectoryWidget &page, const QString &name)
{
    QTreeWidgetItem *root = page.tree()->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        QTreeWidgetItem *top = root->child(i);
        // Items are matched by their "what's this" text, which has to hold the bare folder name.
        if (top->whatsThis(0) != name)
            continue;
        // The named folder itself isn't counted, which is why SubfolderTree compares with 100 * (1
        // + under). Until the tree has read that far the result is 0.
        int n = top->childCount();
        for (int j = 0; j < top->childCount(); ++j)
            n += top->child(j)->childCount();
        return n;
    }
    return 0;
}

} // namespace

Figures SubfolderTree(const PageMaker &makePage, const QString &work, int count)
{
    Figures f;
    const QString name = QStringLiteral("lessons");
    const int tops = 100;
    // One is taken off because each top folder counts too: 100000 gives 999 under each, 100000 in
    // all. Other counts round down to a hundred, so 250 makes 200, and anything below 100 still
    // makes the 100 top folders.
    const int under = std::max(0, count / tops - 1);
    const int all = tops * (1 + under);
    QElapsedTimer made;
    made.start();
    for (int t = 0; t < tops; ++t)
        for (int u = -1; u < under; ++u) {
            const QString rel = u < 0 ? QStringLiteral("%1/l%2").arg(name).arg(t, 3, 10, QLatin1Char('0'))
                                      : QStringLiteral("%1/l%2/s%3").arg(name).arg(t, 3, 10, QLatin1Char('0')).arg(u, 4, 10, QLatin1Char('0'));
            if (!QDir(work).mkpath(rel)) {
                std::fprintf(stderr, "cannot make %s\n", qPrintable(rel));
                return f;
            }
        }
    std::printf("subfolders      %d folders (%d, each with %d) made in %.1f s\n", all, tops, under, made.elapsed() / 1000.0);

    benchmeasure::ResetPeak();
    const double before = RssMb();
    benchgui::StallProbe probe;
    QCoreApplication::processEvents();
    probe.Start();
    QElapsedTimer clock;
    clock.start();
    // Made with the clock already running, unlike in the other runs: here the making belongs to
    // the time measured.
    auto page = makePage();
    const double madeMs = clock.nsecsElapsed() / 1e6;
    const bool full = benchgui::RunUntil([&] { return TreeFoldersUnder(*page, name) == all; }, 600000);
    const double fullMs = clock.nsecsElapsed() / 1e6;
    probe.Stop();
    // The page's making is a call on the GUI thread: the window is silent for all of it.
    f.gapMs = std::max(madeMs, probe.LongestGapMs());
    f.peakMb = PeakMb();
    // keptMb stays 0 in this run, which doesn't measure it.
    f.shown = full;
    std::printf("subfolders      page made in %.0f ms, the tree %s all %d after %.0f ms; longest GUI gap %.1f ms; "
                "resident %.0f MB before, peak %.0f MB\n",
                madeMs, full ? "held" : "did NOT hold", all, fullMs, f.gapMs, before, f.peakMb);
    const double endFull = EndPage(std::move(page));
    auto reading = makePage();
    // Ends as soon as some folders are in, to catch the page while it reads. The number held is
    // taken just before the end, as a quick reading may already have finished.
    benchgui::RunUntil([&] { return TreeFoldersUnder(*reading, name) > 0; }, 600000);
    const int heldWhenEnded = TreeFoldersUnder(*reading, name);
    const double endReading = EndPage(std::move(reading));
    // The slower of the two ends is the one judged.
    f.endMs = std::max(endFull, endReading);
    std::printf("end             the page with the whole tree: %.0f ms; a page ended with %d of %d folders in its "
                "tree: %.0f ms\n",
                endFull, heldWhenEnded, all, endReading);
    return f;
}

} // namespace folderruns
