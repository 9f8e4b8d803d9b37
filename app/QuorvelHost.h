#pragma once
// The main window as the device interface's host. A separate object because the host
// interface's accessors carry the names of the window's own fields.
#include "OvHost.h"

#include <memory>

class QAboutDialog;

class Quorvel;
class WindowParts;

class QuorvelHost : public OvHost
{
public:
    QuorvelHost(Quorvel &window, const WindowParts &parts);
    ~QuorvelHost() override;

    QString NewSaveFileName() override;
    void PictureTookName(const QString &asked, const QString &taken) override;
    int ocrLanguageMask() const override;
    QReadWriteLock &captureLock() override;
    void HandleAddDev(const QString &modelId) override;
    void HandleDeleteDve(const QString &modelId, bool recordingGoesOn) override;
    void SetVideoSizeField(int sizeIndex) override;
    void SetVideoOutPicField(int outputType) override;
    void PostBtClick(int commandId) override;
    QCamaraDevice *AssistCamera() const override;
    void SetAssistCamera(QCamaraDevice *device) override;
    void RecordCannotStart(const QString &path, RecordStartCause cause) override;
    void RecordStopped(int failure, const QString &path) override;
    void RecordSaved(const QString &path) override;

private:
    Quorvel &m_window;
    const WindowParts &m_parts;
    QCamaraDevice *m_assistCamera = nullptr;
    std::unique_ptr<QAboutDialog> m_recordBox; // the last saved recording's
};
