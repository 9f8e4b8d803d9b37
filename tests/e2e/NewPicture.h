#pragma once
// Waiting for the picture a snapshot saves.
#include "E2EHelpers.h"

#include <QImageReader>

namespace e2e {

// A readable picture under root that is not in before, waited for up to bound; empty when none came.
inline QString NewPicture(const QString &root, const QStringList &before, std::chrono::milliseconds bound)
{
    QString saved;
    Poll(
        [&] {
            for (const QString &f : Pictures(root))
                if (!before.contains(f) && QImageReader(f).canRead())
                    saved = f;
            return !saved.isEmpty();
        },
        bound);
    return saved;
}

} // namespace e2e
