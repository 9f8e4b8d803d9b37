#pragma once
// ImageMagick arguments that cut a page out of a picture by its four corners
// ("x,y x,y x,y x,y", clockwise from top-left) and pull it to a rectangle, as
// one straightens a page by hand. Empty for anything but four corners.
#include <QString>
#include <QStringList>

class PageCorners {
public:
    static QStringList straighteningArgs(const QString &corners);
};
