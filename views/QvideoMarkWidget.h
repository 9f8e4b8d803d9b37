// The drawing layer over a live view: keeps the marks and paints them over the image.
#pragma once

#include "BuildTraits.h"
#include "MarkDrawLayer.h"

class QvideoMarkWidget : public MarkDrawLayer
{
    Q_OBJECT
public:
    // surface: the running program's live-view values unless given.
    QvideoMarkWidget(QWidget *view, IViewGeometry *geometry, IMarkHost *host, IFrameSwitch *frames,
                     MarkSurface surface = BuildTraits::current().liveMarks);
    ~QvideoMarkWidget() override;

    void OnPress(QPoint p) { m_core.OnPress(p); }
    void OnMove(QPoint p) { m_core.OnMove(p); }
    void OnRelease(QPoint p) { m_core.OnRelease(p); }
    void Undo() { m_core.Undo(); }
    void Redo() { m_core.Redo(); }
    void SetViewMatrix(const QTransform &m, QRect imageRect) { m_core.SetViewMatrix(m, imageRect); }
    void MoveMarks(QPoint offset) { m_core.MoveMarks(offset); }
    void ZoomMarks(float factor, QPoint centre) { m_core.ZoomMarks(factor, centre); }
    void RotateMarks(int degrees, QPoint centre) { m_core.RotateMarks(degrees, centre); }
};
