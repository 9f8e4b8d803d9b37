// A recording of a 1920x1080 camera at 30 fps on a busy machine, as the USB program makes it: the main
// window (on a private X screen with a window manager, as a teacher sees it; --window offscreen for Qt's
// offscreen platform) over the scripted V4L2 camera (tools/fake-v4l2), the picture upright (recorded
// 1920x1080) and turned a quarter (recorded portrait) on the video page, each angle set as it is, whatever
// the window started with (the scripted camera is a model mounted upright, shown turned at the start), the
// allocator's arenas bounded as the program bounds them, the picture shown alone and then recorded for as
// long, from the program's start call to its stop call, while `stress-ng` keeps every core the bench may
// use busy (one worker per core of its affinity, in the same session). In the same rounds and under the
// same stress the ffmpeg command line records a scripted camera of its own at the same size and rate with
// the recorder's settings. Each recording runs in a fresh process; ffprobe, the independent reader, reads
// each file back: its pictures per second over its length and the gaps between them (over 50 and over 100
// ms, the longest), and small grey thumbnails of its decoded pictures tell which differ from the one before
// (the scripted camera's every frame differs from the one before; a picture coded again, as a repeat after
// a key frame is, decodes a little differently, so hashes would count it new): new pictures a second over
// the span from the first picture to the end of the last new one (a last picture the stop cut short may
// repeat; both sides counted alike), and where the repeats lie. Beside each side: the frames its scripted
// camera dropped because the program had no buffer back in time and those it skipped because its own
// clock's thread, which runs in the recording process, was held up for over a second. Beside ours: the
// camera's frames the program took, the recorder's own account from the log (pictures repeated, pictures
// that came too late to be kept), the new pictures the live view showed meanwhile, the process's CPU per
// second, its peak resident memory (VmHWM) with the view alone and while recording, and the difference;
// beside ffmpeg's (its camera's losses over its whole run, start-up included), its whole
// process's peak. --loads both records each round without the stress too, just before (quiet: only
// without). Medians per angle and load, with the load average.
//   record_load [--seconds N] [--rounds R] [--loads stress|quiet|both] [--angles 0,90]
//               [--window real|offscreen]
//   (default 20 s, 2 rounds; needs ffmpeg, ffprobe, stress-ng, Xvfb and openbox for the real window,
//   and the scripted camera's library)
// Goals under the stress: the file holds the camera's rate, >= 29.5 pictures a second with no gap
// over 100 ms; new pictures a second at least ffmpeg's, and >= 29.5 where ffmpeg's are; recording
// adds at most 100 MB to the peak of the live view alone.
#include "ProgramRecording.h"

#include "AllocatorArenas.h"

#include "../common/BenchMeasure.h"
#include "../common/RunDeadline.h"
#include "FakeV4l2Client.h"
#include "PrivateDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kFps = 30;
// The thumbnails the pictures are told apart by, and the most a picture coded again differs from
// the one it repeats (grey levels of one thumbnail pixel): the moving square changes some by 200.
const QSize kThumb(64, 36);
constexpr int kSamePicture = 48;
const QSize kCamera(1920, 1080);
// The scripted camera's MJPEG sizes, largest first: 1920x1080 is the third.
constexpr int kSizeIndex = 2;

// The program's log lines so far (its state folder as the library finds it).
QList<QByteArray> ProgramLog()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString folder =
        state.startsWith(u'/') ? state : qEnvironmentVariable("HOME") + QStringLiteral("/.local/state");
    QFile log(folder + QStringLiteral("/ov/ov.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll().split('\n') : QList<QByteArray>{};
}

// Each thread's CPU time and its time waiting for a core so far (s), summed by the thread's name
// (the scheduler's own account, /proc/self/task/*/schedstat).
std::map<QByteArray, std::pair<double, double>> ThreadTimes()
{
    std::map<QByteArray, std::pair<double, double>> times;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> ns = stat.readAll().simplified().split(' ');
        if (ns.size() < 2)
            continue;
        auto &[cpu, waited] = times[comm.readAll().trimmed()];
        cpu += ns[0].toDouble() * 1e-9;
        waited += ns[1].toDouble() * 1e-9;
    }
    return times;
}

