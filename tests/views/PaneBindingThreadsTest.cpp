// Under the sanitizers: a camera thread routes frames to the bound pane while the GUI
// thread changes the pane count, resets panes, imports pictures and offers panes to the
// camera. No frame may reach a pane that is gone, and no widget is called off the GUI thread.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "TestTime.h"

#include <thread>

namespace {

TEST_F(CompareFixture, FramesRaceLayoutsResetsAndImports)
{
    const BuildTraits::TestGuard guard(BuildTraits::wifi());
    Open(true);
    const QString pic = picture(QStringLiteral("t.png"), Qt::yellow, QSize(64, 48));
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(Qt::green);
    PaneBinding &binding = host->binding;
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::thread camera([&] {
        while (!stop.load()) {
            host->router.DispatchVideoFrame(frame, QString());
            ++pushed;
        }
    });

    for (int round = 0; round < 8; ++round) {
        for (int layout : {504, 501, 502, 504}) {
            page->HandleBtnInd(layout);
            pane(int(page->Panes().size()) - 1)->HandleBtnInd(CommandIds::OpenVideo);
        }
        page->MakeCurrent(pane(round % 4));
        page->HandleBtnInd(CommandIds::DeletePane);
        pane(round % 4)->HandleBtnInd(CommandIds::OpenVideo);
        ui.filesAnswers.push_back({pic, pic});
        page->HandleBtnInd(CommandIds::Import);
        pane(3)->HandleBtnInd(CommandIds::OpenVideo);
    }
    // The route stayed open throughout: the thread kept delivering.
    const int pushedBefore = pushed.load();
    EXPECT_TRUE(waitByClock([&] { return pushed.load() >= pushedBefore + 10; }));
    stop = true;
    camera.join();
    waitFor([] { return false; }, 50);

    // Bound as the last offer left it: pane 3, the only candidate after the imports.
    ASSERT_EQ(page->Panes().size(), 4);
    const int before = view(3)->FrameCount();
    host->router.DispatchVideoFrame(frame, QString());
    EXPECT_EQ(binding.index.load(), 3);
    EXPECT_EQ(view(3)->FrameCount(), before + 1);
}

} // namespace
