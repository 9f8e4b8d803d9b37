// Panes that bind the one camera by position: a pane offers itself with 303, the next
// frame binds the first candidate, and 301, 302, an import or a reset let it go again.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "FrameSlot.h"
#include "PictureDecoder.h"
#include "PictureLoader.h"
#include "PictureMemoryGate.h"

namespace {

class PaneBinding : public CompareFixture
{
protected:
    void SetUp() override
    {
        CompareFixture::SetUp();
        guard = std::make_unique<BuildTraits::TestGuard>(BuildTraits::wifi());
        Open(true);
        frame = QImage(80, 60, QImage::Format_RGB888);
        frame.fill(Qt::green);
    }
    void TearDown() override
    {
        CompareFixture::TearDown();
        guard.reset();
    }
    // One camera frame through the router; true when a pane took it.
    bool push()
    {
        const int before = framesShown();
        host->router.DispatchVideoFrame(frame, QString());
        return framesShown() > before;
    }
    int framesShown()
    {
        int n = 0;
        for (int i = 0; i < page->Panes().size(); ++i)
            n += view(i)->FrameCount();
        return n;
    }
    bool shows(int i, QColor c) { return view(i)->CurrentImage().pixelColor(0, 0) == c; }

    std::unique_ptr<BuildTraits::TestGuard> guard;
    QImage frame;
};

TEST_F(PaneBinding, TheFirstCandidateBindsAndASecondOfferIsRefused)
{
    pane(1)->HandleBtnInd(CommandIds::OpenVideo);
    pane(2)->HandleBtnInd(CommandIds::OpenVideo);
    EXPECT_FALSE(host->binding.bound.load()) << "binding waits for a frame";
    EXPECT_EQ(boxesSaying("STRING_ConnectFaild"), 0u);
    ASSERT_TRUE(push());
    EXPECT_TRUE(host->binding.bound.load());
    EXPECT_EQ(host->binding.index.load(), 1);
    EXPECT_TRUE(shows(1, Qt::green));
    EXPECT_TRUE(view(2)->CurrentImage().isNull());

    // The camera shows already: a box, and the pane's toolbar offers its sources again.
    pane(2)->GetToolbar()->hide();
    pane(2)->HandleBtnInd(CommandIds::OpenVideo);
    EXPECT_EQ(boxesSaying("STRING_ConnectFaild"), 1u);
    EXPECT_TRUE(pane(2)->GetToolbar()->isVisible());
    pane(1)->HandleBtnInd(CommandIds::OpenVideo);
    EXPECT_EQ(boxesSaying("STRING_ConnectFaild"), 2u) << "also on the live pane itself";
    frame.fill(Qt::yellow);
    push();
    EXPECT_TRUE(shows(1, Qt::yellow));
    EXPECT_TRUE(view(2)->CurrentImage().isNull());
}

TEST_F(PaneBinding, AStillReleasesTheLivePaneAndTheNextOfferBindsAgain)
{
    pane(1)->HandleBtnInd(CommandIds::OpenVideo);
    ASSERT_TRUE(push());
    host->captureImage = QImage(64, 48, QImage::Format_RGB32);
    host->captureImage.fill(Qt::darkBlue);
    pane(1)->HandleBtnInd(CommandIds::ScanToCompare);
    settlePanes();
    EXPECT_FALSE(host->binding.bound.load());
    EXPECT_FALSE(view(1)->IsActive());
    EXPECT_EQ(view(1)->CurrentImage().size(), QSize(64, 48));
    EXPECT_EQ(host->captureAngles, QList<int>{0});
    frame.fill(Qt::yellow);
    EXPECT_FALSE(push()) << "no pane waits for the camera";
    EXPECT_EQ(view(1)->CurrentImage().size(), QSize(64, 48)) << "the still stays";

    pane(1)->HandleBtnInd(CommandIds::OpenVideo);
    EXPECT_EQ(boxesSaying("STRING_ConnectFaild"), 0u);
    ASSERT_TRUE(push());
    EXPECT_EQ(host->binding.index.load(), 1);
    EXPECT_TRUE(shows(1, Qt::yellow));
}

TEST_F(PaneBinding, PictureImportAndResetEndTheBindingCancelledDialogsChangeNothing)
{
    // A cancelled picture dialog on an empty pane keeps its toolbar.
    pane(3)->HandleBtnInd(CommandIds::OpenPicture);
    EXPECT_TRUE(pane(3)->GetToolbar()->isVisible());

    // A picture chosen for the live pane ends the binding; the picture stays.
    pane(0)->HandleBtnInd(CommandIds::OpenVideo);
    ASSERT_TRUE(push());
    ui.pathAnswers.push_back(picture(QStringLiteral("p.png"), Qt::red));
    pane(0)->HandleBtnInd(CommandIds::OpenPicture);
    settlePanes();
    EXPECT_FALSE(host->binding.bound.load());
    EXPECT_FALSE(push());
    EXPECT_TRUE(shows(0, Qt::red));

    // An import into the live pane likewise.
    pane(0)->HandleBtnInd(CommandIds::OpenVideo);
    ASSERT_TRUE(push());
    ui.filesAnswers.push_back({picture(QStringLiteral("i.png"), Qt::cyan)});
    page->HandleBtnInd(CommandIds::Import);
    settlePanes();
    EXPECT_FALSE(host->binding.bound.load());
    EXPECT_FALSE(push());
    EXPECT_TRUE(shows(0, Qt::cyan));
    // A cancelled import, and one with no panes, change nothing.
    page->HandleBtnInd(CommandIds::Import);
    EXPECT_TRUE(shows(0, Qt::cyan));

    // Resetting the live pane lets the camera go with it.
    pane(2)->HandleBtnInd(CommandIds::OpenVideo);
    ASSERT_TRUE(push());
    page->MakeCurrent(pane(2));
    page->HandleBtnInd(CommandIds::DeletePane);
    EXPECT_FALSE(host->binding.bound.load());
    EXPECT_FALSE(push());
    EXPECT_TRUE(view(2)->CurrentImage().isNull());
    EXPECT_TRUE(pane(2)->GetToolbar()->isVisible());

    // A binding the list no longer holds is dropped at the next frame.
    page->HandleBtnInd(CommandIds::SplitThree);
    host->binding.index = 3;
    host->binding.bound = true;
    EXPECT_FALSE(push());
    EXPECT_FALSE(host->binding.bound.load());
}

// A picture still being decoded when its pane takes the camera arrives too late to be shown:
// the camera stays in the pane and nothing is said about the picture.
TEST_F(PaneBinding, APictureStillOnItsWayGivesWayToTheCamera)
{
    // Every byte the decodes share but one megabyte: the picture waits for memory.
    PictureMemoryGate::Ticket jam;
    ASSERT_TRUE(jam.hold(PictureDecoder::kProcessBudget - (1 << 20), std::chrono::milliseconds(0)));
    pane(1)->LoadPicture(picture(QStringLiteral("late.png"), Qt::blue, QSize(1000, 1000)));
    ASSERT_TRUE(pane(1)->IsLoading());
    pane(1)->HandleBtnInd(CommandIds::OpenVideo);
    ASSERT_TRUE(push());
    ASSERT_TRUE(shows(1, Qt::green));
    jam.hold(0, std::chrono::milliseconds(0));
    ASSERT_TRUE(waitFor([] { return PictureLoader::runningEverywhere() == 0; }));
    // What the decode posted before it ended.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shows(1, Qt::green)) << "the picture covered the camera";
    EXPECT_TRUE(view(1)->IsActive());
    EXPECT_EQ(boxesSaying("STRING_ImageEmpty"), 0u);
}

// While the video page is frozen no camera frame comes: a pane offered to the camera shows
// the frozen picture at once; while it runs, the pane waits for the next frame as before.
TEST_F(PaneBinding, AnOfferWhileFrozenShowsTheFrozenPictureAtOnce)
{
    struct Case
    {
        bool paused;
        bool shownAtOnce;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.paused ? "frozen" : "running");
        FrameSlot live;
        QImage frozen(40, 30, QImage::Format_RGB888);
        frozen.fill(Qt::magenta);
        live.Offer(frozen);
        host->router.Publish({&live, nullptr});
        host->values.paused = c.paused;

        pane(2)->HandleBtnInd(CommandIds::OpenVideo);
        EXPECT_EQ(host->binding.bound.load(), c.shownAtOnce);
        EXPECT_EQ(shows(2, Qt::magenta), c.shownAtOnce);
        EXPECT_EQ(boxesSaying("STRING_ConnectFaild"), 0u);
        // The first frame after the picture runs again follows in the same pane.
        ASSERT_TRUE(push());
        EXPECT_EQ(host->binding.index.load(), 2);
        EXPECT_TRUE(shows(2, Qt::green));

        host->router.Publish({});
        page->MakeCurrent(pane(2));
        page->HandleBtnInd(CommandIds::DeletePane);
        ASSERT_FALSE(host->binding.bound.load());
    }
}

} // namespace
