#include "LangPackage.h"

#include "ProgramPaths.h"

#include <tinyxml.h>

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
constexpr long long kMaxPackageBytes = 8 * 1024 * 1024;
constexpr int kMaxElementDepth = 64;
constexpr int kParsePadding = 16;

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

// Reads the package only from a regular file of sane size: a folder, a FIFO
// or a device under the name must neither hang nor exhaust the start.
bool readPackageFile(const QByteArray &path, QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPackageBytes) {
        qWarning("language package refused (no regular file of at most %lld bytes): %s", kMaxPackageBytes,
                 path.constData());
        return false;
    }
    bytes = file.read(kMaxPackageBytes);
    return file.error() == QFileDevice::NoError;
}

// Whether no element of the text nests deeper than `limit`. Counts as the
// parser would: comments, CDATA, declarations and quoted attribute values
// hold no elements; a close tag always ends one level, so the count is
// never below the parser's own.
bool depthWithin(const QByteArray &xml, int limit)
{
    const char *p = xml.constData();
    const char *const end = p + xml.size();
    auto skipPast = [&](const char *from, const char *mark) {
        const char *hit = std::search(from, end, mark, mark + std::strlen(mark));
        return hit == end ? end : hit + std::strlen(mark);
    };
    int depth = 0;
    while ((p = std::find(p, end, '<')) != end) {
        ++p;
        if (p == end)
            break;
        if (*p == '/') {
            depth = std::max(0, depth - 1);
            p = std::find(p, end, '>');
        } else if (*p == '?') {
            p = skipPast(p, "?>");
        } else if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
            p = skipPast(p + 3, "-->");
        } else if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) {
            p = skipPast(p + 8, "]]>");
        } else if (*p == '!') {
            p = std::find(p, end, '>');
        } else {
            char quote = 0;
            char last = 0;
            for (; p != end && (quote || *p != '>'); ++p) {
                if (quote) {
                    if (*p == quote)
                        quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                }
                last = *p;
            }
            if (last != '/' && ++depth > limit)
                return false;
        }
    }
    return true;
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
    QByteArray xml;
    if (!readPackageFile(path, xml))
        return;
    if (!ParseLangXmlData(xml))
        qWarning("language package refused: %s", path.constData());
}

bool ParseLangXmlData(QByteArray xml)
{
    // TinyXML's parser recurses once per element level.
    if (!depthWithin(xml, kMaxElementDepth))
        return false;
    // As TinyXML's own file reading does: line ends become "\n".
    xml.replace("\r\n", "\n").replace('\r', '\n');
    // TinyXML steps over a UTF-8 character by its lead byte, so a cut-off character at the
    // end takes it past the closing zero; the zeros after it stop the read there.
    xml.append(kParsePadding, '\0');

    // Texts keep their blanks as written ("Tip " stays "Tip "); TinyXML's
    // switch is process-wide, so it is put back right after reading.
    TiXmlDocument doc;
    const bool condense = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(xml.constData(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(condense);
    if (doc.Error())
        return true; // damaged, not hostile: the list stays as it was
    const TiXmlElement *root = doc.FirstChildElement("Language_package");
    if (!root)
        return true;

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
    return true;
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

QByteArray CurrentLanguageId()
{
    return QByteArray(current().id);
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
