/*
 * Turns an asynchronous camera capture into a single Ready or Failed signal. Request records a tag
 * and path and starts the timer before asking the device. Whichever of OnDone and OnTimeout comes
 * first clears m_waiting, which makes the other do nothing.
 */
#include "ScratchCapture.h"

#include "FailureTexts.h"
#include "LangPackage.h"
#include "VideoDevice.h"

#include <QDir>
#include <QFileInfo>

ScratchCapture::ScratchCapture(VideoDevice *device, QObject *parent)
    : QObject(parent)
    , m_device(device)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScratchCapture::OnTimeout);
    // From the camera's thread.
    if (m_device)
        connect(m_device, &VideoDevice::CaptureDone, this, &ScratchCapture::OnDone, Qt::QueuedConnection);
}

bool ScratchCapture::Request(const QString &path, bool crop, QRect rect, bool deskew, int angle)
{
    if (Waiting() || !m_device)
        return false;
    // A late answer to an earlier request that ran out is told apart by its tag.
    m_serial = m_serial == INT_MAX ? 1 : m_serial + 1;
    // Never 0, since the serial goes from INT_MAX back to 1; 0 would read as not waiting.
    m_waiting = m_serial;
    m_path = path;
    m_timer.start(m_bound);
    m_device->RequestCaptureFor(m_waiting, path, crop, rect, deskew, angle);
    return true;
}

void ScratchCapture::OnDone(int tag, int outcome)
{
    // If tag 5 timed out, its late report meets 0, or 6 once the next request runs, and is
    // dropped. The zero test keeps a report tagged 0 from matching the idle state.
    if (tag != m_waiting || tag == 0)
        return;
    m_timer.stop();
    // Cleared before the signals, so Waiting() is already false in a directly connected slot.
    m_waiting = 0;
    const auto result = CaptureOutcome(outcome);
    // A report of saved with no file behind it is no picture either.
    if (result == CaptureOutcome::Saved && QFileInfo::exists(m_path))
        emit Ready(m_path);
    else
        emit Failed(FailureText(result == CaptureOutcome::Saved ? CaptureOutcome::NoPicture : result, m_path));
}

void ScratchCapture::OnTimeout()
{
    if (!Waiting())
        return;
    m_waiting = 0;
    emit Failed(FailureText(CaptureOutcome::NoPicture, m_path));
}

QString ScratchCapture::FailureText(CaptureOutcome outcome, const QString &path)
{
    const QString folder = path.isEmpty() ? QDir::tempPath() : QFileInfo(path).absolutePath();
    switch (outcome) {
    case CaptureOutcome::Saved:
        return {};
    case CaptureOutcome::DiskFull:
        return ScratchFullText(folder);
    case CaptureOutcome::NotSaved:
        return SnapshotCannotSaveText(folder);
    case CaptureOutcome::NoPicture:
        // Outcome values without a case of their own end at this text too.
        break;
    }
    return GetLangString(QStringLiteral("STRING_NoPictureCame"));
}
