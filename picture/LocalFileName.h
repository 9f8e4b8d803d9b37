#pragma once
// The names of files as the file system holds them (bytes, UTF-8 as a rule) and as the programs
// show and pass them (QString), without losing a name that is not valid UTF-8 (a picture copied
// from an old camera or another system): every byte outside a valid sequence stands as a lone
// surrogate U+DC80..U+DCFF, which no valid name gives, and goes back to that byte. Qt's own
// conversion would turn such a byte into U+FFFD, and its folder listings leave the name out.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stop_token>

class LocalFileName {
public:
    static QString decode(const QByteArray &bytes);
    static QByteArray encode(const QString &name);

    // The names in a folder, as decode() gives them: neither links nor hidden names (a dot
    // first), nor anything but folders and regular files; sorted by name as QDir::Name sorts,
    // folders first when asked. Empty when the folder cannot be read, or when stop was asked for
    // before the listing ended (a folder of many files takes a while).
    enum class Kinds { Files, FoldersAndFiles };
    static QStringList entries(const QString &folder, Kinds kinds, Qt::CaseSensitivity sorting, bool foldersFirst,
                               std::stop_token stop = {});
    // A folder is at path (links followed).
    static bool isFolder(const QString &path);
};
