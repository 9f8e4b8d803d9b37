#pragma once
// How the full-screen picture viewer differs between the programs.
#include <QSize>
#include <QStringList>

struct ViewerTraits
{
    bool splitMode;       // tiles and recombination, with their panel and icons
    bool wholeScreen;     // the viewer covers the whole screen (else the work area)
    // Until the first setViewRect: a hand's side and the panel's size (a side of 0: a tenth of
    // the width and 415 x 120, as setViewRect lays them out).
    int startHandSide;
    QSize startPanel;
    bool toastOnViewer;   // the notice is the viewer's child (else the main window's)
    bool barsOnTop;       // the panel and the hands stay on top
    // The panel's icons by row, each a key word of the panel's tool table.
    QList<QStringList> panelRows;

    static ViewerTraits usb()
    {
        return {true, false, 0, QSize(415, 120), false, false,
                {{"切", "重组", "二", "去", "浮", "噪", "纠"}, {"左", "右", "锐", "柔", "撤销", "重做", "存"}}};
    }
    static ViewerTraits wifi()
    {
        return {false, true, 140, QSize(360, 120), true, true,
                {{"二", "去", "浮", "噪", "纠", "锐"}, {"柔", "左", "右", "撤销", "重做", "存"}}};
    }
};
