#pragma once
// The main window's parts as its hosts and its page switcher reach them: one set of guarded
// pointers, each filled once when its part is made and null before and after. GUI thread only.
#include <QPointer>

class QAssisDevWidget;
class QDirectoryWidget;
class QFullSrnMark;
class QMainWidget;
class QNavigationWidget;
class QScreenRecRect;
class QSnapWidget;
class QVideoShowWidget;
class QVideoWidget;
class QVisualizer;
class QWinMarkToolBar;

class WindowParts
{
public:
    QNavigationWidget *Wheel() const;
    // The annotation toolbar; the wheel owns it.
    QWinMarkToolBar *MarkToolBar() const;
    QVideoWidget *VideoPage() const;
    // The video page's live view.
    QVideoShowWidget *LiveView() const;
    QVisualizer *ComparisonPage() const;
    QSnapWidget *SnapPage() const;
    QDirectoryWidget *DirectoryPage() const;
    QScreenRecRect *RecorderFrame() const;
    QFullSrnMark *ScreenMark() const;
    // The assistant-camera window, null until opened.
    QAssisDevWidget *AssistWindow() const;

    // The wheel and its annotation toolbar.
    void SetWheel(QNavigationWidget *wheel);
    // The page switcher and the pages it owns.
    void SetPages(QMainWidget *pages);
    void SetScreenMark(QFullSrnMark *mark);
    void SetAssistWindow(QAssisDevWidget *assist);

private:
    QPointer<QNavigationWidget> m_wheel;
    QPointer<QWinMarkToolBar> m_markToolBar;
    QPointer<QMainWidget> m_pages;
    QPointer<QVideoWidget> m_videoPage;
    QPointer<QVideoShowWidget> m_liveView;
    QPointer<QVisualizer> m_comparisonPage;
    QPointer<QSnapWidget> m_snapPage;
    QPointer<QDirectoryWidget> m_directoryPage;
    QPointer<QScreenRecRect> m_recorderFrame;
    QPointer<QFullSrnMark> m_screenMark;
    QPointer<QAssisDevWidget> m_assistWindow;
};
