#include "AssistFrames.h"

#include "CamImageConvert.h"
#include "HostUse.h"
#include "SaveRefusal.h"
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
        QString taken;
        // The snapshot's name was chosen as free: it replaces nothing.
        if (const int r = SaveNewCamImage(frame, path, 0, &taken); r == 0) {
            sink->AssistSnapshotSaved(taken);
        } else {
            // Every later frame would fail the same way: the user is told instead.
            ovWriteInfo(2, "assistant snapshot not saved: %s (%s)", file.constData(), SaveResultText(r));
            sink->AssistSnapshotFailed();
        }
    }
    QImage image;
    if (CamImageToQImage(frame, image))
        sink->DispatchDeviceFrame(image, model);
}
