#pragma once
// Pure naming rules of the assistant window's snapshot and recording files.
#include <QDateTime>
#include <QString>

namespace AssistFileNames {

// The save dialog's name with the chosen filter's extension: the filter's last five
// characters without the final one (".mp4" of "(*.mp4)"). A name longer than four
// characters not ending in it, or shorter than four, gets it appended; a name of exactly
// four characters stays as typed.
QString WithFilterExtension(const QString &name, const QString &filter);

// folder/"yyyy-MM-dd_hhmmss".ext, with "_001", "_002", ... while that file exists or
// equals `taken` (a name given but perhaps not yet written).
QString UniqueSnapshotName(const QString &folder, const QDateTime &now, const QString &ext,
                           const QString &taken);

} // namespace AssistFileNames
