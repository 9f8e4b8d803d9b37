// The USB program's text recognition press through its real window, as a teacher makes it, beside
// the tesseract command line on the picture that press took, in the same rounds:
//
//   ocr_window_bench [--rounds N] [--presses K] [--mask M] [--program PATH] [--before PATH]
//
// Each round starts the program afresh on a private X screen with openbox (the demo camera filming
// its page), chooses the recognition languages M in the settings dialog by clicks (1 English; the
// program starts with 3, English and Simplified Chinese), waits for the live picture and the
// recognizer, then presses the OCR button K times: the click, the save dialog taking the keys, a
// short name typed, Return, until the document is on disk. The message naming it is closed and the
// picture the press recognised (the program's scratch file) is kept. The program ends, and
// `OMP_THREAD_LIMIT=1 tesseract PICTURE out -l LANGS` reads each kept picture. The program's own
// steps come from its log's stage lines (OV_LOG_DEBUG), on the monotonic clock the bench reads.
// --before PATH: another build of the program, started and pressed in each round before this one.
// Needs Xvfb, openbox, xdotool and tesseract (exit status 77 without them).
#include "../common/BenchMeasure.h"
#include "../common/RunDeadline.h"
#include "E2EHelpers.h"
#include "ToolbarLayout.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <optional>
#include <time.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The wheel's menu in a program with one camera: its settings entry.
constexpr int kSettingsRow = 8;

// Recognition languages as the settings dialog orders its boxes, for the command line.
const char *const kLanguages[] = {"eng", "chi_sim", "chi_tra", "tha", "deu", "rus",
                                  "ell", "kor", "spa", "por", "ita", "swe"};

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Polls `done` every few milliseconds until it holds or the bound passes: the press is timed by it.
bool PollFine(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::usleep(2000);
    }
    return true;
}

// The program's stage lines ("stage NAME at MS ms"), in the order written.
std::vector<std::pair<QString, double>> Stages(const QString &log)
{
    std::vector<std::pair<QString, double>> out;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int at = line.indexOf(" stage ");
        const int ms = line.lastIndexOf(" at ");
        if (at < 0 || ms < at)
            continue;
        out.push_back({QString::fromUtf8(line.mid(at + 7, ms - at - 7)), line.mid(ms + 4).split(' ').value(0).toDouble()});
    }
    return out;
}

int StageCount(const QString &log, const QString &name)
{
    int n = 0;
    for (const auto &s : Stages(log))
        n += s.first == name;
    return n;
}

// The first stage of that name at or after from, ms after from; -1 when none.
double StageAfter(const std::vector<std::pair<QString, double>> &stages, const QString &name, double from)
{
    for (const auto &s : stages)
        if (s.first == name && s.second >= from)
            return s.second - from;
    return -1;
}

// The settings dialog: 400 wide at least and more than 500 high.
bool IsSettingsDialog(const QRect &g)
{
    return g.width() >= 400 && g.width() < 600 && g.height() >= 515 && g.height() < 700;
}

struct Press {
    bool ok = false;
    double keys = -1;    // click to the save dialog holding the keyboard
    double typed = -1;   // the name typed and Return given
    double onDisk = -1;  // click to the document on disk: the press
    double cpu = -1;     // the program's CPU over the press, ms
    std::map<QString, double> stages; // the program's steps, ms after the click
    QString picture;     // the kept scratch picture
};

struct Row {
    Press press;
    double cliMs = -1, cliCpu = -1, load = 0;
    bool first = false;
    bool before = false; // the build compared against
};

class Round
{
public:
    Round(const QString &program, int mask, const QString &keep)
        : m_program(program), m_box(false, "1024x768"), m_keep(keep), m_mask(mask)
    {
    }

