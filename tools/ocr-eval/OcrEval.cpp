// Runs text recognition over a corpus folder (corpus.tsv: picture, class,
// languages, language mask; the true text beside each picture as NAME.txt) and
// prints character and word accuracy and time per picture, per class and overall.
//
//   ocr-eval [--engine ovr|cli|prepared|all] [--only NAME,...] [--expect FILE] [--keep DIR] FOLDER
//
// ovr: the library as the program calls it. cli: the tesseract command line on
// the raw picture. prepared: the command line on the picture straightened and
// binarised by ImageMagick, with the recipe that does best on each page class.
// --expect FILE: lines "picture minimum-character-percent"; only those pictures
// run (with ovr), and the exit status is 1 when one falls short. The peers run with
// OMP_THREAD_LIMIT=1 (OpenMP's spinning threads would measure the machine's load); each
// picture's row is printed when it is read, a peer's failure says why, and an engine that read
// no picture at all makes the exit status 1.
#include "PageCorners.h"
#include "TextScore.h"
#include "ovr.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

struct Picture {
    QString name, pageClass, languages;
    int mask = 1;
    QString truth;
    QString corners; // "x,y x,y x,y x,y" clockwise from top-left
    bool cjk() const { return languages.startsWith(u"chi"); }
};

struct Result {
    QString text;
    double seconds = 0;
    bool ok = false;
    QString why; // what went wrong, when not ok
};

// A peer that has not answered by then is counted as failed.
constexpr int kPeerBoundMs = 5 * 60 * 1000;

// ImageMagick recipes for the prepared-page baseline, after the page is straightened.
const QStringList kRecipes[] = {
    {"-colorspace", "Gray", "-deskew", "40%", "-threshold", "55%"},
    {"-colorspace", "Gray", "-deskew", "40%", "-lat", "31x31-5%"},
    {"-colorspace", "Gray", "-resize", "200%", "-deskew", "40%", "-lat", "61x61-5%"},
    {"-colorspace", "Gray", "-resize", "200%", "-deskew", "40%", "-normalize"},
    {"-colorspace", "Gray", "-resize", "300%", "-lat", "91x91-5%"},
};

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<int> result;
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

Result runOvr(const QString &path, int mask)
{
    Result r;
    QElapsedTimer timer;
    timer.start();
    CamImage img = ovLoadImage(QFile::encodeName(path).constData(), 0);
    if (!img) {
        r.why = QStringLiteral("the picture cannot be read");
        return r;
    }
    ovrSetOcrLanguage(mask);
    Waiter w;
    const int started = ovrDiscernOcr(1, img, nullptr, &Waiter::callback, &w);
    ovReleaseImage(img);
    if (started != 0) {
        r.why = QStringLiteral("the recognition did not start (%1)").arg(started);
        return r;
    }
    std::unique_lock lock(w.mutex);
    if (!w.cv.wait_for(lock, std::chrono::milliseconds(kPeerBoundMs), [&] { return w.result.has_value(); })) {
        r.why = QStringLiteral("no result within %1 minutes").arg(kPeerBoundMs / 60000);
        return r;
    }
    if (*w.result != 0) {
        r.why = QStringLiteral("the recognition failed (%1)").arg(*w.result);
        return r;
    }
    const int n = ovrGetOcrPlainText(0, nullptr, 0);
    std::u16string text(size_t(std::max(n, 0)), u'\0');
    if (n < 0 || ovrGetOcrPlainText(0, text.data(), n) != n) {
        r.why = QStringLiteral("the recognised text cannot be read");
        return r;
    }
    r.text = QString::fromStdU16String(text);
    r.seconds = timer.elapsed() / 1000.0;
    r.ok = true;
    return r;
}

