// Camera models: ids, presets, fixed sizes, properties and buttons; camera objects.
#include "CameraTestSupport.h"
#include "QCamaraDevice.h"
#include "UsbDeviceLink.h"

#include <QSignalSpy>

namespace {

class OvInterfaceModels : public FacadeFixture
{
};

// The camera-library device without its picture controls: a link may have one role and not
// the other.
class LinkWithoutControls final : public DeviceLink
{
public:
    // Only these four calls are handed to the real link. Whatever else DeviceLink offers keeps its
    // base behaviour here, and that is how the controls go missing while the video still works.
    bool IsLive() const override { return m_usb.IsLive(); }
    int StartPreview(int sizeIndex, int outputType) override { return m_usb.StartPreview(sizeIndex, outputType); }
    int StopPreview() override { return m_usb.StopPreview(); }
    UsbCamera *Usb() override { return m_usb.Usb(); }

private:
    UsbDeviceLink m_usb;
};

TEST(OvInterfaceModelId, FromTheDisplayName)
{
    // The id is the four characters after the first "pid_", with their case kept: the second row
    // gives 62C0, not the later 0000. Without "pid_" positions 4 to 7 are taken, and a text too
    // short for that gives an empty id.
    const struct {
        const char *name;
        const char *model;
    } cases[] = {
        {"usb#vid_1234&pid_10a4#1-2", "10a4"},
        {"usb#vid_1234&pid_62C0&pid_0000", "62C0"},
        {"usb#vid_1234#no-pid", "vid_"}, // positions 4 to 7
        {"abcd", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OvInterface::ModelIdOf(QString::fromLatin1(c.name)), QString::fromLatin1(c.model)) << c.name;
}

TEST_F(OvInterfaceModels, PortraitPresetAndButtons)
{
    // The same button means different things by model. All five buttons give 10a4 four clicks and
    // no record signal, but 0591 one click (60) and one record signal.
    const struct {
        const char *cameras;
        bool portrait;
        bool preset;
        std::array<int, 3> textPreset;
        std::vector<int> buttons; // pressed 1, 2, 3, 8, 9
        std::vector<int> clicks;
        int recordSignals;
    } cases[] = {
        {"10a4:1", true, true, {-10, 50, 16}, {1, 2, 3, 8, 9}, {110, 112, 60, 41}, 0},
        {"0591:1", true, true, {-10, 60, 42}, {1, 2, 3, 8, 9}, {60}, 1},
        {"05a0:1", false, true, {-24, 80, 34}, {2}, {60}, 0},
        {"1234:1", false, false, {0, 0, 0}, {1, 9}, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        open(c.cameras);
        QSignalSpy record(ov.get(), &OvInterface::OnBtnRecord);
        EXPECT_EQ(ov->IsPortraitModel(), c.portrait);
        EXPECT_EQ(ov->HasModelPreset(), c.preset);
        EXPECT_EQ(ov->GetModelPreset(), c.textPreset);
        for (int b : c.buttons)
            ASSERT_EQ(ovTestPressButton(b), 0);
        if (c.recordSignals)
            EXPECT_TRUE(waitUntil([&] { return record.count() == c.recordSignals; }));
        // Waiting for "at least" ends the wait even when too many clicks arrive; the exact
        // comparison below then reports them.
        if (!c.clicks.empty())
            EXPECT_TRUE(waitUntil([&] { return host->clickList().size() >= c.clicks.size(); }));
        // A surplus click or record signal would come late, so it gets a moment to show up before
        // the lists are compared. For rows that expect none, this is the only wait.
        settle(50);
        EXPECT_EQ(host->clickList(), c.clicks);
        EXPECT_EQ(record.count(), c.recordSignals);
        // Closing by hand lets the next row open its own camera. gtest calls TearDown again after
        // the body, so it has to bear a second call.
        TearDown();
    }
}

TEST_F(OvInterfaceModels, PresetTable)
{
    const struct {
        const char *model;
        int mode;
        std::array<int, 3> preset;
    } cases[] = {
        {"10A1", 0, {0, 32, 3}},   {"10A0", 2, {16, 32, 1}},   {"08A2", 0, {0, 32, 16}},
        {"10A4", 2, {10, 26, 10}}, {"0550", 1, {-24, 80, 34}}, {"05A5", 2, {10, 28, 20}},
        {"0591", 0, {0, 42, 34}},  {"0591", 2, {0, 28, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " mode " << c.mode);
        open((std::string(c.model) + ":1").c_str());
        EXPECT_TRUE(ov->SelectModelPreset(c.mode));
        EXPECT_EQ(ov->GetModelPreset(), c.preset);
        // Modes outside 0 to 2 are refused and must leave the chosen preset as it was, which the
        // next read of it proves.
        EXPECT_FALSE(ov->SelectModelPreset(3));
        EXPECT_FALSE(ov->SelectModelPreset(-1));
        EXPECT_EQ(ov->GetModelPreset(), c.preset);
        // Clearing first means that only the calls made by ApplyModelPreset can satisfy the checks
        // below.
        ovTestClearCallLog();
        ov->ApplyModelPreset();
        const std::string main = std::to_string(ov->GetMainDevice());
        // The second preset value goes to library property 2 and the third to property 5. For 10A0
        // in mode 2, {16, 32, 1} gives 32 for property 2 and 1 for property 5. The first value is
        // not looked for here.
        EXPECT_TRUE(logHas("ovSetVideoProcAmp(" + main + ", 2, " + std::to_string(c.preset[1]) + ", 0)"));
        EXPECT_TRUE(logHas("ovSetVideoProcAmp(" + main + ", 5, " + std::to_string(c.preset[2]) + ", 0)"));
        TearDown();
    }
}

TEST_F(OvInterfaceModels, FixedAndLibrarySizes)
{
    // An index without a size gives 0 x 0 rather than an error, as 4 and -2 do for model 1234. The
    // index -1 is a case of its own, tested further down.
    const struct {
        const char *cameras;
        int index;
        QSize size;
        int outputType; // after the query
    } cases[] = {
        {"62C0:1", 5, QSize(2592, 1944), 2},
        {"050c:2", 0, QSize(2592, 1944), 2},
        {"1050:1", 0, QSize(3648, 2736), 2},
        {"1051:1", 0, QSize(3648, 2736), 2},
        {"1510:1", 0, QSize(4416, 3312), 2},
        {"1510:1", 1, QSize(1920, 1080), 2},
        {"1234:1", 0, QSize(3840, 2160), 2},
        {"1234:1", 4, QSize(0, 0), 2},
        {"1234:1", -2, QSize(0, 0), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cameras << " index " << c.index);
        open(c.cameras);
        EXPECT_EQ(ov->GetResolutionSize(c.index), c.size);
        EXPECT_EQ(ov->GetOutputType(), c.outputType);
        TearDown();
    }
}

TEST_F(OvInterfaceModels, OutputTypeOfTheBigStillModelsBecomesMjpg)
{
    open("1050:1");
    ov->SetOutputType(1);
    // Asking for the size is what changes the output type from 1 to 2, so the type and the count
    // have to be read after it.
    EXPECT_EQ(ov->GetResolutionSize(0), QSize(3648, 2736));
    EXPECT_EQ(ov->GetOutputType(), 2);
    EXPECT_EQ(ov->QueryResolutionCount(), 4); // counted again for MJPG
}

TEST_F(OvInterfaceModels, IndexMinusOneReachesTheLibrary)
{
    open("1234:2");
    ov->GetResolutionSize(-1);
    // The -1 must arrive unchanged, neither refused nor turned into 0. The size returned is not
    // checked.
    EXPECT_TRUE(logHas("ovGetResolutionWidthEx(" + std::to_string(ov->GetMainDevice()) + ", 2, -1)")) << callLog();
}

TEST_F(OvInterfaceModels, Properties)
{
    open("10a4:1,1234:2");
    const std::string main = std::to_string(ov->GetMainDevice());
    ov->SetVideoProperty(0, 20);
    // One write to property 0 becomes five library calls on this model: the value 20 goes to
    // library property 1, and 11 to 14 are each set to 60 along with it.
    for (const char *call : {", 1, 20, 0)", ", 11, 60, 0)", ", 12, 60, 0)", ", 13, 60, 0)", ", 14, 60, 0)"})
        EXPECT_TRUE(logHas("ovSetVideoProcAmp(" + main + call)) << call;
    EXPECT_EQ(ov->GetVideoProperty(0), 20);
    ov->SetVideoProperty(3, 500);
    // Property 3 takes the other route, through ovSetCameraControl, where its number is 1.
    EXPECT_TRUE(logHas("ovSetCameraControl(" + main + ", 1, 500, 0)"));
    ov->SetVideoProperty(4, 150);
    EXPECT_EQ(ov->GetVideoProperty(4), 150);
    EXPECT_EQ(ov->GetVideoPropertyMax(1), 100);
    EXPECT_TRUE(ov->IsExposureSupported());
    EXPECT_TRUE(ov->IsFocusSupported());

    // Valid properties are 0 to 4, and -10000 stands for "no value". These are the nearest numbers
    // on either side.
    for (int bad : {-1, 5})
        EXPECT_EQ(ov->GetVideoProperty(bad), -10000) << bad;
    ovTestClearCallLog();
    ov->SetVideoProperty(5, 1);
    // An empty log shows that the bad number was dropped before any library call, not passed on
    // and refused there.
    EXPECT_EQ(callLog(), "");

    ASSERT_EQ(ovTestRemoveDemoCamera(1), 0);
    // The removal is noticed some time after the call, so the checks below must wait for it.
    ASSERT_TRUE(waitUntil([&] { return ov->IsDeviceRemoved(); }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ov->GetVideoPropertyMin(i), -10000) << i;
    EXPECT_FALSE(ov->IsFocusSupported());
    ovTestClearCallLog();
    ov->SetVideoProperty(0, 3);
    ov->SetAutoExposure(true);
    // Searching for the prefix covers both ovSetVideoProcAmp and ovSetCameraControl, while calls
    // that only read may still be logged.
    EXPECT_EQ(callLog().find("ovSet"), std::string::npos) << callLog();
}

TEST_F(OvInterfaceModels, WithoutControlsTheCameraReadsAsLackingThem)
{
    open("10a4:1", std::make_unique<LinkWithoutControls>());
    ASSERT_TRUE(ov->IsMainCameraOpen());
    ASSERT_EQ(ov->StartPreview(), 0);
    // Frames must arrive first: this shows that the camera works and lacks nothing but its
    // controls.
    ASSERT_TRUE(waitUntil([&] { return host->frameCount() > 0; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ov->GetVideoProperty(i), -10000) << i;
        EXPECT_EQ(ov->GetVideoPropertyMin(i), -10000) << i;
        EXPECT_EQ(ov->GetVideoPropertyMax(i), -10000) << i;
    }
    EXPECT_FALSE(ov->IsExposureSupported());
    EXPECT_FALSE(ov->IsFocusSupported());
    EXPECT_EQ(ov->FocusOnce(), -1);
    // The model's preset is known, but nothing applies it.
    EXPECT_TRUE(ov->HasModelPreset());
    ov->ApplyModelPreset();
    ov->SetVideoProperty(3, 500);
    ov->SetAutoExposure(true);
    ov->SetAutoFocus(true);
    // The log is not cleared in this test, so a control call made by StartPreview or by the reads
    // above would be found too.
    for (const char *call : {"ovGetVideoProcAmp", "ovSetVideoProcAmp", "ovGetCameraControl", "ovSetCameraControl",
                             "ovSetAfactive"})
        EXPECT_FALSE(logHas(call)) << call << "\n" << callLog();
}

class CameraObjects : public FacadeFixture
{
};

TEST_F(CameraObjects, ReopenWithReportsTheStart)
{
    open("1234:2,5678:2");
    QCamaraDevice *second = ov->GetDeviceList()->at(1);
    QSignalSpy opened(second, &QCamaraDevice::OpenFinished);
    // A forced start result of 0 or -1 is passed on by OpenFinished, so failure is reported like
    // success. A result of 1 emits nothing.
    const struct {
        int forced;
        int emitted;
    } cases[] = {{0, 1}, {-1, 1}, {1, 0}};
    for (const auto &c : cases) {
        opened.clear();
        ovTestForceResult("ovStartPreview", c.forced);
        second->ReopenWith(2, 2);
        // This has to be an ASSERT, as the next check reads the first entry and needs it to exist.
        ASSERT_EQ(opened.count(), c.emitted) << c.forced;
        if (c.emitted)
            EXPECT_EQ(opened.at(0).at(0).toInt(), c.forced);
        // Reopening keeps the same object in the list, so pointers held elsewhere stay good even
        // when the start failed.
        EXPECT_EQ(ov->GetDeviceList()->at(1), second);
        EXPECT_NE(second->GetHandle(), 0u);
    }
}

TEST_F(CameraObjects, BothTypesReopenAsMjpgAndCountsAreKept)
{
    open("1234:2,5678:2");
    QCamaraDevice *second = ov->GetDeviceList()->at(1);
    ovTestClearCallLog();
    EXPECT_EQ(second->GetResolutionCountFor(2), 3);
    // The count of 3 comes with no library call, so it was kept from earlier.
    EXPECT_EQ(callLog(), "");
    second->SetSubtype(3);
    EXPECT_EQ(second->Reopen(1), 0);
    // The start still ends in type 2 although the subtype was set to 3. The handle is read after
    // Reopen, so the check follows the device now in use.
    EXPECT_TRUE(logHas("ovStartPreview(" + std::to_string(second->GetHandle()) + ", 1, 2)")) << callLog();
    EXPECT_EQ(second->StopPreview(), 0);
}

TEST_F(CameraObjects, AFailedAssistantSnapshotIsReportedOnceAndALaterOneIsSaved)
{
    open("10a4:1,5678:2");
    const CamDevice second = ov->GetDeviceList()->at(1)->GetHandle();
    const CamImage frame = solidFrame(40, 20, 1, 2, 3);
    // The folder "missing" is never created, so writing the picture fails.
    host->requestAssistSnapshot(QStringLiteral("5678"), 90, file("missing/a.bmp"));
    QCamaraDevice::AssistFrameCallback(second, frame);
    // The first frame already used up the request. This second one must not try again, or the
    // failure count would be 2.
    QCamaraDevice::AssistFrameCallback(second, frame);
    EXPECT_FALSE(host->assistStillPending()) << "every later frame would fail the same way, unseen";
    EXPECT_EQ(host->assistSavedCount(), 0);
    EXPECT_EQ(host->assistFailedCount(), 1);

    host->requestAssistSnapshot(QStringLiteral("5678"), 90, file("a.bmp"));
    const CamImage next = solidFrame(40, 20, 1, 2, 3);
    QCamaraDevice::AssistFrameCallback(second, next);
    EXPECT_EQ(host->assistSavedCount(), 1);
    EXPECT_FALSE(host->assistStillPending());
    // The turn of 90 degrees swaps the sides: 40 x 20 is saved as 20 x 40.
    EXPECT_EQ(savedSize(file("a.bmp")), QSize(20, 40));
    QCamaraDevice::AssistFrameCallback(second, next);
    EXPECT_EQ(host->assistSavedCount(), 1);
    // The callback leaves the images to its caller, so the test releases them itself, after the
    // last use.
    ovReleaseImage(frame);
    ovReleaseImage(next);
}

} // namespace
