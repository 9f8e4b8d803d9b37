#pragma once
// What a recording over the Wi-Fi link asks of the program: no cameras of its own, no
// audio, the program's compression.
#include "IRecordContext.h"

struct WifiRecordContext : IRecordContext {
    CamDevice MainCamera() const override { return 0; }
    QSize MainFrameSize() const override { return {}; }
    int MainFrameRate() const override { return 0; }
    int MainViewAngle() const override { return 0; }
    int AudioIndex() const override { return -1; }
    int Compression() const override { return 2; }
    QSize AssistFrameSize() const override { return {}; }
    QString AssistModelId() const override { return {}; }
    int CameraCount() const override { return 0; }
    QString CameraModelId(int) const override { return {}; }
    CamDevice CameraHandle(int) const override { return 0; }
};
