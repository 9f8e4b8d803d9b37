// Under the sanitizers: frames from camera-like threads while the GUI thread changes the
// comparison panes, and panes that ask, from their own slots, to be replaced.
#include "CommandIds.h"
#include "ComparisonCameraFixture.h"
#include "CompareHost.h"
#include "FrameRouter.h"
#include "QVideoWidget.h"
#include "TestTime.h"

#include <QScopeGuard>

#include <atomic>
#include <thread>
#include <vector>

namespace {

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
    Open(false);
    const QString pic = picture(QStringLiteral("t.png"), Qt::yellow, QSize(64, 48));
    window->Pages()->videoPage->GetVideoShow()->SetDeviceName(QStringLiteral("MAIN"));
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(Qt::green);

    ASSERT_EQ(window->State().m_CurViewType.load(), ViewType::Comparison);
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::vector<std::thread> cameras;
    // Stops and joins the cameras on every way out, a failed assertion too.
    const auto joiner = qScopeGuard([&] {
        stop = true;
        for (std::thread &t : cameras)
            if (t.joinable())
                t.join();
    });
    for (int t = 0; t < 2; ++t)
        cameras.emplace_back([&, t] {
            while (!stop.load()) {
                if (t == 0)
                    window->Router().DispatchVideoFrame(frame, QString());
                else
                    window->Router().DispatchDeviceFrame(frame, QStringLiteral("0585"));
                ++pushed;
            }
        });

    for (int round = 0; round < 6; ++round) {
        for (int n : {18, 1, 18}) {
            page()->SetPaneCount(n);
            page()->ChangePaneCount();
            bind(0, QStringLiteral("MAIN"));
            bind(int(page()->Panes().size()) - 1, QStringLiteral("0585"));
        }
        page()->MakeCurrent(pane(round));
        page()->HandleBtnInd(CommandIds::DeletePane);
        page()->ResetPane(17 - round);
        ui.filesAnswers.push_back({pic, pic, pic});
        page()->HandleBtnInd(CommandIds::Import);
    }
    // The routes stay open throughout: both threads keep delivering.
    const int pushedBefore = pushed.load();
    ASSERT_TRUE(waitByClock([&] { return pushed.load() >= pushedBefore + 10; }));
    stop = true;
    for (std::thread &t : cameras)
        t.join();
    pumpEvents();
    EXPECT_EQ(page()->Panes().size(), 18);
    // Routed as bound after all the changes (the import took pane 0 off the camera).
    bind(0, QStringLiteral("MAIN"));
    const int before0 = view(0)->FrameCount(), before17 = view(17)->FrameCount();
    window->Router().DispatchVideoFrame(frame, QString());
    window->Router().DispatchDeviceFrame(frame, QStringLiteral("0585"));
    EXPECT_EQ(view(0)->FrameCount(), before0 + 1);
    EXPECT_EQ(view(17)->FrameCount(), before17 + 1);
}

class StoppedCameras : public ComparisonCameras
{
protected:
    void SetUp() override
    {
        ComparisonCameras::SetUp();
        OpenWithCameras(false);
    }
};

TEST_F(StoppedCameras, PanesReplacedFromTheirOwnSlotsAreDeletedSafely)
{
    QChangeVideoWidget *c0 = openChooser(0);
    pick(c0, rowOf(c0, true));

    // The main camera chosen twice in another pane, both clicks before the reset runs.
    QConstrastSigWidget *asker = pane(1);
    QChangeVideoWidget *c1 = openChooser(1);
    const int mainRow = rowOf(c1, true);
    QTest::mouseClick(c1, Qt::LeftButton, {}, c1->RowRect(mainRow).center());
    connect(c1);
    connect(c1);
    ASSERT_TRUE(waitUntil([&] { return pane(1) != asker; }));
    pumpEvents();
    EXPECT_EQ(fileDialogs(), 1u);

    // A camera that fails to start reports it at once from inside the binding.
    ovTestForceResult("ovStartPreview", -1);
    asker = pane(2);
    QChangeVideoWidget *c2 = openChooser(2);
    pick(c2, rowOf(c2, false));
    ASSERT_TRUE(waitUntil([&] { return pane(2) != asker; }));
    pumpEvents();
    EXPECT_EQ(fileDialogs(), 2u);
    ovTestForceResult(nullptr, 0);

    // "Connect" with no row chosen.
    asker = pane(3);
    QChangeVideoWidget *c3 = openChooser(3);
    connect(c3);
    ASSERT_TRUE(waitUntil([&] { return pane(3) != asker; }));
    pumpEvents();
    EXPECT_EQ(fileDialogs(), 3u);
    EXPECT_EQ(view(0)->DevName(), mainName);
}

} // namespace
