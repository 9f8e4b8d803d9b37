#include "StartupLanguagePackage.h"

#include "LangPackage.h"

#include <QThread>

StartupLanguagePackage::StartupLanguagePackage(const QString &path)
    : StartupLanguagePackage([file = path.toUtf8()] { ParseLangXml(file); })
{
}

StartupLanguagePackage::StartupLanguagePackage(std::function<void()> read)
    : m_read(StartRead(std::move(read)))
{
}

std::future<void> StartupLanguagePackage::StartRead(std::function<void()> read)
{
    // The toolkit makes the first thread that needs its thread data its main thread; the read
    // opens a QFile, and a reader that got there before the application object would become it.
    // The application's event filters then see no event of the windows (a drag, which follows
    // the pointer through one, hangs at its first position). Asked here first, on the thread
    // that makes the application.
    QThread::currentThread();
    // Read here where a thread can be had, else by Select on the caller's thread.
    return std::async(std::launch::async | std::launch::deferred, std::move(read));
}

StartupLanguagePackage::~StartupLanguagePackage()
{
    WaitForRead();
}

void StartupLanguagePackage::WaitForRead()
{
    // The read is bounded: a regular file of at most 8 MiB, opened without blocking.
    if (m_read.valid())
        m_read.get();
}

QString StartupLanguagePackage::Select(const QString &languageId)
{
    WaitForRead();
    if (SelectLanguage(languageId.toUtf8()) == 1)
        return languageId;
    const QString english = QStringLiteral("1");
    SelectLanguage(english.toUtf8());
    return english;
}
