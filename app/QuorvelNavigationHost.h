/*
 * Declares the adapter between the navigation wheel and the main window. It keeps references to
 * the window, device interface and parts, and owns just two things: the annotation palette's host,
 * which lives as long as it does, and the camera chooser, which is made on first use.
 */
#pragma once

#include "INavigationHost.h"
#include "QuorvelMarkToolBarHost.h"

#include <memory>

class QChangeVideoWidget;
class OvInterface;
class Quorvel;
class QVideoWidget;
class WindowParts;

// The main window as the navigation wheel and its menu see it: its slots and flags, the
// video page, the device interface, the screen-recording frame and the directory page.
class QuorvelNavigationHost : public INavigationHost
{
public:
    QuorvelNavigationHost(Quorvel &window, OvInterface &ov, const WindowParts &parts);
    // Needs its body in the source file, where QChangeVideoWidget is a complete type.
    ~QuorvelNavigationHost() override;

    void switchToVideo() override;
    void switchToPresent() override;
    void switchToSnap() override;
    void switchToDesktop() override;
    void switchToDirectory() override;
    void ExitSystem() override;
    void ExitSoft(int flag) override;
    void SetPath() override;
    void ShowAboutDlg() override;
    void slot_scan2() override;
    void slot_barcode() override;
    void slot_findError() override;
    void SetWifi() override;

    // index is 0 or 1; other values read as false and are ignored by the setter.
    bool GetExposureFlag(int index) const override;
    void SetExposureFlag(int index, bool on) override;
    void SetLanguageIndex(int index) override;

    ViewMode GetLiveViewMode() const override;
    void PostVideoCommand(int id) override;
    void ResetBottomBarState() override;
    void SetCameraBtnsEnable(bool on) override;
    void SetResolutionPopupEnable(bool on) override;
    // Comes from the stepper if the window has one, otherwise from the device interface.
    int GetResolutionCount() const override;
    void RepaintBottomBar() override;

    // The pointer stays owned by this host and must not be deleted or kept after it.
    IMarkToolBarHost *GetMarkToolBarHost() override { return &m_markToolBarHost; }

    bool IsDeviceRemoved() const override;
    int GetAssistDeviceCount() const override;
    bool IsFocusSupported() const override;
    int GetOutputType() const override;
    bool StartRecord(const QString &fileName) override;
    QString PictureFolder() const override;
    bool StopRecord() override;
    void SetAutoFocus(bool on) override;
    long GetExposureMax() override;
    void SetAutoExposure(bool on) override;

    bool IsScreenRecording() const override;
    void ShowScreenRecorder() override;
    // Returns false without doing anything when no screen recording is running.
    bool StopScreenRecord() override;

    void SetBottomBarVisible(bool on) override;
    void ShowCameraChooser() override;
    void ShowAssistantWindow() override;
    void ResetVideoProperty() override;
    void ChangeOutputType(int type) override;

    void DirectorySetLanguage(int index) override;
    void DirectoryRetranslateMenu() override;

    // A chooser row becomes the main camera unless a comparison pane shows it; -2 (closed)
    // does nothing.
    void ChangVideoDevVBegin(int nDevId);

private:
    // May be null, so callers test it first.
    QVideoWidget *VideoPage() const;

    // The three references are not owned; what they refer to must outlive this host.
    Quorvel &m_window;
    OvInterface &m_ov;
    const WindowParts &m_parts;
    QuorvelMarkToolBarHost m_markToolBarHost;
    // Null until ShowCameraChooser first runs. Its callbacks capture this host, and as the last
    // member it is destroyed first, while the references they use are still in place.
    std::unique_ptr<QChangeVideoWidget> m_devChooser;
};
