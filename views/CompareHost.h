#pragma once
// The main-window state and services the comparison page and its panes use.
#include "ViewType.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class FrameRouter;
class IFrameSwitch;
struct PaneBinding;
class IMarkHost;
class QCamaraDevice;
class QVideoShowWidget;

class CompareHost
{
public:
    virtual ~CompareHost() = default;

    virtual ViewType CurViewType() const = 0;
    // The model id of the main camera: the video page's live view's name.
    virtual QString MainCameraName() const = 0;
    // How many panes show the main camera (0 or 1).
    virtual int MainCameraPanes() const = 0;
    virtual void SetMainCameraPanes(int n) = 0;
    // The assistant-camera window's model id, empty while no window exists.
    virtual QString AssistWindowModelId() const = 0;
    // The assistant window has opened its camera itself.
    virtual bool AssistWindowOpened() const = 0;
    // The device interface's camera list; null without a device interface.
    virtual const QList<QCamaraDevice *> *DeviceList() const = 0;
    // The next frame of the main camera written to path before the call returns.
    virtual void CaptureToFile(const QString &path, int angle) = 0;
    virtual float ViewAngle() const = 0;
    virtual QString NewSaveFileName() = 0;
    virtual QString PictureFolder() const = 0;
    // The folder the import dialog starts in.
    virtual QString SaveFolder() const = 0;
    virtual QRect MainGeometry() const = 0;
    virtual int GetCurToolType() const = 0;
    virtual void SetCurToolType(int type) = 0;
    virtual int GetToolMarkType(int toolType) const = 0;
    virtual int GetToolPenWidth(int toolType) const = 0;
    virtual void SlotDesktopScan() = 0;
    virtual void OpenZoomViewer() = 0;
    // The navigation wheel and the annotation toolbar stay above the page.
    virtual void KeepToolbarsOnTop() = 0;
    // The main camera is a portrait model: its panes turn while they show it.
    virtual bool IsPortraitCamera() const = 0;
    // A press on a pane's picture closes the video page's pop-ups and property panel.
    virtual void HideVideoPagePopups() = 0;
    virtual void OpenInDirectoryPage(const QString &folder, const QString &file) = 0;
    // Tool, pens and toolbars for the panes' annotation layers; without it panes have none.
    virtual IMarkHost *GetMarkHost() const { return nullptr; }
    // The device interface's frame-processing switch that a pen press turns off.
    virtual IFrameSwitch *FrameSwitch() { return nullptr; }
    // Which pane shows the one camera where panes bind by position (the frame router binds
    // it); null where panes bind through the camera chooser.
    virtual PaneBinding *CameraBinding() { return nullptr; }
    // The frame router the page publishes its panes to; null: no frames reach the panes.
    virtual FrameRouter *Router() { return nullptr; }
};
