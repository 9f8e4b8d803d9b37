/*
 * Counts up from the bare time stamp and tests each candidate against the disk; no file is
 * created, so the name is not reserved.
 */
#include "AssistFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace AssistFileNames {

QString UniqueSnapshotName(const QString &folder, const QDateTime &now, const QString &ext,
                           const QString &taken)
{
    const QString stem = QDir(folder).filePath(now.toString(QStringLiteral("yyyy-MM-dd_hhmmss")));
    for (int n = 0;; ++n) {
        // The number is padded to three digits and simply grows longer after 999.
        const QString name = (n == 0 ? stem : stem + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')))
                             + QLatin1Char('.') + ext;
        if (name != taken && !QFileInfo::exists(name))
            return name;
    }
}

} // namespace AssistFileNames
