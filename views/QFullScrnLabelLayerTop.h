// The input layer over the whole screen: almost transparent, takes the pointer for the
// screen drawing layer and keeps the keyboard focus for Ctrl+F.
#pragma once

#include "MarkInputLayer.h"

#include <functional>

class QFullScrnLabelLayerBt;

class QFullScrnLabelLayerTop : public MarkInputLayer
{
    Q_OBJECT
public:
    QFullScrnLabelLayerTop(QWidget *parent, QFullScrnLabelLayerBt *drawLayer, IMarkHost *host);
    ~QFullScrnLabelLayerTop() override;

    void SetRect(int x, int y, int width, int height);
    // Called for exactly Ctrl+F.
    void SetExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }

protected:
    QPoint &LastTouch() override { return s_lastTouch; }
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    static QPoint s_lastTouch;
    std::function<void()> m_exit;
};
