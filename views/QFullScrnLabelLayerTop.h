// The input layer over the whole screen: almost transparent, takes the pointer for the
// screen drawing layer and keeps the keyboard focus for Ctrl+F.
#pragma once

#include "MarkInputLayer.h"

#include <QPixmap>

#include <functional>

class QFullScrnLabelLayerBt;

class QFullScrnLabelLayerTop : public MarkInputLayer
{
    Q_OBJECT
public:
    QFullScrnLabelLayerTop(QWidget *parent, QFullScrnLabelLayerBt *drawLayer, IMarkHost *host);
    ~QFullScrnLabelLayerTop() override;

    void SetRect(int x, int y, int width, int height);
    // Activates the layer for Ctrl+F, unless it never takes the keyboard.
    void TakeKeyboard();
    // Called for exactly Ctrl+F.
    void SetExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }
    // Without a compositing manager nothing shows through this layer: it becomes opaque
    // and shows a picture of the desktop taken as it comes up, with the marks over it.
    void SetDesktopUnder(bool on);
    bool IsDesktopUnder() const { return m_desktopUnder; }
    // Takes the picture of the desktop (tests give their own).
    void SetDesktopGrabber(std::function<QPixmap()> grab) { m_grab = std::move(grab); }

protected:
    QPoint &LastTouch() override { return s_lastTouch; }
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    static QPoint s_lastTouch;
    std::function<void()> m_exit;
    bool m_desktopUnder = false;
    std::function<QPixmap()> m_grab;
    QPixmap m_desktop;
};
