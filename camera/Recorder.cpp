#include "Recorder.h"

#include "HostUse.h"
#include "OvHost.h"
#include "RecordParamsBuilder.h"

#include <QByteArray>
#include <QTimer>

#include <climits>

namespace {

// How soon a full disk is noticed and told.
constexpr int kRecordWatchMs = 500;

// Quarter turns clockwise, 0..3, of the live view's angle.
int QuarterTurns(const IRecordContext *context)
{
    const int degrees = context ? context->MainViewAngle() : 0;
    const int turns = (degrees >= 0 ? degrees + 45 : degrees - 45) / 90;
    return (turns % 4 + 4) % 4;
}

// Where the recording of cap went: the path asked, or the next free one when another file took
// that first.
QString TakenPath(CamVideoCap cap, const QString &asked)
{
    QByteArray path(PATH_MAX + 1, '\0');
    if (ovVideoCapGetPath(cap, path.data(), int(path.size())) != 0)
        return asked;
    return QString::fromUtf8(path.constData());
}

// The picture as the live view shows it.
QSize Turned(QSize size, int turns)
{
    return turns % 2 ? size.transposed() : size;
}

} // namespace

Recorder::Recorder(CameraCommands *commands, const DeviceLink::Capabilities &caps, HostPort &host)
    : m_commands(commands)
    , m_caps(caps)
    , m_host(host)
{
}

bool Recorder::PrepareAndStart(RecordHandle &record, const QString &path, CamDevice camera, QSize size, int fps,
                                  int turns)
{
    VideoCapParams params = RecordParamsBuilder::VideoDefaults();
    const bool pathFits = RecordParamsBuilder::SetPath(params.path, path);
    const int devices = ovVideoCapGetAudioDevNum();
    const int audio = m_context->AudioIndex();
    if (devices > 0 && audio < devices)
        params.audioDevice = audio;
    params.frameRate = fps;
    params.compression = m_context->Compression();
    params.width = size.width();
    params.height = size.height();
    const CamVideoCap cap = record.Get();
    // The library turns counter-clockwise.
    ovVideoCapSetRotation(cap, -90 * turns);
    ovVideoCapRemoveAllVideoSrc(cap);
    if (&record == &m_mainRecord && m_caps.pushesRecording)
        ovVideoCapAddVideoSrcWIFI(cap, 0, 0, params.width, params.height, 1, 255);
    else
        ovVideoCapAddVideoSrc(cap, camera, 0, 0, params.width, params.height, 1, 255);
    // A path that does not fit is refused like any other pre-capture failure; a recording that
    // cannot begin (its file refused the name, the encoders the size) is told as well.
    if (!pathFits || ovVideoCapPreCap(cap, &params) != 0) {
        TellCannotStart(path, pathFits ? ovVideoCapGetStartError(cap) : 0);
        return false;
    }
    if (ovVideoCapStart(cap) != 0) {
        TellCannotStart(path, ovVideoCapGetStartError(cap));
        return false;
    }
    return true;
}

void Recorder::TellCannotStart(const QString &path, int startError)
{
    // The library's log has the system's own cause.
    if (HostUse host(m_host); host)
        host->RecordCannotStart(path, RecordStartCauseOf(startError));
    else
        ovWriteInfo(2, "recording %s could not start (%d)", path.toUtf8().constData(), startError);
}

void Recorder::TellEnded(int failure, const QString &path, CamVideoCap cap)
{
    // Waiting for its first picture's size, the recording could not begin then.
    if (failure == kNotBegun)
        return TellCannotStart(path, ovVideoCapGetStartError(cap));
    if (HostUse host(m_host); host)
        host->RecordStopped(failure, path);
    else
        ovWriteInfo(2, "recording %s stopped by write failure %d", path.toUtf8().constData(), failure);
}

bool Recorder::StartRecord(const QString &path, int fps)
{
    if (!m_context)
        return false;
    m_mainRecord.Ensure();
    m_recordPath = path;
    UpdateRecordSize();
    // The recording shows the picture as the live view does.
    const int turns = QuarterTurns(m_context);
    // A camera above 1920 x 1080 records at 10; its own size decides, not the turned one (a
    // portrait 1080p camera gives 1080 lines at its own rate).
    if (!m_caps.pushesRecording && RecordParamsBuilder::AboveRecordLimit(m_cameraSize))
        fps = 10;
    if (!PrepareAndStart(m_mainRecord, path, m_context->MainCamera(), m_recordSize, fps, turns))
        return false;
    m_pushing.store(m_caps.pushesRecording);
    if (!m_recordWatch) {
        m_recordWatch = new QTimer(this);
        connect(m_recordWatch, &QTimer::timeout, this, &Recorder::CheckRecordWrite);
    }
    m_recordWatch->start(kRecordWatchMs);
    return true;
}

