#pragma once
// What a program adds to the shared main window: its wheel menu, its desktop annotation
// window, how its camera starts, what its page switches add, and its own panels and events
// (the USB program's property panel, device events and companion program; the Wi-Fi
// program's name and password panel). The strategy reaches the window only through its port.
// What a program does not have does nothing. GUI thread only.
#include "NavigationMenuSpec.h"
#include "ViewType.h"

#include <QRect>
#include <QString>

class IMarkHost;
class QFullSrnMark;
class QWidget;
class WindowPort;

class WindowStrategy
{
public:
    virtual ~WindowStrategy() = default;

    // The wheel's menu and start position.
    virtual NavigationMenuSpec MenuSpec() const = 0;
    // The desktop annotation window; `parent` owns it.
    virtual QFullSrnMark *MakeScreenMark(QWidget *parent, IMarkHost *host) = 0;

    // The window's construction, in this order. `port` serves until Detach.
    // Only the settings record exists: the camera starts.
    virtual void StartCamera(WindowPort &port) = 0;
    // The wheel exists, the pages not yet.
    virtual void WheelMade() = 0;
    // The pages exist.
    virtual void PagesMade() = 0;
    // The window is whole; frames do not reach it yet.
    virtual void Attach() = 0;
    // First in the window's destructor, while every page still exists.
    virtual void Detach() = 0;

    // Page switches by view type (ViewType). False: switching there now changes nothing.
    virtual bool SwitchesTo(ViewType viewType) const = 0;
    // Before the window's own bookkeeping of a page switch.
    virtual void EnteringPage(ViewType viewType) = 0;
    // The page switcher has shown the page.
    virtual void PageShown(ViewType viewType) = 0;

    // The window's bars were placed anew beside `geometry`.
    virtual void PlaceBars(const QRect &) {}
    // The window moved or was resized to `geometry` (a normal, not a maximised geometry).
    virtual void GeometryChanged(const QRect &) {}

    // The window's slots of the same names (USB program).
    virtual void HandleAddDev(const QString &) {}
    virtual void HandleDeleteDve(const QString &, bool) {}
    virtual void HandleProgrameSet() {}
    // The menu's camera property commands (USB program).
    virtual void SetAutoExposure(bool) {}
    virtual void ResetVideoProperty() {}

    // The menu's camera Wi-Fi panel (Wi-Fi program).
    virtual void SetWifi() {}
};
