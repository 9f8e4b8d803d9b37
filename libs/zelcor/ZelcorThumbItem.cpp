#include "ZelcorThumbItem.h"

#include <QFile>

QString ZelcorThumbItem::name() const
{
    // Asked for at every paint of the entry: the bytes after the last slash, decoded, and no more
    // work than that.
    const QByteArray& path = key_.path;
    const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    return name.isEmpty() ? QFile::decodeName(path) : name;
}
