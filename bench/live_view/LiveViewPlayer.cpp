// The USB camera's live picture path on the scripted camera's 1920x1080 MJPEG frames, for a side by
// side run against a video player on the same frames (live_view_vs_mpv.sh):
//   live_view_player --write FILE N              writes N frames as an MJPEG stream
//   live_view_player --play SECONDS [DEGREES]    shows them at 30 fps in a full-screen live view:
//                                                turned 90 degrees (the default) and shown at 57 %
//                                                as for a portrait camera, or upright (0) at 83 %,
//                                                as the program's video page fits it between its bars
// Per frame, as the camera path does it: MJPEG decode to BGR, the colour stage's work image, the
// QImage for the view, the offer to the view's frame slot (the camera thread's way in) and the
// view's paint.
#include "CamImageConvert.h"
#include "CamImageHolder.h"
#include "FakeScene.h"
#include "MjpegDecoder.h"
#include "QVideoShowWidget.h"
#include "ScreenMetrics.h"
#include "ov.h"

#include "../common/RunDeadline.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <linux/videodev2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

int WriteFrames(const char *path, int count)
{
    const auto frames = fakev4l2::FakeScene::frames(V4L2_PIX_FMT_MJPEG, kWidth, kHeight);
    QFile out(QFile::decodeName(path));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < count; ++i) {
        const auto &f = (*frames)[size_t(i) % frames->size()];
        if (out.write(reinterpret_cast<const char *>(f.data()), qint64(f.size())) != qint64(f.size()))
            return 1;
    }
    return 0;
}

// Counts the frames the view painted: a paint of a frame already shown (an expose, a coalesced
// update) is not one more frame shown.
class PaintedFrames : public QObject
{
public:
    explicit PaintedFrames(QVideoShowWidget *view)
        : m_view(view)
    {
        view->installEventFilter(this);
    }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 key = m_view->CurrentImage().cacheKey();
            if (key != m_last) {
                m_last = key;
                ++m_count;
            }
        }
        return false;
    }

private:
    QVideoShowWidget *m_view;
    qint64 m_last = 0;
    int m_count = 0;
};

// The camera thread: one frame every 1/30 s through the live path into the view's frame slot.
void Produce(FrameSlot *slot, std::atomic<bool> *stop)
{
    const auto frames = fakev4l2::FakeScene::frames(V4L2_PIX_FMT_MJPEG, kWidth, kHeight);
    ov::MjpegDecoder decoder;
    const int size[2] = {kWidth, kHeight};
    const auto period = std::chrono::microseconds(1000000 / 30);
    auto due = std::chrono::steady_clock::now();
    for (size_t i = 0; !stop->load(); ++i) {
        std::this_thread::sleep_until(due);
        due += period;
        const auto &jpeg = (*frames)[i % frames->size()];
        CamImage frame = ovCreateImage(size, 3, nullptr, -1, 0);
        if (!frame || !decoder.decode(jpeg.data(), jpeg.size(), kWidth, kHeight, ovGetImageData(frame),
                                      ovGetImageProperty(frame, 4))) {
            std::fprintf(stderr, "live_view_player: frame %zu not decoded\n", i);
            ovReleaseImage(frame);
            continue;
        }
        CamImage work = ovCloneImage(frame); // the colour stage's work image (colour mode 0)
        CamImageHolder held(work);
        const QImage image = CamImageAsQImage(held); // the library's rows, as the device interface shows them
        if (!image.isNull())
            slot->Offer(image);
        ovReleaseImage(frame);
    }
}

int Play(int argc, char **argv, int seconds, int degrees)
{
    RunDeadline deadline("live_view_player", std::chrono::seconds(seconds + 120));
    QApplication app(argc, argv);
    InitScreenMetrics(QRect(0, 0, kWidth, kHeight), QRect(0, 0, kWidth, kHeight));
    QVideoShowWidget view(nullptr, QStringLiteral("bench"), false);
    view.setGeometry(0, 0, kWidth, kHeight);
    view.show();
    // Laid out once the first frame is there: the fit, then turned a quarter at 57 % or upright at 83 %.
    QObject::connect(&view, &QVideoShowWidget::VideoNewsizeFramePlay, &view, [&view, degrees] {
        view.FitToWindow();
        view.SetZoomStep(degrees != 0 ? 47 : 49);
        if (degrees != 0)
            view.RotateView(degrees);
    }, Qt::QueuedConnection);
    PaintedFrames painted(&view);
    std::atomic<bool> stop{false};
    std::thread producer(Produce, &view.Feed(), &stop);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    stop = true;
    producer.join();
    std::printf("frames entered %d painted %d\n", view.FrameCount(), painted.Count());
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return WriteFrames(argv[2], std::max(1, std::atoi(argv[3])));
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--play") == 0)
        return Play(argc, argv, std::max(1, std::atoi(argv[2])), argc == 4 ? std::atoi(argv[3]) : 90);
    std::fprintf(stderr, "usage: live_view_player --write FILE FRAMES | --play SECONDS [DEGREES]\n");
    return 2;
}
