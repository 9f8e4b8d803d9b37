/*
 * Builds file names: one function completes a typed name from the dialog's filter, the other
 * counts up until a name is free.
 */
#include "AssistFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace AssistFileNames {

QString WithFilterExtension(const QString &name, const QString &filter)
{
    // Fits extensions of three letters. The comparison is case-sensitive: "clip.MP4" with
    // "(*.mp4)" becomes "clip.MP4.mp4".
    const QString ext = filter.right(5).left(4);
    if ((name.size() > 4 && name.right(4) != ext) || name.size() < 4)
        return name + ext;
    return name;
}

QString UniqueSnapshotName(const QString &folder, const QDateTime &now, const QString &ext,
                           const QString &taken)
{
    const QString stem = QDir(folder).filePath(now.toString(QStringLiteral("yyyy-MM-dd_hhmmss")));
    for (int n = 0;; ++n) {
        // Three digits are a minimum: 7 gives "_007", 1000 gives "_1000".
        const QString name = (n == 0 ? stem : stem + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')))
                             + QLatin1Char('.') + ext;
        if (name != taken && !QFileInfo::exists(name))
            return name;
    }
}

} // namespace AssistFileNames
