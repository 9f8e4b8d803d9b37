#include "ZelcorThumbItem.h"

#include <QFile>
#include <QFileInfo>

QString ZelcorThumbItem::name() const
{
    const QString whole = QFile::decodeName(key_.path);
    const QString name = QFileInfo(whole).fileName();
    return name.isEmpty() ? whole : name;
}
