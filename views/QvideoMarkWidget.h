// The drawing layer over a live view: keeps the marks and paints them over the image.
#pragma once

#include "MarkLayerCore.h"

#include <QWidget>

class IFrameSwitch;
class IMarkHost;
class IViewGeometry;

class QvideoMarkWidget : public QWidget
{
    Q_OBJECT
public:
    // surface defaults to the live view's; the Wi-Fi program passes its own values.
    QvideoMarkWidget(QWidget *view, IViewGeometry *geometry, IMarkHost *host, IFrameSwitch *frames,
                     MarkSurface surface = MarkSurface::LiveView());
    ~QvideoMarkWidget() override;

    void OnPress(QPoint p) { m_core.OnPress(p); }
    void OnMove(QPoint p) { m_core.OnMove(p); }
    void OnRelease(QPoint p) { m_core.OnRelease(p); }
    void AddMark(int type, const QString &text, bool flash) { m_core.AddMark(type, text, flash); }
    void FinishTextEdit() { m_core.FinishTextEdit(); }
    void SetMarkType(int type) { m_core.SetMarkType(type); }
    void Undo() { m_core.Undo(); }
    void Redo() { m_core.Redo(); }
    void ClearMarks() { m_core.ClearMarks(); }
    void PurgeHiddenMarks() { m_core.PurgeHiddenMarks(); }
    void SetViewMatrix(const QTransform &m, QRect imageRect) { m_core.SetViewMatrix(m, imageRect); }
    void MoveMarks(QPoint offset) { m_core.MoveMarks(offset); }
    void ZoomMarks(float factor, QPoint centre) { m_core.ZoomMarks(factor, centre); }
    void RotateMarks(int degrees, QPoint centre) { m_core.RotateMarks(degrees, centre); }
    QRectF GetPaintRect() const { return m_core.GetPaintRect(); }
    // Ends a press cut short by the input layer going away.
    void AbortPress() { m_core.AbortPress(); }
    MarkLayerCore &Core() { return m_core; }

public slots:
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
