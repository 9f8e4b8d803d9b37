/*
 * Pairs a list in order of use with a hash of iterators into it, so lookup, marking as used and
 * eviction need no search through the list.
 */
#include "ZelcorThumbCache.h"

const QIcon* ZelcorThumbCache::find(const ZelcorThumbKey& key) const
{
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &it.value()->icon;
}

bool ZelcorThumbCache::use(const ZelcorThumbKey& key)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return false;
    // Splicing moves the node itself, so the iterator held in the index stays valid.
    order_.splice(order_.begin(), order_, it.value());
    return true;
}

void ZelcorThumbCache::insert(const ZelcorThumbKey& key, const QIcon& icon, qint64 bytes)
{
    if (const auto it = index_.constFind(key); it != index_.constEnd()) {
        bytes_ -= it.value()->bytes;
        order_.erase(it.value());
        index_.erase(it);
    }
    order_.push_front({key, icon, bytes});
    index_.insert(key, order_.begin());
    bytes_ += bytes;
    // With a budget of 100, keeping 60 and then 70 drops the first; a lone 150 stays.
    while (bytes_ > budget_ && order_.size() > 1) {
        bytes_ -= order_.back().bytes;
        index_.remove(order_.back().key);
        order_.pop_back();
    }
}
