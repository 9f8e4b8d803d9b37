#pragma once
// The planted-link helper's page snapshot and file size limit.
#include <QString>

// From here on no file may grow past limit bytes (0: no limit), as on a full disk.
bool limitFileSize(long limit);
// A snapshot of a demo camera's page, as the video page takes it: 0 saved, else 100 and the outcome.
int pageSnapshot(const QString &path, long limit);
