/*
 * Plays two roles for the comparison page with one object: the host it asks for values and
 * actions, and the switch that turns frame processing on and off. Both roles work on the same
 * window and device interface, which are held by reference and not owned.
 */
#pragma once
// The main window as the comparison page's host.
#include "CompareHost.h"
#include "IFrameSwitch.h"

class OvInterface;
class Quorvel;
class WindowParts;

class QuorvelCompareHost : public CompareHost, public IFrameSwitch
{
public:
    QuorvelCompareHost(Quorvel &window, OvInterface &ov, const WindowParts &parts)
        : m_window(window)
        , m_ov(ov)
        , m_parts(parts)
    {
    }

    ViewType CurViewType() const override;
    QString MainCameraName() const override;
    int MainCameraPanes() const override;
    void SetMainCameraPanes(int n) override;
    QString AssistWindowModelId() const override;
    bool AssistWindowOpened() const override;
    // The const covers the list only; the cameras it points to can still be changed through it.
    const QList<QCamaraDevice *> *DeviceList() const override;
    void CaptureToFile(const QString &path, int angle) override;
    float ViewAngle() const override;
    QString NewSaveFileName() override;
    QString PictureFolder() const override;
    QString SaveFolder() const override;
    QRect MainGeometry() const override;
    int GetCurToolType() const override;
    void SetCurToolType(int type) override;
    int GetToolMarkType(int toolType) const override;
    int GetToolPenWidth(int toolType) const override;
    void SlotDesktopScan() override;
    void OpenZoomViewer() override;
    void KeepToolbarsOnTop() override;
    bool IsPortraitCamera() const override;
    void HideVideoPagePopups() override;
    void OpenInDirectoryPage(const QString &folder, const QString &file) override;
    IMarkHost *GetMarkHost() const override;
    // May be null, depending on the build traits, while Router gives the address of the window's
    // own router and needs no such test.
    PaneBinding *CameraBinding() override;
    FrameRouter *Router() override;
    // The switch is this object seen through its second base, so the pointer is good only as long
    // as the host and is not the caller's to delete.
    IFrameSwitch *FrameSwitch() override { return this; }
    // The device interface as it is now: the window may outlive it.
    void SetFrameProcessingOn(bool on) override;

private:
    Quorvel &m_window;
    OvInterface &m_ov;
    // The set is read-only here but the widgets it gives are not: the wheel is raised and the
    // video page's pop-ups are hidden through it.
    const WindowParts &m_parts;
    // Comparison panes showing the main camera, as the page counts them.
    int m_mainCameraPanes = 0;
};