    // The program started, its languages chosen, the live picture shown and the recognizer loaded.
    bool Start(RunDeadline &deadline)
    {
        if (!m_box.BinaryFound() || !m_box.DisplayReady()) {
            std::fprintf(stderr, "ocr_window: no program or no private screen\n");
            return false;
        }
        m_env = m_box.Environment(1);
        m_tmp = m_box.FilePath(QStringLiteral("tmp"));
        QDir().mkpath(m_tmp);
        m_env.insert(QStringLiteral("TMPDIR"), m_tmp);
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), m_box.home + QStringLiteral("/.local/state"));
        m_env.insert(QStringLiteral("OV_LOG_DEBUG"), QStringLiteral("1"));
        m_env.remove(QStringLiteral("OMP_THREAD_LIMIT")); // the program runs as a teacher starts it
        m_log = m_box.home + QStringLiteral("/.local/state/ov/ov.log");
        m_box.CopyBesideProgram(QStringLiteral("libZelcor.so"));
        QProcess *program = m_procs.start(m_box.program.filePath(QStringLiteral("Lumaro")), {}, m_env);
        if (!program) {
            std::fprintf(stderr, "ocr_window: the program did not start\n");
            return false;
        }
        m_pid = program->processId();
        deadline.AddChild(pid_t(m_pid));
        if (!WaitForWindows(m_pid, true, m_env, m_windows, 90s)) {
            std::fprintf(stderr, "ocr_window: the program's windows did not show\n");
            return false;
        }
        if (!PollFine([&] { return StageCount(m_log, QStringLiteral("first picture painted")) > 0; }, 60s)) {
            std::fprintf(stderr, "ocr_window: no live picture\n");
            return false;
        }
        int loads = 1;
        if (m_mask != 3) {
            if (!ChooseLanguages())
                return false;
            loads = 2;
        }
        if (!PollFine([&] { return StageCount(m_log, QStringLiteral("recognizer loaded")) >= loads; }, 120s)) {
            std::fprintf(stderr, "ocr_window: the recognizer did not load\n");
            return false;
        }
        return FindOcrButton();
    }

    Press PressOnce(int index)
    {
        Press p;
        const QString name = QStringLiteral("p%1").arg(index);
        const QString document = m_box.home + QStringLiteral("/Documents/ovard files/") + name + QStringLiteral(".doc");
        if (!m_scratch.isEmpty())
            QFile::remove(m_scratch);
        const QStringList before = WindowIds(m_pid, m_env);
        const double cpu = benchmeasure::ProcessCpuOf(pid_t(m_pid));
        const double click = NowMs();
        Click(m_ocr, m_env);
        QString dialog;
        if (!PollFine([&] { return !(dialog = NewFocusedWindow(m_pid, before, m_env)).isEmpty(); }, 30s)) {
            std::fprintf(stderr, "ocr_window: no save dialog took the keys\n");
            return p;
        }
        p.keys = NowMs() - click;
        // The name's keys and Return in one command, as a teacher types them.
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("10")};
        for (const QChar c : name)
            keys << QString(c);
        keys << QStringLiteral("Return");
        Xdotool(keys, m_env);
        p.typed = NowMs() - click;
        if (!PollFine([&] { return QFileInfo(document).size() > 0; }, 30s)) {
            std::fprintf(stderr, "ocr_window: %s not written\n", qPrintable(document));
            QDirIterator it(m_box.home, {name + QStringLiteral("*")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                std::fprintf(stderr, "ocr_window: found %s\n", qPrintable(it.next()));
            Grab(m_keep + QStringLiteral("/unwritten.png"), m_env);
            QFile::copy(m_keep + QStringLiteral("/unwritten.png"), QStringLiteral("/tmp/ocr-window-unwritten.png"));
            return p;
        }
        p.onDisk = NowMs() - click;
        p.cpu = (benchmeasure::ProcessCpuOf(pid_t(m_pid)) - cpu) * 1e3;
        // The box naming the document, closed as the teacher closes it (not timed).
        QStringList withDialog = before;
        withDialog << dialog;
        const QString told = WaitForNewFocus(m_pid, withDialog, m_env, 30s);
        if (!told.isEmpty()) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, m_env);
            Poll([&] { return !WindowIds(m_pid, m_env).contains(told); }, 10s);
        }
        for (const char *stage : {"recognition pressed", "recognition picture taken", "recognition name asked",
                                  "recognition begun", "recognition page prepared", "recognition read",
                                  "recognition named", "document written"})
            p.stages[QLatin1String(stage)] = StageAfter(Stages(m_log), QLatin1String(stage), click);
        p.picture = QStringLiteral("%1/press-%2-%3.bmp").arg(m_keep).arg(m_pid).arg(name);
        QFile::remove(p.picture);
        p.ok = QFile::copy(ScratchPicture(), p.picture) && !told.isEmpty();
        if (!p.ok)
            std::fprintf(stderr, "ocr_window: %s\n", told.isEmpty() ? "no box named the document" : "no scratch picture");
        return p;
    }

