#pragma once

#include <QString>

#include <functional>
#include <future>

// The language package read on a thread of its own while the program starts (the toolkit, the
// instance lock, the camera list need none of its texts): a good part of the start before, spent
// parsing every language of the file. Select waits for the read; so does the end.
class StartupLanguagePackage
{
public:
    // Starts reading the package at `path` into the process-wide package list.
    explicit StartupLanguagePackage(const QString &path);
    // Runs `read` on that thread instead (a test holds it there at a gate of its own).
    explicit StartupLanguagePackage(std::function<void()> read);
    ~StartupLanguagePackage();
    StartupLanguagePackage(const StartupLanguagePackage &) = delete;
    StartupLanguagePackage &operator=(const StartupLanguagePackage &) = delete;

    // Once the package is read: makes `languageId` current or, when the package lacks it,
    // English ("1"). Returns the id made current.
    QString Select(const QString &languageId);

private:
    static std::future<void> StartRead(std::function<void()> read);
    void WaitForRead();

    std::future<void> m_read;
};
