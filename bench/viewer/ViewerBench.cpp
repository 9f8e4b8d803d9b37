// The viewer's first picture against a plain decode of the same 24-megapixel JPEG, ov's
// guarded load of it, a 1 MB language package read with and without its checks, and the
// zoom viewer's memory growth on the way to 5.0.
#include "../common/BenchSmoke.h"
#include "BenchGui.h"
#include "BenchMeasure.h"
#include "BrowserHost.h"
#include "ImageAllocationLimit.h"
#include "LangPackage.h"
#include "QFullSrcnImageView.h"
#include "ScreenMetrics.h"
#include "StillImageEditor.h"
#include "ov.h"
#include "qimagePrintWidget.h"

#include <tinyxml.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

QTemporaryDir *g_dir = nullptr;

// The viewer without a main window: no parent, nothing to keep on top.
class AloneHost : public BrowserHost
{
public:
    QWidget *ViewerParent() const override { return nullptr; }
    QString WorkFolder() const override { return g_dir->path(); }
    int LanguageIndex() const override { return 0; }
    QString NewSaveFileName() override { return QString(); }
    void ResetMarkTool() override {}
    void KeepToolbarsOnTop() override {}
    void RecognizeFile(const QString &, const QString &) override {}
};

// A picture of w x h: a gradient crossed by lines.
QImage Drawn(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 80, 160));
    g.setColorAt(1, QColor(230, 190, 90));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::black, 6));
    for (int i = 0; i < 200; ++i)
        p.drawLine(i * w / 200, 0, w - i * w / 200, h);
    p.end();
    return img;
}

QString Photo()
{
    static QString path;
    if (path.isEmpty()) {
        // The smoke run's picture is a twenty-fifth of it.
        const QImage img = Drawn(SmokeOr(6000, 1200), SmokeOr(4000, 800));
        path = g_dir->filePath(QStringLiteral("photo24.jpg"));
        img.save(path, "JPG", 90);
    }
    return path;
}

// A camera snapshot of 2592 x 1944 kept as a PNG, as the programs save one.
QString SnapshotPng()
{
    static QString path;
    if (path.isEmpty()) {
        path = g_dir->filePath(QStringLiteral("snapshot5.png"));
        Drawn(SmokeOr(2592, 520), SmokeOr(1944, 390)).save(path, "PNG");
    }
    return path;
}

void PlainRead(benchmark::State &state)
{
    const QString path = Photo();
    for (auto _ : state) {
        QImageReader reader(path);
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(8, 1));

// The 1024 x 768 viewer with a picture of its own to show between rounds (a path that does not
// load would bring up the viewer's message).
struct ViewerRig
{
    StillImageEditor editor;
    AloneHost host;
    QFullSrcnImageView viewer{nullptr, editor, host};
    QImage screen{viewer.size(), QImage::Format_RGB32};
    QString other = g_dir->filePath(QStringLiteral("other.png"));

    ViewerRig() { QImage(8, 8, QImage::Format_RGB32).save(other); }
    // Shows path and waits until it arrived.
    void Show(const QString &path)
    {
        viewer.setImage(path);
        benchgui::SleepUntil([this] { return !viewer.isLoading(); }, 60000);
    }
    void Paint()
    {
        viewer.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
};

// From setImage to the end of the first paint of the viewer, the picture decoded off the GUI
// thread and handed back to it.
void FirstPaint(benchmark::State &state, const QString &path)
{
    ViewerRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Show(rig.other);
        state.ResumeTiming();
        rig.Show(path);
        rig.Paint();
    }
}
void ViewerFirstPaint(benchmark::State &state)
{
    FirstPaint(state, Photo());
}
BENCHMARK(ViewerFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(8, 1));
// A PNG is read through Qt's reader, its chunks walked as they are read.
void ViewerFirstPaintPng(benchmark::State &state)
{
    FirstPaint(state, SnapshotPng());
}
BENCHMARK(ViewerFirstPaintPng)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(8, 1));

