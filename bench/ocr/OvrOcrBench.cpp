// A4 page at 300 dpi: ovrDiscernOcr plus ovrSaveOcr to .txt, against the tesseract command line on
// the same PNG with the same language and page segmentation, run with OMP_THREAD_LIMIT=1; ours runs
// without it, as the program does (the library keeps its recognizer on one thread itself).
// First run: from the same start point as the command line, the spawn of a fresh process, through
// loading the picture, starting the library (ovrInitOcr and ovrSetOcrLanguage, which loads the
// language data), recognition and the .txt. First press: that first recognition and save alone, as a
// teacher's first press after the program started (the language data loaded at the start, which the
// process waits for). Repeated run: a second recognition and save in that process.
// Both are set against the command line's whole run; the sides are interleaved, medians printed with
// the load average, in wall time and in CPU time (every thread of the process; steadier than wall
// time on a loaded machine, where a process waits for a core).
//
//   ovr_ocr_bench [work folder] [runs of each side]
//   ovr_ocr_bench --camera FOLDER [runs]: camera pages (tools/ocr-corpus --bench FOLDER): ours on the
//     picture as taken, clean-up included, against the command line on the page already cut out,
//     straightened and binarised by ImageMagick (the recipe that reads desk pages best).
//   ovr_ocr_bench --press FOLDER [runs] [language mask]: the program's first press on the 1080p camera
//     page (made in FOLDER by ocr-corpus when missing): its main window over a 1080p30 demo camera
//     filming the page, the video page's OCR command through the capture, the save dialog (answered
//     at once) and the recognition to the message naming the document, in a fresh process each round;
//     against the library's first press on the picture that press took (in memory, as the bench's
//     first press) and the command line on that picture. Mask: the languages (the program starts
//     with 3, English and Simplified Chinese; 1 is English alone).
#include "../common/BenchSmoke.h"
#include "OcrLanguages.h"
#include "PageCorners.h"
#include "ProgramPress.h"
#include "ovr.h"
#include "ovrtest.h"

#include "../common/RunDeadline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <vector>

namespace {

// Word sequence from a fixed generator: the same page on every run.
QString paragraph(unsigned &seed, int words)
{
    static const char *vocabulary[] = {
        "the", "camera", "shows", "a", "printed", "page", "under", "soft", "light", "while", "students",
        "read", "along", "with", "their", "teacher", "every", "lesson", "brings", "new", "words", "and",
        "numbers", "such", "as", "2048", "or", "1970", "which", "appear", "in", "tables", "notes",
        "chapter", "history", "science", "river", "mountain", "careful", "observation", "questions"};
    QStringList out;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        out << QString::fromLatin1(vocabulary[(seed >> 16) % (sizeof vocabulary / sizeof *vocabulary)]);
    }
    QString text = out.join(u' ');
    text[0] = text[0].toUpper();
    return text + u'.';
}

QImage renderPage()
{
    QImage img(2480, 3508, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    img.setDotsPerMeterX(11811); // 300 dpi
    img.setDotsPerMeterY(11811);
    QPainter p(&img);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(50); // 12 pt at 300 dpi
    p.setFont(font);
    p.setPen(Qt::black);
    unsigned seed = 7;
    int y = 250;
    // The smoke run reads two paragraphs.
    while (y < SmokeOr(3508 - 400, 600)) {
        const QString text = paragraph(seed, 60);
        QRect box(250, y, 2480 - 500, 3508 - 250 - y);
        QRect used;
        p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
        y = used.bottom() + 60;
    }
    return img;
}

double OneMinuteLoad()
{
    double load[3] = {};
    return getloadavg(load, 3) > 0 ? load[0] : -1;
}

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    int result = 1;
    static void callback(int type, int value, void *user)
    {
        if (type != 1)
            return;
        auto *self = static_cast<Waiter *>(user);
        std::lock_guard lock(self->mutex);
        self->result = value;
        self->cv.notify_all();
    }
};

// One recognition plus the .txt save; -1 on failure.
double oursOnce(CamImage img, const QString &txt)
{
    Waiter w;
    const auto start = std::chrono::steady_clock::now();
    if (ovrDiscernOcr(1, img, nullptr, &Waiter::callback, &w) != 0)
        return -1;
    {
        std::unique_lock lock(w.mutex);
        if (!w.cv.wait_for(lock, std::chrono::minutes(10), [&] { return w.result != 1; }) || w.result != 0)
            return -1;
    }
    if (ovrSaveOcr(QFile::encodeName(txt).constData(), 0) != 0)
        return -1;
    return ms(std::chrono::steady_clock::now() - start);
}

