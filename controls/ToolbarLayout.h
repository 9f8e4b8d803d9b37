#pragma once

// The one reader of the toolbar layout files: sections are taken by their
// position among the root's child nodes, and every child node of a section
// (comments included) is one entry.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace ToolbarLayout {

inline const QString kToolBarsPath = QStringLiteral(":/res/UI/resource/UI/ToolBars.xml");
inline const QString kMarkToolBarPath = QStringLiteral(":/res/UI/resource/UI/MarkToolBar.xml");
inline const QString kWidgetButtonsPath = QStringLiteral(":/res/UI/resource/UI/WidgetButtons.xml");
inline const QString kImageDir = QStringLiteral(":res/UI/resource/UI/image/");

struct Entry
{
    QString caption;
    int uID = 0;
    int x = 0, y = 0, w = 0, h = 0;
    QString picN, picDn, picOver, picDis; // full resource paths
    int show = 0;
    bool isElement = false; // false for a comment or other non-element node
};

enum class Nesting {
    Direct,    // the section's child nodes are the entries
    InWindows, // the section holds Window elements whose child nodes are the entries
};

// Positions and sizes lie in the 1024 x 768 design space; a layout number beyond this
// bound (or no number) is cut to it, so no scaled product can overflow.
constexpr int kMaxCoordinate = 8192;
int Coordinate(const QString &text);

// Entries of the section at `position` under every element named `rootName`,
// in document order. nullopt when the file cannot be opened or does not
// parse (with a log line); an empty list when the section does not exist.
std::optional<QList<Entry>> ReadSection(const QString &path, const QString &rootName,
                                        int position, Nesting nesting);

// Entries made from the children of the node at `position` under every
// `Window` element (the shape choices inside a palette button).
std::optional<QList<Entry>> ReadWindowChild(const QString &path, int position);

// Entries of every Window element of a palette file.
std::optional<QList<Entry>> ReadWindows(const QString &path);

// Button rectangles, one rule per family of readers (s: the UI scale factor;
// every product truncated toward zero).
QRect WheelRect(QRect area, double s, const Entry &e);
QRect BottomBarRect(QRect area, double s, const Entry &e, int buttonTop);
QRect PlainRect(QRect area, double s, const Entry &e);       // pane bar, dialogs, assistant
QRect PopupRect(QRect area, double s, const Entry &e);       // scan, picture mode, property, resolution
QRect AreaPopupRect(QRect area, double s, const Entry &e);   // colour modes, shapes
QRect PaletteRect(QRect area, double s, const Entry &e, int frameWidth);

// Whether the bottom toolbar adds the entry at position k of its Window.
bool BottomBarKeeps(int k, const Entry &e, int outputType, bool presetHeld);
QList<Entry> FilterBottomBar(const QList<Entry> &entries, int outputType, bool presetHeld);

} // namespace ToolbarLayout
