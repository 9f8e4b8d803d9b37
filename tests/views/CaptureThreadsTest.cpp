// Camera threads feeding the snapshot page and the assistant window while the GUI thread
// paints them and asks for snapshots (run under the thread and address sanitizers).
#include "AssistHost.h"
#include "FakeUiServices.h"
#include "QAssisDevWidget.h"
#include "QSnapWidget.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QImage Frame(int shade)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(shade, shade, shade));
    return img;
}

class FolderHost : public AssistHost
{
public:
    explicit FolderHost(QString folder) : m_folder(std::move(folder)) {}
    QString PictureFolder() const override { return m_folder; }
    QString FormatName() const override { return QStringLiteral("JPG"); }
    bool PaneShowsModel(const QString &) const override { return false; }
    QWidget *MainWindow() const override { return nullptr; }

private:
    QString m_folder;
};

TEST(CaptureThreads, SnapshotPageTakesFramesFromThreadsWhilePainting)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    FakeUiServices ui;
    QSnapWidget snap(nullptr);
    snap.show();
    snap.SetActive(true);
    std::atomic<bool> stop{false};
    std::vector<std::thread> cameras;
    for (int t = 0; t < 2; ++t)
        cameras.emplace_back([&, t] {
            for (int i = 0; i < 200 && !stop.load(); ++i)
                snap.Feed().Offer(i % 50 == 0 ? QImage() : Frame((i + t) % 255));
        });
    QElapsedTimer timer;
    timer.start();
    while (snap.FrameCount() < 300 && timer.elapsed() < 5000) {
        snap.repaint();
        QApplication::processEvents();
        snap.SetActive(!snap.IsActive());
    }
    stop = true;
    for (std::thread &c : cameras)
        c.join();
    QApplication::processEvents();
    EXPECT_GE(snap.FrameCount(), 300);
}

TEST(CaptureThreads, AssistantSnapshotRequestsPublishPathAndAngleBeforeTheFlag)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    FakeUiServices ui;
    QTemporaryDir dir;
    FolderHost host(dir.path());
    QAssisDevWidget assist(nullptr, nullptr, &host);
    assist.show();
    // What the frame router reaches on the camera thread: never the window itself.
    AssistSnapshotRequest &request = assist.SnapshotRequest();
    const QString modelId = assist.GetDevPid();
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0}, bad{0};
    std::thread camera([&] {
        while (!stop.load()) {
            assist.Feed().Offer(Frame(100));
            float angle = 0;
            QString path;
            if (request.Pending(modelId, &angle, &path)) {
                // A request always carries a whole path in the snapshot folder.
                if (!path.startsWith(QDir(dir.path()).filePath(QStringLiteral("Assist Files"))))
                    ++bad;
                ++taken;
                request.Saved(QString());
            }
        }
    });
    for (int i = 0; i < 40; ++i) {
        assist.OnBtClick(i % 4 == 0 ? 1002 : 1003);
        assist.repaint();
        QApplication::processEvents();
    }
    QElapsedTimer timer;
    timer.start();
    while (taken.load() == 0 && timer.elapsed() < 3000)
        QApplication::processEvents();
    stop = true;
    camera.join();
    QApplication::processEvents();
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(assist.FrameCount(), 0);
}

} // namespace