// CPU time of this process (every thread, ended ones included) or of its waited-for children.
double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// spawnedNs: CLOCK_MONOTONIC when the parent started this process, shared by every process.
// Prints the first and the repeated run: wall ms, CPU ms of each.
int runOurs(const QString &png, const QString &txt, long long spawnedNs, int mask)
{
    CamImage img = ovLoadImage(QFile::encodeName(png).constData(), 0);
    if (!img)
        return 1;
    ovrInitOcr();
    ovrSetOcrLanguage(mask); // as the program does once it is up: the language data loads at once
    int ready = 0;
    ovrTestRecognizerLoads(10 * 60 * 1000, &ready);
    const double pressStartCpu = cpuMs(RUSAGE_SELF);
    const double press = oursOnce(img, txt);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double first = (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - double(spawnedNs)) / 1e6;
    const double firstCpu = cpuMs(RUSAGE_SELF); // from the exec: loading the libraries counts
    const double pressCpu = firstCpu - pressStartCpu;
    const double repeat = oursOnce(img, txt);
    const double repeatCpu = cpuMs(RUSAGE_SELF) - firstCpu;
    ovrDeinitOcr();
    ovReleaseImage(img);
    const bool firstOk = ready == 1 && press >= 0;
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f\n", firstOk ? first : -1.0, firstCpu, repeat, repeatCpu, press,
                pressCpu);
    return !firstOk || repeat < 0 ? 1 : 0;
}

QString normalised(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).simplified();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs a program to its end (bounded); its wall time in ms, -1 on failure; its CPU time into *cpu.
// The child is registered with the run's deadline, which kills it should the run hang.
double timed(RunDeadline &deadline, const QString &program, const QStringList &args, QByteArray *out = nullptr,
             double *cpu = nullptr, const QStringList &extraEnv = {})
{
    const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The command line (and ImageMagick) on one OpenMP thread, whose idle helpers would otherwise
    // spin against the machine's load; ours as the program runs it, with the limit the library
    // sets itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (program == QCoreApplication::applicationFilePath())
        env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    else
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    for (const QString &pair : extraEnv)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    p.setProcessEnvironment(env);
    const auto start = std::chrono::steady_clock::now();
    p.start(program, args);
    const pid_t pid = pid_t(p.processId());
    deadline.AddChild(pid);
    const bool finished = p.waitForFinished(10 * 60 * 1000);
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    deadline.RemoveChild(pid);
    if (!finished)
        return -1;
    const double t = ms(std::chrono::steady_clock::now() - start);
    if (out)
        *out = p.readAllStandardOutput();
    if (cpu)
        *cpu = cpuMs(RUSAGE_CHILDREN) - cpuBefore; // QProcess has reaped it
    return p.exitCode() == 0 ? t : -1;
}

