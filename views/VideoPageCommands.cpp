/*
 * Builds tables that bind command ids to small handlers. A handler receives the page when its
 * command runs and calls one method on the page, its view or its host, so building a table needs
 * no page. Usb starts from the rows of Shared and adds its own, so a row changed in Shared changes
 * for the USB program too.
 */
#include "VideoPageCommands.h"

#include "CommandIds.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "VideoHost.h"

using namespace CommandIds;
using Page = QVideoWidget;

VideoCommandTable VideoPageCommands::Shared()
{
    VideoCommandTable t;
    t.Add(CommandIds::ColorMode, [](Page &p) { p.ShowColorPopup(); });
    // The global qualifier is needed: the using directive also brings in CommandIds::ColorMode,
    // and the bare name would be ambiguous. The mode is captured by value because the handler
    // outlives the loop.
    for (::ColorMode mode : kColorModes)
        t.Add(ColorModeButton(mode), [mode](Page &p) { p.SetColourMode(mode); });
    t.Add(FitWindow, [](Page &p) { p.FitView(); });
    t.Add(ActualSize, [](Page &p) { p.ShowActualSize(); });
    t.Add(RotateLeft90, [](Page &p) { p.TurnBy(-90); });
    t.Add(RotateRight90, [](Page &p) { p.TurnBy(90); });
    t.Add(RectSelect, [](Page &p) { p.ToggleSelect(); });
    t.Add(Scan, [](Page &p) { p.Snapshot(); });
    t.Add(AutoCrop, [](Page &p) { p.ToggleAutoCrop(); });
    t.Add(ZoomIn, [](Page &p) { p.GetView()->ZoomIn(); });
    t.Add(ZoomOut, [](Page &p) { p.GetView()->ZoomOut(); });
    for (int id : kToolIds)
        t.Add(id, [id](Page &p) { p.ApplyTool(id); });
    for (int id : {MarkDelete, MarkUndo, MarkRedo})
        t.Add(id, [id](Page &p) { p.MarkCommand(id); });
    return t;
}

VideoCommandTable VideoPageCommands::Usb()
{
    VideoCommandTable t = Shared();
    t.Add(VideoProperty, [](Page &p) { p.ShowPropertyPanel(); });
    t.Add(RotateAnyAngle, [](Page &p) { p.ShowProtractor(); });
    t.Add(MoreScan, [](Page &p) { p.MoreScan(); });
    t.Add(RecognScan, [](Page &p) { p.ToggleAutoScan(); });
    t.Add(Ocr, [](Page &p) { p.Recognize(); });
    t.Add(PausePreview, [](Page &p) { p.FreezeOrResume(Page::FreezeForm::ReopenDevice); });
    t.Add(HighDefinition, [](Page &p) { p.FrameSizePreset(true); });
    t.Add(HighSpeed, [](Page &p) { p.FrameSizePreset(false); });
    // This row, ZoomViewer and DesktopScan go to the host, so the page must have one by the time
    // they run.
    t.Add(Barcode, [](Page &p) { p.GetHost()->SlotBarcode(); });
    t.Add(PicMode, [](Page &p) { p.ShowPicModePopup(); });
    // The mode numbers run down as the rows go: 2, 1, 0.
    t.Add(PicVideoMode, [](Page &p) { p.ApplyPicMode(2); });
    t.Add(PicTextMode, [](Page &p) { p.ApplyPicMode(1); });
    t.Add(PicVideoTextMode, [](Page &p) { p.ApplyPicMode(0); });
    // The sign is opposite to the name: AddResolution passes -1, SubResolution 1.
    t.Add(AddResolution, [](Page &p) { p.StepPopupResolution(-1); });
    t.Add(SubResolution, [](Page &p) { p.StepPopupResolution(1); });
    t.Add(ChangeResolution, [](Page &p) { p.ShowResolutionPopup(); });
    t.Add(ZoomViewer, [](Page &p) { p.GetHost()->OpenZoomViewer(); });
    t.Add(DesktopScan, [](Page &p) { p.GetHost()->SlotDesktopScan(); });
    // The repeated-snapshot pop-up answers whichever page is up.
    t.AddOnEveryPage(MoreSnapClose, [](Page &p) { p.CloseMoreSnap(); });
    t.AddOnEveryPage(MoreSnapConfirm, [](Page &p) { p.StartRepeatedRun(); });
    return t;
}
