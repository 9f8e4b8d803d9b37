// The Wi-Fi link is a frame source with camera commands and nothing else: the facade's
// device and control calls answer as for a closed camera, without reaching for a device.
#include "WifiLinkFixture.h"

#include <functional>

namespace {

// Brings up a live link with one delivered frame, then calls the facade's device and control
// functions and compares each answer with the one for a closed camera. The library's call log is
// cleared once the stream runs, so a device function found in it afterwards can only come from the
// calls under test. The stream is checked again at the end.
class WifiLinkRoles : public WifiLinkFixture
{
};

TEST_F(WifiLinkRoles, DeviceAndControlCallsAnswerAsAClosedCamera)
{
    open();
    KavixFake::queueFrame(encoded(patternImage(8, 6)));
    ASSERT_EQ(ov->StartPreview(), 0);
    ASSERT_TRUE(waitUntil([&] { return frames() > 0; }));
    ovTestClearCallLog();

    EXPECT_FALSE(ov->HasUsbCamera());
    EXPECT_FALSE(ov->IsMainCameraOpen());
    EXPECT_EQ(ov->GetMainDevice(), 0u);
    EXPECT_EQ(ov->GetDeviceCount(), 0);
    EXPECT_TRUE(ov->GetDevFriendlyName().isEmpty());
    EXPECT_TRUE(ov->GetDevDisplayName().isEmpty());
    EXPECT_FALSE(ov->IsExposureSupported());
    EXPECT_FALSE(ov->IsFocusSupported());
    const struct {
        const char *call;
        std::function<int()> answer;
        int expected;
    } cases[] = {
        {"GetDevState", [&] { return ov->GetDevState(); }, -1},
        {"GetSubtype", [&] { return ov->GetSubtype(); }, -1},
        {"GetFrameRate", [&] { return ov->GetFrameRate(); }, -1},
        {"PausePreview", [&] { return ov->PausePreview(); }, -3},
        {"ResumePreview", [&] { return ov->ResumePreview(); }, -3},
        {"FocusOnce", [&] { return ov->FocusOnce(); }, -1},
        {"GetVideoProperty", [&] { return ov->GetVideoProperty(0); }, -10000},
        {"GetVideoPropertyMin", [&] { return ov->GetVideoPropertyMin(1); }, -10000},
        {"GetVideoPropertyMax", [&] { return ov->GetVideoPropertyMax(3); }, -10000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.call;
    // These calls are made without looking at a result, so the call log read below is the evidence
    // that they stopped short of the device library.
    ov->SetVideoProperty(0, 20);
    ov->SetAutoExposure(true);
    ov->SetAutoFocus(true);
    ov->ReopenDevice();
    ov->ChangeDevice(0);
    for (const char *call : {"ovGetDevState", "ovGetVideoProcAmp", "ovSetVideoProcAmp", "ovGetCameraControl",
                             "ovSetCameraControl", "ovSetAfactive", "ovCreateDevice", "ovReleaseDevice"})
        EXPECT_FALSE(logHas(call)) << call << "\n" << callLog();

    // The frames go on as before.
    const int before = frames();
    // The count taken before this frame makes the wait ask for a new picture; the one that opened
    // the test cannot satisfy it.
    KavixFake::queueFrame(encoded(patternImage(8, 6)));
    EXPECT_TRUE(waitUntil([&] { return frames() > before; }));
}

} // namespace
