/*
 * Declares the adapter through which the video page reaches the main window, so that the page
 * depends on the VideoHost interface and not on the window's class.
 */
#pragma once
// The main window as the video page's host.
#include "VideoHost.h"

class Quorvel;
class WindowParts;

class QuorvelVideoHost : public VideoHost
{
public:
    // Both references are kept, not owned: window and parts must outlive this host.
    QuorvelVideoHost(Quorvel &window, const WindowParts &parts)
        : m_window(window)
        , m_parts(parts)
    {
    }

    ViewType CurViewType() const override;
    bool IsPaused() const override;
    void SetPaused(bool on) override;
    bool AutoCrop() const override;
    void SwitchAutoCrop() override;
    // A live reference into the window's values; writing through it takes effect at once.
    LiveViewAngle &LiveAngle() override;
    bool ScanTip() const override;
    void SetColorMode(::ColorMode mode) override;
    QRect MainGeometry() const override;
    QString NewSaveFileName() override;
    // asked is the name requested, taken the one the file really got.
    void PictureTookName(const QString &asked, const QString &taken) override;
    QString PictureFolder() const override;
    QString LastImageName() const override;
    void SetVideoSizeSetting(int index) override;
    void SetMoreScanText(const QString &textId) override;
    void SetMainCursor(Qt::CursorShape shape) override;
    int MarkToolbarCurBtnID() const override;
    void HideMarkPopups() override;
    int GetCurToolType() const override;
    void SetCurToolType(int type) override;
    int GetToolMarkType(int toolType) const override;
    // Never fails: a tool without a pen gives 1.
    int GetToolPenWidth(int toolType) const override;
    void SlotBarcode() override;
    void SlotDesktopScan() override;
    void OpenZoomViewer() override;
    void ShowPropertyPanel() override;
    // Either argument may be empty: no folder keeps the page's current one, no file stops after
    // the folder change.
    void OpenInDirectoryPage(const QString &folder, const QString &file) override;
    IMarkHost *GetMarkHost() const override;

private:
    Quorvel &m_window;
    // Asked afresh at each use, because a part may be missing at one call and there at the next.
    const WindowParts &m_parts;
    ::ColorMode m_colorMode = ::ColorMode::Color;
};
