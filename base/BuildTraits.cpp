/*
 * Keeps one process-wide set of traits, which starts as usb() and is overwritten in place, so
 * references from current() see a later change. Nothing locks it: set it before other threads read
 * it.
 */
#include "BuildTraits.h"

namespace {
BuildTraits &currentTraits()
{
    static BuildTraits traits = BuildTraits::usb();
    return traits;
}
}

// The values follow the declaration order of the members, so swapping two of the bools would still
// compile. Members not listed take their initialisers from the header.
BuildTraits BuildTraits::usb()
{
    return BuildTraits{QStringLiteral("ovard files"), QStringLiteral("tql.ico"), true, true,
                       SettingsKeySet::Usb, true,
                       {".jpg", ".bmp", ".png", ".JPG", ".BMP", ".PNG"}};
}

// Starts from the header's initialisers and overrides them one by one; a new member left out here
// keeps that default. The order of imageFormats matters: index 4 is GIF here but TGA in usb().
BuildTraits BuildTraits::wifi()
{
    BuildTraits t{QStringLiteral("telvo files"), QStringLiteral(":/res/img/resource/static/tql.ico"),
                  false, false, SettingsKeySet::Wifi, false,
                  {".jpg", ".bmp", ".png", ".JPG", ".BMP", ".PNG", ".TIF", ".GIF", ".PCX", ".RAS", ".TGA"}};
    // Settings dialog and picture formats.
    t.imageFormats = {"JPG", "BMP", "PNG", "TIF", "GIF", "PCX", "RAS", "TGA"};
    t.settingsDialog = SettingsDialogLayout::wifi();
    t.comparison = ComparisonTraits::wifi();
    t.messageWindows = MessageWindowTraits::wifi();
    t.viewer = ViewerTraits::wifi();
    // Annotation.
    t.liveMarks = MarkSurface::WifiLiveView();
    t.screenMarks = MarkSurface::WifiScreen();
    t.markPopupShiftAtStart = 100;
    t.markPopupShiftPlaced = 0;
    t.markHandleFollowsState = true;
    t.linePopupClosesOnLeave = false;
    t.screenMarkWifiTable = true;
    // The main window and its page switcher.
    t.bindComparisonPane = true;
    t.penAlphaApplies = true;
    t.wholeDegreeAngle = true;
    t.captionedBoxes = true;
    t.switcherBackground = QColor(0, 255, 0);
    // The screen-recording frame.
    t.recordFrameOnTop = false;
    t.logFailedRecordPrepare = false;
    return t;
}

const BuildTraits &BuildTraits::current()
{
    return currentTraits();
}

void BuildTraits::setCurrent(const BuildTraits &traits)
{
    currentTraits() = traits;
}

// The old set is copied before it is overwritten. Nested guards must end in reverse order to
// restore the right one.
BuildTraits::TestGuard::TestGuard(const BuildTraits &traits)
    : m_previous(std::make_unique<BuildTraits>(currentTraits()))
{
    currentTraits() = traits;
}

BuildTraits::TestGuard::~TestGuard()
{
    currentTraits() = *m_previous;
}
