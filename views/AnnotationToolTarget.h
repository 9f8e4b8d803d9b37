#pragma once

#include "AnnotationTool.h"

class QCursor;

// A surface the annotation toolbar's tool buttons act on: the video page, a comparison
// pane or the screen layers. ApplyAnnotationTool sets what AnnotationTool's row gives for
// the surface, in one order for all three.
class AnnotationToolTarget
{
public:
    virtual ~AnnotationToolTarget() = default;

    // False when the id is no tool button this surface serves; nothing is changed then.
    bool ApplyAnnotationTool(int buttonId);
    // The same with a row the surface has adapted.
    bool ApplyAnnotationTool(const AnnotationTool &tool);

protected:
    virtual AnnotationTool::Surface ToolSurface() const = 0;
    virtual void FinishText() = 0;
    // The screen layers have no view mode.
    virtual void SetViewMode(ViewMode) {}
    virtual void SetToolType(int toolType) = 0;
    // The mark type of the current tool; AnnotationTool::KeepMark when there is none to ask.
    virtual int CurrentToolMarkType() const = 0;
    virtual void SetMarkType(int type) = 0;
    virtual void SetToolCursor(const QCursor &cursor) = 0;
    virtual int EraserDiameter() const = 0;
};
