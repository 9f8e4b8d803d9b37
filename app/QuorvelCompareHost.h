#pragma once
// The main window as the comparison page's host.
#include "CompareHost.h"
#include "IFrameSwitch.h"

#include <QPointer>

class QNavigationWidget;
class QVideoWidget;
class Quorvel;

class QuorvelCompareHost : public CompareHost, public IFrameSwitch
{
public:
    explicit QuorvelCompareHost(Quorvel &window)
        : m_window(window)
    {
    }

    int CurViewType() const override;
    QString MainCameraName() const override;
    int MainCameraPanes() const override;
    void SetMainCameraPanes(int n) override;
    QString AssistWindowModelId() const override;
    bool AssistWindowOpened() const override;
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
    PaneBinding *CameraBinding() override;
    FrameRouter *Router() override;
    IFrameSwitch *FrameSwitch() override { return this; }
    // The device interface as it is now: the window may outlive it.
    void SetFrameProcessingOn(bool on) override;

    // The parts it serves, once they exist: the wheel it keeps on top, the video page.
    void SetWheel(QNavigationWidget *wheel);
    void SetVideoPage(QVideoWidget *page);

private:
    Quorvel &m_window;
    // Comparison panes showing the main camera, as the page counts them.
    int m_mainCameraPanes = 0;
    QPointer<QNavigationWidget> m_wheel;
    QPointer<QVideoWidget> m_videoPage;
};
