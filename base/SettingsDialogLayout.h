#pragma once
// Where the settings dialog puts its parts, per program: group and control rectangles in
// their parents' pixels (not scaled), and the rows only one program offers.
#include <QPoint>
#include <QRect>

struct SettingsDialogLayout
{
    QRect formatGroup;
    QRect formatLabel;
    QRect formatCombo;   // in the format group
    QRect folderGroup;
    QRect colourGroup;
    QRect ocrGroup;
    QRect compressionGroup;
    QPoint audioGroup;   // 340 wide, as high as its radios need
    bool behaviourRows;  // the stop-preview and scan-tip rows
    bool folderAlsoCapturePath; // a chosen folder is the capture folder too
    bool colourDialogOnSettings; // the colour dialog opens over the settings dialog (else unparented)

    static SettingsDialogLayout usb();
    static SettingsDialogLayout wifi();
};
