/*
 * Replaces the main window for tests of the navigation wheel. Action methods append a text line to
 * calls, so a test can compare both the requests and their order, while the plain getters return
 * public members that the test sets beforehand. A few methods do both, such as the page slots,
 * which log their name and store a page number in viewType. Requests from the wheel's palette go
 * to the nested mark object, which has a separate calls list.
 */
#pragma once

// Records every call the wheel and its menu make and answers with settable state.

#include "FakeMarkToolBarHost.h"
#include "INavigationHost.h"

#include <QStringList>

class FakeNavigationHost : public INavigationHost
{
public:
    QStringList calls;
    FakeMarkToolBarHost mark; // the wheel's palette reaches this one
    int viewType = 0; // what the page slots set, as the main window's m_CurViewType
    // Indexed directly by the argument of GetExposureFlag and SetExposureFlag, which must be 0 or
    // 1.
    bool exposure[2] = {true, true};
    int languageIndex = -1;
    ViewMode liveViewMode = ViewMode::Move;
    bool deviceRemoved = false;
    int assistCount = 0;
    bool focusSupported = true;
    int outputType = 2;
    bool startOk = true;
    QString pictureFolder = QStringLiteral("/pictures");
    bool stopOk = true;
    int resolutionCount = 3;
    // Changed by the test alone: ShowScreenRecorder and StopScreenRecord only log, so a test that
    // needs the state to follow a start or stop must set it between the steps.
    bool screenRecording = false;
    long exposureMax = 5000;

    void switchToVideo() override { viewType = 0; calls << "switchToVideo"; }
    void switchToPresent() override { viewType = 3; calls << "switchToPresent"; }
    void switchToSnap() override { viewType = 1; calls << "switchToSnap"; }
    void switchToDesktop() override { viewType = 6; calls << "switchToDesktop"; }
    void switchToDirectory() override { viewType = 2; calls << "switchToDirectory"; }
    void ExitSystem() override { calls << "ExitSystem"; }
    void ExitSoft(int f) override { calls << QString("ExitSoft %1").arg(f); }
    void SetPath() override { calls << "SetPath"; }
    void ShowAboutDlg() override { calls << "ShowAboutDlg"; }
    void slot_scan2() override { calls << "slot_scan2"; }
    void slot_barcode() override { calls << "slot_barcode"; }
    void slot_findError() override { calls << "slot_findError"; }
    void SetWifi() override { calls << "SetWifi"; }
    bool GetExposureFlag(int i) const override { return exposure[i]; }
    // Stores the flag without a log line; a test checks exposure, not calls.
    void SetExposureFlag(int i, bool on) override { exposure[i] = on; }
    void SetLanguageIndex(int i) override { languageIndex = i; calls << QString("lang %1").arg(i); }
    ViewMode GetLiveViewMode() const override { return liveViewMode; }
    void PostVideoCommand(int id) override { calls << QString("video %1").arg(id); }
    void ResetBottomBarState() override { calls << "bottom state 0"; }
    // A bool is formatted as a number, so the logged text is "camera btns 1" or "camera btns 0".
    // The other on/off calls below log in the same way.
    void SetCameraBtnsEnable(bool on) override { calls << QString("camera btns %1").arg(on); }
    void SetResolutionPopupEnable(bool on) override { calls << QString("resolution %1").arg(on); }
    int GetResolutionCount() const override { return resolutionCount; }
    void RepaintBottomBar() override { calls << "repaint bottom"; }
    // Points into this object, so the palette must not use it after the host is destroyed.
    IMarkToolBarHost *GetMarkToolBarHost() override { return &mark; }
    bool IsDeviceRemoved() const override { return deviceRemoved; }
    int GetAssistDeviceCount() const override { return assistCount; }
    bool IsFocusSupported() const override { return focusSupported; }
    int GetOutputType() const override { return outputType; }
    // The call is logged before the preset result is returned, so a failed start (startOk false)
    // still leaves its line, with the file name, in calls.
    bool StartRecord(const QString &name) override { calls << "StartRecord " + name; return startOk; }
    QString PictureFolder() const override { return pictureFolder; }
    bool StopRecord() override { calls << "StopRecord"; return stopOk; }
    void SetAutoFocus(bool on) override { calls << QString("SetAutoFocus %1").arg(on); }
    long GetExposureMax() override { return exposureMax; }
    void SetAutoExposure(bool on) override { calls << QString("SetAutoExposure %1").arg(on); }
    bool IsScreenRecording() const override { return screenRecording; }
    void ShowScreenRecorder() override { calls << "ShowScreenRecorder"; }
    bool StopScreenRecord() override { calls << "StopScreenRecord"; return true; }
    void SetBottomBarVisible(bool on) override { calls << QString("bottom visible %1").arg(on); }
    void ShowCameraChooser() override { calls << "ShowCameraChooser"; }
    void ShowAssistantWindow() override { calls << "ShowAssistantWindow"; }
    void ResetVideoProperty() override { calls << "ResetVideoProperty"; }
    // Later GetOutputType calls return the new type, so a test can follow a switch through both
    // the state and the log.
    void ChangeOutputType(int type) override { outputType = type; calls << QString("output %1").arg(type); }
    void DirectorySetLanguage(int i) override { calls << QString("dir lang %1").arg(i); }
    void DirectoryRetranslateMenu() override { calls << "dir retranslate"; }
};
