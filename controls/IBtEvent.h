#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

// Callbacks of windowless buttons to the widget that owns them. Every
// operation has an empty default, so an owner overrides only what it needs.
class IBtEvent
{
public:
    virtual void OnRepaint() {}
    virtual void OnBtState(int uID) {}
    virtual void OnBtClick(int uID) {}
    virtual void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) {}
    // Backgrounds drawn under a button that lacks its own picture for the
    // state; the owner keeps them, null draws nothing.
    virtual QPixmap *GetNormalBkPic(int index) { return nullptr; }
    virtual QPixmap *GetOverBkPic(int index) { return nullptr; }
    virtual QPixmap *GetDownBkPic(int index) { return nullptr; }
    virtual QPixmap *GetDisBkPic(int index) { return nullptr; }

protected:
    ~IBtEvent() = default;
};
