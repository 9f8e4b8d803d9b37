#pragma once

#include "ComparisonTraits.h"
#include "MarkSurface.h"
#include "MessageWindowTraits.h"
#include "SettingsDialogLayout.h"
#include "ViewerTraits.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

// Which key table the settings record reads and writes.
enum class SettingsKeySet { Usb, Wifi };

// The constants in which the two programs differ. Each program's main picks one
// set once; shared code reads it through BuildTraits::current().
struct BuildTraits
{
    QString workFolderName;      // folder under the documents folder for pictures and captures
    QString appIcon;             // "tql.ico" in the program folder, or a resource path starting with ':'
    bool checkCameraAtStart;     // no camera at start: warn and end
    bool translatorAtStart;      // install Qt's translation before the main window exists
    SettingsKeySet settingsKeys;
    bool waveLinePenWidth2;      // the wave line draws with a copy of the pen set to width 2
    QStringList imageFileEndings; // the last four characters of a picture file's name, as spelt

    // Picture formats by image format index: the settings dialog's list and new files' endings.
    QStringList imageFormats{"JPG", "BMP", "PNG", "TIF", "TGA", "PCX", "RAS", "GIF"};
    SettingsDialogLayout settingsDialog = SettingsDialogLayout::usb();
    // The comparison page and its panes.
    ComparisonTraits comparison = ComparisonTraits::usb();
    // The notice, the zoom tip and the progress dialog.
    MessageWindowTraits messageWindows = MessageWindowTraits::usb();
    // The full-screen picture viewer.
    ViewerTraits viewer = ViewerTraits::usb();

    // Annotation: the surfaces over the live view and over the screen.
    MarkSurface liveMarks = MarkSurface::LiveView();
    MarkSurface screenMarks = MarkSurface::Screen();
    // Pixels (not scaled) added to the palette's pop-up x at construction and at each placement.
    int markPopupShiftAtStart = 0;
    int markPopupShiftPlaced = 100;
    // The palette's collapse handle shows the picture of its state (else the first one stays).
    bool markHandleFollowsState = false;
    // The line style and width pop-ups close when the pointer leaves them.
    bool linePopupClosesOnLeave = true;
    // The screen annotation window serves the toolbar with the Wi-Fi program's table.
    bool screenMarkWifiTable = false;

    // The main window and its page switcher.
    bool bindComparisonPane = false; // comparison frames go to the first active pane, which stays bound
    bool penAlphaApplies = false;  // the opacity pop-up reaches the pens (the laser line stays opaque)
    bool wholeDegreeAngle = false; // the view angle is kept in whole degrees
    bool captionedBoxes = false;   // boxes titled "STRING_TITLE" with one "STRING_MakeSure" button
    QColor switcherBackground;     // painted under the pages; invalid: nothing
    // The screen-recording frame.
    bool recordFrameOnTop = true;
    bool logFailedRecordPrepare = true;

    static BuildTraits usb();
    static BuildTraits wifi();

    // The traits of the running program; usb() until a program sets its own.
    static const BuildTraits &current();
    static void setCurrent(const BuildTraits &traits);

    // Tests: makes `traits` current for the guard's lifetime, then restores the previous set.
    class TestGuard
    {
    public:
        explicit TestGuard(const BuildTraits &traits);
        ~TestGuard();
        TestGuard(const TestGuard &) = delete;
        TestGuard &operator=(const TestGuard &) = delete;

    private:
        std::unique_ptr<BuildTraits> m_previous;
    };
};
