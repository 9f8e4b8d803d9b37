#pragma once
// What a program's window strategy may ask of the main window: its settings record, the wheel,
// the pages, and the few things the window does on the strategy's behalf. GUI thread only.
#include <QString>

class FrameRouter;
class PropertyPanelHost;
class QAssisDevWidget;
class QInitFileSetting;
class QNavigationWidget;
class QScreenRecRect;
class QSnapWidget;
class QVideoWidget;
class QVisualizer;
class QWidget;
class ResolutionStepper;

class WindowPort
{
public:
    virtual ~WindowPort() = default;

    // The main window itself: parent of the program's panels and boxes.
    virtual QWidget &Window() = 0;
    virtual QInitFileSetting &Settings() = 0;
    // Null until the strategy hears they exist (WheelMade, PagesMade) and again after Detach.
    virtual QNavigationWidget *Wheel() const = 0;
    virtual QVideoWidget *VideoPage() const = 0;
    virtual QVisualizer *ComparisonPage() const = 0;
    virtual QSnapWidget *SnapPage() const = 0;
    virtual QScreenRecRect *RecorderFrame() const = 0;
    // The assistant-camera window, null until opened.
    virtual QAssisDevWidget *AssistWindow() const = 0;
    // What the camera property panel asks of the window.
    virtual PropertyPanelHost &PropertyHost() = 0;
    // The window's frame router, and whether its routes reach the pages yet.
    virtual FrameRouter &Router() = 0;
    virtual bool PagesReady() const = 0;
    // The video page's resolution stepper (null with a bar without one).
    virtual ResolutionStepper *Stepper() const = 0;

    // The live picture is frozen.
    virtual bool Paused() const = 0;
    // The camera can set its exposure (the menu's entry and the property panel follow it).
    virtual void SetExposureUsable(bool usable) = 0;
    virtual void SetViewAngle(float degrees) = 0;
    // The wheel and the bars beside the window's geometry.
    virtual void PlaceToolBars() = 0;
    // The one box for device messages; a new message replaces the box.
    virtual void ShowDeviceMessage(const QString &text) = 0;
    // The program ends (as the close box).
    virtual void Exit() = 0;
};