private:
    QString ScratchPicture()
    {
        if (m_scratch.isEmpty()) {
            QDirIterator it(m_tmp, {QStringLiteral("xxx.bmp")}, QDir::Files, QDirIterator::Subdirectories);
            if (it.hasNext())
                m_scratch = it.next();
        }
        return m_scratch;
    }

    // Toggles the boxes of the languages that differ from the program's start (3) in the settings
    // dialog, each seen to change on the screen, and closes it.
    bool ChooseLanguages()
    {
        Window settings;
        if (!MenuEntryUntil({m_windows.wheelId, m_windows.wheel}, kSettingsRow,
                            [&] { return !(settings = FindWindow(m_pid, IsSettingsDialog, m_env)).first.isEmpty(); },
                            m_env)) {
            std::fprintf(stderr, "ocr_window: no settings dialog\n");
            return false;
        }
        // The language group at (30, 260) in the dialog; its boxes in rows of three, 25 apart.
        const QPoint group = settings.second.topLeft() + QPoint(30, 260);
        const int toggle = (m_mask ^ 3) & 0xFFF;
        for (int i = 0; i < 12; ++i) {
            if (!(toggle & (1 << i)))
                continue;
            const QPoint box = group + QPoint(10 + 110 * (i % 3) + 8, 25 + 25 * (i / 3) + 10);
            const QRect mark(box - QPoint(8, 8), QSize(16, 16));
            const QImage shown = GrabScreen(m_env.value(QStringLiteral("DISPLAY"))).copy(mark);
            Click(box, m_env);
            if (!Poll([&] { return GrabScreen(m_env.value(QStringLiteral("DISPLAY"))).copy(mark) != shown; }, 10s)) {
                std::fprintf(stderr, "ocr_window: the box of language %d did not change\n", i);
                return false;
            }
        }
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}, m_env);
        return Poll([&] { return !WindowIds(m_pid, m_env).contains(settings.first); }, 10s);
    }

    // The OCR button where the bottom bar places it at scale 1 (the screen of 1024 x 768).
    bool FindOcrButton()
    {
        const QRect geometry = m_windows.main;
        const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 1,
                                                        ToolbarLayout::Nesting::InWindows);
        if (!entries)
            return false;
        const auto kept = ToolbarLayout::FilterBottomBar(*entries, 2, false);
        if (kept.isEmpty())
            return false;
        const int barTop = geometry.height() - 69;
        const QRect area(0, 10, geometry.width(), 59);
        const int buttonTop = 15 + (area.height() - 15 - 15 - kept.first().h) / 2;
        for (const auto &e : kept)
            if (e.uID == 80) {
                const QRect r = ToolbarLayout::BottomBarRect(area, 1.0, e, buttonTop);
                m_ocr = geometry.topLeft() + QPoint(r.center().x(), barTop + r.center().y());
                return true;
            }
        std::fprintf(stderr, "ocr_window: no OCR button on the bottom bar\n");
        return false;
    }

    // Set before the sandbox is made: it copies the program LUMARO_BIN names.
    struct ProgramChoice {
        explicit ProgramChoice(const QString &program) { qputenv("LUMARO_BIN", QFile::encodeName(program)); }
    } m_program;
    ProgramSandbox m_box;
    Processes m_procs;
    QProcessEnvironment m_env;
    QString m_keep, m_tmp, m_log, m_scratch;
    int m_mask;
    qint64 m_pid = 0;
    ProgramWindows m_windows;
    QPoint m_ocr;
};

} // namespace

namespace {

// The command line on picture, one OpenMP thread: wall and CPU ms; -1 when it failed.
std::pair<double, double> CommandLine(const QString &picture, const QString &languages, const QString &out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    const double cpu = ChildrenCpuMs();
    const double start = NowMs();
    p.start(QStringLiteral("tesseract"), {picture, out, QStringLiteral("-l"), languages});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
        return {-1, -1};
    }
    return {NowMs() - start, ChildrenCpuMs() - cpu};
}

