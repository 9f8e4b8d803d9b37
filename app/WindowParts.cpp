/*
 * Holds guarded pointers to window parts that are owned elsewhere and hands them out. Two setters
 * also derive the parts reachable from the one they are given. QPointer turns null when its object
 * is destroyed, so a caller has to test what a getter returns each time.
 */
#include "WindowParts.h"

#include "QAssisDevWidget.h"
#include "QDirectoryWidget.h"
#include "QFullSrnMark.h"
#include "QMainWidget.h"
#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "QSnapWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QWinMarkToolBar.h"

QNavigationWidget *WindowParts::Wheel() const { return m_wheel; }
QWinMarkToolBar *WindowParts::MarkToolBar() const { return m_markToolBar; }
QVideoWidget *WindowParts::VideoPage() const { return m_videoPage; }
QVideoShowWidget *WindowParts::LiveView() const { return m_liveView; }
QVisualizer *WindowParts::ComparisonPage() const { return m_comparisonPage; }
QSnapWidget *WindowParts::SnapPage() const { return m_snapPage; }
QDirectoryWidget *WindowParts::DirectoryPage() const { return m_directoryPage; }
QScreenRecRect *WindowParts::RecorderFrame() const { return m_recorderFrame; }
QFullSrnMark *WindowParts::ScreenMark() const { return m_screenMark; }
QAssisDevWidget *WindowParts::AssistWindow() const { return m_assistWindow; }

void WindowParts::SetWheel(QNavigationWidget *wheel)
{
    m_wheel = wheel;
    // Derived here so that the toolbar always belongs to the current wheel; passing null clears
    // both.
    m_markToolBar = wheel ? wheel->GetMarkToolBar() : nullptr;
}

void WindowParts::SetPages(QMainWidget *pages)
{
    m_pages = pages;
    // The page pointers are copied at this moment, so a page the switcher makes later is not seen
    // until SetPages runs again.
    m_videoPage = pages ? pages->videoPage : nullptr;
    // Tests the video page itself, which may be null even when the switcher is not.
    m_liveView = m_videoPage ? m_videoPage->GetVideoShow() : nullptr;
    m_comparisonPage = pages ? pages->presentPage : nullptr;
    m_snapPage = pages ? pages->snapPage : nullptr;
    m_directoryPage = pages ? pages->directoryPage : nullptr;
    m_recorderFrame = pages ? pages->recorderFrame : nullptr;
}

void WindowParts::SetScreenMark(QFullSrnMark *mark) { m_screenMark = mark; }
void WindowParts::SetAssistWindow(QAssisDevWidget *assist) { m_assistWindow = assist; }
