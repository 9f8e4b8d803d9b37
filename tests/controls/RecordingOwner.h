#pragma once

// An owner of every kind of windowless control that records each callback
// as a short line, so tests can check which calls came and in what order.

#include "IBtEvent.h"
#include "ISliderEvent.h"
#include "ITextEvent.h"

#include <QPixmap>
#include <QStringList>

#include <functional>

class RecordingOwner : public IBtEvent, public ISliderEvent, public ITextEvent
{
public:
    QStringList calls;
    QPixmap *normalBk = nullptr;
    QPixmap *overBk = nullptr;
    QPixmap *downBk = nullptr;
    QPixmap *disBk = nullptr;
    std::function<void(int)> onState; // optional state rules of the owner
    std::function<void(int)> onFocusUpdate;

    void OnRepaint() override { calls << QStringLiteral("repaint"); }
    void OnBtState(int uID) override
    {
        calls << QStringLiteral("state %1").arg(uID);
        if (onState)
            onState(uID);
    }
    void OnBtClick(int uID) override { calls << QStringLiteral("click %1").arg(uID); }
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override
    {
        calls << QStringLiteral("tip %1 %2 %3,%4").arg(uID).arg(caption).arg(pos.x()).arg(pos.y());
    }
    QPixmap *GetNormalBkPic(int) override { return normalBk; }
    QPixmap *GetOverBkPic(int) override { return overBk; }
    QPixmap *GetDownBkPic(int) override { return downBk; }
    QPixmap *GetDisBkPic(int) override { return disBk; }
    void OnSliderRelease() override { calls << QStringLiteral("release"); }
    void OnTextChanged(int id, QString text) override
    {
        calls << QStringLiteral("text %1 '%2'").arg(id).arg(text);
    }
    void OnTextFocus(int id) override { calls << QStringLiteral("focus %1").arg(id); }
    void OnTextFocusUpdate(int id) override
    {
        calls << QStringLiteral("focusupdate %1").arg(id);
        if (onFocusUpdate)
            onFocusUpdate(id);
    }
};
