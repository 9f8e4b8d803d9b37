// The screen annotation window: holds the screen drawing and input layers and serves the
// annotation toolbar's commands for them outside the video and comparison pages.
#pragma once

#include "AnnotationToolTarget.h"
#include "CompositorWatch.h"
#include "QFullScrnLabelLayerBt.h"
#include "QFullScrnLabelLayerTop.h"
#include "ScreenMarkCommands.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

class IMarkHost;

class QFullSrnMark : public QWidget, private AnnotationToolTarget
{
    Q_OBJECT
public:
    // parent is not used: the window is top-level. commands: the program's table.
    QFullSrnMark(QWidget *parent, IMarkHost *host, ScreenMarkCommands commands = ScreenMarkCommands::Current());
    ~QFullSrnMark() override;

    // The one screen annotation window, or null.
    static QFullSrnMark *Instance();

    void ExitMark();
    // Shows or hides the two layers (the main window does so by page and tool). Without a
    // compositing manager the input layer alone carries the marks over a desktop picture,
    // so there are marks to see only while it is up.
    void SetLayersVisible(bool drawing, bool input);
    // The same for a page that is coming up (a page switch, a window opened over the page):
    // the layers leave the screen at once and come back above the program's windows once
    // those are on the screen, so that they are stacked over them and, without a compositor,
    // the input layer's picture shows the page and not the one before.
    void ShowOverPage(bool drawing, bool input);
    // ShowOverPage with the layers the main window asked for last.
    void FollowPage() { ShowOverPage(m_drawingShown, m_inputShown); }
    // A compositing manager came or went while the program runs: the layers take the form
    // they have at a start with or without one, shown as they were.
    void FollowCompositor(bool running);
    QFullScrnLabelLayerBt &DrawLayer() { return m_drawLayer; }
    QFullScrnLabelLayerTop &InputLayer() { return m_inputLayer; }

public slots:
    void HandleToolBarId(int nBtnID);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The annotation tool buttons, through AnnotationTool's rows.
    AnnotationTool::Surface ToolSurface() const override { return AnnotationTool::Screen; }
    void FinishText() override;
    void SetToolType(int toolType) override;
    int CurrentToolMarkType() const override;
    void SetMarkType(int type) override;
    void SetToolCursor(const QCursor &cursor) override;
    int EraserDiameter() const override;
    // The input layer alone carries the marks over a picture of the desktop, or the
    // translucent drawing layer carries them over the live desktop.
    void UseDesktopPicture(bool on);
    // Whether every window of the program on its way to the screen is there (the layers
    // aside): mapped by the window manager and painted.
    bool ProgramWindowsShown() const;
    // One look of the wait ShowOverPage began.
    void SettleStep();
    // Puts the drawing layer back under the windows the program keeps on top.
    void KeepDrawLayerUnderToolbars();

    IMarkHost *m_host;
    ScreenMarkCommands m_commands;
    bool m_desktopUnder = false;
    // What the main window last asked to be shown.
    bool m_drawingShown = false;
    bool m_inputShown = false;
    QFullScrnLabelLayerBt m_drawLayer;
    QFullScrnLabelLayerTop m_inputLayer;
    CompositorWatch m_compositor;
    // ShowOverPage's wait, bounded: a window that never shows does not keep the layers away.
    QTimer m_settle;
    QDeadlineTimer m_settleBound;
};
