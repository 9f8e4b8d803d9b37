#pragma once

#include "ColorMode.h"
#include "ViewType.h"

#include <QRect>
#include <QString>

class IMarkHost;
class LiveViewAngle;

// The main-window state and services the video page and its view use.
class VideoHost
{
public:
    virtual ~VideoHost() = default;

    virtual ViewType CurViewType() const = 0;
    virtual bool IsPaused() const = 0;
    virtual void SetPaused(bool on) = 0;
    virtual bool AutoCrop() const = 0;
    virtual void SwitchAutoCrop() = 0;
    // The live view's angle the window keeps: asked for once, by the live view as it is made.
    virtual LiveViewAngle &LiveAngle() = 0;
    virtual bool ScanTip() const = 0;
    // The colour mode the main window keeps.
    virtual void SetColorMode(::ColorMode mode) = 0;
    virtual QRect MainGeometry() const = 0;
    // A fresh file name in the work folder; the settings' last image name follows it.
    virtual QString NewSaveFileName() = 0;
    // A picture saved under such a name took the next free one (another file took that meanwhile).
    virtual void PictureTookName(const QString &asked, const QString &taken) = 0;
    virtual QString PictureFolder() const = 0;
    virtual QString LastImageName() const = 0;
    virtual void SetVideoSizeSetting(int index) = 0;
    // The menu entry of repeated snapshots shows this text id.
    virtual void SetMoreScanText(const QString &textId) = 0;
    virtual void SetMainCursor(Qt::CursorShape shape) = 0;
    virtual int MarkToolbarCurBtnID() const = 0;
    // Closes the annotation toolbar's colour, line width, line style, opacity and shape pop-ups.
    virtual void HideMarkPopups() = 0;
    virtual int GetCurToolType() const = 0;
    virtual void SetCurToolType(int type) = 0;
    virtual int GetToolMarkType(int toolType) const = 0;
    virtual int GetToolPenWidth(int toolType) const = 0;
    virtual void SlotBarcode() = 0;
    virtual void SlotDesktopScan() = 0;
    virtual void OpenZoomViewer() = 0;
    virtual void ShowPropertyPanel() = 0;
    // The tip's links: the directory page (on folder when given), and the picture in the viewer
    // when given.
    virtual void OpenInDirectoryPage(const QString &folder, const QString &file) = 0;
    // Tool, pens and toolbars for the view's annotation layers; without it the view has none.
    virtual IMarkHost *GetMarkHost() const { return nullptr; }
};