// One recording in this process (the child). Prints "seconds view_pictures camera_taken
// camera_dropped cpu peak_kb".
int RunChild(int argc, char **argv)
{
    // The allocator's arenas bounded as the program bounds them, before any thread: its memory is measured.
    LimitAllocatorArenas();
    QApplication app(argc, argv);
    const int angle = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    const QString path = QString::fromLocal8Bit(argv[4]);
    ProgramRecording program(kSizeIndex);
    if (!program.Ready(kCamera, std::chrono::minutes(3))) {
        std::fprintf(stderr, "record_load: no live 1920x1080 picture\n");
        return 1;
    }
    if (!program.TurnTo(angle)) {
        std::fprintf(stderr, "record_load: the live view did not turn to %d degrees\n", angle);
        return 1;
    }
    // The live view alone first, for as long as the recording: what the process holds without it.
    benchmeasure::ResetPeak();
    program.Show(std::chrono::seconds(seconds));
    const long viewPeakKb = benchmeasure::PeakKb();
    benchmeasure::ResetPeak();
    const fakev4l2::Client camera;
    const long long taken0 = camera.stat(0, "delivered"), dropped0 = camera.stat(0, "dropped"),
                    skipped0 = camera.stat(0, "skipped");
    // Again: the window may still have set the angle a camera mounted upright starts at meanwhile.
    const bool turned = program.TurnTo(angle);
    const auto threads0 = ThreadTimes();
    std::map<QByteArray, std::pair<double, double>> threads1;
    const ProgramRecording::Shown s =
        program.Record(path, std::chrono::seconds(seconds), [&] { threads1 = ThreadTimes(); });
    const long long taken1 = camera.stat(0, "delivered"), dropped1 = camera.stat(0, "dropped"),
                    skipped1 = camera.stat(0, "skipped");
    if (!turned) {
        std::fprintf(stderr, "record_load: the live view did not stay at %d degrees\n", angle);
        return 1;
    }
    if (!s.recorded) {
        std::fprintf(stderr, "record_load: the recording did not start or stop\n");
        return 1;
    }
    if (taken0 < 0 || taken1 < 0 || dropped0 < 0 || dropped1 < 0 || skipped0 < 0 || skipped1 < 0) {
        std::fprintf(stderr, "record_load: the scripted camera did not answer\n");
        return 1;
    }
    std::printf("%.3f %d %lld %lld %.3f %ld %ld %lld\n", s.seconds, s.viewPictures, taken1 - taken0,
                dropped1 - dropped0, s.cpu, benchmeasure::PeakKb(), viewPeakKb, skipped1 - skipped0);
    // Where the process's time went while it recorded: the threads that used a tenth of a second or
    // waited as long for a core, by name.
    QByteArray where;
    for (const auto &[name, times] : threads1) {
        const auto before = threads0.count(name) ? threads0.at(name) : std::pair<double, double>{};
        const double cpu = times.first - before.first, waited = times.second - before.second;
        if (cpu >= 0.1 || waited >= 0.1)
            where += QByteArray(" ") + name + ' ' + QByteArray::number(cpu, 'f', 1) + '/' +
                     QByteArray::number(waited, 'f', 1);
    }
    std::printf("log threads' CPU/waited for a core while recording (s):%s\n", where.constData());
    // What the recorder and the camera said in the log: pictures repeated or left out, and why.
    for (const QByteArray &line : ProgramLog())
        if (line.contains("recorder: ") || line.contains("camera "))
            std::printf("log %s\n", line.mid(line.indexOf(']') + 1).trimmed().constData());
    return 0;
}

// The cores this process may run on, as taskset reads them ("2,3,4").
QString Cores(int *count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    QStringList cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cores << QString::number(c);
    *count = int(cores.size());
    return cores.join(u',');
}

