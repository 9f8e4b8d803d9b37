// What the drawing layers over the live view and over the screen share: the widget that
// carries the mark core, paints it and shows or hides its text box with itself.
#pragma once

#include "MarkLayerCore.h"

#include <QWidget>

class IFrameSwitch;
class IMarkHost;
class IViewGeometry;

class MarkDrawLayer : public QWidget
{
    Q_OBJECT
public:
    ~MarkDrawLayer() override;

    void AddMark(int type, const QString &text, bool flash) { m_core.AddMark(type, text, flash); }
    void FinishTextEdit() { m_core.FinishTextEdit(); }
    void SetMarkType(int type) { m_core.SetMarkType(type); }
    void ClearMarks() { m_core.ClearMarks(); }
    void PurgeHiddenMarks() { m_core.PurgeHiddenMarks(); }
    QRectF GetPaintRect() const { return m_core.GetPaintRect(); }
    // Ends a press cut short by the input layer going away.
    void AbortPress() { m_core.AbortPress(); }
    MarkLayerCore &Core() { return m_core; }

public slots:
    void timerDoneMark() { m_core.timerDoneMark(); }
    void timerFlashPenDone() { m_core.timerFlashPenDone(); }

protected:
    MarkDrawLayer(QWidget *parent, MarkSurface surface, IMarkHost *host, IViewGeometry *geometry,
                  IFrameSwitch *frames);

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    IMarkHost *m_host;
    MarkLayerCore m_core;
};
