// The camera model's defaults the window starts with (a portrait model's turn, the size, the
// picture mode) whether the model is known before the window attaches or learnt after it: the
// test holds the display name unreadable until the window is whole, then lets it be read.
#include "MainWindowFixture.h"
#include "EventWait.h"
#include "QPicMoldWidget.h"
#include "QResolutionWidget.h"
#include "QVideoWidget.h"
#include "QVirBtton.h"
#include "ovtest.h"

#include <cstdlib>
#include <string>

namespace {

struct StartDefaults
{
    int angle = 0;
    bool picMode = false;
    int sizeIndex = -1;
    bool operator==(const StartDefaults &) const = default;
};

struct ModelRow
{
    const char *cameras; // OV_DEMO_CAMERAS
    const char *model;
    int angle;           // the turn the window starts with
};

class AttachModel : public MainWindowFixture, public ::testing::WithParamInterface<ModelRow>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const char *before = std::getenv("OV_DEMO_CAMERAS");
        m_cameras = before ? before : "";
        setenv("OV_DEMO_CAMERAS", GetParam().cameras, 1);
    }
    void TearDown() override
    {
        ovTestForceResult(nullptr, 0);
        MainWindowFixture::TearDown();
        setenv("OV_DEMO_CAMERAS", m_cameras.c_str(), 1);
    }
    StartDefaults Shown() const
    {
        QVideoWidget *page = window->Pages()->videoPage;
        const QList<QVirBtton *> &buttons = page->GetPicModePopup()->Bttons();
        return {window->Values().viewAngle.Whole(), !buttons.isEmpty() && buttons.first()->IsEnabled(),
                ov->GetSizeIndex()};
    }
    // The window made with the model known from the start, or learnt only once it is whole.
    StartDefaults Start(bool modelLate)
    {
        if (modelLate)
            ovTestForceResult("ovGetDevDisplayName", -1);
        ov = std::make_unique<OvInterface>();
        Make();
        if (modelLate) {
            EXPECT_TRUE(ov->GetModelPid().isEmpty()) << "the model was known before the window";
            ovTestForceResult(nullptr, 0);
            EXPECT_EQ(ov->GetModelPid().toUpper(), QString::fromLatin1(GetParam().model));
        }
        return Shown();
    }

private:
    std::string m_cameras;
};

TEST_P(AttachModel, TheStartDefaultsFollowTheModelWhicheverComesFirst)
{
    const StartDefaults early = Start(false);
    EXPECT_EQ(early.angle, GetParam().angle);
    window.reset();
    ov.reset();

    Start(true);
    // Waits on the defaults themselves: the model's arrival is heard on the GUI thread.
    EXPECT_TRUE(waitFor([&] { return Shown() == early; }))
        << "late: angle " << Shown().angle << " picture mode " << Shown().picMode << " size " << Shown().sizeIndex
        << "; early: angle " << early.angle << " picture mode " << early.picMode << " size " << early.sizeIndex;
}

INSTANTIATE_TEST_SUITE_P(Models, AttachModel,
                         ::testing::Values(ModelRow{"10a4:1", "10A4", 90}, ModelRow{"0591:1", "0591", 90},
                                           ModelRow{"62C0:1", "62C0", 0}, ModelRow{"1050:1", "1050", 0}),
                         [](const ::testing::TestParamInfo<ModelRow> &row) { return std::string(row.param.model); });

} // namespace
