/*
 * Looks pictures up in the pixmap cache first and decodes the file only on a miss.
 */
#include "ResourcePixmap.h"

#include <QFile>
#include <QPixmapCache>

QPixmap CachedPixmap(const QString &path)
{
    QString key = path;
    if (key.startsWith(QLatin1Char(':')) && !key.startsWith(QLatin1String(":/")))
        key.insert(1, QLatin1Char('/'));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    if (!QFile::exists(key))
        return {};
    pm = QPixmap(key);
    // A picture that did not decode is not stored, so the next call tries the file again.
    if (!pm.isNull())
        QPixmapCache::insert(key, pm);
    return pm;
}
