#pragma once

#include <QByteArray>
#include <QHashFunctions>

#include <sys/stat.h>

// The file a thumbnail is made of: the path exactly as it was added and what the file system said
// of the file then. A file written again or another file put under the same name is another key,
// so a thumbnail kept for a key never shows what the file no longer holds.
struct ZelcorThumbKey {
    QByteArray path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    static ZelcorThumbKey of(const QByteArray& path, const struct stat& info)
    {
        return {path, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    bool operator==(const ZelcorThumbKey&) const = default;
};

inline size_t qHash(const ZelcorThumbKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.inode, key.modifiedNs, key.size);
}
