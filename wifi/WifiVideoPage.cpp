#include "WifiVideoPage.h"

#include "CommandIds.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "VideoDevice.h"
#include "VideoHost.h"
#include "VideoPageCommands.h"

#include <algorithm>

using namespace CommandIds;
using Page = QVideoWidget;

namespace {

// 113/114: from where the stepper stands, which follows the camera once its place is known.
// 113 stops at the first size, 114 at the last; with no list known 114 stands before it.
void StepResolution(Page &page, int delta)
{
    auto *bar = qobject_cast<WifiDnToolbar *>(page.GetBottomBar());
    if (!bar)
        return;
    const int count = bar->ResolutionCount();
    const int n = delta < 0 ? std::max(bar->CurIndex() + delta, 0) : std::min(bar->CurIndex() + delta, count - 1);
    if (n >= 0 && n < count) // no list yet: nothing to ask the camera for, but the handle still moves
        page.GetView()->SetResolution(n);
    bar->SetCurIndex(n);
}

// What the bar reads of the page's device seam; nothing without one.
WifiDnToolbar::Camera DeviceCamera(VideoDevice *device)
{
    WifiDnToolbar::Camera camera;
    camera.sizeAt = [device](int position) { return device ? device->GetResolutionSize(position) : QSize(0, 0); };
    camera.position = [device] { return device ? device->GetResolutionPosition() : -1; };
    camera.firstFrame = [device] { return device && device->HasFirstFrame(); };
    camera.count = [device] { return device ? device->QueryResolutionCount() : 0; };
    return camera;
}

} // namespace

VideoCommandTable WifiVideoPage::Commands()
{
    VideoCommandTable t = VideoPageCommands::Shared();
    for (::ColorMode mode : kColorModes)
        t.Add(ColorModeButton(mode), [mode](Page &p) {
            p.SetColourMode(mode);
            p.GetHost()->SetColorMode(mode);
        });
    t.Add(Ocr, [](Page &p) { p.Recognize(); });
    t.Add(PausePreview, [](Page &p) { p.FreezeOrResume(Page::FreezeForm::ViewAlwaysStops); });
    t.Add(AddResolution, [](Page &p) { StepResolution(p, -1); });
    t.Add(SubResolution, [](Page &p) { StepResolution(p, 1); });
    for (int id : {MarkPen1, MarkPen2, MarkPen3})
        t.Add(id, [id](Page &p) {
            p.ApplyTool(id);
            p.setCursor(Qt::CrossCursor);
        });
    return t;
}

VideoPageParts WifiVideoPage::Parts(WifiDnToolbar::Camera camera)
{
    VideoPageParts parts;
    parts.makeBar = [camera](QWidget *page, VideoDevice *device) {
        // The device seam is a child of the page switcher and outlives the bar.
        auto *bar = new WifiDnToolbar(page, camera.sizeAt ? camera : DeviceCamera(device));
        if (auto *videoPage = qobject_cast<Page *>(page))
            QObject::connect(bar, &WifiDnToolbar::ResolutionRequested, videoPage->GetView(),
                             &QVideoShowWidget::SetResolution);
        if (device)
            QObject::connect(device, &VideoDevice::ChangeRusoluSpliteOnDraw, bar, &WifiDnToolbar::ChangPixCount);
        return bar;
    };
    parts.popups = VideoPageParts::ColorPopup;
    parts.commands = std::make_shared<const VideoCommandTable>(Commands());
    parts.tipOnScreen = true;
    parts.tipHideMs = VideoPageParts::TipStays;
    parts.tipOpensItsFolder = false;
    parts.viewForm = QVideoShowWidget::Form{
        .refitOnNewWidth = true, .holdFramesWhilePanning = false, .screenSized = true, .antialiased = true};
    return parts;
}