// Runs a peer program; empty when it exited 0, otherwise what went wrong, in one line.
QString runProgram(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted())
        return QStringLiteral("%1 cannot be started (%2)").arg(program, p.errorString());
    if (!p.waitForFinished(kPeerBoundMs)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("%1 gave no answer within %2 minutes and was ended").arg(program).arg(kPeerBoundMs / 60000);
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 crashed").arg(program);
    if (p.exitCode() != 0) {
        // Its own last word says why.
        const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
        return QStringLiteral("%1 exited with status %2: %3")
            .arg(program)
            .arg(p.exitCode())
            .arg(QString::fromLocal8Bit(lines.last().trimmed()));
    }
    return {};
}

Result runCli(const QString &path, const QString &languages)
{
    Result r;
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    r.why = runProgram("tesseract", {path, "stdout", "-l", languages}, &out);
    r.ok = r.why.isEmpty();
    r.text = QString::fromUtf8(out);
    r.seconds = timer.elapsed() / 1000.0;
    return r;
}

Result runPrepared(const Picture &p, const QString &path, const QStringList &recipe, const QString &work)
{
    const QString &languages = p.languages;
    QElapsedTimer timer;
    timer.start();
    const QString prepared = work + "/prepared.png";
    Result r;
    r.why = runProgram("convert", QStringList{path} + PageCorners::straighteningArgs(p.corners) + recipe + QStringList{prepared});
    if (!r.why.isEmpty())
        return r;
    r = runCli(prepared, languages);
    r.seconds = timer.elapsed() / 1000.0;
    return r;
}

