#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

// The repeated-snapshot pop-up as the video page uses it: two text boxes
// (count and interval in seconds) and its visibility.
class MoreSnapPopup
{
public:
    virtual ~MoreSnapPopup() = default;
    virtual bool IsShown() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual QString CountText() const = 0;
    virtual QString IntervalText() const = 0;
    virtual QSize Size() const = 0;
    virtual void MoveTo(QPoint topLeft) = 0;
};
