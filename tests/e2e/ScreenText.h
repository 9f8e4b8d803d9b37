#pragma once
// Text on the screen, read by the OCR tool as a person reads it.
#include "E2EHelpers.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

namespace e2e {

// Text read off a picture by the OCR tool, enlarged first; only `chars` when given.
inline QString ReadPicture(const QImage &picture, const QString &file, const QString &chars = {})
{
    picture.scaled(picture.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file);
    QStringList args{file, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6")};
    if (!chars.isEmpty())
        args << QStringLiteral("-c") << QStringLiteral("tessedit_char_whitelist=") + chars;
    // On a busy machine the tool's worker threads spin against each other for many seconds: one
    // thread, and a bound that a loaded machine keeps.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    return RunTool(QStringLiteral("tesseract"), args, env, std::chrono::seconds(60)).simplified();
}

inline QString ReadScreen(const QImage &screen, const QRect &part, const QString &file, const QString &chars = {})
{
    return ReadPicture(screen.copy(part), file, chars);
}

} // namespace e2e
