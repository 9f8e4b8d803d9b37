#pragma once
// Saves the desktop, without the strips the wheel and the bars take at its right and bottom
// edges, as a picture. GUI thread.
#include <functional>

class QString;
class QWidget;

class DesktopCapture
{
public:
    // `newName` gives the file's name once there is a picture; the file's format follows its
    // extension. False when nothing was grabbed (logged) or the file could not be written
    // (logged and told in a box over `parent`).
    static bool Save(const std::function<QString()> &newName, QWidget *parent);
};
