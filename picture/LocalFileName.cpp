/*
 * Converts file names between bytes and QString without loss, and reads folders with the names in
 * that form. decode() takes one valid UTF-8 sequence at a time and escapes a byte that begins
 * none; encode() reverses this, so a lone byte 0xE9 becomes U+DCE9 and comes back as 0xE9. The
 * folder functions encode their path before the system call, and entries() decodes each name it
 * keeps, so a listed name still leads to its file.
 */
#include "LocalFileName.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kEscape = 0xDC00; // a byte b outside a valid sequence stands as kEscape + b

// The length of the valid UTF-8 sequence at s[i] (its code point in *code), or 0.
int validSequence(const QByteArray &s, qsizetype i, char32_t *code)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms. For C3 A9 the
        // lead gives 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (i + length > s.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = at(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last are no valid UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    *code = c;
    return length;
}

struct DirClose {
    void operator()(DIR *d) const { ::closedir(d); }
};

} // namespace

QString LocalFileName::decode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        // A failed sequence costs only its first byte, and the scan resumes at the next one: E2 82
        // 41 gives U+DCE2, U+DC82 and then A.
        if (const int length = validSequence(bytes, i, &code)) {
            out.append(QString::fromUcs4(&code, 1));
            i += length;
        } else {
            out.append(QChar(char16_t(kEscape + static_cast<unsigned char>(bytes[i]))));
            ++i;
        }
    }
    return out;
}

QByteArray LocalFileName::encode(const QString &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Pairs are recognised before escapes because the second half of a real pair can lie in
        // the escape range: U+1F480 is D83D DC80, and its DC80 taken alone would turn into the
        // byte 0x80.
        const bool paired = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (paired) {
            out += QString(name.mid(i, 2)).toUtf8();
            ++i;
        } else if (c.unicode() >= kEscape + 0x80 && c.unicode() <= kEscape + 0xFF) {
            out += char(c.unicode() - kEscape);
        } else {
            out += QString(c).toUtf8();
        }
    }
    return out;
}

QStringList LocalFileName::entries(const QString &folder, Kinds kinds, Qt::CaseSensitivity sorting, bool foldersFirst,
                                   std::stop_token stop)
{
    struct Entry {
        QString name;
        bool folder;
    };
    std::vector<Entry> found;
    const QByteArray path = encode(folder);
    const int fd = ::open(path.isEmpty() ? "." : path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // From here the DIR owns fd, and closedir() closes both on every return; only when fdopendir()
    // fails is fd still ours to close.
    const std::unique_ptr<DIR, DirClose> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return {};
    }
    while (const dirent *e = ::readdir(dir.get())) {
        if (stop.stop_requested())
            return {};
        if (e->d_name[0] == '.')
            continue;
        struct stat st {};
        // Looked up relative to the open folder, so no path has to be built. An entry that
        // vanished since it was read is skipped, and a link is seen as a link, which the type test
        // below drops.
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!(S_ISREG(st.st_mode) || (isFolder && kinds == Kinds::FoldersAndFiles)))
            continue;
        found.push_back({decode(QByteArray(e->d_name)), isFolder});
    }
    std::sort(found.begin(), found.end(), [&](const Entry &a, const Entry &b) {
        if (foldersFirst && a.folder != b.folder)
            return a.folder;
        const int byName = a.name.compare(b.name, sorting);
        // Names equal but for case, such as A.jpg and a.jpg, fall back to the exact comparison, so
        // their order does not depend on the order readdir() gave.
        return byName != 0 ? byName < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (Entry &e : found)
        names << std::move(e.name);
    return names;
}

bool LocalFileName::isFolder(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