void Recorder::UpdateRecordSize()
{
    QSize size;
    if (m_commands) {
        size = m_commands->GetResolutionSize(m_commands->CurrentPosition());
        // Before the size list is known the camera's pictures tell the size.
        if (size.isEmpty())
            size = m_commands->FirstFrameSize();
    } else if (m_context) {
        size = m_context->MainFrameSize();
    }
    m_cameraSize = size;
    m_recordSize = RecordParamsBuilder::FitRecordSize(Turned(size, QuarterTurns(m_context)));
}

void Recorder::PushFrame(CamImage image)
{
    if (!m_pushing.load())
        return;
    std::lock_guard lock(m_pushMutex);
    if (!m_pushing.load())
        return;
    const int stride = ovGetImageProperty(image, 4);
    const int height = ovGetImageProperty(image, 2);
    const int channels = ovGetImageProperty(image, 3);
    // The recorder takes rows bottom first; the frame is turned back before it is shown.
    ovFlipImage(image, 0, nullptr);
    ovVideoCapWriteVideoFrameWIFI(m_mainRecord.Get(), ovGetImageData(image), stride * height, stride, channels);
    ovFlipImage(image, 0, nullptr);
}

bool Recorder::StopPushingFrames()
{
    std::lock_guard lock(m_pushMutex);
    return m_pushing.exchange(false);
}

void Recorder::CheckRecordWrite()
{
    const int failure = ovVideoCapGetWriteError(m_mainRecord.Get());
    if (failure > 0) {
        EndFailedRecord(failure);
        emit Ended();
    } else if (failure < 0) {
        m_recordWatch->stop();
    }
}

void Recorder::EndFailedRecord(int failure)
{
    m_recordWatch->stop();
    StopPushingFrames();
    ovVideoCapStop(m_mainRecord.Get()); // -1: the file ends where the disk filled up
    TellEnded(failure, TakenPath(m_mainRecord.Get(), m_recordPath), m_mainRecord.Get());
    m_mainRecord.Reset();
}

bool Recorder::StopRecord()
{
    if (m_recordWatch)
        m_recordWatch->stop();
    const bool pushed = StopPushingFrames();
    if (ovVideoCapStop(m_mainRecord.Get()) != 0) {
        // Ended by a write failure just now: over all the same, and said so.
        if (const int failure = ovVideoCapGetWriteError(m_mainRecord.Get()); failure > 0) {
            EndFailedRecord(failure);
            return true;
        }
        m_pushing.store(pushed); // the recording goes on for a retry
        if (m_recordWatch && m_mainRecord.Get())
            m_recordWatch->start(kRecordWatchMs);
        return false;
    }
    const QString saved = TakenPath(m_mainRecord.Get(), m_recordPath);
    m_mainRecord.Reset();
    if (!m_caps.recordStopNotice)
        return true;
    if (HostUse host(m_host); host)
        host->RecordSaved(saved);
    return true;
}

void Recorder::FinishRecordings()
{
    // Watched while it runs: a handle kept after a failed start holds no recording.
    const bool running = m_recordWatch && m_recordWatch->isActive();
    if (m_recordWatch)
        m_recordWatch->stop();
    StopPushingFrames();
    if (running)
        ovWriteInfo(1, "recording %s finished at shutdown", m_recordPath.toUtf8().constData());
    m_mainRecord.Reset();
    m_assistRecord.Reset();
}

bool Recorder::StartAssistRecord(const QString &path)
{
    if (!m_context)
        return false;
    const QSize size = RecordParamsBuilder::FitRecordSize(m_context->AssistFrameSize());
    m_assistRecord.Ensure();
    ovVideoCapRemoveAllVideoSrc(m_assistRecord.Get());
    const QString model = m_context->AssistModelId();
    CamDevice camera = 0;
    for (int i = 0; i < m_context->CameraCount() && !camera; ++i)
        if (m_context->CameraModelId(i) == model)
            camera = m_context->CameraHandle(i);
    if (!camera)
        return false;
    m_assistPath = path;
    // The assistant records at the main camera's rate.
    return PrepareAndStart(m_assistRecord, path, camera, size, m_context->MainFrameRate(), 0);
}

bool Recorder::StopAssistRecord()
{
    if (ovVideoCapStop(m_assistRecord.Get()) != 0) {
        // Its file could not be finished (its folder deleted, a full disk): over all the same,
        // and said so; else the recording stays for a retry.
        const int failure = ovVideoCapGetWriteError(m_assistRecord.Get());
        if (failure <= 0)
            return false;
        TellEnded(failure, TakenPath(m_assistRecord.Get(), m_assistPath), m_assistRecord.Get());
        m_assistRecord.Reset();
        return true;
    }
    m_assistRecord.Reset();
    return true;
}

int Recorder::GetAudioDevCount()
{
    return ovVideoCapGetAudioDevNum();
}

QString Recorder::GetAudioDevName(int n)
{
    if (n < 0 || n >= GetAudioDevCount())
        return QString();
    char buffer[260] = {};
    if (ovVideoCapGetAudioDevName(n, buffer, sizeof buffer) != 0)
        return QString();
    return QString::fromUtf8(buffer);
}
