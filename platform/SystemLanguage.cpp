#include "SystemLanguage.h"

#include <iterator>

namespace {

struct LangIdRow
{
    QLocale::Language language;
    QLocale::Territory territory;  // AnyTerritory: the language's default row
    quint16 langId;
};

// The language ids Windows reports for the common locales. The first row of a language
// answers for territories that are not listed.
constexpr LangIdRow rows[] = {
    {QLocale::Chinese, QLocale::China, 0x0804},
    {QLocale::Chinese, QLocale::Taiwan, 0x0404},
    {QLocale::Chinese, QLocale::HongKong, 0x0C04},
    {QLocale::Chinese, QLocale::Singapore, 0x1004},
    {QLocale::Chinese, QLocale::Macao, 0x1404},

    {QLocale::English, QLocale::UnitedStates, 0x0409},
    {QLocale::English, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::Australia, 0x0C09},
    {QLocale::English, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::NewZealand, 0x1409},
    {QLocale::English, QLocale::Ireland, 0x1809},
    {QLocale::English, QLocale::SouthAfrica, 0x1C09},
    {QLocale::English, QLocale::Jamaica, 0x2009},
    {QLocale::English, QLocale::Belize, 0x2809},
    {QLocale::English, QLocale::TrinidadAndTobago, 0x2C09},
    {QLocale::English, QLocale::Zimbabwe, 0x3009},
    {QLocale::English, QLocale::Philippines, 0x3409},
    {QLocale::English, QLocale::India, 0x4009},
    {QLocale::English, QLocale::Malaysia, 0x4409},
    {QLocale::English, QLocale::Singapore, 0x4809},

    {QLocale::French, QLocale::France, 0x040C},
    {QLocale::French, QLocale::Belgium, 0x080C},
    {QLocale::French, QLocale::Canada, 0x0C0C},
    {QLocale::French, QLocale::Switzerland, 0x100C},
    {QLocale::French, QLocale::Luxembourg, 0x140C},
    {QLocale::French, QLocale::Monaco, 0x180C},

    {QLocale::German, QLocale::Germany, 0x0407},
    {QLocale::German, QLocale::Switzerland, 0x0807},
    {QLocale::German, QLocale::Austria, 0x0C07},
    {QLocale::German, QLocale::Luxembourg, 0x1007},
    {QLocale::German, QLocale::Liechtenstein, 0x1407},

    {QLocale::Greek, QLocale::Greece, 0x0408},
    {QLocale::Japanese, QLocale::Japan, 0x0411},
    {QLocale::Korean, QLocale::SouthKorea, 0x0412},
    {QLocale::Polish, QLocale::Poland, 0x0415},
    {QLocale::Portuguese, QLocale::Brazil, 0x0416},
    {QLocale::Portuguese, QLocale::Portugal, 0x0816},
    {QLocale::Russian, QLocale::Russia, 0x0419},

    {QLocale::Spanish, QLocale::Spain, 0x040A},
    {QLocale::Spanish, QLocale::Mexico, 0x080A},
    {QLocale::Spanish, QLocale::Guatemala, 0x100A},
    {QLocale::Spanish, QLocale::CostaRica, 0x140A},
    {QLocale::Spanish, QLocale::Panama, 0x180A},
    {QLocale::Spanish, QLocale::DominicanRepublic, 0x1C0A},
    {QLocale::Spanish, QLocale::Venezuela, 0x200A},
    {QLocale::Spanish, QLocale::Colombia, 0x240A},
    {QLocale::Spanish, QLocale::Peru, 0x280A},
    {QLocale::Spanish, QLocale::Argentina, 0x2C0A},
    {QLocale::Spanish, QLocale::Ecuador, 0x300A},
    {QLocale::Spanish, QLocale::Chile, 0x340A},
    {QLocale::Spanish, QLocale::Uruguay, 0x380A},
    {QLocale::Spanish, QLocale::Paraguay, 0x3C0A},
    {QLocale::Spanish, QLocale::Bolivia, 0x400A},
    {QLocale::Spanish, QLocale::ElSalvador, 0x440A},
    {QLocale::Spanish, QLocale::Honduras, 0x480A},
    {QLocale::Spanish, QLocale::Nicaragua, 0x4C0A},
    {QLocale::Spanish, QLocale::PuertoRico, 0x500A},
    {QLocale::Spanish, QLocale::UnitedStates, 0x540A},

    {QLocale::Arabic, QLocale::SaudiArabia, 0x0401},
    {QLocale::Arabic, QLocale::Iraq, 0x0801},
    {QLocale::Arabic, QLocale::Egypt, 0x0C01},
    {QLocale::Arabic, QLocale::Libya, 0x1001},
    {QLocale::Arabic, QLocale::Algeria, 0x1401},
    {QLocale::Arabic, QLocale::Morocco, 0x1801},
    {QLocale::Arabic, QLocale::Tunisia, 0x1C01},
    {QLocale::Arabic, QLocale::Oman, 0x2001},
    {QLocale::Arabic, QLocale::Yemen, 0x2401},
    {QLocale::Arabic, QLocale::Syria, 0x2801},
    {QLocale::Arabic, QLocale::Jordan, 0x2C01},
    {QLocale::Arabic, QLocale::Lebanon, 0x3001},
    {QLocale::Arabic, QLocale::Kuwait, 0x3401},
    {QLocale::Arabic, QLocale::UnitedArabEmirates, 0x3801},
    {QLocale::Arabic, QLocale::Bahrain, 0x3C01},
    {QLocale::Arabic, QLocale::Qatar, 0x4001},

    {QLocale::Italian, QLocale::Italy, 0x0410},
    {QLocale::Italian, QLocale::Switzerland, 0x0810},
    {QLocale::Dutch, QLocale::Netherlands, 0x0413},
    {QLocale::Dutch, QLocale::Belgium, 0x0813},
    {QLocale::Swedish, QLocale::Sweden, 0x041D},
    {QLocale::Swedish, QLocale::Finland, 0x081D},
    {QLocale::Bulgarian, QLocale::AnyTerritory, 0x0402},
    {QLocale::Czech, QLocale::AnyTerritory, 0x0405},
    {QLocale::Danish, QLocale::AnyTerritory, 0x0406},
    {QLocale::Finnish, QLocale::AnyTerritory, 0x040B},
    {QLocale::Hebrew, QLocale::AnyTerritory, 0x040D},
    {QLocale::Hungarian, QLocale::AnyTerritory, 0x040E},
    {QLocale::NorwegianBokmal, QLocale::AnyTerritory, 0x0414},
    {QLocale::Romanian, QLocale::AnyTerritory, 0x0418},
    {QLocale::Croatian, QLocale::AnyTerritory, 0x041A},
    {QLocale::Slovak, QLocale::AnyTerritory, 0x041B},
    {QLocale::Thai, QLocale::AnyTerritory, 0x041E},
    {QLocale::Turkish, QLocale::AnyTerritory, 0x041F},
    {QLocale::Indonesian, QLocale::AnyTerritory, 0x0421},
    {QLocale::Ukrainian, QLocale::AnyTerritory, 0x0422},
    {QLocale::Slovenian, QLocale::AnyTerritory, 0x0424},
    {QLocale::Persian, QLocale::AnyTerritory, 0x0429},
    {QLocale::Vietnamese, QLocale::AnyTerritory, 0x042A},
    {QLocale::Hindi, QLocale::AnyTerritory, 0x0439},
    {QLocale::Malay, QLocale::AnyTerritory, 0x043E},
};

// LOCALE_CUSTOM_DEFAULT: what Windows reports for a locale without a LANGID of its own.
constexpr quint16 customDefault = 0x0C00;

std::optional<QLocale> &localeOverride()
{
    static std::optional<QLocale> locale;
    return locale;
}

} // namespace

quint16 SystemLanguage::LangIdFromLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return 0x0409;
    const LangIdRow *languageDefault = nullptr;
    for (const LangIdRow &row : rows) {
        if (row.language != locale.language())
            continue;
        if (row.territory == locale.territory() || row.territory == QLocale::AnyTerritory)
            return row.langId;
        if (!languageDefault)
            languageDefault = &row;
    }
    return languageDefault ? languageDefault->langId : customDefault;
}

quint16 SystemLanguage::GetSystemDefaultLangID()
{
    return LangIdFromLocale(localeOverride().value_or(QLocale::system()));
}

void SystemLanguage::SetLocaleOverride(const std::optional<QLocale> &locale)
{
    localeOverride() = locale;
}
