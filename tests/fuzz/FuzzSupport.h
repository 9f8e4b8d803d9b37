#pragma once
// Shared by the fuzz targets.
#include "CpuBudget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Refused inputs are logged by the readers; thousands of such lines a second would only slow
// the fuzzer down.
inline void QuietMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// Writes the input to `name` in a private folder made once per run, for readers that take a
// path; an empty path when it cannot be written.
inline QString WriteInput(const QString &name, const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

// CPU seconds one input may take in an instrumented build; a reader that takes longer on
// a few hundred bytes has a fault.
constexpr double kInputCpuSeconds = 10.0;
