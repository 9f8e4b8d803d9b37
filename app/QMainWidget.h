#pragma once
// The main window's central page switcher: owns the five pages and shows one at a time.
#include "ViewType.h"

#include <QRect>
#include <QWidget>

#include <memory>

class OvInterface;
class QDirectoryWidget;
class Quorvel;
class QScreenRecRect;
class QSnapWidget;
class QVideoWidget;
class QVisualizer;
class StillImageEditor;
class WindowParts;

class QMainWidget : public QWidget
{
    Q_OBJECT
public:
    // ov: the device interface the pages' device seam adapts. parts: the window's wheel,
    // annotation toolbar and screen layers, which page switches and the recording frame follow.
    QMainWidget(Quorvel *window, OvInterface &ov, const WindowParts &parts);
    ~QMainWidget() override;

    void ResizePages(const QRect &geometry);

    QVideoWidget *videoPage = nullptr;
    QVisualizer *presentPage = nullptr;
    QDirectoryWidget *directoryPage = nullptr;
    QScreenRecRect *recorderFrame = nullptr;
    QSnapWidget *snapPage = nullptr;

public slots:
    void switchToPresent();
    void switchToVideo();
    void switchToSnap();
    void switchToDirectory();
    void switchToDesktop();
    void switchToRec();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The program's part of a page switch (view type).
    void PageShown(ViewType viewType);
    void hideScreenMark();
    void hideViewer();
    // Pages without the main window keep the wheel.
    void ShowWheel();
    void setMainWindowVisible(bool visible);

    Quorvel *m_wnd;
    const WindowParts &m_parts;
    // The viewer's edit image; outlives the directory page, which is deleted first.
    std::unique_ptr<StillImageEditor> m_stillEditor;
};
