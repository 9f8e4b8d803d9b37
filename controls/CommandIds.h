#pragma once

// Command ids carried by toolbar buttons (the uID attribute of the layout
// files). A uID means the same command wherever it appears; the receiver
// depends on the toolbar that sends it.

#include "ColorMode.h"

#include <array>
#include <optional>

namespace CommandIds {

// Entries made from XML comments; nothing acts on them.
inline constexpr int None = 0;

// Navigation wheel.
inline constexpr int NavVideo = 400;
inline constexpr int NavContrast = 401;
inline constexpr int NavScan = 402;
inline constexpr int NavMenu = 403;
inline constexpr int NavDesktop = 404;
inline constexpr int NavFile = 405;
inline constexpr int NavExit = 406;

// Video-page bottom toolbar (several are shared with the comparison bar).
inline constexpr int VideoProperty = 10;
inline constexpr int ColorMode = 20;
inline constexpr int FitWindow = 30;
inline constexpr int ActualSize = 31;
inline constexpr int RotateLeft90 = 40;
inline constexpr int RotateRight90 = 41;
inline constexpr int RotateAnyAngle = 42;
inline constexpr int RectSelect = 50;
inline constexpr int Scan = 60;
inline constexpr int AutoCrop = 70;
inline constexpr int Ocr = 80;
inline constexpr int PausePreview = 90;
inline constexpr int Move = 91;
inline constexpr int HighDefinition = 92;
inline constexpr int HighSpeed = 93;
inline constexpr int PicMode = 100;
inline constexpr int ZoomIn = 110;
inline constexpr int ZoomOut = 112;
inline constexpr int ChangeResolution = 115;

// Colour-mode pop-up.
inline constexpr int TrueColor = 21;
inline constexpr int ReverseColor = 22;
inline constexpr int GrayScale = 23;
inline constexpr int BlackAndWhite = 24;

// Scan pop-up.
inline constexpr int ScanOnce = 61;
inline constexpr int MoreScan = 62;
inline constexpr int RecognScan = 63;

// Picture-mode pop-up.
inline constexpr int PicVideoMode = 101;
inline constexpr int PicTextMode = 102;
inline constexpr int PicVideoTextMode = 103;

// Camera property panel.
inline constexpr int PropertyReset = 104;

// Resolution pop-up.
inline constexpr int AddResolution = 113;
inline constexpr int SubResolution = 114;

// Annotation palette.
inline constexpr int MarkSelect = 121;
inline constexpr int MarkPen1 = 122;
inline constexpr int MarkPen2 = 123;
inline constexpr int MarkPen3 = 124;
inline constexpr int MarkLaserLine = 125;
inline constexpr int MarkEraser = 126;
inline constexpr int MarkShape = 127;
inline constexpr int MarkText = 128;
inline constexpr int MarkColor = 129;
inline constexpr int MarkOpacity = 130;
inline constexpr int MarkLineType = 131;
inline constexpr int MarkLineWidth = 132;
inline constexpr int MarkCurtain = 133;
inline constexpr int MarkDelete = 134;
inline constexpr int MarkUndo = 135;
inline constexpr int MarkRedo = 136;

// Shape pop-up (inside the shape button).
inline constexpr int ShapeEllipse = 201;
inline constexpr int ShapeRectangle = 202;
inline constexpr int ShapeTriangle = 203;
inline constexpr int ShapeStar = 204;
inline constexpr int ShapeHighlight = 205;

// Line styles (inside the line-type button; read by nothing).
inline constexpr int LineArrow = 211;
inline constexpr int LineStraight = 212;
inline constexpr int LineDash = 213;
inline constexpr int LineWave = 214;
inline constexpr int LineCurve = 215;

// Comparison toolbar and pane toolbar.
inline constexpr int ScanToCompare = 301;
inline constexpr int OpenPicture = 302;
inline constexpr int OpenVideo = 303;
inline constexpr int Lock = 304;
inline constexpr int SplitThree = 501;
inline constexpr int SplitTwo = 502;
inline constexpr int SplitFour = 504;
inline constexpr int SplitDefined = 505;
inline constexpr int Import = 506;
inline constexpr int DeletePane = 507;
inline constexpr int ToolbarCollapsed = 901;
inline constexpr int ToolbarExpanded = 902;

// Served by the pages, though no shipped toolbar sends them.
inline constexpr int Barcode = 99;
inline constexpr int ZoomViewer = 137;
inline constexpr int DesktopScan = 138;
inline constexpr int SplitReserved = 503; // a split-layout slot between two and four

// Timed multi-snapshot pop-up.
inline constexpr int MoreSnapClose = 621;
inline constexpr int MoreSnapConfirm = 622;

// Split-count dialog.
inline constexpr int SplitDefinedClose = 5051;
inline constexpr int SplitDefinedConfirm = 5052;

// Assistant camera window.
inline constexpr int AssistClose = 1000;
inline constexpr int AssistRotateLeft90 = 1001;
inline constexpr int AssistRotateRight90 = 1002;
inline constexpr int AssistScan = 1003;
inline constexpr int AssistRecord = 1004;
inline constexpr int AssistSetting = 1005;

// Wi-Fi panel (the Wi-Fi program's layout only).
inline constexpr int WifiSendName = 1060;
inline constexpr int WifiSendPass = 1061;
inline constexpr int WifiClose = 1062;
inline constexpr int WifiRemovePass = 1063;
inline constexpr int WifiReboot = 1064;

inline constexpr std::array kAll = {
    None, NavVideo, NavContrast, NavScan, NavMenu, NavDesktop, NavFile, NavExit,
    VideoProperty, ColorMode, FitWindow, ActualSize, RotateLeft90, RotateRight90,
    RotateAnyAngle, RectSelect, Scan, AutoCrop, Ocr, PausePreview, Move,
    HighDefinition, HighSpeed, PicMode, ZoomIn, ZoomOut, ChangeResolution,
    TrueColor, ReverseColor, GrayScale, BlackAndWhite, ScanOnce, MoreScan, RecognScan,
    PicVideoMode, PicTextMode, PicVideoTextMode, PropertyReset, AddResolution,
    SubResolution, MarkSelect, MarkPen1, MarkPen2, MarkPen3, MarkLaserLine,
    MarkEraser, MarkShape, MarkText, MarkColor, MarkOpacity, MarkLineType,
    MarkLineWidth, MarkCurtain, MarkDelete, MarkUndo, MarkRedo, ShapeEllipse,
    ShapeRectangle, ShapeTriangle, ShapeStar, ShapeHighlight, LineArrow,
    LineStraight, LineDash, LineWave, LineCurve, ScanToCompare, OpenPicture,
    OpenVideo, Lock, SplitThree, SplitTwo, SplitFour, SplitDefined, Import,
    DeletePane, ToolbarCollapsed, ToolbarExpanded, Barcode, ZoomViewer, DesktopScan,
    SplitReserved, MoreSnapClose, MoreSnapConfirm,
    SplitDefinedClose, SplitDefinedConfirm, AssistClose, AssistRotateLeft90,
    AssistRotateRight90, AssistScan, AssistRecord, AssistSetting,
    WifiSendName, WifiSendPass, WifiClose, WifiRemovePass, WifiReboot,
};

// Buttons of the panels in WidgetButtons.xml, a feature the programs do not
// build. Nothing reads those panels, so their overlap with the assistant
// window's ids (1001-1005) reaches no receiver.
namespace Panel {
inline constexpr int OmrFirst = 1001, OmrLast = 1006;
inline constexpr int StudentFirst = 1011, StudentLast = 1017;
inline constexpr int PrintCardFirst = 1021, PrintCardLast = 1025;
inline constexpr int CreateTestFirst = 1031, CreateTestLast = 1039;
inline constexpr int ScannerFirst = 1041, ScannerLast = 1043;
inline constexpr int ProofreadFirst = 1044, ProofreadLast = 1046;
inline constexpr int ResultFirst = 1051, ResultLast = 1054;
inline constexpr int AddClassFirst = 1071, AddClassLast = 1073;
inline constexpr int ScannerRightAnswer = 1081;
inline constexpr int ProofreadRightAnswer = 1082;
inline constexpr int AddFieldFirst = 1091, AddFieldLast = 1092;

inline constexpr std::array kRanges = {
    std::array{OmrFirst, OmrLast}, std::array{StudentFirst, StudentLast},
    std::array{PrintCardFirst, PrintCardLast}, std::array{CreateTestFirst, CreateTestLast},
    std::array{ScannerFirst, ScannerLast}, std::array{ProofreadFirst, ProofreadLast},
    std::array{ResultFirst, ResultLast}, std::array{AddClassFirst, AddClassLast},
    std::array{ScannerRightAnswer, ScannerRightAnswer},
    std::array{ProofreadRightAnswer, ProofreadRightAnswer},
    std::array{AddFieldFirst, AddFieldLast},
};
} // namespace Panel

// The colour-mode buttons, in the modes' order (kColorModes). The ids are the layouts'.
inline constexpr std::array kColorModeButtons = {TrueColor, ReverseColor, GrayScale, BlackAndWhite};

constexpr int ColorModeButton(::ColorMode mode)
{
    return kColorModeButtons[size_t(ColorModeIndex(mode))];
}

// The mode a colour-mode button selects; none for any other id.
constexpr std::optional<::ColorMode> ColorModeOfButton(int uID)
{
    for (::ColorMode mode : kColorModes)
        if (ColorModeButton(mode) == uID)
            return mode;
    return std::nullopt;
}

// True for an id named above (either list).
constexpr bool IsKnown(int uID)
{
    for (int id : kAll)
        if (id == uID)
            return true;
    for (const auto &r : Panel::kRanges)
        if (uID >= r[0] && uID <= r[1])
            return true;
    return false;
}

} // namespace CommandIds
