// A folder of large JPEGs shown by the thumbnail library, against decoding the
// same files one after another with QImageReader::setScaledSize.
//   zelcor_bench [--dir DIR] [--count N] [--lib PATH] [--shot PNG]
// The JPEGs (1 to 12 megapixels) are made once into DIR and reused. Reports
// the time from the folder change until every item shows its thumbnail, the
// sequential time, their ratio and the longest gap a 5 ms GUI timer saw.

#include "ZelcorThumbItem.h"
#include "zelcor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kThumb = 128;

QString fileFor(const QString& dir, int index, int count)
{
    // 1 to 12 megapixels, spread evenly, 4:3.
    const double megapixels = count > 1 ? 1.0 + 11.0 * index / (count - 1) : 12.0;
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3)) & ~7;
    const int height = width * 3 / 4;
    return QString("%1/img_%2_%3x%4.jpg").arg(dir).arg(index, 4, 10, QChar('0')).arg(width).arg(height);
}

void makeMissing(const QString& dir, int count)
{
    QDir().mkpath(dir);
    std::atomic<int> next{0};
    std::atomic<int> made{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            const QString file = fileFor(dir, i, count);
            if (QFileInfo::exists(file))
                continue;
            const QString dims = file.section('_', -1).section('.', 0, 0);
            const QSize size(dims.section('x', 0, 0).toInt(), dims.section('x', 1, 1).toInt());
            QImage image(size, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 230));
            g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
            p.fillRect(image.rect(), g);
            p.setPen(QPen(Qt::white, size.width() / 200));
            for (int k = 0; k < 40; ++k)
                p.drawLine(0, k * size.height() / 40, size.width(), size.height() - k * size.height() / 40);
            p.end();
            image.save(file + ".part", "JPG", 88);
            QFile::rename(file + ".part", file);
            ++made;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    if (made)
        std::printf("made %d JPEGs in %s\n", made.load(), qPrintable(dir));
}

template <typename F>
void bind(void* module, F& fn, const char* name)
{
    fn = reinterpret_cast<F>(dlsym(module, name));
    if (!fn) {
        std::fprintf(stderr, "missing %s\n", name);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/lumaro-bench/zelcor";
    int count = 500;
    QByteArray libPath = ZELCOR_LIB_PATH;
    QString shot;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--dir")
            dir = args[i + 1];
        else if (args[i] == "--count")
            count = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--lib")
            libPath = args[i + 1].toUtf8();
        else if (args[i] == "--shot")
            shot = args[i + 1];
    }
    dir += QString("/%1").arg(count);
    makeMissing(dir, count);

    QStringList files;
    for (int i = 0; i < count; ++i)
        files << fileFor(dir, i, count);

    // Warm the page cache so both runs read from memory.
    for (const QString& f : files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }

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

    void* module = dlopen(libPath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    decltype(&zqcCreateThumbnail) create;
    decltype(&zqcInitLib) init;
    decltype(&zqcStopAddimage) stop;
    decltype(&zqcRemoveAll) removeAll;
    decltype(&zqcRestartThread) restart;
    decltype(&zqcAddImages) addImages;
    bind(module, create, "zqcCreateThumbnail");
    bind(module, init, "zqcInitLib");
    bind(module, stop, "zqcStopAddimage");
    bind(module, removeAll, "zqcRemoveAll");
    bind(module, restart, "zqcRestartThread");
    bind(module, addImages, "zqcAddImages");

    auto host = std::make_unique<QWidget>();
    host->resize(1024, 700);
    host->show();
    const int handle = create();
    if (init(handle, static_cast<uintptr_t>(host->winId()), 0, 310, 23) != 0) {
        std::fprintf(stderr, "zqcInitLib failed\n");
        return 1;
    }
    auto* view = host->findChild<QListWidget*>("zelcorThumbView");

    QElapsedTimer probeClock;
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.nsecsElapsed();
        if (lastTick >= 0)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    probeClock.start();
    probe.start(5);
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
        if (view->count() != listed.size())
            return false;
        for (int i = 0; i < view->count(); ++i)
            if (view->item(i)->data(ZelcorThumbItem::StateRole).toInt() != ZelcorThumbItem::Decoded)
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
    probe.stop();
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
    std::printf("longest gap of the 5 ms GUI timer: %.1f ms (goal <= 50)\n", longestGap / 1e6);
    if (!shot.isEmpty()) {
        view->scrollToTop();
        QApplication::processEvents();
        host->grab().save(shot);
    }
    host.reset();
    dlclose(module);
    return 0;
}