// Runs program to its end within limitMs: its standard output, or a null array when it failed
// (its standard error then printed).
QByteArray Run(RunDeadline &deadline, const QString &program, const QStringList &args,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int limitMs = 600000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return {};
    const pid_t pid = pid_t(p.processId());
    deadline.AddChild(pid);
    const bool ended = p.waitForFinished(limitMs);
    if (!ended) {
        p.kill();
        p.waitForFinished(10000);
    }
    deadline.RemoveChild(pid);
    const QByteArray out = p.readAllStandardOutput();
    if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "record_load: %s failed:\n%s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return {};
    }
    return out.isNull() ? QByteArray("") : out;
}

// stress-ng with one CPU worker per core of ours, on those cores; stopped by its pid.
class Stress
{
public:
    Stress(RunDeadline &deadline, const QString &cores, int count)
        : m_deadline(deadline)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("stress-ng"), {QStringLiteral("--cpu"), QString::number(count),
                                                      QStringLiteral("--taskset"), cores, QStringLiteral("--quiet")});
        if (m_process.waitForStarted(30000))
            m_deadline.AddChild(pid_t(m_process.processId()));
    }
    ~Stress()
    {
        const pid_t pid = pid_t(m_process.processId());
        if (pid <= 0)
            return;
        ::kill(pid, SIGINT); // stress-ng ends its workers on an interrupt
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        m_deadline.RemoveChild(pid);
    }
    Stress(const Stress &) = delete;
    Stress &operator=(const Stress &) = delete;
    bool Running() const { return m_process.state() == QProcess::Running; }

private:
    RunDeadline &m_deadline;
    QProcess m_process;
};

struct FileFacts {
    bool ok = false;
    int pictures = 0;
    double length = 0; // from the first picture to the end of the last, s
    int gaps50 = 0, gaps100 = 0;
    double longestGap = 0; // s
    int repeats = 0;       // pictures the same as the one before
    std::vector<int> repeatAt; // their places, from 0
    int repeatMost = 0;    // the largest difference of a repeat from the one before (of 255)
    int newLeast = 255;    // the smallest of a new picture
    double newLength = 0;  // from the first picture to the end of the last new one, s
    QSize size;            // of its pictures
};

