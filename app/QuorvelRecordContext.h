#pragma once
// The main window and device interface as the recordings' context: cameras, sizes,
// rates, audio choice and compression, and the assistant window's camera.
#include "IRecordContext.h"

class OvInterface;
class Quorvel;
class WindowParts;

class QuorvelRecordContext : public IRecordContext
{
public:
    QuorvelRecordContext(Quorvel &window, OvInterface &ov, const WindowParts &parts)
        : m_window(window)
        , m_ov(ov)
        , m_parts(parts)
    {
    }

    CamDevice MainCamera() const override;
    QSize MainFrameSize() const override;
    int MainFrameRate() const override;
    int MainViewAngle() const override;
    int AudioIndex() const override;
    int Compression() const override;
    QSize AssistFrameSize() const override;
    QString AssistModelId() const override;
    int CameraCount() const override;
    QString CameraModelId(int index) const override;
    CamDevice CameraHandle(int index) const override;

private:
    Quorvel &m_window;
    OvInterface &m_ov;
    const WindowParts &m_parts;
};
