#pragma once
// How the small message windows are built in each program.
#include <QSize>

struct MessageWindowTraits
{
    // The self-hiding notice: on top; its timer runs from construction (each tick hides it)
    // rather than from each show; a new text centres it on the desktop (else on its owner).
    bool noticeOnTop;
    bool noticeTimerFromConstruction;
    bool noticeTextCentresOnDesktop;
    QSize zoomTipSize; // the live view's zoom tip
    // The recognition progress dialog: on top, with its own fixed text, left where it is made.
    bool progressOnTop;
    bool progressFixedText;
    bool progressCentred;

    static MessageWindowTraits usb() { return {false, false, false, QSize(250, 80), false, false, true}; }
    static MessageWindowTraits wifi() { return {true, true, true, QSize(200, 80), true, true, false}; }
};
