// Under the sanitizers: a camera thread routes frames to the bound pane while the GUI
// thread changes the pane count, resets panes, imports pictures and offers panes to the
// camera. No frame may reach a pane that is gone.
#include "CompareFakes.h"
#include "TestTime.h"

#include <thread>

namespace {

// Takes the frames and touches the receiving view, as a router does, without posting to
// Qt's event queue (whose lock the thread checker cannot see).
class CountingSink : public PaneFrameSink
{
public:
    void PostPaneFrame(QVideoShowWidget *view, const QImage &image) override
    {
        if (view->IsActive() && !image.isNull())
            ++frames;
    }
    void PaneCameraStopped(int) override {}
    std::atomic<int> frames{0};
};

TEST_F(CompareFixture, FramesRaceLayoutsResetsAndImports)
{
    const BuildTraits::TestGuard guard(BuildTraits::wifi());
    Open(true);
    const QString pic = picture(QStringLiteral("t.png"), Qt::yellow, QSize(64, 48));
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(Qt::green);
    QVisualizer *present = page.get();
    PaneBinding &binding = host->binding;
    CountingSink sink;
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::thread camera([&] {
        while (!stop.load()) {
            present->DeliverToBoundPane(frame, binding, sink);
            ++pushed;
        }
    });

    for (int round = 0; round < 8; ++round) {
        for (int layout : {504, 501, 502, 504}) {
            page->HandleBtnInd(layout);
            pane(int(page->Panes().size()) - 1)->HandleBtnInd(303);
        }
        page->MakeCurrent(pane(round % 4));
        page->HandleBtnInd(507);
        pane(round % 4)->HandleBtnInd(303);
        ui.filesAnswers.push_back({pic, pic});
        page->HandleBtnInd(506);
        pane(3)->HandleBtnInd(303);
    }
    // The route stayed open throughout: the thread kept delivering.
    const int pushedBefore = pushed.load();
    EXPECT_TRUE(waitByClock([&] { return pushed.load() >= pushedBefore + 10; }));
    stop = true;
    camera.join();
    waitFor([] { return false; }, 50);

    // Bound as the last offer left it: pane 3, the only candidate after the imports.
    ASSERT_EQ(page->Panes().size(), 4);
    const int before = sink.frames.load();
    EXPECT_TRUE(present->DeliverToBoundPane(frame, binding, sink));
    EXPECT_EQ(binding.index.load(), 3);
    EXPECT_EQ(sink.frames.load(), before + 1);
}

} // namespace
