#pragma once

#include <QPoint>
#include <QRect>
#include <QTransform>

// The annotation layers over a live view, as the view and its page drive them.
class VideoMarkLayer
{
public:
    virtual ~VideoMarkLayer() = default;
    virtual void SetViewMatrix(const QTransform &matrix, QRect imageRect) = 0;
    virtual void ZoomMarks(float factor, QPoint centre) = 0;
    virtual void RotateMarks(int degrees, QPoint centre) = 0;
    virtual void MoveMarks(QPoint delta) = 0;
    virtual void ClearMarks() = 0;
    virtual void FinishTextEdit() = 0;
    // Closes the open text entry without committing its text.
    virtual void HideTextEdit() = 0;
    virtual void SetMarkType(int type) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Mode 1 shows the input layer; the others hide it.
    virtual void SetInputVisible(bool on) = 0;
};
