// The drawing layer over the whole screen: a top-level window that keeps and paints the
// marks and lets every click through to the windows below.
#pragma once

#include "MarkLayerCore.h"

#include <QWidget>

class IMarkHost;
class QMouseEvent;

class QFullScrnLabelLayerBt : public QWidget
{
    Q_OBJECT
public:
    QFullScrnLabelLayerBt(QWidget *parent, IMarkHost *host);
    ~QFullScrnLabelLayerBt() override;

    void SetRect(int x, int y, int width, int height);
    void SetMarkType(int type) { m_core.SetMarkType(type); }
    void OnPress(QMouseEvent *e);
    void OnMove(QMouseEvent *e);
    void OnRelease(QMouseEvent *e);
    void AddMark(int type, const QString &text, bool flash) { m_core.AddMark(type, text, flash); }
    void FinishTextEdit() { m_core.FinishTextEdit(); }
    void ClearMarks() { m_core.ClearMarks(); }
    void PurgeHiddenMarks() { m_core.PurgeHiddenMarks(); }
    QRectF GetPaintRect() const { return m_core.GetPaintRect(); }
    void AbortPress() { m_core.AbortPress(); }
    MarkLayerCore &Core() { return m_core; }

public slots:
    void onUndo() { m_core.Undo(); }
    void onRedo() { m_core.Redo(); }
    void timerDoneMark() { m_core.timerDoneMark(); }
    void timerFlashPenDone() { m_core.timerFlashPenDone(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    IMarkHost *m_host;
    MarkLayerCore m_core;
};
