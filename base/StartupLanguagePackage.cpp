#include "StartupLanguagePackage.h"

#include "LangPackage.h"

StartupLanguagePackage::StartupLanguagePackage(const QString &path)
    // Read here where a thread can be had, else by Select on the caller's thread.
    : m_read(std::async(std::launch::async | std::launch::deferred,
                        [file = path.toUtf8()] { ParseLangXml(file); }))
{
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