struct Score {
    double chars = 0, words = 0, seconds = 0;
    int count = 0;
    void add(double c, double w, double s)
    {
        chars += c, words += w, seconds += s;
        ++count;
    }
    void print(const char *label, const QString &name, const QString &engine) const
    {
        if (count)
            std::printf("%-8s %-20s %-9s %6.1f %6.1f %7.2f\n", label, qPrintable(name), qPrintable(engine),
                        100 * chars / count, 100 * words / count, seconds / count);
        // Read as it goes, also through a pipe.
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Recognition accuracy and time over a corpus of pictures.");
    parser.addHelpOption();
    parser.addOption({"engine", "ovr, cli, prepared or all.", "engine", "ovr"});
    parser.addOption({"only", "Pictures or classes to run, comma-separated.", "names"});
    parser.addOption({"expect", "Minimum character accuracy per picture; fails below it.", "file"});
    parser.addOption({"keep", "Writes each recognised text into this folder.", "folder"});
    parser.addPositionalArgument("folder", "The corpus folder.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir dir(parser.positionalArguments().first());

    QMap<QString, double> expected;
    if (parser.isSet("expect")) {
        const QStringList lines = readText(parser.value("expect")).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList f = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            if (f.size() == 2 && !line.startsWith(u'#'))
                expected.insert(f[0], f[1].toDouble());
        }
        if (expected.isEmpty()) {
            std::fprintf(stderr, "ocr-eval: no expectations in %s\n", qPrintable(parser.value("expect")));
            return 2;
        }
    }
    const QStringList only = parser.value("only").split(u',', Qt::SkipEmptyParts);
    const QString engine = expected.isEmpty() ? parser.value("engine") : QStringLiteral("ovr");
    QStringList engines = engine == u"all" ? QStringList{"ovr", "cli", "prepared"} : QStringList{engine};

    QList<Picture> pictures;
    for (const QString &line : readText(dir.filePath("corpus.tsv")).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() < 4)
            continue;
        Picture p{f[0], f[1], f[2], f[3].toInt(), {}, f.value(4)};
        if (!expected.isEmpty() && !expected.contains(p.name))
            continue;
        if (!only.isEmpty() && !only.contains(p.name) && !only.contains(p.pageClass))
            continue;
        p.truth = readText(dir.filePath(QFileInfo(p.name).completeBaseName() + ".txt"));
        pictures << p;
    }
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "ocr-eval: no pictures to run in %s\n", qPrintable(dir.path()));
        return 2;
    }
    if (!expected.isEmpty() && pictures.size() != expected.size()) {
        std::fprintf(stderr, "ocr-eval: an expected picture is not in the corpus\n");
        return 2;
    }
    const QString keep = parser.value("keep");
    if (!keep.isEmpty())
        QDir().mkpath(keep);
    QTemporaryDir work;
    if (engines.contains("ovr") && ovrInitOcr() != 0)
        return 1;

    std::printf("%-8s %-20s %-9s %6s %6s %7s\n", "", "picture", "engine", "char%", "word%", "s/page");
    bool failed = false;
    for (const QString &eng : engines) {
        int engineFailures = 0;
        QMap<QString, Score> perClass;
        Score all;
        // The prepared baseline: every recipe on every picture, then each class keeps its best recipe.
        const int recipes = eng == u"prepared" ? int(std::size(kRecipes)) : 1;
        QMap<QString, QList<Score>> classRecipe;
        QMap<QString, QList<TextScore>> pictureRecipe;
        QMap<QString, QList<double>> pictureSeconds;
        for (const Picture &p : pictures) {
            const QString path = dir.filePath(p.name);
            for (int k = 0; k < recipes; ++k) {
                const Result r = eng == u"ovr"   ? runOvr(path, p.mask)
                                 : eng == u"cli" ? runCli(path, p.languages)
                                                 : runPrepared(p, path, kRecipes[k], work.path());
                if (!r.ok) {
                    std::fprintf(stderr, "ocr-eval: %s failed on %s: %s\n", qPrintable(eng), qPrintable(p.name),
                                 qPrintable(r.why));
                    ++engineFailures;
                }
                if (!keep.isEmpty()) {
                    QFile out(keep + "/" + QFileInfo(p.name).completeBaseName() + "." + eng
                              + (recipes > 1 ? QString::number(k) : QString()) + ".txt");
                    if (out.open(QIODevice::WriteOnly))
                        out.write(r.text.toUtf8());
                }
                const TextScore s(p.truth, r.ok ? r.text : QString(), p.cjk());
                pictureRecipe[p.name] << s;
                pictureSeconds[p.name] << r.seconds;
                auto &list = classRecipe[p.pageClass];
                while (list.size() <= k)
                    list << Score{};
                list[k].add(s.characters(), s.words(), r.seconds);
                Score one;
                one.add(s.characters(), s.words(), r.seconds);
                // A picture's row when it is read; the prepared baseline's rows per recipe, its
                // class's best recipe below once every picture has been read.
                one.print(recipes > 1 ? "recipe" : "picture", p.name,
                          recipes > 1 ? QString("%1#%2").arg(eng).arg(k) : eng);
            }
        }
        if (engineFailures == pictures.size() * recipes) {
            std::fprintf(stderr, "ocr-eval: %s read none of the %lld pictures; its figures mean nothing\n",
                         qPrintable(eng), static_cast<long long>(pictures.size()));
            failed = true;
        }
        for (const Picture &p : pictures) {
            int k = 0;
            const auto &list = classRecipe[p.pageClass];
            for (int i = 1; i < list.size(); ++i)
                if (list[i].chars > list[k].chars)
                    k = i;
            const TextScore &s = pictureRecipe[p.name][k];
            const double seconds = pictureSeconds[p.name][k];
            Score one;
            one.add(s.characters(), s.words(), seconds);
            if (recipes > 1)
                one.print("picture", p.name, QString("%1#%2").arg(eng).arg(k));
            perClass[p.pageClass].add(s.characters(), s.words(), seconds);
            all.add(s.characters(), s.words(), seconds);
            if (expected.contains(p.name) && 100 * s.characters() < expected[p.name]) {
                std::printf("FAIL     %s: character accuracy %.1f %% below %.1f %%\n", qPrintable(p.name),
                            100 * s.characters(), expected[p.name]);
                failed = true;
            }
        }
        for (auto it = perClass.cbegin(); it != perClass.cend(); ++it)
            it.value().print("class", it.key(), eng);
        all.print("overall", "", eng);
    }
    if (engines.contains("ovr"))
        ovrDeinitOcr();
    return failed ? 1 : 0;
}
