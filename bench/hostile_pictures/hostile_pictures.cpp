// Pictures that claim far more than they hold (the fuzz corpus's and 16000 x 16000 ones: baseline
// and progressive JPEGs cut at 70 KB, a whole 249 KB grey PNG, a 35-byte GIF, the run-length BMP
// seed) through every reader of the program: the directory page's thumbnails (the built thumbnail
// library, all files in one folder), the preview pane, the full-screen viewer, the zoom viewer, a
// comparison pane, the camera library's load (the viewer's edits, recognition of a file) and the
// Wi-Fi link's frame decode.
// Per reader and picture: the wall time of the call on the GUI thread (for the thumbnails, the
// longest gap of a 5 ms GUI timer while they decode) and the process's peak resident memory, reset
// before each (/proc/self/clear_refs). Goals: peak <= 600 MB, GUI call or gap <= 1000 ms.
// --smoke (the quick run that only shows the bench works) fails on the memory goal alone: a busy
// machine stretches the times.
//   hostile_pictures [--smoke]   (ZELCOR_LIB overrides the built thumbnail library)
#include "BenchGui.h"
#include "BenchMeasure.h"
#include "BrowserHost.h"
#include "HostilePictures.h"
#include "FakeUiServices.h"
#include "ImageAllocationLimit.h"
#include "LangPackage.h"
#include "LumaroMain.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QConstrastSigWidget.h"
#include "QDirTreeWidget.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QImageWidget.h"
#include "QMainWidget.h"
#include "QThumbItemWidget.h"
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
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

struct Worst
{
    double ms = 0;
    double peakMb = 0;
};

Worst g_worst;

// shown: 1 the reader shows a picture, 0 it refused, -1 not told (the Wi-Fi frame goes on to
// the frame path).
void Report(const char *reader, const QString &picture, double ms, int shown)
{
    const double peak = benchmeasure::PeakKb() / 1024.0;
    g_worst.ms = std::max(g_worst.ms, ms);
    g_worst.peakMb = std::max(g_worst.peakMb, peak);
    std::printf("%-14s %-48s %8.1f ms %7.0f MB  %s\n", reader, qPrintable(picture), ms, peak,
                shown < 0 ? "" : shown ? "shown" : "refused");
    std::fflush(stdout);
}

// One call on the GUI thread, timed, with the peak reset before it.
void Measure(const char *reader, const QString &picture, const std::function<int()> &call)
{
    QCoreApplication::processEvents();
    benchmeasure::ResetPeak();
    QElapsedTimer clock;
    clock.start();
    const int shown = call();
    Report(reader, picture, clock.nsecsElapsed() / 1e6, shown);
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

} // namespace

