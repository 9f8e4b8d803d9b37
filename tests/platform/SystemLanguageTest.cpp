/*
 * Checks the mapping from a Qt locale to a 16-bit Windows language id, and that an override takes
 * the place of the system's locale until it is cleared.
 */
#include "SystemLanguage.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLanguage, LocaleToLangId)
{
    // The low ten bits hold the language and the bits above them the regional variant: de_DE
    // 0x0407 and de_AT 0x0C07 differ only in the upper part.
    const struct
    {
        const char *locale;
        quint16 langId;
    } cases[] = {
        {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09},
        {"fr_FR", 0x040C}, {"fr_CA", 0x0C0C}, {"de_DE", 0x0407}, {"de_AT", 0x0C07}, {"el_GR", 0x0408},
        {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"pl_PL", 0x0415}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416},
        {"ru_RU", 0x0419}, {"es_ES", 0x040A}, {"es_MX", 0x080A}, {"ar_SA", 0x0401}, {"ar_EG", 0x0C01},
        {"it_IT", 0x0410}, {"tr_TR", 0x041F}, {"C", 0x0409},
        // A territory without a row of its own answers with the language's first row.
        {"de_BE", 0x0407},
        // A language without any row: the custom-locale id.
        {"sw_KE", 0x0C00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemLanguage::LangIdFromLocale(QLocale(QString::fromLatin1(c.locale))), c.langId) << c.locale;
}

TEST(SystemLanguage, OverrideReplacesTheSystemLocale)
{
    SystemLanguage::SetLocaleOverride(QLocale(QStringLiteral("ko_KR")));
    EXPECT_EQ(SystemLanguage::GetSystemDefaultLangID(), 0x0412);
    // Clearing it also matters to later tests in this process, which would otherwise still see
    // Korean.
    SystemLanguage::SetLocaleOverride(std::nullopt);
    EXPECT_EQ(SystemLanguage::GetSystemDefaultLangID(), SystemLanguage::LangIdFromLocale(QLocale::system()));
}

} // namespace
