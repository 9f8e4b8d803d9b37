#pragma once

#include "ZelcorThumbItem.h"

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

class ZelcorThumbCache;

// The view's entries, one per added path in the order added, and what each shows: its name, and
// its thumbnail while the cache keeps one, else a placeholder saying what it is and how far it
// got. An entry costs its path and a few numbers, so a folder of any size can be listed.
// GUI thread only.
class ZelcorThumbModel : public QAbstractListModel {
public:
    struct Icons {
        QIcon placeholder; // a picture still to come
        QIcon broken;      // a picture that did not decode
        QIcon folder;
        QIcon file;        // no picture
    };

    // Every entry is tile in size, whatever it shows.
    ZelcorThumbModel(const ZelcorThumbCache& cache, Icons icons, QSize tile);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void append(ZelcorThumbItem item);
    void clear();
    // Tells the views that row shows something else now.
    void changed(int row);

    int count() const { return int(items_.size()); }
    ZelcorThumbItem& item(int row) { return items_[size_t(row)]; }
    const ZelcorThumbItem& item(int row) const { return items_[size_t(row)]; }
    ZelcorThumbItem::State state(int row) const;

private:
    const ZelcorThumbCache& cache_;
    const Icons icons_;
    const QSize tile_;
    std::vector<ZelcorThumbItem> items_;
};
