#include "PlantedLinkSnapshot.h"

#include "FakeOvHost.h"
#include "OvInterface.h"
#include "TestTime.h"

#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

bool limitFileSize(long limit)
{
    if (limit <= 0)
        return true;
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
    // The snapshot waits a few seconds for its frame: the camera's first comes before it is asked.
    if (ov.StartPreview() != 0 || !waitByClock([&] { return host.frameCount() > 0; }, std::chrono::seconds(60)))
        return 2;
    if (!limitFileSize(limit))
        return 4;
    const CaptureOutcome outcome = ov.CaptureToFile(path, false, {}, false, 0, 1);
    return outcome == CaptureOutcome::Saved ? 0 : 100 + int(outcome);
}
