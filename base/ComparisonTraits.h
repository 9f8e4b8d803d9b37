#pragma once
// How the comparison page and its panes differ between the programs.
#include <climits>

struct ComparisonTraits
{
    int oneRowPanes;      // up to this many panes stand in one row; more take two rows
    int maxPanes;         // the page never holds more
    int toolbarPanes;     // panes get their own toolbar while the page holds at most this many
    int singleLayoutPanes; // the pane count of the first layout button (501)
    bool splitDialog;     // 505 opens the pane-count dialog, whose 5051/5052 act on any page
    bool translucentPage;
    bool tipOnScreen;     // the page snapshot's tip is a window above all others, centred on the
                          // screen and up until closed (else over the main window for a few seconds)
    bool scanAtViewAngle; // a pane's camera still is taken at the main window's angle (else upright)
    bool paneZoomAndDesktop; // panes serve the zoom viewer (137) and the desktop capture (138)
    bool stopsPanesOfOldCamera; // a pane left on the camera the main view switched from is emptied (SigWndStop)

    static ComparisonTraits usb() { return {3, 18, 10, 3, true, false, false, true, true, true}; }
    static ComparisonTraits wifi() { return {2, INT_MAX, INT_MAX, 1, false, true, true, false, false, false}; }
};
