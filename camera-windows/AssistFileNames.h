#pragma once
// Pure naming rule of the assistant window's snapshot files.
#include <QDateTime>
#include <QString>

namespace AssistFileNames {

// folder/"yyyy-MM-dd_hhmmss".ext, with "_001", "_002", ... while that file exists or
// equals `taken` (a name given but perhaps not yet written).
QString UniqueSnapshotName(const QString &folder, const QDateTime &now, const QString &ext,
                           const QString &taken);

} // namespace AssistFileNames
