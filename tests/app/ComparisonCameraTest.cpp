// The comparison page with the demo cameras: the chooser binds the main and another
// camera, and the panes that ask to be replaced are replaced safely.
#include "ComparisonFixture.h"
#include "OvInterface.h"
#include "QCamaraDevice.h"
#include "QChangeVideoWidget.h"
#include "QVideoWidget.h"
#include "ScreenMetrics.h"
#include "ovtest.h"

#include <QTest>

namespace {

class ComparisonCameras : public ComparisonFixture
{
protected:
    void SetUp() override
    {
        ComparisonFixture::SetUp();
        ov = std::make_unique<OvInterface>();
        Open();
        mainName = window->GetCompareHost()->MainCameraName();
        ASSERT_FALSE(mainName.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return window->mainWidget->videoPage->GetVideoShow()->FrameCount() > 0
                                           || ov->IsMainCameraOpen(); }));
    }
    void TearDown() override
    {
        ovTestForceResult(nullptr, 0);
        window.reset();
        ComparisonFixture::TearDown();
        ov.reset();
    }
    // The chooser row of the main camera (true) or of the other one.
    int rowOf(QChangeVideoWidget *c, bool main)
    {
        for (int r = 0; r < c->RowCount(); ++r)
            if (c->DeviceAt(r) && (c->DeviceAt(r)->GetPid() == mainName) == main)
                return r;
        return -1;
    }
    QChangeVideoWidget *openChooser(int i)
    {
        page()->MakeCurrent(pane(i));
        pane(i)->HandleBtnInd(303);
        return pane(i)->GetChooser();
    }
    void pick(QChangeVideoWidget *c, int row)
    {
        QTest::mouseClick(c, Qt::LeftButton, {}, c->RowRect(row).center());
        connect(c);
    }
    void connect(QChangeVideoWidget *c) { QTest::mouseClick(c, Qt::LeftButton, {}, c->ConnectRect().center()); }
    size_t fileDialogs() const { return ui.callsOf(FakeUiServices::Kind::OpenFile).size(); }
    // Frames keep arriving and the picture moves.
    bool framesChange(int i)
    {
        const int n = view(i)->FrameCount();
        if (!waitUntil([&] { return view(i)->FrameCount() > n + 1; }))
            return false;
        const QImage a = view(i)->CurrentImage();
        return waitUntil([&] { return view(i)->CurrentImage() != a; });
    }

    std::unique_ptr<OvInterface> ov;
    QString mainName;
};

TEST_F(ComparisonCameras, ChooserBindsTheMainAndTheSecondCameraAndRefusesTheMainOneTwice)
{
    QChangeVideoWidget *c0 = openChooser(0);
    ASSERT_NE(c0, nullptr);
    ASSERT_EQ(c0->RowCount(), 2);
    EXPECT_TRUE(c0->isVisible());
    const int rowH = GetTextSize(QStringLiteral("M"), c0->font()).height();
    EXPECT_EQ(c0->height(), 2 * (rowH + 5) + 70 + 10);
    ASSERT_FALSE(c0->ConnectRect().isEmpty());

    pick(c0, rowOf(c0, true));
    EXPECT_FALSE(c0->isVisible());
    EXPECT_TRUE(view(0)->IsActive());
    EXPECT_EQ(view(0)->DevName(), mainName);
    EXPECT_EQ(window->paneCameraCounts[0], 1);
    EXPECT_FALSE(pane(0)->GetToolbar()->isVisible());

    QChangeVideoWidget *c1 = openChooser(1);
    const int other = rowOf(c1, false);
    ASSERT_GE(other, 0);
    pick(c1, other);
    EXPECT_EQ(pane(1)->GetCamera(), c1->DeviceAt(other));
    EXPECT_EQ(view(1)->DevName(), c1->DeviceAt(other)->GetPid());
    EXPECT_TRUE(framesChange(0)) << "main camera pane";
    EXPECT_TRUE(framesChange(1)) << "second camera pane";
    EXPECT_TRUE(page()->IsDeviceShown(int(ov->GetDeviceList()->indexOf(c1->DeviceAt(other)))));

    ui.pathAnswers.push_back(picture(QStringLiteral("still.png")));
    page()->MakeCurrent(pane(2));
    page()->HandleBtnInd(302);
    EXPECT_FALSE(view(2)->CurrentImage().isNull());
    EXPECT_FALSE(view(2)->IsActive());

    // The main camera in a further pane: that pane is replaced and a picture offered once.
    QConstrastSigWidget *third = pane(3);
    QChangeVideoWidget *c3 = openChooser(3);
    pick(c3, rowOf(c3, true));
    ASSERT_TRUE(waitUntil([&] { return pane(3) != third; }));
    pumpEvents();
    EXPECT_EQ(fileDialogs(), 2u);
    EXPECT_TRUE(view(3)->DevName().isEmpty());
    EXPECT_EQ(view(0)->DevName(), mainName);
    EXPECT_EQ(window->paneCameraCounts[0], 1);
}

TEST_F(ComparisonCameras, PanesReplacedFromTheirOwnSlotsAreDeletedSafely)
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

TEST_F(ComparisonCameras, ACameraGivenUpNoLongerReportsToItsOldPane)
{
    QConstrastSigWidget *a = pane(0);
    QChangeVideoWidget *ca = openChooser(0);
    pick(ca, rowOf(ca, false));
    ASSERT_NE(a->GetCamera(), nullptr);
    // A moves on to the main camera.
    ca->show();
    pick(ca, rowOf(ca, true));
    ASSERT_EQ(view(0)->DevName(), mainName);

    // B takes the camera A left, and it fails to start: only B is replaced.
    ovTestForceResult("ovStartPreview", -1);
    QConstrastSigWidget *b = pane(1);
    QChangeVideoWidget *cb = openChooser(1);
    pick(cb, rowOf(cb, false));
    ASSERT_TRUE(waitUntil([&] { return pane(1) != b; }));
    pumpEvents();
    EXPECT_EQ(pane(0), a);
    EXPECT_EQ(view(0)->DevName(), mainName);
    EXPECT_EQ(fileDialogs(), 1u);
}

} // namespace
