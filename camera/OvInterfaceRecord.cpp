// Video recording of the main and assistant cameras.
#include "OvInterface.h"

#include "HostUse.h"
#include "RecordParamsBuilder.h"

#include <QByteArray>
#include <QTimer>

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

// The picture as the live view shows it.
QSize Turned(QSize size, int turns)
{
    return turns % 2 ? size.transposed() : size;
}

} // namespace

bool OvInterface::PrepareAndStart(RecordHandle &record, const QString &path, CamDevice camera, QSize size, int fps,
                                  int turns)
{
    VideoCapParams params = RecordParamsBuilder::VideoDefaults();
    const bool pathFits = RecordParamsBuilder::SetPath(params.path, path);
    const int devices = ovVideoCapGetAudioDevNum();
    const int audio = m_recordContext->AudioIndex();
    if (devices > 0 && audio < devices)
        params.audioDevice = audio;
    params.frameRate = fps;
    params.compression = m_recordContext->Compression();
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
    // A path that does not fit is refused like any other pre-capture failure.
    if (!pathFits || ovVideoCapPreCap(cap, &params) != 0) {
        if (HostUse host(*this); host)
            host->RecordCannotStart(path);
        else
            ovWriteInfo(2, "recording %s could not start", path.toUtf8().constData());
        return false;
    }
    return ovVideoCapStart(cap) == 0;
}

bool OvInterface::StartRecord(QString path)
{
    if (!m_recordContext)
        return false;
    m_mainRecord.Ensure();
    m_recordPath = path;
    UpdateRecordSize();
    // The recording shows the picture as the live view does.
    const int turns = QuarterTurns(m_recordContext);
    int fps = GetCurrentFps();
    if (!m_caps.pushesRecording && m_recordSize != Turned(m_recordContext->MainFrameSize(), turns))
        fps = 10; // a capped camera records at 10
    if (!PrepareAndStart(m_mainRecord, path, m_recordContext->MainCamera(), m_recordSize, fps, turns))
        return false;
    m_pushRecording.store(m_caps.pushesRecording);
    if (!m_recordWatch) {
        m_recordWatch = new QTimer(this);
        connect(m_recordWatch, &QTimer::timeout, this, &OvInterface::CheckRecordWrite);
    }
    m_recordWatch->start(kRecordWatchMs);
    return true;
}

void OvInterface::UpdateRecordSize()
{
    QSize size;
    if (m_commands) {
        size = m_commands->GetResolutionSize(m_commands->CurrentPosition());
        // Before the size list is known the camera's pictures tell the size.
        if (size.isEmpty())
            size = m_commands->FirstFrameSize();
    } else if (m_recordContext) {
        size = m_recordContext->MainFrameSize();
    }
    m_recordSize = RecordParamsBuilder::FitRecordSize(Turned(size, QuarterTurns(m_recordContext)));
}

void OvInterface::PushRecordFrame(CamImage image)
{
    std::lock_guard lock(m_pushMutex);
    if (!m_pushRecording.load())
        return;
    const int stride = ovGetImageProperty(image, 4);
    const int height = ovGetImageProperty(image, 2);
    const int channels = ovGetImageProperty(image, 3);
    // The recorder takes rows bottom first; the frame is turned back before it is shown.
    ovFlipImage(image, 0, nullptr);
    ovVideoCapWriteVideoFrameWIFI(m_mainRecord.Get(), ovGetImageData(image), stride * height, stride, channels);
    ovFlipImage(image, 0, nullptr);
}

bool OvInterface::StopPushingFrames()
{
    std::lock_guard lock(m_pushMutex);
    return m_pushRecording.exchange(false);
}

void OvInterface::CheckRecordWrite()
{
    const int failure = ovVideoCapGetWriteError(m_mainRecord.Get());
    if (failure > 0) {
        EndFailedRecord(failure);
        emit RecordEnded();
    } else if (failure < 0) {
        m_recordWatch->stop();
    }
}

void OvInterface::EndFailedRecord(int failure)
{
    m_recordWatch->stop();
    StopPushingFrames();
    ovVideoCapStop(m_mainRecord.Get()); // -1: the file ends where the disk filled up
    m_mainRecord.Reset();
    if (HostUse host(*this); host)
        host->RecordStopped(failure, m_recordPath);
    else
        ovWriteInfo(2, "recording %s stopped by write failure %d", m_recordPath.toUtf8().constData(), failure);
}

bool OvInterface::StopRecord()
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
        m_pushRecording.store(pushed); // the recording goes on for a retry
        if (m_recordWatch && m_mainRecord.Get())
            m_recordWatch->start(kRecordWatchMs);
        return false;
    }
    m_mainRecord.Reset();
    if (!m_caps.recordStopNotice)
        return true;
    if (HostUse host(*this); host)
        host->RecordSaved(m_recordPath);
    return true;
}

void OvInterface::FinishRecordings()
{
    if (m_recordWatch)
        m_recordWatch->stop();
    StopPushingFrames();
    if (m_mainRecord.Get())
        ovWriteInfo(1, "recording %s finished at shutdown", m_recordPath.toUtf8().constData());
    m_mainRecord.Reset();
    m_assistRecord.Reset();
}

bool OvInterface::StartAssistRecord(QString path)
{
    if (!m_recordContext)
        return false;
    const QSize size = RecordParamsBuilder::FitRecordSize(m_recordContext->AssistFrameSize());
    m_assistRecord.Ensure();
    ovVideoCapRemoveAllVideoSrc(m_assistRecord.Get());
    const QString model = m_recordContext->AssistModelId();
    CamDevice camera = 0;
    for (int i = 0; i < m_recordContext->CameraCount() && !camera; ++i)
        if (m_recordContext->CameraModelId(i) == model)
            camera = m_recordContext->CameraHandle(i);
    if (!camera)
        return false;
    // The assistant records at the main camera's rate.
    return PrepareAndStart(m_assistRecord, path, camera, size, m_recordContext->MainFrameRate(), 0);
}

bool OvInterface::StopAssistRecord()
{
    if (ovVideoCapStop(m_assistRecord.Get()) != 0)
        return false;
    m_assistRecord.Reset();
    return true;
}

int OvInterface::GetAudioDevCount() const
{
    return ovVideoCapGetAudioDevNum();
}

QString OvInterface::GetAudioDevName(int n) const
{
    if (n < 0 || n >= GetAudioDevCount())
        return QString();
    char buffer[260] = {};
    if (ovVideoCapGetAudioDevName(n, buffer, sizeof buffer) != 0)
        return QString();
    return QString::fromUtf8(buffer);
}
