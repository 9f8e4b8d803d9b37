// The live view as the annotation layers see it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QTransform>

class IViewGeometry
{
public:
    virtual ~IViewGeometry() = default;
    // Where the image lies, before the view matrix.
    virtual QRect ImageRect() const = 0;
    virtual QTransform ViewMatrix() const = 0;
    // The pane's place on the comparison page; (0, 0) on the video page.
    virtual QPoint PaneOffset() const { return QPoint(); }
};
