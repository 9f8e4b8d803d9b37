#pragma once

#include <QString>

// A folder only its owner can enter: ours, a real folder (no symbolic link) and closed to
// group and others. Locks and scratch files go only into such folders, so another account
// on the machine can neither plant nor read them.
class PrivateFolder
{
public:
    // True when `path` is such a folder now.
    static bool IsPrivate(const QString &path);
    // Makes `path` (and missing parents) when absent and closes a folder of ours that is
    // open to others. False when it is not ours, not a folder or cannot be made.
    static bool Ensure(const QString &path);
};
