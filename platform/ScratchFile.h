#pragma once

#include <QString>

#include <functional>

class QIODevice;

// A short-lived working file (a screen grab, a capture for the zoom viewer) in a private
// folder: created readable by its owner only, and removed when the object goes, on every
// way out of the work. A file of the same name left by an earlier run is removed at once.
class ScratchFile
{
public:
    // `folder` empty (no private folder to be had): every write fails.
    ScratchFile(const QString &folder, const QString &name);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    QString path() const { return m_path; }
    // Creates the file with mode 0600 and lets `write` fill it; false (and no file) when
    // either fails.
    bool write(const std::function<bool(QIODevice &)> &write);

private:
    QString m_path;
};
