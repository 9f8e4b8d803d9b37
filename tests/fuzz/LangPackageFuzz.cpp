// Language package bytes from outside, read and then looked up as at start-up.
#include "FuzzSupport.h"
#include "LangPackage.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CpuBudget budget(kInputCpuSeconds);
    ResetLanguagesForTest();
    ParseLangXmlData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const char *id : {"0", "1"}) {
        if (SelectLanguage(id) == 1) {
            GetLangString(QStringLiteral("STRING_TITLE"));
            GetLangString(QStringLiteral("ID"));
        }
    }
    return 0;
}
