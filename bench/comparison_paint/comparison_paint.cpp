// The comparison page's real per-frame cost at 1920 x 1080 with 1, 4, 9 and 18 panes, every pane
// showing its own camera: one 1920 x 1080 frame routed to each pane (DispatchDeviceFrame), then the
// queued repaint requests and the paint of the page as the GUI thread's event loop runs them.
// Baseline: one QPainter::drawImage per pane of the same frame into the rectangle the pane shows its
// picture in (the picture fitted to the pane), smooth, into a 1920 x 1080 image.
// CPU of the whole process per frame: the GUI thread runs both sides, and Qt's raster engine spreads
// large fills and draws over its thread pool, whose CPU belongs to the frame too (the GUI thread's own
// CPU, printed beside it, leaves that out). Rounds interleave the pane counts and the two sides;
// medians printed with the load average.
//   comparison_paint [--rounds R] [--frames N]   (default 5 rounds of 30 frames)
#include "BenchFrame.h"
#include "BenchMeasure.h"
#include "RunDeadline.h"
#include "FrameRouter.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QConstrastSigWidget.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString PaneDevice(int i)
{
    return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Every pane active on a camera of its own; the rectangles its picture is shown in, on the page.
std::vector<QRect> SetUpPanes(Quorvel &w, int count)
{
    QVisualizer *page = w.Pages()->presentPage;
    page->SetPaneCount(count);
    page->ChangePaneCount();
    QCoreApplication::processEvents();
    std::vector<QRect> rects;
    std::unique_lock lock(page->PaneListLock());
    for (int i = 0; i < page->Panes().size(); ++i) {
        QVideoShowWidget *view = page->Panes()[i]->GetVideoShow();
        view->SetDeviceName(PaneDevice(i));
        view->SetActive(true);
        const QRect area(view->mapTo(page, QPoint(0, 0)), view->size());
        // The frame fitted into the view, centred, as the pane shows it.
        const double scale = std::min(area.width() / 1920.0, area.height() / 1080.0);
        const QSize fitted(int(1920 * scale), int(1080 * scale));
        rects.emplace_back(area.topLeft() + QPoint((area.width() - fitted.width()) / 2,
                                                   (area.height() - fitted.height()) / 2),
                           fitted);
    }
    return rects;
}

// Counts the paints of the views it is installed on: the page must really paint every frame.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// CPU seconds of the process and of the GUI thread.
struct Cpu {
    double process = 0, thread = 0;
    static Cpu Now() { return {benchmeasure::ProcessCpu(), benchmeasure::ThreadCpu()}; }
    Cpu operator-(const Cpu &o) const { return {process - o.process, thread - o.thread}; }
    Cpu &operator+=(const Cpu &o)
    {
        process += o.process;
        thread += o.thread;
        return *this;
    }
};

// The page: route one frame to every pane, then run the queued updates and the paint.
Cpu PageFrame(Quorvel &w, const QImage &frame, int panes)
{
    const Cpu before = Cpu::Now();
    for (int i = 0; i < panes; ++i)
        w.Router().DispatchDeviceFrame(frame, PaneDevice(i));
    QCoreApplication::sendPostedEvents(); // the panes' queued update requests
    QCoreApplication::sendPostedEvents(); // the window's repaint: paint and flush
    return Cpu::Now() - before;
}

Cpu BaselineFrame(QImage &target, const QImage &frame, const std::vector<QRect> &rects)
{
    const Cpu before = Cpu::Now();
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect &r : rects)
        painter.drawImage(r, frame);
    painter.end();
    return Cpu::Now() - before;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 5, frames = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
    }
    RunDeadline deadline("comparison_paint", std::chrono::seconds(120 + rounds * frames * 4));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ForceScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    // Frames come from the bench, not from a camera.
    OvInterface ov(std::make_unique<NoCameraLink>());
    std::atomic<Quorvel *> slot{nullptr};
    Quorvel w(ov, &slot);
    w.show();
    w.switchToPresent();
    // The whole 1920 x 1080 screen, as the page is shown in the program.
    w.resize(1920, 1080);
    w.Pages()->resize(1920, 1080);
    w.Pages()->ResizePages(QRect(0, 0, 1920, 1080));
    QCoreApplication::processEvents();
    const QImage frame = MakeBenchFrame();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);

    const int counts[] = {1, 4, 9, 18};
    const int kinds = int(std::size(counts));
    std::vector<std::vector<double>> page(kinds), base(kinds), pageThread(kinds), baseThread(kinds);
    std::printf("comparison page %dx%d, frame 1920x1080; process CPU per frame, %d rounds of %d frames\n",
                w.Pages()->presentPage->width(), w.Pages()->presentPage->height(), rounds, frames);
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d, load average %.1f\n", round + 1, benchmeasure::LoadAverage());
        for (int k = 0; k < kinds; ++k) {
            const int index = (k + round) % kinds;
            const int n = counts[index];
            const std::vector<QRect> rects = SetUpPanes(w, n);
            for (int i = 0; i < 3; ++i) // lays the panes out for the frame size
                PageFrame(w, frame, n);
            PaintCounter counter;
            {
                std::unique_lock lock(w.Pages()->presentPage->PaneListLock());
                for (QConstrastSigWidget *pane : w.Pages()->presentPage->Panes())
                    pane->GetVideoShow()->installEventFilter(&counter);
            }
            Cpu pageCpu, baseCpu;
            // The two sides alternate frame by frame.
            for (int f = 0; f < frames; ++f) {
                pageCpu += PageFrame(w, frame, n);
                baseCpu += BaselineFrame(target, frame, rects);
            }
            if (counter.paints < n * frames)
                std::fprintf(stderr, "%d panes: %d pane paints for %d frames\n", n, counter.paints, frames);
            {
                std::unique_lock lock(w.Pages()->presentPage->PaneListLock());
                for (QConstrastSigWidget *pane : w.Pages()->presentPage->Panes())
                    pane->GetVideoShow()->removeEventFilter(&counter);
            }
            page[index].push_back(pageCpu.process * 1000 / frames);
            base[index].push_back(baseCpu.process * 1000 / frames);
            pageThread[index].push_back(pageCpu.thread * 1000 / frames);
            baseThread[index].push_back(baseCpu.thread * 1000 / frames);
        }
    }
    std::printf("panes  page ms/frame  drawImage ms/frame  ratio   | GUI thread only: page  drawImage  ratio"
                "   (medians)\n");
    for (int k = 0; k < kinds; ++k) {
        const double p = benchmeasure::Median(page[k]), b = benchmeasure::Median(base[k]);
        const double pt = benchmeasure::Median(pageThread[k]), bt = benchmeasure::Median(baseThread[k]);
        std::printf("%5d  %13.3f  %18.3f  %5.2f   | %22.3f  %9.3f  %5.2f\n", counts[k], p, b, b > 0 ? p / b : 0.0, pt,
                    bt, bt > 0 ? pt / bt : 0.0);
    }
    return 0;
}