// The first edit of the picture the viewer shows (a left turn): from the press until the turned
// picture is painted, and how long the press itself held the GUI thread (the editor reads the
// file for its own picture before the first edit can be made).
void ViewerFirstEdit(benchmark::State &state)
{
    const QString path = Photo();
    ViewerRig rig;
    double pressMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Show(rig.other);
        rig.Show(path);
        state.ResumeTiming();
        QElapsedTimer press;
        press.start();
        rig.viewer.doRotateLeft();
        pressMs = std::max(pressMs, press.nsecsElapsed() / 1e6);
        benchgui::SleepUntil([&] { return !rig.viewer.isLoading() && rig.viewer.historyCursor() == 1; }, 60000);
        rig.Paint();
    }
    state.counters["press_ms"] = pressMs;
}
BENCHMARK(ViewerFirstEdit)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(5, 1));

// The same picture through ov: the checks before decoding (completeness, the pixel budget
// for the file's size) against PlainRead above.
void OvLoad(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(Photo());
    for (auto _ : state) {
        const CamImage image = ovLoadImage(path.constData(), 0);
        if (!image)
            state.SkipWithError("ov refused the picture");
        ovReleaseImage(image);
    }
}
BENCHMARK(OvLoad)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(8, 1));

// A language package of about 1 MB: TinyXML's parse alone against the whole read, which adds
// the depth pre-scan.
QByteArray LargePackage()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language_package>\n";
    for (int lang = 0; xml.size() < 1024 * 1024; ++lang) {
        xml += "<Language id=\"" + QByteArray::number(lang) + "\" name=\"L\">\n";
        for (int i = 0; i < 220; ++i)
            xml += "<Item><ID>STRING_" + QByteArray::number(i) + "</ID><Lang>Some text of an item " + QByteArray::number(i)
                   + "</Lang><Abbr></Abbr><Describe></Describe></Item>\n";
        xml += "</Language>\n";
    }
    return xml + "</Language_package>\n";
}

void LangTinyXmlOnly(benchmark::State &state)
{
    const QByteArray xml = LargePackage();
    for (auto _ : state) {
        TiXmlDocument doc;
        doc.Parse(xml.constData(), nullptr, TIXML_ENCODING_UTF8);
        benchmark::DoNotOptimize(doc.Error());
    }
}
BENCHMARK(LangTinyXmlOnly)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(20, 1));

void LangPackageRead(benchmark::State &state)
{
    const QByteArray xml = LargePackage();
    for (auto _ : state) {
        ResetLanguagesForTest();
        benchmark::DoNotOptimize(ParseLangXmlData(xml));
    }
}
BENCHMARK(LangPackageRead)->Unit(benchmark::kMillisecond)->Iterations(SmokeOr(20, 1));

using benchmeasure::PeakKb;
using benchmeasure::ResetPeak;
using benchmeasure::StatusKb;

// Peak memory growth while the zoom viewer steps from 1.0 to 5.0, against the decoded
// picture's bytes.
void ZoomToFivePeakMemory(benchmark::State &state)
{
    const QString path = Photo();
    double ratio = 0;
    for (auto _ : state) {
        qimagePrintWidget zoom;
        zoom.loadImage(path);
        benchgui::SleepUntil([&zoom] { return !zoom.isLoading(); }, 60000);
        QImage screen(zoom.size(), QImage::Format_RGB32);
        zoom.render(&screen);
        ResetPeak();
        const long before = PeakKb();
        // Without a reset the peak of the decode would hide any growth.
        if (before > StatusKb("VmRSS:") + 1024)
            state.SkipWithError("the peak could not be reset");
        for (int i = 0; i < 17; ++i) {
            QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(&zoom, &e);
            zoom.render(&screen);
        }
        const long after = PeakKb();
        const double decoded = 6000.0 * 4000.0 * 4.0;
        ratio = double(after - before) * 1024.0 / decoded;
        if (zoom.zoom() != 5.0f)
            state.SkipWithError("zoom did not reach 5.0");
    }
    state.counters["peak_growth_per_decoded_byte"] = ratio;
}
BENCHMARK(ZoomToFivePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitImageAllocationLimit();
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