// CLOCK_MONOTONIC now, as the --ours argument that marks a process's spawn.
QString spawnTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return QString::number(qlonglong(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

// Medians of interleaved rounds, so load from elsewhere on the machine hits both sides alike.
struct Rounds {
    double cli = 0, cliCpu = 0, first = 0, firstCpu = 0, repeat = 0, repeatCpu = 0, press = 0, pressCpu = 0;
    double load = 0; // one-minute load average at the end
    bool ok = false;
    QString ratios() const
    {
        return QString::asprintf("ratio first %.3f (CPU %.3f), first press %.3f (CPU %.3f), repeated %.3f (CPU %.3f)",
                                 first / cli, firstCpu / cliCpu, press / cli, pressCpu / cliCpu, repeat / cli,
                                 repeatCpu / cliCpu);
    }
};

Rounds runRounds(RunDeadline &deadline, const QStringList &cliArgs, const QString &picture, const QString &oursTxt,
                 int runs)
{
    std::vector<double> cli, cliCpu, firsts, firstCpus, repeats, repeatCpus, presses, pressCpus;
    Rounds r;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        cli.push_back(timed(deadline, QStringLiteral("tesseract"), cliArgs, nullptr, &cpu));
        cliCpu.push_back(cpu);
        QByteArray ours;
        if (cli.back() < 0
            || timed(deadline, QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--ours"), picture, oursTxt, spawnTime()}, &ours) < 0)
            return r;
        const QStringList parts = QString::fromLatin1(ours).split(u' ');
        firsts.push_back(parts.value(0).toDouble());
        firstCpus.push_back(parts.value(1).toDouble());
        repeats.push_back(parts.value(2).toDouble());
        repeatCpus.push_back(parts.value(3).toDouble());
        presses.push_back(parts.value(4).toDouble());
        pressCpus.push_back(parts.value(5).toDouble());
    }
    r = {median(cli),     median(cliCpu),     median(firsts),  median(firstCpus),
         median(repeats), median(repeatCpus), median(presses), median(pressCpus)};
    double load[3] = {};
    getloadavg(load, 3);
    r.load = load[0];
    r.ok = true;
    return r;
}

int runCamera(const QString &folder, int runs)
{
    RunDeadline deadline("ovr_ocr_bench --camera", std::chrono::seconds(120 + 2 * (1 + 2 * runs) * 600));
    QTemporaryDir work;
    QFile list(folder + QStringLiteral("/corpus.tsv"));
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (line.startsWith(u'#') || f.size() < 5)
            continue;
        const QString picture = folder + u'/' + f[0], prepared = work.filePath(QStringLiteral("prepared.png"));
        const QStringList recipe = {QStringLiteral("-colorspace"), QStringLiteral("Gray"), QStringLiteral("-deskew"),
                                    QStringLiteral("40%"), QStringLiteral("-lat"), QStringLiteral("31x31-5%")};
        if (timed(deadline, QStringLiteral("convert"), QStringList{picture} + PageCorners::straighteningArgs(f[4]) + recipe
                                                 + QStringList{prepared}) < 0)
            return 1;
        const QStringList cliArgs = {prepared, work.filePath(QStringLiteral("cli")), QStringLiteral("-l"),
                                     QStringLiteral("eng")};
        const Rounds r = runRounds(deadline, cliArgs, picture, work.filePath(QStringLiteral("ours.txt")), runs);
        if (!r.ok)
            return 1;
        std::printf("%s (medians of %d, load %.1f): ours first %.1f ms (CPU %.1f), first press %.1f ms (CPU %.1f), "
                    "repeated %.1f ms (CPU %.1f); CLI on the prepared page %.1f ms (CPU %.1f); %s (goal: first press "
                    "<= 1.3, repeated <= 1.0)\n",
                    qPrintable(f[0]), runs, r.load, r.first, r.firstCpu, r.press, r.pressCpu, r.repeat, r.repeatCpu,
                    r.cli, r.cliCpu, qPrintable(r.ratios()));
        std::fflush(stdout);
    }
    return 0;
}


// The program's press in a fresh process (its window, the demo camera filming picture, the
// recognizer loaded as after the start): prints the press's steps and CPU, and keeps the picture
// the press recognised at keep.
int runPressChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString picture = QString::fromLocal8Bit(argv[2]), keep = QString::fromLocal8Bit(argv[3]);
    ProgramPress press(picture, atoi(argv[4]));
    if (!press.Ready(std::chrono::minutes(5))) {
        std::fprintf(stderr, "no live picture or no recognizer\n");
        return 1;
    }
    const ProgramPress::Times t = press.Press(std::chrono::minutes(10));
    QFile::remove(keep);
    if (!QFile::copy(press.ScratchPicture(), keep))
        std::fprintf(stderr, "the press left no picture\n");
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.4f\n", t.told, t.captured, t.asked, t.started, t.recognised, t.cpu,
                t.idleCpuPerMs);
    // The press ends with the message that names the document it saved.
    if (t.told < 0 || !t.message.contains(QStringLiteral("press.txt"))) {
        std::fprintf(stderr, "the press did not end with its document: %s\n", qPrintable(t.message));
        return 1;
    }
    return 0;
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    return {v[v.size() / 2], v.front(), v.back()};
}

QString shown(const Spread &s, const char *unit = " ms")
{
    return QString::asprintf("%.1f%s (%.1f-%.1f)", s.median, unit, s.low, s.high);
}

