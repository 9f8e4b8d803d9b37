/*
 * Takes one page snapshot of a held demo camera through the device interface, the file size limit
 * set once the camera runs.
 */
#include "PlantedLinkSnapshot.h"

#include "FakeOvHost.h"
#include "HeldCamera.h"
#include "OvInterface.h"

#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

bool limitFileSize(long limit)
{
    if (limit <= 0)
        return true;
    // By default this signal ends the process at a write past the limit; ignored, the write fails
    // with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{rlim_t(limit), rlim_t(limit)};
    return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

int pageSnapshot(const QString &path, long limit)
{
    setenv("OV_DEMO_CAMERAS", "1234:2", 1);
    FakeOvHost host(QFileInfo(path).path());
    OvInterface ov;
    ov.AttachHost(&host);
    ov.AttachFrameSink(&host);
    HeldCamera camera(ov);
    if (!camera.Start(0))
        return 2;
    if (!limitFileSize(limit))
        return 4;
    const CaptureOutcome outcome = camera.Capture(path, false, {}, 1);
    return outcome == CaptureOutcome::Saved ? 0 : 100 + int(outcome);
}
