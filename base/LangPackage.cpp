#include "LangPackage.h"

#include "ProgramPaths.h"

#include <tinyxml.h>

#include <cstring>

namespace {

struct CurrentLanguage
{
    char id[200] = {};
    char name[200] = {};
    char extra[200] = {};
    std::vector<LangItem> items;
};

// Every parse appends here and nothing removes: the first package read
// for an id keeps winning over a later file.
std::vector<LangPackage> &packageList()
{
    static std::vector<LangPackage> list;
    return list;
}

CurrentLanguage &current()
{
    static CurrentLanguage lang;
    return lang;
}

QString &pathOverride()
{
    static QString path;
    return path;
}

const char kFallbackText[] = "没有此ID的Item!";

const LangItem *findItem(const QByteArray &textId)
{
    for (const LangItem &item : current().items) {
        if (QByteArrayView(item.ID) == textId)
            return &item;
    }
    return nullptr;
}

QByteArray fieldText(const char *field)
{
    char buffer[200];
    CopyLangField(buffer, sizeof buffer, field);
    return QByteArray(buffer);
}

} // namespace

void CopyLangField(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return;
    size_t len = src ? std::strlen(src) : 0;
    if (len >= size) {
        len = size - 1;
        // Step back over the continuation bytes of a character that
        // would not fit whole.
        while (len > 0 && (static_cast<unsigned char>(src[len]) & 0xC0) == 0x80)
            --len;
    }
    if (len > 0)
        std::memcpy(dst, src, len);
    dst[len] = '\0';
}

QString LangPackagePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return ProgramPaths::ProgramFile(QStringLiteral("lang.xml"));
}

void SetLangPackagePathForTest(const QString &path)
{
    pathOverride() = path;
}

void ResetLanguagesForTest()
{
    packageList().clear();
    current() = CurrentLanguage();
}

bool LoadLanguage(const QString &id)
{
    ParseLangXml(LangPackagePath().toUtf8());
    return SelectLanguage(id.toUtf8()) == 1;
}

void ParseLangXml(const QByteArray &path)
{
    // Texts keep their blanks as written ("Tip " stays "Tip "); TinyXML's
    // switch is process-wide, so it is put back right after reading.
    TiXmlDocument doc(path.constData());
    const bool condense = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    const bool loaded = doc.LoadFile(TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(condense);
    if (!loaded)
        return;
    const TiXmlElement *root = doc.FirstChildElement("Language_package");
    if (!root)
        return;

    for (const TiXmlElement *language = root->FirstChildElement(); language;
         language = language->NextSiblingElement()) {
        LangPackage package{};
        CopyLangField(package.id, sizeof package.id, language->Attribute("id"));
        CopyLangField(package.name, sizeof package.name, language->Attribute("name"));

        for (const TiXmlElement *element = language->FirstChildElement(); element;
             element = element->NextSiblingElement()) {
            LangItem item{};
            for (const TiXmlElement *field = element->FirstChildElement(); field;
                 field = field->NextSiblingElement()) {
                const char *text = field->GetText();
                const std::string &tag = field->ValueStr();
                if (tag == "ID")
                    CopyLangField(item.ID, sizeof item.ID, text);
                else if (tag == "Lang")
                    CopyLangField(item.Lang, sizeof item.Lang, text);
                else if (tag == "Abbr")
                    CopyLangField(item.Abbr, sizeof item.Abbr, text);
                else if (tag == "Describe")
                    CopyLangField(item.Describe, sizeof item.Describe, text);
            }
            package.items.push_back(item);
        }
        packageList().push_back(std::move(package));
    }
}

int SelectLanguage(const QByteArray &id)
{
    for (const LangPackage &package : packageList()) {
        if (QByteArrayView(package.id) != id)
            continue;
        CurrentLanguage &lang = current();
        std::memcpy(lang.id, package.id, sizeof lang.id);
        std::memcpy(lang.name, package.name, sizeof lang.name);
        std::memcpy(lang.extra, package.extra, sizeof lang.extra);
        lang.items = package.items;
        return 1;
    }
    return -1;
}

std::optional<QByteArray> FindLangItemText(const QByteArray &textId)
{
    const LangItem *item = findItem(textId);
    if (!item)
        return std::nullopt;
    return fieldText(item->Abbr[0] != '\0' ? item->Abbr : item->Lang);
}

std::optional<QByteArray> FindLangItemLang(const QByteArray &textId)
{
    const LangItem *item = findItem(textId);
    if (!item)
        return std::nullopt;
    return fieldText(item->Lang);
}

QString GetLangString(const QString &textId)
{
    const std::optional<QByteArray> text = FindLangItemText(textId.toUtf8());
    if (!text)
        return QString::fromUtf8(kFallbackText);
    if (text->isEmpty())
        return QString();
    return QString::fromUtf8(*text);
}

QString GetLangFullString(const QString &textId)
{
    const std::optional<QByteArray> text = FindLangItemLang(textId.toUtf8());
    if (!text || text->isEmpty())
        return QString();
    return QString::fromUtf8(*text);
}
