#pragma once

#include "ZelcorThumbKey.h"

#include <QHash>
#include <QIcon>

#include <list>

// The thumbnails the view keeps, within a fixed budget of bytes whatever the folder holds: past
// the budget the one used longest ago goes. Kept by file (ZelcorThumbKey), so a folder listed
// again finds the thumbnails it still has. GUI thread only.
class ZelcorThumbCache {
public:
    explicit ZelcorThumbCache(qint64 budgetBytes) : budget_(budgetBytes) {}
    ZelcorThumbCache(const ZelcorThumbCache&) = delete;
    ZelcorThumbCache& operator=(const ZelcorThumbCache&) = delete;

    // The thumbnail kept for key, or null; looking does not count as a use.
    const QIcon* find(const ZelcorThumbKey& key) const;
    // Marks key's thumbnail as used now; false when none is kept.
    bool use(const ZelcorThumbKey& key);
    // Keeps icon, whose pixels take bytes, as used now; the ones used longest ago go while the
    // budget is exceeded (never the one just kept).
    void insert(const ZelcorThumbKey& key, const QIcon& icon, qint64 bytes);

    qint64 bytes() const { return bytes_; }
    int count() const { return int(index_.size()); }
    qint64 budget() const { return budget_; }

private:
    struct Entry {
        ZelcorThumbKey key;
        QIcon icon;
        qint64 bytes;
    };
    // Used last first.
    std::list<Entry> order_;
    QHash<ZelcorThumbKey, std::list<Entry>::iterator> index_;
    const qint64 budget_;
    qint64 bytes_ = 0;
};
