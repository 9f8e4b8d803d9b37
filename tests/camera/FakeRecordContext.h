/*
 * Answers recording's questions straight from public fields, so a change to a field shows in the
 * next call. Camera handles are only borrowed: nothing here opens or closes a device.
 */
#pragma once
// What recording reads of the main window (cameras, sizes, rates and settings), as a test sets it.
#include "IRecordContext.h"

#include <QSize>
#include <QString>

#include <utility>
#include <vector>

struct FakeRecordContext : IRecordContext {
    CamDevice main = 0;
    QSize mainSize{640, 480};
    int mainRate = 15;
    int viewAngle = 0;
    int audio = -1;
    int compression = 2;
    QSize assistSize{640, 480};
    QString assistModel = "0585";
    // Model id and handle of each listed camera; the list order gives the index used by the calls
    // below.
    std::vector<std::pair<QString, CamDevice>> cameras;

    CamDevice MainCamera() const override { return main; }
    QSize MainFrameSize() const override { return mainSize; }
    int MainFrameRate() const override { return mainRate; }
    int MainViewAngle() const override { return viewAngle; }
    int AudioIndex() const override { return audio; }
    int Compression() const override { return compression; }
    QSize AssistFrameSize() const override { return assistSize; }
    QString AssistModelId() const override { return assistModel; }
    int CameraCount() const override { return int(cameras.size()); }
    // The index is not checked, so it must lie between 0 and CameraCount() - 1; with an empty list
    // no index is valid.
    QString CameraModelId(int i) const override { return cameras[size_t(i)].first; }
    CamDevice CameraHandle(int i) const override { return cameras[size_t(i)].second; }
};
