/*
 * Starts two demo cameras through the library, hands them to the device interface through a fake
 * context, and turns the recording's outcome and the host's notices into one number.
 */
#include "PlantedLinkRecording.h"

#include "FakeOvHost.h"
#include "FakeRecordContext.h"
#include "OvInterface.h"

#include <QFileInfo>

#include <cstdlib>

int programRecord(const QString &path, bool assist)
{
    setenv("OV_DEMO_CAMERAS", "10a4:1,0585:2", 1);
    if (ovInitDevs(nullptr, nullptr) != 0)
        return 2;
    CamDevice cameras[2] = {};
    for (int i = 0; i < 2; ++i) {
        cameras[i] = ovCreateDevice(1, i);
        if (!cameras[i] || ovStartPreview(cameras[i], nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2) != 0)
            return 3;
    }
    FakeRecordContext context;
    context.main = cameras[0];
    context.cameras = {{"10a4", cameras[0]}, {"0585", cameras[1]}};
    FakeOvHost host(QFileInfo(path).path());
    // This stays the result unless the recording starts, or the host holds exactly one notice, of
    // kind CannotStart and with this very path; a second notice leaves 499.
    int result = kRecordUntold;
    {
        // The block destroys the interface before the cameras its context points to are stopped
        // and released.
        OvInterface ov;
        ov.SetRecordContext(&context);
        ov.AttachHost(&host);
        const bool started = assist ? ov.StartAssistRecord(path) : ov.StartRecord(path);
        if (started)
            result = (assist ? ov.StopAssistRecord() : ov.StopRecord()) ? kRecordStarted : 5;
        else if (host.notices.size() == 1 && host.notices[0].kind == FakeOvHost::Notice::CannotStart
                 && host.notices[0].path == path)
            result = kRecordToldCause + int(host.notices[0].cause);
    }
    for (CamDevice camera : cameras) {
        ovStopPreview(camera);
        ovReleaseDevice(camera);
    }
    ovDeinitDevs();
    return result;
}