int main(int argc, char **argv)
{
    RunDeadline deadline("hostile_pictures", std::chrono::seconds(600));
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitImageAllocationLimit();
    ForceScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    QTemporaryDir program, work;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    QFile::copy(QStringLiteral(LUMARO_SOURCE_DIR "/res/lang/lang.xml"), program.filePath(QStringLiteral("lang.xml")));
    LoadLanguage(QStringLiteral("1"));

    const std::vector<HostilePictures::Case> cases = HostilePictures::all();
    QDir(work.path()).mkpath(QStringLiteral("hostile"));
    const QString folder = QDir(work.path()).filePath(QStringLiteral("hostile"));
    QStringList paths;
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString path = QStringLiteral("%1/%2.%3").arg(folder).arg(i, 2, 10, QLatin1Char('0')).arg(cases[i].suffix);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(cases[i].bytes) != cases[i].bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }
    std::printf("%zu pictures, load average %.1f, peak before %.0f MB\n", cases.size(), benchmeasure::LoadAverage(),
                benchmeasure::PeakKb() / 1024.0);

    FakeUiServices ui; // the comparison pane's message box, answered
    OvInterface ov;
    StillImageEditor editor;
    std::atomic<Quorvel *> slot{nullptr};
    auto window = std::make_unique<Quorvel>(ov, &slot);
    window->resize(1920, 1080);
    window->picturePath = work.path();
    window->show();

    // Thumbnails: the whole folder at once, as the directory page opens it.
    {
        const QByteArray library = qgetenv("ZELCOR_LIB");
        QDirectoryWidget::SetLibraryPath(library.isEmpty() ? QStringLiteral(ZELCOR_LIB_PATH)
                                                           : QString::fromLocal8Bit(library));
        QDirectoryWidget page(window->GetBrowserHost(), editor, window.get());
        page.resize(1920, 1050);
        page.show();
        QListWidget *view = page.host()->findChild<QListWidget *>(QStringLiteral("zelcorThumbView"));
        benchgui::StallProbe probe;
        QCoreApplication::processEvents();
        benchmeasure::ResetPeak();
        probe.Start();
        emit page.tree()->CurFolderChangedSignal(folder);
        const bool settled = view && benchgui::RunUntil(
                                         [&] {
                                             if (view->count() != int(cases.size()))
                                                 return false;
                                             for (int i = 0; i < view->count(); ++i)
                                                 if (view->item(i)->data(ZelcorThumbItem::StateRole).toInt()
                                                     == ZelcorThumbItem::Pending)
                                                     return false;
                                             return true;
                                         },
                                         120000);
        probe.Stop();
        int shown = 0;
        for (int i = 0; view && i < view->count(); ++i)
            shown += view->item(i)->data(ZelcorThumbItem::StateRole).toInt() == ZelcorThumbItem::Decoded;
        Report("thumbnails", QStringLiteral("all %1 in one folder, %2 shown, longest GUI gap")
                                 .arg(cases.size())
                                 .arg(shown),
               probe.LongestGapMs(), settled ? 1 : 0);
        QDirectoryWidget::SetLibraryPath(QString());
    }

    AloneHost host(work.path());
    QFullSrcnImageView viewer(nullptr, editor, host);
    viewer.resize(1920, 1080);
    QImage screen(viewer.size(), QImage::Format_RGB32);
    QImageWidget preview;
    preview.resize(300, 260);
    QImage pane(preview.size(), QImage::Format_ARGB32_Premultiplied);
    // The viewer keeps its picture when a file does not load: a 1 x 1 one before each shows it.
    const QString blank = QDir(work.path()).filePath(QStringLiteral("blank.png"));
    QImage(1, 1, QImage::Format_RGB32).save(blank);
    window->switchToPresent();
    QCoreApplication::processEvents();
    QConstrastSigWidget *comparison = window->Pages()->presentPage->Panes().value(0);
    auto link = std::make_unique<WifiDeviceLink>();
    WifiDeviceLink *wifi = link.get();
    OvInterface wifiOv(std::move(link));

    for (size_t i = 0; i < cases.size(); ++i) {
        const QString &path = paths[int(i)];
        const QString name = cases[i].name;
        Measure("preview", name, [&] {
            preview.setPath(path);
            pane.fill(Qt::transparent);
            preview.render(&pane, QPoint(), QRegion(), QWidget::RenderFlags());
            return int(pane.pixel(150, 130) != 0);
        });
        viewer.setImage(blank);
        viewer.render(&screen);
        Measure("viewer", name, [&] {
            viewer.setImage(path);
            benchgui::RunUntil([&] { return !viewer.isLoading(); }, 60000);
            return int(viewer.picture().size() != QSize(1, 1) && !viewer.picture().isNull());
        });
        Measure("viewer paint", name, [&] {
            viewer.render(&screen);
            return -1;
        });
        Measure("zoom viewer", name, [&] {
            qimagePrintWidget zoom;
            zoom.loadImage(path);
            benchgui::RunUntil([&] { return !zoom.isLoading(); }, 60000);
            return int(zoom.naturalSize().width() > 0);
        });
        if (comparison)
            Measure("comparison", name, [&] {
                comparison->LoadPicture(path);
                benchgui::RunUntil([&] { return !comparison->IsLoading(); }, 60000);
                return -1;
            });
        Measure("camera library", name, [&] {
            const CamImage image = ovLoadImage(QFile::encodeName(path).constData(), 0);
            ovReleaseImage(image);
            return int(image != 0);
        });
        Measure("Wi-Fi frame", name, [&] {
            const QByteArray &bytes = cases[i].bytes;
            wifi->ProcessWifiFrame(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
            return -1;
        });
    }
    std::printf("worst: %.1f ms on the GUI thread (goal <= 1000), peak %.0f MB (goal <= 600); load average %.1f\n",
                g_worst.ms, g_worst.peakMb, benchmeasure::LoadAverage());
    window.reset();
    return (smoke || g_worst.ms <= 1000) && g_worst.peakMb <= 600 ? 0 : 2;
}