double MedianOf(const std::vector<Row> &rows, bool before, bool first, const std::function<double(const Row &)> &value)
{
    std::vector<double> v;
    for (const Row &r : rows)
        if (r.first == first && r.before == before)
            v.push_back(value(r));
    return v.empty() ? -1 : benchmeasure::Median(v);
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 3, presses = 2, mask = 1;
    QString program, before;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--presses")
            presses = std::max(1, std::atoi(argv[++i]));
        else if (a == "--mask")
            mask = std::atoi(argv[++i]) & 0xFFF;
        else if (a == "--program")
            program = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--before")
            before = QString::fromLocal8Bit(argv[++i]);
    }
    UseCoreApplication();
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/Lumaro");
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "tesseract"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("ocr_window: skipped, %s is not installed\n", tool);
            return 77;
        }
    for (const QString &p : {program, before})
        if (!p.isEmpty() && !QFileInfo(p).isExecutable()) {
            std::printf("ocr_window: skipped, no program at %s\n", qPrintable(p));
            return 77;
        }
    QStringList langs;
    for (int i = 0; i < 12; ++i)
        if (mask & (1 << i))
            langs << QLatin1String(kLanguages[i]);
    if (langs.isEmpty()) {
        std::fprintf(stderr, "ocr_window: no language in mask %d\n", mask);
        return 2;
    }
    std::vector<std::pair<QString, bool>> programs; // each round: the build before, then this one
    if (!before.isEmpty())
        programs.push_back({before, true});
    programs.push_back({program, false});
    RunDeadline deadline("ocr_window",
                         std::chrono::seconds(240 + rounds * int(programs.size()) * (180 + presses * 90)));
    QTemporaryDir keep;
    std::printf("ocr_window: the USB program (%s%s%s) pressing OCR through its real window (Xvfb 1024x768, openbox), "
                "languages %s, %d round(s) of a fresh start and %d press(es), against OMP_THREAD_LIMIT=1 tesseract "
                "PICTURE out -l %s on each picture pressed, after the program ended, in the same round\n",
                qPrintable(program), before.isEmpty() ? "" : ", and before it ", qPrintable(before),
                qPrintable(langs.join(u'+')), rounds, presses, qPrintable(langs.join(u'+')));
    std::printf("who    round press load-avg  keys-ms typed-ms press-ms  cli-ms  ratio  cpu-ms cli-cpu-ms | from the "
                "click, ms: pressed taken asked begun prepared read named written | picture\n");
    std::fflush(stdout);
    std::vector<Row> rows;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
        std::vector<Row> mine;
        for (const auto &[path, isBefore] : programs) {
            Round r(path, mask, keep.path());
            if (!r.Start(deadline)) {
                failed = true;
                continue;
            }
            for (int k = 0; k < presses; ++k) {
                Row row;
                row.first = k == 0;
                row.before = isBefore;
                row.press = r.PressOnce(round * presses + k);
                row.load = benchmeasure::LoadAverage();
                if (!row.press.ok) {
                    failed = true;
                    break;
                }
                mine.push_back(row);
            }
        } // each program and its screen end before the command line runs
        for (Row &row : mine) {
            std::tie(row.cliMs, row.cliCpu) =
                CommandLine(row.press.picture, langs.join(u'+'), keep.filePath(QStringLiteral("cli")));
            if (row.cliMs < 0) {
                std::fprintf(stderr, "ocr_window: tesseract failed on %s\n", qPrintable(row.press.picture));
                failed = true;
                continue;
            }
            const Press &p = row.press;
            std::printf("%-6s %5d %5s %8.1f  %7.0f %8.0f %8.0f %7.0f %6.2f %7.0f %10.0f |", row.before ? "before" : "ours",
                        round + 1, row.first ? "first" : "again", row.load, p.keys, p.typed, p.onDisk, row.cliMs,
                        p.onDisk / row.cliMs, p.cpu, row.cliCpu);
            for (const char *stage : {"recognition pressed", "recognition picture taken", "recognition name asked",
                                      "recognition begun", "recognition page prepared", "recognition read",
                                      "recognition named", "document written"})
                std::printf(" %.0f", p.stages.at(QLatin1String(stage)));
            const QSize picture = QImageReader(p.picture).size();
            std::printf(" | %dx%d\n", picture.width(), picture.height());
            std::fflush(stdout);
            rows.push_back(row);
        }
    }
    for (const auto &[path, isBefore] : programs)
        for (const bool first : {true, false}) {
            const double press = MedianOf(rows, isBefore, first, [](const Row &r) { return r.press.onDisk; });
            if (press < 0)
                continue;
            std::printf("%s, %s press: %.0f ms against the command line's %.0f (program / command line, median of the "
                        "presses' ratios %.2f); save dialog holding the keys %.0f ms; program CPU %.0f against %.0f "
                        "ms\n",
                        isBefore ? "before" : "ours", first ? "first" : "repeated", press,
                        MedianOf(rows, isBefore, first, [](const Row &r) { return r.cliMs; }),
                        MedianOf(rows, isBefore, first, [](const Row &r) { return r.press.onDisk / r.cliMs; }),
                        MedianOf(rows, isBefore, first, [](const Row &r) { return r.press.keys; }),
                        MedianOf(rows, isBefore, first, [](const Row &r) { return r.press.cpu; }),
                        MedianOf(rows, isBefore, first, [](const Row &r) { return r.cliCpu; }));
        }
    return failed ? 1 : 0;
}
