#include "AssistFrames.h"

#include "CamImageConvert.h"
#include "HostUse.h"
#include "FrameSink.h"
#include "UsbDeviceLink.h"

#include <QFile>

void AssistFrames::Process(HostPort &hostPort, CamDevice device, CamImage frame)
{
    const QString model = UsbDeviceLink::PidOf(UsbDeviceLink::DisplayNameOf(device));
    HostUse use(hostPort);
    FrameSink *sink = use.Sink();
    if (!sink)
        return;
    float angle = 0;
    QString path;
    if (sink->PendingAssistSnapshot(model, &angle, &path)) {
        ovRotateImage(frame, angle, 1, nullptr, 0);
        const QByteArray file = QFile::encodeName(path);
        if (!path.isEmpty() && ovSaveImage(frame, file.constData(), 0) == 0) {
            sink->AssistSnapshotSaved();
        } else {
            // Every later frame would fail the same way: the user is told instead.
            ovWriteInfo(2, "assistant snapshot not saved: %s", file.constData());
            sink->AssistSnapshotFailed();
        }
    }
    QImage image;
    if (CamImageToQImage(frame, image))
        sink->DispatchDeviceFrame(image, model);
}
