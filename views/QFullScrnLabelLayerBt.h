// The drawing layer over the whole screen: a top-level window that keeps and paints the
// marks and lets every click through to the windows below.
#pragma once

#include "MarkDrawLayer.h"

class QMouseEvent;

class QFullScrnLabelLayerBt : public MarkDrawLayer
{
    Q_OBJECT
public:
    QFullScrnLabelLayerBt(QWidget *parent, IMarkHost *host);
    ~QFullScrnLabelLayerBt() override;

    void SetRect(int x, int y, int width, int height);
    void OnPress(QMouseEvent *e);
    void OnMove(QMouseEvent *e);
    void OnRelease(QMouseEvent *e);

public slots:
    void onUndo() { m_core.Undo(); }
    void onRedo() { m_core.Redo(); }

protected:
    void showEvent(QShowEvent *event) override;
};
