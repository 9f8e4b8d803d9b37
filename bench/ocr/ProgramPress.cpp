/*
 * Runs the program's real window inside the bench process and times one recognition press from the
 * command to the closing message. The constructor redirects folders, names the demo picture and
 * hooks the signals, Ready waits for frames and recognizer loads, and Press issues the command and
 * runs the event loop until message() has stamped the end. Dialogs come back to this class through
 * its overrides, which stamp a step and pass the call to FakeUiServices. Press must follow Ready,
 * or start-up work would be counted in its times.
 */
#include "ProgramPress.h"

#include "../common/BenchGui.h"
#include "CommandIds.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "UsbWindowStrategy.h"
#include "ovr.h"
#include "ovrtest.h"
#include "ovtest.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

namespace {

// Recognizer loads ended so far (the program's start loads its own languages, then the chosen ones).
std::atomic<int> loadsEnded{0};

void CountLoad(void *)
{
    ++loadsEnded;
}

// User plus system time summed over all threads, so camera and recognition work counts too; 1 s
// and 250000 us give 1250 ms.
double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

ProgramPress::ProgramPress(const QString &picture, int languageMask)
{
    ProgramPaths::SetProgramFolderOverride(m_folder.path());
    ProgramPaths::SetConfigFolderOverride(QDir(m_folder.path()).filePath(QStringLiteral("config")));
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    QDir().mkpath(m_folder.filePath(QStringLiteral("home")));
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    // The program makes its scratch folder when it starts, not at the first press.
    TempFolder::Path();
    ovTestSetDemoPicture(QFile::encodeName(picture).constData());
    // Registered before OvInterface and the window exist, so that loads begun while they start are
    // counted as well.
    ovrTestOnRecognizerLoaded(&CountLoad, nullptr);
    m_ov = std::make_unique<OvInterface>();
    m_window = std::make_unique<Quorvel>(*m_ov, &m_slot, std::make_unique<UsbWindowStrategy>(*m_ov));
    m_window->picturePath = m_folder.filePath(QStringLiteral("pictures"));
    // The languages the teacher chose in the settings (the program starts with its own).
    m_window->EditValues().ocrLanguageMask = languageMask;
    ovrSetOcrLanguage(languageMask);
    m_window->setGeometry(0, 0, 1920, 1080);
    m_window->show();
    // Direct connections run the lambda in the emitting thread at the moment of the signal; a
    // queued one would add the GUI thread's delay to the time. This is why the stamps are atomic.
    QObject::connect(m_ov.get(), &OvInterface::CaptureDone, m_ov.get(),
                     [this](int, int) { Stamp(m_captured); }, Qt::DirectConnection);
    QObject::connect(m_ov.get(), &OvInterface::SetOcrValueTimer, m_ov.get(),
                     [this](int, int) {
                         // Progress is reported repeatedly; only the first report of a press is
                         // kept.
                         if (m_started.load() < 0)
                             Stamp(m_started);
                     },
                     Qt::DirectConnection);
    QObject::connect(m_ov.get(), &OvInterface::OnSaveOcrFished, m_ov.get(), [this](int) { Stamp(m_recognised); },
                     Qt::DirectConnection);
}

ProgramPress::~ProgramPress()
{
    // The window was built with a reference to *m_ov, so it has to go first.
    m_window.reset();
    m_ov.reset();
    ovTestSetDemoPicture(nullptr);
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

// The bound applies to each of the three waits separately, not to their sum.
bool ProgramPress::Ready(std::chrono::milliseconds bound)
{
    QVideoShowWidget *view = m_window->Pages()->videoPage->GetVideoShow();
    const bool frames = benchgui::RunUntil([&] { return view->FrameCount() > 10; }, bound.count());
    int ready = 0;
    const int loads = ovrTestRecognizerLoads(int(bound.count()), &ready);
    // A load the chosen languages replaced still runs on: the press starts once it has ended too.
    const bool loaded = benchgui::RunUntil([&] { return loadsEnded.load() >= loads; }, bound.count());
    return frames && ready == 1 && loaded;
}

double ProgramPress::Since() const
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_pressed).count();
}

// Does nothing outside a press, so signals before or after it leave the times alone.
void ProgramPress::Stamp(std::atomic<double> &at) const
{
    if (m_pressing.load())
        at.store(Since());
}

ProgramPress::Times ProgramPress::Press(std::chrono::milliseconds bound)
{
    // What the live view alone costs, to tell the press's own CPU from it.
    const double idleCpu = ProcessCpuMs();
    const auto idleStart = std::chrono::steady_clock::now();
    // The condition is never true, so this runs the event loop for the full second. With 150 ms of
    // CPU in 1000 ms the rate is 0.15, and a press of 2000 ms then has 300 ms of live view in its
    // CPU.
    benchgui::RunUntil([] { return false; }, 1000);
    const double idleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - idleStart).count();
    Times t;
    t.idleCpuPerMs = (ProcessCpuMs() - idleCpu) / idleMs;

    // The stamps double as "reached" flags, so they are cleared before m_pressing lets new ones
    // in.
    for (std::atomic<double> *at : {&m_captured, &m_asked, &m_started, &m_recognised, &m_told})
        at->store(-1);
    m_message.clear();
    const double cpuBefore = ProcessCpuMs();
    m_pressed = std::chrono::steady_clock::now();
    // Set after m_pressed: a thread that sees the flag also sees the new start time.
    m_pressing = true;
    m_window->Pages()->videoPage->HandleBtnInd(CommandIds::Ocr);
    benchgui::RunUntil([&] { return m_told.load() >= 0; }, bound.count());
    t.cpu = ProcessCpuMs() - cpuBefore;
    m_pressing = false;
    t.captured = m_captured;
    t.asked = m_asked;
    t.started = m_started;
    t.recognised = m_recognised;
    t.told = m_told;
    t.message = m_message;
    return t;
}

QString ProgramPress::ScratchPicture() const
{
    return TempFolder::File(QStringLiteral("xxx.bmp"));
}

QMessageBox::StandardButton ProgramPress::message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                  const QString &text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    // The first message ends the press whatever it says, a failure included, so the caller has to
    // check the text. The text is stored before the stamp that ends the wait in Press.
    if (m_pressing && m_told.load() < 0) {
        m_message = text;
        Stamp(m_told);
    }
    return FakeUiServices::message(icon, parent, title, text, buttons, defaultButton);
}

QString ProgramPress::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter, QString *selectedFilter)
{
    Stamp(m_asked);
    pathAnswers.push_back(m_folder.filePath(QStringLiteral("press.txt")));
    return FakeUiServices::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}