FileFacts ReadFile(RunDeadline &deadline, const QString &path)
{
    FileFacts f;
    const QByteArray times =
        Run(deadline, QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), path});
    const QList<QByteArray> size =
        Run(deadline, QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=width,height"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), path})
            .trimmed()
            .split(',');
    if (size.size() == 2)
        f.size = QSize(size[0].toInt(), size[1].toInt());
    std::vector<double> pts;
    for (const QByteArray &line : times.split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            pts.push_back(t);
    }
    if (pts.size() < 2)
        return f;
    std::sort(pts.begin(), pts.end());
    f.pictures = int(pts.size());
    f.length = pts.back() - pts.front() + 1.0 / kFps;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double gap = pts[i] - pts[i - 1];
        f.gaps50 += gap > 0.050;
        f.gaps100 += gap > 0.100;
        f.longestGap = std::max(f.longestGap, gap);
    }
    // Each picture reduced to a small grey thumbnail: a picture the encoder coded again (a repeat
    // after a key frame, say) decodes a little differently, so its hash is no sure sign; the
    // scripted camera's square moves by a twentieth of the picture from one frame to the next.
    const QByteArray thumbs =
        Run(deadline, QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
             QStringLiteral("0:v:0"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough"),
             QStringLiteral("-vf"),
             QStringLiteral("scale=%1:%2:flags=area,format=gray").arg(kThumb.width()).arg(kThumb.height()),
             QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    const qsizetype each = qsizetype(kThumb.width()) * kThumb.height();
    const int decoded = int(thumbs.size() / each);
    double lastNew = pts.front();
    for (int i = 1; i < decoded; ++i) {
        int most = 0;
        const auto *a = reinterpret_cast<const uint8_t *>(thumbs.constData()) + (i - 1) * each, *b = a + each;
        for (qsizetype p = 0; p < each; ++p)
            most = std::max(most, std::abs(int(a[p]) - int(b[p])));
        if (most <= kSamePicture) {
            ++f.repeats;
            f.repeatAt.push_back(i);
            f.repeatMost = std::max(f.repeatMost, most);
        } else {
            f.newLeast = std::min(f.newLeast, most);
            lastNew = pts[size_t(std::min<qsizetype>(i, qsizetype(pts.size()) - 1))];
        }
    }
    // A last picture the stop cut short may repeat the one before: the span then ends with the one
    // before (one picture, no more).
    f.newLength = std::max(lastNew - pts.front() + 1.0 / kFps, f.length - 1.0 / kFps);
    f.ok = decoded == f.pictures && thumbs.size() == decoded * each;
    return f;
}

// Where the file repeats a picture: "repeats: none", or their places among its pictures.
void PrintRepeats(const FileFacts &f)
{
    QStringList at;
    for (const int i : f.repeatAt)
        at << QString::number(i);
    std::printf("       repeats among its %d pictures at: %s (a repeat differs by at most %d of 255, a new "
                "picture by at least %d)\n",
                f.pictures, at.isEmpty() ? "none" : qPrintable(at.join(u' ')), f.repeatMost, f.newLeast);
}

struct Row {
    double camera = 0, dropped = 0, skipped = 0, file = 0, fresh = 0, view = 0, longest = 0, gaps50 = 0, gaps100 = 0,
           cpu = 0, peakMb = 0, viewPeakMb = 0;
};

// The ffmpeg command line recording its own scripted camera (its state in cameraFolder) at 1080p30
// MJPEG into path with the recorder's settings (x264 veryfast, CRF 23, a key frame every 2 s, a
// look-ahead of fps / 4 up to 2 pictures, 3 sliced threads, bilinear conversion, fragmented MP4
// flushed every half second). Its peak resident memory in kB; -1 when it failed.
long FfmpegRecords(RunDeadline &deadline, const QProcessEnvironment &base, const QString &cameraFolder,
                   const QString &path, int seconds)
{
    QProcessEnvironment env = base;
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("FAKE_V4L2_DIR"), cameraFolder);
    const QStringList args = {
        QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("v4l2"), QStringLiteral("-input_format"), QStringLiteral("mjpeg"),
        QStringLiteral("-framerate"), QString::number(kFps), QStringLiteral("-video_size"),
        QStringLiteral("%1x%2").arg(kCamera.width()).arg(kCamera.height()), QStringLiteral("-i"),
        QStringLiteral("/dev/video0"), QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-sws_flags"),
        QStringLiteral("bilinear"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
        QStringLiteral("veryfast"), QStringLiteral("-crf"), QStringLiteral("23"), QStringLiteral("-g"),
        QString::number(2 * kFps), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-rc-lookahead"), QString::number(std::min(kFps / 4, 2)), QStringLiteral("-threads"),
        QStringLiteral("3"), QStringLiteral("-x264-params"), QStringLiteral("sliced-threads=1"),
        QStringLiteral("-movflags"), QStringLiteral("frag_keyframe+empty_moov+default_base_moof"),
        QStringLiteral("-frag_duration"), QStringLiteral("500000"), path};
    // Through this program's --peak, which tells ffmpeg's own peak resident memory.
    env.insert(QStringLiteral("RECORD_LOAD_PRELOAD"), env.value(QStringLiteral("LD_PRELOAD")));
    env.remove(QStringLiteral("LD_PRELOAD"));
    const QByteArray out =
        Run(deadline, QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peak"), QStringLiteral("ffmpeg")} + args, env);
    if (out.isNull())
        return -1;
    return out.trimmed().split('\n').last().toLong();
}

// The frames a scripted camera dropped (no buffer queued) and skipped (its clock's thread held up)
// in its last stream, from its call log: {-1, -1} when it told none.
std::pair<long long, long long> CameraLosses(const QString &cameraFolder)
{
    QFile calls(cameraFolder + QStringLiteral("/calls.log"));
    std::pair<long long, long long> losses{-1, -1};
    if (!calls.open(QIODevice::ReadOnly))
        return losses;
    for (const QByteArray &line : calls.readAll().split('\n')) {
        unsigned long long delivered = 0, dropped = 0, skipped = 0;
        int node = 0;
        if (std::sscanf(line.constData(), "STREAMOFF video%d delivered=%llu dropped=%llu skipped=%llu", &node,
                        &delivered, &dropped, &skipped) == 4)
            losses = {(long long)dropped, (long long)skipped};
    }
    return losses;
}

// Runs argv[0] with its arguments and prints its peak resident memory (kB) when it ended; its
// exit status.
int RunMeasured(char **argv)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        // The preload for the program alone: the scripted camera serves the first process that loads it.
        if (const char *preload = std::getenv("RECORD_LOAD_PRELOAD"))
            ::setenv("LD_PRELOAD", preload, 1);
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--child")
        return RunChild(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--peak")
        return RunMeasured(argv + 2);
    int seconds = 20, rounds = 2;
    QByteArray loadsAsked = "stress";
    bool realWindow = true;
    std::vector<int> angles = {0, 90};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (i + 1 < argc && a == "--loads")
            loadsAsked = argv[++i];
        else if (i + 1 < argc && a == "--window")
            realWindow = QByteArray(argv[++i]) != "offscreen";
        else if (i + 1 < argc && a == "--seconds")
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && a == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && a == "--angles") {
            angles.clear();
            for (const QByteArray &n : QByteArray(argv[++i]).split(','))
                angles.push_back(n.toInt());
        }
    }
    QCoreApplication app(argc, argv);
    for (const char *tool : {"ffmpeg", "ffprobe", "stress-ng"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("record_load: skipped, %s is not installed\n", tool);
            return 77;
        }
    const QString self = QCoreApplication::applicationFilePath();
    const QString preload = QCoreApplication::applicationDirPath() + QStringLiteral("/libfake_v4l2.so");
    if (!QFileInfo::exists(preload)) {
        std::printf("record_load: skipped, the scripted camera %s is not built\n", qPrintable(preload));
        return 77;
    }
    std::vector<bool> loads; // stressed?
    if (loadsAsked != "stress")
        loads.push_back(false);
    if (loadsAsked != "quiet")
        loads.push_back(true);
    const int runs = rounds * int((angles.size() + 1) * loads.size());
    // Each run: the window's start (minutes under the stress), the view alone, the recording, the
    // file read twice.
    RunDeadline deadline("record_load", std::chrono::seconds(300 + runs * (2 * seconds + 420)));
    QTemporaryDir work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<PrivateDisplay> screen;
    if (realWindow) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            std::printf("record_load: skipped, the real window needs Xvfb and openbox (--window offscreen runs "
                        "without)\n");
            return 77;
        }
        screen = std::make_unique<PrivateDisplay>("1920x1080", false, true);
        if (!screen->Ready()) {
            std::fprintf(stderr, "record_load: no private X screen\n");
            return 1;
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(screen->Display()));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("LD_PRELOAD"), preload);
    env.insert(QStringLiteral("FAKE_V4L2_DIR"), work.filePath(QStringLiteral("camera")));
    // The camera's frames are rendered once and kept, so a camera started again delivers at once.
    env.insert(QStringLiteral("FAKE_V4L2_KEEP_FRAMES"), QStringLiteral("1"));
    env.remove(QStringLiteral("OV_DEMO_CAMERAS"));
    int coreCount = 0;
    const QString cores = Cores(&coreCount);
    std::printf("record_load: the USB program (%s window) recording a 1920x1080 scripted camera at %d fps for %d s "
                "per run after as long with the view alone, %d round(s), ffmpeg recording its own in the same rounds; "
                "stress-ng --cpu %d --taskset %s in the stressed runs\n",
                realWindow ? "a real" : "an offscreen", kFps, seconds, rounds, coreCount, qPrintable(cores));
    const QString ffmpegCamera = work.filePath(QStringLiteral("ffmpeg-camera"));
    // ffmpeg's camera renders its frames once, before anything is measured.
    if (FfmpegRecords(deadline, env, ffmpegCamera, work.filePath(QStringLiteral("ffmpeg-warm.mp4")), 1) < 0)
        return 1;
    // A short recording renders the camera's frames and warms the caches first; not counted.
    if (Run(deadline, self,
            {QStringLiteral("--child"), QStringLiteral("0"), QStringLiteral("1"),
             work.filePath(QStringLiteral("warm.mp4"))},
            env)
            .isNull())
        return 1;
    std::printf("who    angle load   round  load-avg  camera-fps  dropped  skipped  file-fps  new-pictures/s  gaps>50ms  "
                "gaps>100ms  longest-ms  view-pictures/s  cpu/s  view-peak-MB  peak-MB  added-MB  picture\n");
    std::fflush(stdout);
    std::map<std::pair<int, bool>, std::vector<Row>> rows;
    std::map<bool, std::vector<Row>> peer; // ffmpeg's, by load
    bool failed = false;
    // -1: ffmpeg's recording, in the same round under the same load.
    std::vector<int> sides = angles;
    sides.push_back(-1);
    for (int round = 0; round < rounds; ++round)
        for (const int angle : sides)
            for (const bool stressed : loads) {
                const QString path = work.filePath(QStringLiteral("lesson-%1-%2.mp4").arg(angle).arg(round));
                QByteArray out;
                double load = 0;
                long ffmpegPeakKb = 0;
                {
                    std::unique_ptr<Stress> stress;
                    if (stressed) {
                        stress = std::make_unique<Stress>(deadline, cores, coreCount);
                        if (!stress->Running()) {
                            std::fprintf(stderr, "record_load: stress-ng did not start\n");
                            return 1;
                        }
                    }
                    if (angle < 0) {
                        ffmpegPeakKb = FfmpegRecords(deadline, env, ffmpegCamera, path, seconds);
                        out = ffmpegPeakKb >= 0 ? QByteArray("ffmpeg") : QByteArray();
                    }
                    else
                        out = Run(deadline, self,
                                  {QStringLiteral("--child"), QString::number(angle), QString::number(seconds), path},
                                  env);
                    load = benchmeasure::LoadAverage();
                }
                QList<QByteArray> said = out.split('\n'); // the figures, then the log's lines
                const QList<QByteArray> f =
                    said.isEmpty() ? QList<QByteArray>{} : said.takeFirst().simplified().split(' ');
                const FileFacts file = f.size() == 8 || (angle < 0 && !out.isNull()) ? ReadFile(deadline, path)
                                                                                      : FileFacts{};
                QFile::remove(path);
                if (!file.ok) {
                    std::fprintf(stderr, "record_load: angle %d round %d: no recording read back\n", angle, round + 1);
                    failed = true;
                    continue;
                }
                if (angle < 0) {
                    Row r;
                    r.file = file.pictures / file.length;
                    r.fresh = (file.pictures - file.repeats) / file.newLength;
                    r.gaps50 = file.gaps50;
                    r.gaps100 = file.gaps100;
                    r.longest = file.longestGap * 1000;
                    r.peakMb = double(ffmpegPeakKb) / 1024;
                    const auto [dropped, skipped] = CameraLosses(ffmpegCamera);
                    r.dropped = double(dropped);
                    r.skipped = double(skipped);
                    std::printf("ffmpeg %5s %-6s %5d  %8.1f  %10s  %7.0f  %7.0f  %8.2f  %14.2f  %9.0f  %10.0f  "
                                "%10.0f  %15s  %5s  %12s  %7.0f  %8s  %dx%d\n",
                                "-", stressed ? "stress" : "quiet", round + 1, load, "-", r.dropped, r.skipped, r.file,
                                r.fresh, r.gaps50, r.gaps100, r.longest, "-", "-", "-", r.peakMb, "-",
                                file.size.width(), file.size.height());
                    PrintRepeats(file);
                    std::fflush(stdout);
                    peer[stressed].push_back(r);
                    continue;
                }
                const double wall = f[0].toDouble();
                Row r;
                r.camera = f[2].toDouble() / wall;
                r.dropped = f[3].toDouble();
                r.skipped = f[7].toDouble();
                r.file = file.pictures / file.length;
                r.fresh = (file.pictures - file.repeats) / file.newLength;
                r.view = f[1].toDouble() / wall;
                r.gaps50 = file.gaps50;
                r.gaps100 = file.gaps100;
                r.longest = file.longestGap * 1000;
                r.cpu = f[4].toDouble() / wall;
                r.peakMb = f[5].toDouble() / 1024;
                r.viewPeakMb = f[6].toDouble() / 1024;
                std::printf("ours   %5d %-6s %5d  %8.1f  %10.2f  %7.0f  %7.0f  %8.2f  %14.2f  %9.0f  %10.0f  %10.0f  "
                            "%15.2f  %5.2f  %12.0f  %7.0f  %8.0f  %dx%d\n",
                            angle, stressed ? "stress" : "quiet", round + 1, load, r.camera, r.dropped, r.skipped, r.file,
                            r.fresh,
                            r.gaps50, r.gaps100, r.longest, r.view, r.cpu, r.viewPeakMb, r.peakMb,
                            r.peakMb - r.viewPeakMb, file.size.width(), file.size.height());
                PrintRepeats(file);
                for (const QByteArray &line : said)
                    if (line.startsWith("log "))
                        std::printf("       %s\n", line.mid(4).constData());
                std::fflush(stdout);
                rows[{angle, stressed}].push_back(r);
            }
    const auto median = [](const std::vector<Row> &list, double Row::*field) {
        std::vector<double> v;
        for (const Row &r : list)
            v.push_back(r.*field);
        return benchmeasure::Median(v);
    };
    for (const auto &[stressed, list] : peer)
        std::printf("median, ffmpeg, %s: the file holds %.2f pictures/s (%.2f new), gaps over 50 ms %.0f, over 100 ms "
                    "%.0f, longest %.0f ms; its whole process's peak %.0f MB; %zu round(s)\n",
                    stressed ? "under stress" : "quiet", median(list, &Row::file), median(list, &Row::fresh),
                    median(list, &Row::gaps50), median(list, &Row::gaps100), median(list, &Row::longest),
                    median(list, &Row::peakMb), list.size());
    bool met = true, memoryMet = true;
    double worstAdded = 0;
    for (const auto &[key, list] : rows) {
        for (const Row &r : list) {
            if (key.second && (r.file < 29.5 || r.longest > 100))
                met = false;
            worstAdded = std::max(worstAdded, r.peakMb - r.viewPeakMb);
            memoryMet = memoryMet && r.peakMb - r.viewPeakMb <= 100;
        }
        const double fresh = median(list, &Row::fresh);
        if (key.second && peer.count(true)) {
            const double theirs = median(peer[true], &Row::fresh);
            if (fresh < theirs || (theirs >= 29.5 && fresh < 29.5))
                met = false;
        }
        std::printf("median, %d degrees, %s: the camera gave %.2f fps (%.0f dropped), the file holds %.2f pictures/s "
                    "(%.2f new), gaps over 50 ms %.0f, over 100 ms %.0f, longest %.0f ms; the view showed %.2f new "
                    "pictures/s; CPU %.2f s/s, peak %.0f MB against %.0f MB with the view alone (%.0f added); %zu "
                    "round(s)\n",
                    key.first, key.second ? "under stress" : "quiet", median(list, &Row::camera),
                    median(list, &Row::dropped), median(list, &Row::file), fresh, median(list, &Row::gaps50),
                    median(list, &Row::gaps100), median(list, &Row::longest), median(list, &Row::view),
                    median(list, &Row::cpu), median(list, &Row::peakMb), median(list, &Row::viewPeakMb),
                    median(list, &Row::peakMb) - median(list, &Row::viewPeakMb), list.size());
    }
    std::printf("goal under the stress (>= 29.5 pictures/s in the file, no gap over 100 ms, new pictures a second at "
                "least ffmpeg's and >= 29.5 where ffmpeg's are): %s\n",
                met ? "met" : "not met");
    std::printf("memory goal (recording adds <= 100 MB to the view alone's peak, every run): %s (most added %.0f MB)\n",
                memoryMet ? "met" : "not met", worstAdded);
    return failed ? 2 : 0;
}
