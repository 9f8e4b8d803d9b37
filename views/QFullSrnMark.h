// The screen annotation window: holds the screen drawing and input layers and serves the
// annotation toolbar's commands for them outside the video and comparison pages.
#pragma once

#include "QFullScrnLabelLayerBt.h"
#include "QFullScrnLabelLayerTop.h"

#include <QWidget>

class IMarkHost;

class QFullSrnMark : public QWidget
{
    Q_OBJECT
public:
    // parent is not used: the window is top-level.
    QFullSrnMark(QWidget *parent, IMarkHost *host);
    ~QFullSrnMark() override;

    // The one screen annotation window, or null.
    static QFullSrnMark *Instance();

    void ExitMark();
    // Shows or hides the two layers (the main window does so by page and tool). Without a
    // compositing manager the input layer alone carries the marks over a desktop picture,
    // so there are marks to see only while it is up.
    void SetLayersVisible(bool drawing, bool input);
    QFullScrnLabelLayerBt &DrawLayer() { return m_drawLayer; }
    QFullScrnLabelLayerTop &InputLayer() { return m_inputLayer; }

public slots:
    void HandleToolBarId(int nBtnID);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:

    IMarkHost *m_host;
    bool m_desktopUnder = false;
    QFullScrnLabelLayerBt m_drawLayer;
    QFullScrnLabelLayerTop m_inputLayer;
};
