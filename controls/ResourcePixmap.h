#pragma once

#include <QPixmap>
#include <QString>

// Picture of a path through the process-wide pixmap cache, so repaints do
// not decode the file again. A path naming no file gives a null pixmap.
// ":res/x" and ":/res/x" share one entry. GUI thread only.
QPixmap CachedPixmap(const QString &path);
