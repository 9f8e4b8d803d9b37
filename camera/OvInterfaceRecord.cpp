// Video recording of the main and assistant cameras.
#include "OvInterface.h"

#include "FailureTexts.h"
#include "LangPackage.h"
#include "RecordParamsBuilder.h"
#include "UiServices.h"

#include <QByteArray>
#include <QTimer>

namespace {

constexpr int kMaxRecordWidth = 1920;
constexpr int kMaxRecordHeight = 1080;
// How soon a full disk is noticed and told.
constexpr int kRecordWatchMs = 500;

} // namespace

bool OvInterface::PrepareAndStart(RecordHandle &record, const QString &path, CamDevice camera, QSize size, int fps)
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
    ovVideoCapRemoveAllVideoSrc(cap);
    ovVideoCapAddVideoSrc(cap, camera, 0, 0, params.width, params.height, 1, 255);
    // A path that does not fit is refused like any other pre-capture failure.
    if (!pathFits || ovVideoCapPreCap(cap, &params) != 0) {
        UiServices::instance().message(QMessageBox::Information, nullptr, GetLangString("STRING_TITLE"),
                                       RecordCannotStartText(path), QMessageBox::Ok, QMessageBox::Ok);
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
    QSize size = m_recordContext->MainFrameSize();
    int fps = m_recordContext->MainFrameRate();
    if (size.width() > kMaxRecordWidth || size.height() > kMaxRecordHeight) {
        size = QSize(kMaxRecordWidth, kMaxRecordHeight);
        fps = 10;
    }
    if (!PrepareAndStart(m_mainRecord, path, m_recordContext->MainCamera(), size, fps))
        return false;
    if (!m_recordWatch) {
        m_recordWatch = new QTimer(this);
        connect(m_recordWatch, &QTimer::timeout, this, &OvInterface::CheckRecordWrite);
    }
    m_recordWatch->start(kRecordWatchMs);
    return true;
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
    ovVideoCapStop(m_mainRecord.Get()); // -1: the file ends where the disk filled up
    m_mainRecord.Reset();
    UiServices::instance().information(nullptr, GetLangString("STRING_TITLE"), RecordStoppedText(failure, m_recordPath));
}

bool OvInterface::StopRecord()
{
    if (m_recordWatch)
        m_recordWatch->stop();
    if (ovVideoCapStop(m_mainRecord.Get()) != 0) {
        // Ended by a write failure just now: over all the same, and said so.
        if (const int failure = ovVideoCapGetWriteError(m_mainRecord.Get()); failure > 0) {
            EndFailedRecord(failure);
            return true;
        }
        if (m_recordWatch && m_mainRecord.Get())
            m_recordWatch->start(kRecordWatchMs);
        return false;
    }
    m_mainRecord.Reset();
    m_recordBox = std::make_unique<QAboutDialog>(nullptr, QString::fromUtf8("录像保存在:") + m_recordPath);
    m_recordBox->setModal(true);
    m_recordBox->show();
    return true;
}

bool OvInterface::StartAssistRecord(QString path)
{
    if (!m_recordContext)
        return false;
    QSize size = m_recordContext->AssistFrameSize();
    if (size.width() > kMaxRecordWidth || size.height() > kMaxRecordHeight)
        size = QSize(kMaxRecordWidth, kMaxRecordHeight);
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
    return PrepareAndStart(m_assistRecord, path, camera, size, m_recordContext->MainFrameRate());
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
