#pragma once

#include "QSnapTipWidget.h"
#include "QVideoShowWidget.h"
#include "VideoCommandTable.h"

#include <functional>
#include <memory>

class QWidget;
class QWindDnToolbar;
class VideoDevice;

// What a program's video page is made of: its bottom bar, the pop-ups it owns, the command
// table its handler runs, how it tells of a saved snapshot and how its live view behaves.
struct VideoPageParts
{
    enum Popup : unsigned {
        ColorPopup = 1,
        ResolutionPopup = 2,
        PicModePopup = 4, // with the camera model's picture presets
        Protractor = 8,
        MoreSnapPanel = 16,
        AllPopups = 31,
    };
    static constexpr int TipStays = QSnapTipWidget::kStaysUp;

    // The bottom bar, a child of page; device may be null.
    std::function<QWindDnToolbar *(QWidget *page, VideoDevice *device)> makeBar;
    unsigned popups = AllPopups;
    std::shared_ptr<const VideoCommandTable> commands;
    // The snapshot tip: centred on the whole screen and shown after every capture, or centred
    // in the main window and shown while the main window's setting allows it.
    bool tipOnScreen = false;
    // Milliseconds the tip stays up, or TipStays: until the user closes it.
    int tipHideMs = 5000;
    // The tip's links point the directory page at the tip's folder (else it stays where it was).
    bool tipOpensItsFolder = true;
    QVideoShowWidget::Form viewForm;

    bool Has(Popup popup) const { return (popups & popup) != 0; }

    static VideoPageParts usb();
};
