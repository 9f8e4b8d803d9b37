#include "ZelcorThumbItem.h"

#include <QFile>
#include <QFileInfo>

ZelcorThumbItem::ZelcorThumbItem(uint64_t id, const QByteArray& path, Kind kind) : id_(id)
{
    setData(PathRole, path);
    setData(KindRole, kind);
    setData(StateRole, kind == Folder ? Decoded : Pending);
    QString name = QFileInfo(QFile::decodeName(path)).fileName();
    if (name.isEmpty())
        name = QFile::decodeName(path);
    setText(name);
    setToolTip(name);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}
