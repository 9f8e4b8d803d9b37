// Frames from camera-like threads while the GUI thread changes the comparison panes.
#include "ComparisonFixture.h"
#include "QVideoWidget.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two threads push the same green frame through the window's dispatch methods, while the test's
// own thread keeps changing, deleting, resetting and importing panes. The fixture's bind names and
// activates a pane under the pane list lock, so that frames have a route to it. Pane changes come
// first, then a wait for further pushes; the threads are joined before the panes and the frame
// count are checked.
class ComparisonThreads : public ComparisonFixture
{
protected:
    // Binds pane i as the frame routers read it.
    void bind(int i, const QString &name)
    {
        std::unique_lock lock(page()->PaneListLock());
        view(i)->SetDeviceName(name);
        view(i)->SetActive(true);
    }
};

TEST_F(ComparisonThreads, FramesRaceCountChangesResetsAndImports)
{
    Open();
    const QString pic = picture(QStringLiteral("t.png"), Qt::yellow, QSize(64, 48));
    window->mainWidget->videoPage->GetVideoShow()->SetDeviceName(QStringLiteral("MAIN"));
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(Qt::green);

    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::vector<std::thread> cameras;
    // The index is captured by value because the loop changes it while the threads run.
    for (int t = 0; t < 2; ++t)
        cameras.emplace_back([&, t] {
            while (!stop.load()) {
                if (t == 0)
                    window->DispatchVideoFrame(frame, QString());
                else
                    window->DispatchDeviceFrame(frame, QStringLiteral("0585"));
                ++pushed;
            }
        });

    for (int round = 0; round < 6; ++round) {
        for (int n : {18, 1, 18}) {
            page()->SetPaneCount(n);
            page()->ChangePaneCount();
            // At a count of 1 both bindings hit pane 0 and the second name wins; the next 18
            // separates them again.
            bind(0, QStringLiteral("MAIN"));
            bind(int(page()->Panes().size()) - 1, QStringLiteral("0585"));
            QApplication::processEvents();
        }
        page()->MakeCurrent(pane(round));
        page()->HandleBtnInd(507);
        page()->ResetPane(17 - round);
        ui.filesAnswers.push_back({pic, pic, pic});
        page()->HandleBtnInd(506);
        QApplication::processEvents();
    }
    // The routes stay open throughout: both threads kept delivering.
    const int before = pushed.load();
    ASSERT_TRUE(waitUntil([&] { return pushed.load() > before + 10; }));
    // The flag has to be set before the joins, or the loops never end.
    stop = true;
    for (std::thread &t : cameras)
        t.join();
    pumpEvents();
    EXPECT_EQ(page()->Panes().size(), 18);
    EXPECT_GT(view(0)->FrameCount(), 0);
}

} // namespace
