/*
 * Answers for each row from its entry and, unless that is a folder or failed, from the cache at
 * the moment of asking. A thumbnail the cache lets go thus turns back into the placeholder with no
 * change to the entry. Reading goes through find, so painting does not alter which thumbnails go
 * first.
 */
#include "ZelcorThumbModel.h"

#include "ZelcorThumbCache.h"

ZelcorThumbModel::ZelcorThumbModel(const ZelcorThumbCache& cache, Icons icons, QSize tile)
    : cache_(cache), icons_(std::move(icons)), tile_(tile)
{
}

int ZelcorThumbModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : count();
}

ZelcorThumbItem::State ZelcorThumbModel::state(int row) const
{
    const ZelcorThumbItem& entry = item(row);
    if (entry.kind() == ZelcorThumbItem::Folder)
        return ZelcorThumbItem::Decoded;
    if (entry.failed())
        return ZelcorThumbItem::Failed;
    return cache_.find(entry.key()) ? ZelcorThumbItem::Decoded : ZelcorThumbItem::Pending;
}

QVariant ZelcorThumbModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ZelcorThumbItem& entry = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return entry.name();
    case Qt::DecorationRole:
        if (entry.kind() == ZelcorThumbItem::Folder)
            return icons_.folder;
        if (entry.failed())
            return entry.kind() == ZelcorThumbItem::Picture ? icons_.broken : icons_.file;
        if (const QIcon* thumbnail = cache_.find(entry.key()))
            return *thumbnail;
        return icons_.placeholder;
    case Qt::SizeHintRole:
        return tile_;
    case ZelcorThumbItem::PathRole:
        return entry.path();
    case ZelcorThumbItem::KindRole:
        return int(entry.kind());
    case ZelcorThumbItem::StateRole:
        return int(state(index.row()));
    default:
        return {};
    }
}

Qt::ItemFlags ZelcorThumbModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ZelcorThumbModel::append(ZelcorThumbItem item)
{
    // First and last new row are both the current count: with 5 entries, row 5 is inserted.
    beginInsertRows({}, count(), count());
    items_.push_back(std::move(item));
    endInsertRows();
}

void ZelcorThumbModel::clear()
{
    beginResetModel();
    // Swapping with an empty vector gives the storage back too, which the vector's own clear()
    // would keep.
    std::vector<ZelcorThumbItem>().swap(items_);
    endResetModel();
}

void ZelcorThumbModel::changed(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}
