/*
 * Gives the video page its access to the main window: view state, file names, pens, scanning and
 * the way into the directory page. Most calls pass straight through; those that touch the wheel,
 * the annotation palette or the directory page first check that the part exists.
 * OpenInDirectoryPage is the one with a fixed order of steps, from leaving the mark tool to
 * opening the file under the capture lock.
 */
#include "QuorvelVideoHost.h"

#include "CommandIds.h"
#include "QDirectoryWidget.h"
#include "QNavigationWidget.h"
#include "Quorvel.h"
#include "QWinMarkToolBar.h"
#include "WindowParts.h"

#include "LangPackage.h"

#include <QAction>
#include <QPen>
#include <QReadLocker>

ViewType QuorvelVideoHost::CurViewType() const { return m_window.State().m_CurViewType.load(); }
// The pause flag lives in the window's values, where the program strategy's port reads it too, so
// a change made here is seen there.
bool QuorvelVideoHost::IsPaused() const { return m_window.Values().paused.load(); }
void QuorvelVideoHost::SetPaused(bool on) { m_window.EditValues().paused = on; }
bool QuorvelVideoHost::AutoCrop() const { return m_window.Values().autoCrop.load(); }
void QuorvelVideoHost::SwitchAutoCrop() { m_window.switchAutoCrop(); }
void QuorvelVideoHost::SetColorMode(ColorMode mode) { m_colorMode = mode; }

// Returns the window's own angle, not a copy, so what the page changes is also what recordings
// read as their view angle.
LiveViewAngle &QuorvelVideoHost::LiveAngle() { return m_window.EditValues().viewAngle; }

bool QuorvelVideoHost::ScanTip() const { return m_window.Values().scanTip; }
QRect QuorvelVideoHost::MainGeometry() const { return m_window.geometry(); }
QString QuorvelVideoHost::NewSaveFileName() { return m_window.NewSaveFileName(); }
void QuorvelVideoHost::PictureTookName(const QString &asked, const QString &taken)
{
    // Tells the window which name a picture ended up with when that can differ from the one asked
    // for.
    m_window.SavedFileTookName(asked, taken);
}
QString QuorvelVideoHost::PictureFolder() const { return m_window.WorkFolder(); }
QString QuorvelVideoHost::LastImageName() const { return m_window.LastSavedFileName(); }
void QuorvelVideoHost::SetVideoSizeSetting(int index) { m_window.videoSize = index; }

void QuorvelVideoHost::SetMoreScanText(const QString &textId)
{
    // The wheel and its menu entry can each be missing. The entry receives the looked-up text, not
    // the id.
    if (QNavigationWidget *wheel = m_parts.Wheel())
        if (QAction *entry = wheel->GetAction(QNavigationWidget::MoreScan))
            entry->setText(GetLangString(textId));
}

void QuorvelVideoHost::SetMainCursor(Qt::CursorShape shape) { m_window.setCursor(shape); }

int QuorvelVideoHost::MarkToolbarCurBtnID() const
{
    const QWinMarkToolBar *bar = m_parts.MarkToolBar();
    // Same fallback as the annotation layers get: no palette means the select button.
    return bar ? bar->GetCurBtnID() : CommandIds::MarkSelect;
}

void QuorvelVideoHost::HideMarkPopups()
{
    if (QWinMarkToolBar *bar = m_parts.MarkToolBar())
        bar->HidePopups();
}

int QuorvelVideoHost::GetCurToolType() const { return m_window.Pens().GetCurToolType(); }
void QuorvelVideoHost::SetCurToolType(int type) { m_window.Pens().SetCurToolType(type); }
int QuorvelVideoHost::GetToolMarkType(int toolType) const { return m_window.GetToolMarkType(toolType); }

int QuorvelVideoHost::GetToolPenWidth(int toolType) const
{
    const QPen *pen = m_window.Pens().GetToolPen(toolType);
    // A tool without a pen counts as 1 wide, the width of a default QPen.
    return pen ? pen->width() : 1;
}

void QuorvelVideoHost::SlotBarcode() { m_window.slot_barcode(); }
void QuorvelVideoHost::SlotDesktopScan() { m_window.slot_scan2(); }

void QuorvelVideoHost::OpenZoomViewer() { m_window.ToggleZoomViewer(); }

// The camera property panel is a window of its own that the main window does not hold yet.
void QuorvelVideoHost::ShowPropertyPanel() {}

void QuorvelVideoHost::OpenInDirectoryPage(const QString &folder, const QString &file)
{
    // The mark tool is reset while the video page is still current, before the switch to the
    // directory page.
    m_window.ResetMarkTool();
    m_window.switchToDirectory();
    // Fetched after the switch, so it is the page in force once the switch is done.
    QDirectoryWidget *page = m_parts.DirectoryPage();
    if (!page)
        return;
    // The folder is changed before the file is opened. An empty folder keeps the one the page has,
    // so an empty folder with "a.png" just opens that file.
    if (!folder.isEmpty())
        page->onDirectoryChange(folder);
    // A folder alone ends here, without waiting for the capture lock.
    if (file.isEmpty())
        return;
    // Opened the way the page opens a thumbnail, so the page lists what the viewer saves once
    // it closes. A capture being written holds the lock: the viewer reads the whole file.
    QReadLocker lock(&m_window.EditValues().captureLock);
    // The lock is held until this call returns; other readers may share it, while a writer waits.
    page->onThumbEdit(file);
}

IMarkHost *QuorvelVideoHost::GetMarkHost() const
{
    return m_window.GetMarkHost();
}
