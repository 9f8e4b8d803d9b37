#pragma once

#include "ViewMode.h"

#include <QString>

class IMarkToolBarHost;

// What the navigation wheel and its menu reach in the rest of the program:
// the main window's slots and flags, the video page, the device interface
// and the screen-recording frame. The main window implements it; tests use
// a recording fake.
class INavigationHost
{
public:
    virtual ~INavigationHost() = default;

    // Main window page slots and dialogs.
    virtual void switchToVideo() = 0;
    virtual void switchToPresent() = 0;
    virtual void switchToSnap() = 0;
    virtual void switchToDesktop() = 0;
    virtual void switchToDirectory() = 0;
    virtual void ExitSystem() = 0;
    virtual void ExitSoft(int flag) = 0;
    virtual void SetPath() = 0;
    virtual void ShowAboutDlg() = 0;
    virtual void slot_scan2() = 0;
    virtual void slot_barcode() = 0;
    virtual void slot_findError() = 0;
    // The camera's Wi-Fi name and password panel (the Wi-Fi program's menu only).
    virtual void SetWifi() = 0;

    // The main window's two exposure flags: [0] automatic exposure on,
    // [1] exposure control usable.
    virtual bool GetExposureFlag(int index) const = 0;
    virtual void SetExposureFlag(int index, bool on) = 0;
    // The main window's language index (/system/lanuage).
    virtual void SetLanguageIndex(int index) = 0;

    // Video page: live view mode (2 = rectangle select), its command handler,
    // the bottom toolbar and the resolution pop-up.
    virtual ViewMode GetLiveViewMode() const = 0;
    virtual void PostVideoCommand(int id) = 0;
    virtual void ResetBottomBarState() = 0;
    virtual void SetCameraBtnsEnable(bool on) = 0;
    virtual void SetResolutionPopupEnable(bool on) = 0;
    virtual int GetResolutionCount() const = 0;
    virtual void RepaintBottomBar() = 0;

    // What the wheel's annotation palette reaches.
    virtual IMarkToolBarHost *GetMarkToolBarHost() = 0;

    // Device interface.
    virtual bool IsDeviceRemoved() const = 0;
    virtual int GetAssistDeviceCount() const = 0;
    virtual bool IsFocusSupported() const = 0;
    virtual int GetOutputType() const = 0;
    virtual bool StartRecord(const QString &fileName) = 0;
    // The pictures folder of the settings, where the recording dialog starts.
    virtual QString PictureFolder() const = 0;
    virtual bool StopRecord() = 0;
    virtual void SetAutoFocus(bool on) = 0;
    virtual long GetExposureMax() = 0;
    // Camera property panel.
    virtual void SetAutoExposure(bool on) = 0;

    // Screen-recording frame.
    virtual bool IsScreenRecording() const = 0;
    virtual void ShowScreenRecorder() = 0;
    virtual bool StopScreenRecord() = 0;

    // Actions kept out of the menu.
    virtual void SetBottomBarVisible(bool on) = 0;
    virtual void ShowCameraChooser() = 0;
    virtual void ShowAssistantWindow() = 0;
    virtual void ResetVideoProperty() = 0;
    // Stops the preview, sets the type, reopens the camera and resets the
    // resolution choice to the first size.
    virtual void ChangeOutputType(int type) = 0;

    // Directory page and its folder tree.
    virtual void DirectorySetLanguage(int index) = 0;
    virtual void DirectoryRetranslateMenu() = 0;
};
