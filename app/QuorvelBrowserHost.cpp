/*
 * Passes the requests of the viewer and the directory page on to the main window and the device
 * interface, and keeps no state of its own. The toolbars and the screen layers may not exist yet
 * at the time of a call, so each is looked up afresh and tested before use.
 */
#include "QuorvelBrowserHost.h"

#include "OvInterface.h"
#include "QFullSrnMark.h"
#include "QNavigationWidget.h"
#include "QWinMarkToolBar.h"
#include "Quorvel.h"
#include "WindowParts.h"

QWidget *QuorvelBrowserHost::ViewerParent() const { return &m_window; }
QString QuorvelBrowserHost::WorkFolder() const { return m_window.WorkFolder(); }
int QuorvelBrowserHost::LanguageIndex() const { return m_window.lanuage; }
QString QuorvelBrowserHost::NewSaveFileName() { return m_window.NewSaveFileName(); }
void QuorvelBrowserHost::ResetMarkTool() { m_window.ResetMarkTool(); }

void QuorvelBrowserHost::RecognizeFile(const QString &document, const QString &picture)
{
    m_ov.RecognizeFile(document, picture, false, QRect(0, 0, 0, 0));
}

void QuorvelBrowserHost::KeepToolbarsOnTop()
{
    // The screen layers shown over the directory page go over the viewer too, under the
    // toolbars (which their showing puts back on top).
    if (QFullSrnMark *mark = m_parts.ScreenMark())
        mark->FollowPage();
    if (QNavigationWidget *navigation = m_parts.Wheel()) {
        navigation->KeepOnTop(QPoint(0, 0));
        // The toolbar is reached through the wheel, which owns it, so without a wheel there is no
        // toolbar to raise either.
        if (QWinMarkToolBar *bar = navigation->GetMarkToolBar())
            bar->KeepOnTop(QPoint(0, 0));
    }
}

QRect QuorvelBrowserHost::PaletteArea() const
{
    const QNavigationWidget *navigation = m_parts.Wheel();
    const QWinMarkToolBar *bar = navigation ? navigation->GetMarkToolBar() : nullptr;
    // With no wheel or no toolbar the answer is a null rectangle, which covers no point.
    return bar ? bar->OpenFrame() : QRect();
}
