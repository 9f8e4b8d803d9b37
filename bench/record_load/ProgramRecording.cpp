/*
 * Hosts the program's main window in the bench process, on settings kept in a temporary folder,
 * and measures recordings made through it. Construction opens the window; a caller then waits in
 * Ready, sets the angle with TurnTo, and calls Show or Record. A signal from the live view raises
 * m_shown throughout, and Record reports the difference between two readings of it.
 */
#include "ProgramRecording.h"

#include "../common/BenchGui.h"
#include "../common/BenchMeasure.h"
#include "CommandIds.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"
#include "UsbWindowStrategy.h"

#include <QDir>
#include <QFile>

ProgramRecording::ProgramRecording(int sizeIndex)
{
    // The overrides and HOME are set before the camera interface and window exist, so both are
    // built against the temporary folder.
    ProgramPaths::SetProgramFolderOverride(m_folder.path());
    ProgramPaths::SetConfigFolderOverride(QDir(m_folder.path()).filePath(QStringLiteral("config")));
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    QDir().mkpath(m_folder.filePath(QStringLiteral("home")));
    // The defaults beside the program: the camera size the teacher chose.
    QFile defaults(ProgramPaths::DefaultsIniPath());
    if (defaults.open(QIODevice::WriteOnly))
        defaults.write(QStringLiteral("[system]\nvideoSize=%1\n").arg(sizeIndex).toUtf8());
    defaults.close();
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    m_ov = std::make_unique<OvInterface>();
    m_window = std::make_unique<Quorvel>(*m_ov, &m_slot, std::make_unique<UsbWindowStrategy>(*m_ov));
    m_window->picturePath = m_folder.filePath(QStringLiteral("pictures"));
    m_window->setGeometry(0, 0, 1920, 1080);
    m_window->show();
    QObject::connect(m_window->Pages()->videoPage->GetVideoShow(), &QVideoShowWidget::VideoFramePlay,
                     m_window.get(), [this] { ++m_shown; });
}

ProgramRecording::~ProgramRecording()
{
    // The window goes first because it and its strategy were built on a reference to *m_ov.
    m_window.reset();
    m_ov.reset();
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

bool ProgramRecording::Ready(QSize size, std::chrono::milliseconds bound)
{
    QVideoShowWidget *view = m_window->Pages()->videoPage->GetVideoShow();
    return benchgui::SleepUntil(
        [&] { return view->FrameCount() > 10 && m_ov->GetResolutionSize(m_ov->GetSizeIndex()) == size; },
        bound.count());
}

bool ProgramRecording::TurnTo(int degrees)
{
    // The second modulo keeps the remainder positive: at 0 with 90 wanted, -90 becomes 270, so not
    // there yet.
    const auto at = [&] { return ((m_window->Values().viewAngle.Whole() - degrees) % 360 + 360) % 360 == 0; };
    // Three quarter turns reach any multiple of 90: from 90 to 0 goes by 180 and 270.
    for (int i = 0; i < 3 && !at(); ++i)
        m_window->Pages()->videoPage->HandleBtnInd(CommandIds::RotateRight90);
    return at();
}

void ProgramRecording::Show(std::chrono::milliseconds length)
{
    // The condition is never true, so the wait lasts the full length.
    benchgui::SleepUntil([] { return false; }, length.count());
}

ProgramRecording::Shown ProgramRecording::Record(const QString &path, std::chrono::milliseconds length,
                                                 const std::function<void()> &beforeStop)
{
    Shown s;
    const double cpu0 = benchmeasure::ProcessCpu();
    const int shown0 = m_shown;
    const auto t0 = std::chrono::steady_clock::now();
    const bool started = m_ov->StartRecord(path);
    // The event loop sleeps between events, as the program's GUI thread does.
    benchgui::SleepUntil([] { return false; }, length.count());
    if (beforeStop)
        beforeStop();
    // A failed start skips StopRecord, though the wait and beforeStop have still run.
    const bool stopped = started && m_ov->StopRecord();
    // Read after StopRecord returns, so the time spent stopping counts too.
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.viewPictures = m_shown - shown0;
    s.cpu = benchmeasure::ProcessCpu() - cpu0;
    s.recorded = started && stopped;
    return s;
}
