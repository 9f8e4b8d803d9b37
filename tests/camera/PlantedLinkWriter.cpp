// Writes one file the programs make at a path the user named, through the same calls the programs
// make, for the tests of what another account may have put at that path:
//   planted_link_writer <kind> <path> [<file size limit in bytes>]
// kind: camera-record, pushed-record (the Wi-Fi camera's), first-picture-record (a pushed one
// that takes its size from its first picture), screen-record (on $DISPLAY), program-record and
// program-assist-record (the main and assistant camera's, as the programs start them),
// ocr-document, viewer-picture, split-tile, page-snapshot. Prints the writer's own result, 0 when
// it says the file was written; a recording that could not begin: 200 and the library's start
// error, 300 and it when that came at the first picture, or what the program told
// (PlantedLinkRecording.h). With OV_CHILD_UID set it runs as that account (AccountSwitch.h).
#include "AccountSwitch.h"
#include "PlantedLinkRecording.h"
#include "PlantedLinkSnapshot.h"
#include "TestTime.h"
#include "OvrTestSupport.h"
#include "StillImageEditor.h"
#include "ov.h"
#include "ovr.h"
#include "vidra.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

VideoCapParams recordParams(const std::string &path, int width, int height)
{
    VideoCapParams p{};
    std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
    p.audioDevice = -1;
    p.frameRate = 15;
    p.compression = 2;
    p.width = width;
    p.height = height;
    p.reserved1 = 1;
    return p;
}

// A recording started and stopped at once: the recorder still writes its first picture. The
// stop's result, or the first call that failed.
int record(CamVideoCap cap, const VideoCapParams &params, const std::function<void()> &whileRecording)
{
    if (const int r = ovVideoCapPreCap(cap, &params); r != 0)
        return 10 + r;
    if (ovVideoCapStart(cap) != 0)
        return 200 + ovVideoCapGetStartError(cap);
    whileRecording();
    // Ended before it began (its size came with its first picture).
    if (ovVideoCapGetWriteError(cap) == 4)
        return 300 + ovVideoCapGetStartError(cap);
    const int stopped = ovVideoCapStop(cap);
    ovDestroyVideoCap(cap);
    return stopped;
}

int cameraRecord(const std::string &path, long limit)
{
    setenv("OV_DEMO_CAMERAS", "1", 1);
    if (ovInitDevs(nullptr, nullptr) != 0)
        return 2;
    const CamDevice dev = ovCreateDevice(1, 0);
    if (!dev || ovStartPreview(dev, nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2) != 0)
        return 3;
    const CamVideoCap cap = ovCreatVideoCap();
    ovVideoCapAddVideoSrc(cap, dev, 0, 0, 640, 480, 1, 255);
    const int result = limitFileSize(limit) ? record(cap, recordParams(path, 640, 480), [] {}) : 4;
    // The camera ends before the application object does: it draws its pages with Qt.
    ovStopPreview(dev);
    ovReleaseDevice(dev);
    ovDeinitDevs();
    return result;
}

// size: the record's, 0 for the first picture's.
int pushedRecord(const std::string &path, long limit, int width, int height)
{
    const CamVideoCap cap = ovCreatVideoCap();
    ovVideoCapAddVideoSrcWIFI(cap, 0, 0, width, height, 1, 255);
    if (!limitFileSize(limit))
        return 4;
    // What has the name before: the recording's file takes it once the recording begins.
    const auto fileAt = [&path] {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = fileAt();
    return record(cap, recordParams(path, width, height), [&] {
        std::vector<uint8_t> rows(320 * 3 * 240, 90);
        for (int i = 0; i < 3; ++i)
            ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), 320 * 3, 3);
        // A recording waiting for its size begins, or fails to, at the first picture it takes.
        if (width == 0)
            waitByClock([&] { return ovVideoCapGetWriteError(cap) != 0 || fileAt() != before; });
    });
}

int screenRecord(const std::string &path, long limit)
{
    if (Vidra_Init() != 0)
        return 2;
    const int handle = Vidra_CreateVidra();
    ScreenRecParams p{};
    std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
    p.audioDevice = -1;
    p.frameRate = 20;
    p.width = 320;
    p.height = 240;
    p.compression = 2;
    if (!limitFileSize(limit))
        return 4;
    if (const int r = Vidra_PreCap(handle, &p); r != VIDRA_OK)
        return 10 - r;
    if (Vidra_Start(handle) != 0)
        return 200 + Vidra_GetStartError(handle);
    const int stopped = Vidra_Stop(handle);
    Vidra_DestroyVidra(handle);
    return stopped;
}

int ocrDocument(const std::string &path, long limit)
{
    EnglishOnlyData data;
    if (!data.ok || ovrInitOcr() != 0)
        return 2;
    ovrSetOcrLanguage(3);
    HeldImage img(toCamImage(renderLines({QStringLiteral("Lumaro reads pages")}, 40, QSize(600, 120))));
    OcrReports rec;
    if (ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec) != 0 || !rec.waitFinal()
        || rec.reports().back().value != 0)
        return 3;
    if (!limitFileSize(limit))
        return 4;
    const int saved = ovrSaveOcr(path.c_str(), 0);
    ovrDeinitOcr();
    return saved;
}

QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(30, 120, 200));
    return image;
}

int viewerPicture(const QString &path, long limit)
{
    StillImageEditor editor;
    editor.SetStillImage(picture(), QStringLiteral("/nonexistent/shown.png"));
    if (!limitFileSize(limit))
        return 4;
    return editor.SaveStillImage(path, QStringLiteral("/nonexistent/shown.png"));
}

int splitTile(const QString &path, long limit)
{
    StillImageEditor editor;
    if (!limitFileSize(limit))
        return 4;
    return editor.SaveImageRegion(path, picture(), QRectF(0, 0, 32, 24));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    if (!other_accounts::becomeNamedAccount())
        return 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string kind = argv[1];
    const std::string path = argv[2];
    const QString name = QFile::decodeName(argv[2]);
    const long limit = argc > 3 ? std::atol(argv[3]) : 0;
    int result = -1000;
    if (kind == "camera-record")
        result = cameraRecord(path, limit);
    else if (kind == "pushed-record")
        result = pushedRecord(path, limit, 320, 240);
    else if (kind == "first-picture-record")
        result = pushedRecord(path, limit, 0, 0);
    else if (kind == "program-record" || kind == "program-assist-record")
        result = programRecord(name, kind == "program-assist-record");
    else if (kind == "screen-record")
        result = screenRecord(path, limit);
    else if (kind == "ocr-document")
        result = ocrDocument(path, limit);
    else if (kind == "viewer-picture")
        result = viewerPicture(name, limit);
    else if (kind == "split-tile")
        result = splitTile(name, limit);
    else if (kind == "page-snapshot")
        result = pageSnapshot(name, limit);
    else
        return 2;
    std::printf("%d\n", result);
    std::fflush(stdout);
    return 0;
}