QString shownRatio(const Spread &s)
{
    return QString::asprintf("%.2f (%.2f-%.2f)", s.median, s.low, s.high);
}

// The program's first press on a 1080p camera page against the library call on the picture it
// took, and against the command line on that picture, interleaved rounds in fresh processes.
int runPress(const QString &folder, int runs, int mask)
{
    RunDeadline deadline("ovr_ocr_bench --press", std::chrono::seconds(300 + (2 + 3 * runs) * 600));
    const QString self = QCoreApplication::applicationFilePath();
    if (!QFile::exists(folder + QStringLiteral("/corpus.tsv"))) {
        const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/ocr-corpus");
        if (timed(deadline, maker, {QStringLiteral("--bench"), folder}, nullptr, nullptr,
                  {QStringLiteral("QT_QPA_PLATFORM=offscreen")}) < 0) {
            std::fprintf(stderr, "no camera pages in %s and %s could not make them\n", qPrintable(folder),
                         qPrintable(maker));
            return 77;
        }
    }
    const QString picture = folder + QStringLiteral("/bench-1080.jpg");
    if (QImageReader(picture).size() != QSize(1920, 1080)) {
        std::fprintf(stderr, "%s is not a 1920x1080 camera page\n", qPrintable(picture));
        return 77;
    }
    QTemporaryDir work;
    const QString captured = work.filePath(QStringLiteral("captured.bmp"));
    // A 1080p camera at 30 fps; the program's window on a screen of its own.
    const QStringList pressEnv = {QStringLiteral("OV_DEMO_CAMERAS=de01:2"), QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QStringList pressArgs = {QStringLiteral("--press-child"), picture, captured, QString::number(mask)};
    // The warm-up press leaves the picture the camera gave, which every side then reads.
    if (timed(deadline, self, pressArgs, nullptr, nullptr, pressEnv) < 0)
        return 1;
    const std::string languages = OcrLanguages::available(mask, OcrLanguages::dataFolder());
    const QStringList cliArgs = {captured, work.filePath(QStringLiteral("cli")), QStringLiteral("-l"),
                                 QString::fromStdString(languages)};
    if (timed(deadline, QStringLiteral("tesseract"), cliArgs) < 0)
        return 1;
    const double loadBefore = OneMinuteLoad();
    std::vector<double> cli, cliCpu, told, captures, asked, started, recognised, pressCpu, pressOwnCpu, lib, libCpu;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        cli.push_back(timed(deadline, QStringLiteral("tesseract"), cliArgs, nullptr, &cpu));
        cliCpu.push_back(cpu);
        QByteArray out;
        if (cli.back() < 0 || timed(deadline, self, pressArgs, &out, nullptr, pressEnv) < 0)
            return 1;
        const QStringList p = QString::fromLatin1(out).simplified().split(u' ');
        told.push_back(p.value(0).toDouble());
        captures.push_back(p.value(1).toDouble());
        asked.push_back(p.value(2).toDouble());
        started.push_back(p.value(3).toDouble());
        recognised.push_back(p.value(4).toDouble());
        pressCpu.push_back(p.value(5).toDouble());
        pressOwnCpu.push_back(p.value(5).toDouble() - p.value(6).toDouble() * p.value(0).toDouble());
        if (timed(deadline, self,
                  {QStringLiteral("--ours"), captured, work.filePath(QStringLiteral("ours.txt")), spawnTime(),
                   QString::number(mask)},
                  &out) < 0)
            return 1;
        const QStringList o = QString::fromLatin1(out).simplified().split(u' ');
        lib.push_back(o.value(4).toDouble());
        libCpu.push_back(o.value(5).toDouble());
    }
    const Spread c = spreadOf(cli), cc = spreadOf(cliCpu), t = spreadOf(told), l = spreadOf(lib), lc = spreadOf(libCpu),
                 pc = spreadOf(pressCpu), po = spreadOf(pressOwnCpu);
    std::vector<double> overCli, overLib, libOverCli;
    for (int i = 0; i < runs; ++i) {
        overCli.push_back(told[size_t(i)] / cli[size_t(i)]);
        overLib.push_back(told[size_t(i)] / lib[size_t(i)]);
        libOverCli.push_back(lib[size_t(i)] / cli[size_t(i)]);
    }
    std::printf("1920x1080 camera page, languages %s, %d interleaved rounds, load average %.1f before and %.1f after; "
                "the command line with OMP_THREAD_LIMIT=1, the program and the library without\n",
                languages.c_str(), runs, loadBefore, OneMinuteLoad());
    std::printf("program's first press  %s, CPU %s (over its idle live view %s)\n", qPrintable(shown(t)),
                qPrintable(shown(pc)), qPrintable(shown(po)));
    std::printf("  from the press: picture written %s, name asked %s, first progress %s, recognised %s\n",
                qPrintable(shown(spreadOf(captures))), qPrintable(shown(spreadOf(asked))),
                qPrintable(shown(spreadOf(started))), qPrintable(shown(spreadOf(recognised))));
    std::printf("library's first press  %s, CPU %s (ovrDiscernOcr and the save on the picture in memory)\n",
                qPrintable(shown(l)), qPrintable(shown(lc)));
    std::printf("tesseract CLI          %s, CPU %s (spawn to exit)\n", qPrintable(shown(c)), qPrintable(shown(cc)));
    std::printf("ratio program / CLI %s, library / CLI %s, program / library %s (goal: program / CLI <= 1.0)\n",
                qPrintable(shownRatio(spreadOf(overCli))), qPrintable(shownRatio(spreadOf(libOverCli))),
                qPrintable(shownRatio(spreadOf(overLib))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc == 5 || argc == 6) && QByteArray(argv[1]) == "--ours")
        return runOurs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoll(argv[4]),
                       argc == 6 ? atoi(argv[5]) : 1);
    if (argc == 5 && QByteArray(argv[1]) == "--press-child")
        return runPressChild(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--press") {
        QCoreApplication app(argc, argv);
        return runPress(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, atoi(argv[3])) : 3,
                        argc > 4 ? std::max(1, atoi(argv[4])) : 3);
    }
    if (argc >= 3 && QByteArray(argv[1]) == "--camera") {
        QCoreApplication app(argc, argv);
        return runCamera(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, atoi(argv[3])) : 3);
    }

    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    // The warm-up and each run of both sides are bounded at 10 minutes apiece (see timed()).
    RunDeadline deadline("ovr_ocr_bench", std::chrono::seconds(120 + (1 + 2 * runs) * 600));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(work);
    const QString png = work + QStringLiteral("/page.png");
    if (!renderPage().save(png, "PNG"))
        return 1;
    std::printf("page %s (2480 x 3508, 300 dpi); the command line with OMP_THREAD_LIMIT=1, ours without; "
                "load average %.1f\n", qPrintable(png), OneMinuteLoad());

    const QStringList cliArgs = {png, work + QStringLiteral("/cli"), QStringLiteral("-l"), QStringLiteral("eng"),
                                 QStringLiteral("--psm"), QStringLiteral("3")};
    // Warm the file cache for both sides alike.
    if (timed(deadline, QStringLiteral("tesseract"), cliArgs) < 0)
        return 1;

    const QString oursTxt = work + QStringLiteral("/ours.txt");
    const Rounds r = runRounds(deadline, cliArgs, png, oursTxt, runs);
    if (!r.ok)
        return 1;
    std::printf("medians of %d interleaved runs, load average %.1f at the end\n", runs, r.load);
    std::printf("ours first run      %8.1f ms, CPU %8.1f ms  (process spawn to the saved text, library start-up "
                "included)\n", r.first, r.firstCpu);
    std::printf("ours first press    %8.1f ms, CPU %8.1f ms  (the first recognition and save, language data "
                "loaded at the start)\n", r.press, r.pressCpu);
    std::printf("ours repeated run   %8.1f ms, CPU %8.1f ms  (recognition and save, library started)\n", r.repeat,
                r.repeatCpu);
    std::printf("tesseract CLI       %8.1f ms, CPU %8.1f ms  (process spawn to exit)\n", r.cli, r.cliCpu);
    std::printf("%s (goal <= 1.1 for this page, which needs no clean-up)\n", qPrintable(r.ratios()));
    const QString a = normalised(oursTxt), b = normalised(work + QStringLiteral("/cli.txt"));
    std::printf("texts agree: %s (%lld / %lld characters)\n", a == b ? "yes" : "NO", qlonglong(a.size()),
                qlonglong(b.size()));
    return a == b ? 0 : 2;
}
