#pragma once

#include <QPixmap>
#include <QString>

#include <memory>

// Picture of a path through the process-wide pixmap cache, so repaints do
// not decode the file again. A path naming no file gives a null pixmap.
// ":res/x" and ":/res/x" share one entry. GUI thread only.
QPixmap CachedPixmap(const QString &path);

// A new picture owned by the caller, or none when no file exists at the
// path (the screen-metrics loader, wrapped so ownership is explicit).
std::unique_ptr<QPixmap> LoadOwnedPixmap(const QString &path);
