/*
 * Converts UTF-8 to UTF-16 and copies it into caller buffers, both copy functions cutting through
 * cutAtCodePoint but returning the full length, so callers can tell that text was cut.
 */
#include "Utf16Text.h"

#include <QString>

#include <algorithm>
#include <climits>

std::u16string Utf16Text::fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

size_t Utf16Text::cutAtCodePoint(const std::u16string &text, size_t max)
{
    // With max 3, two letters and a surrogate pair (4 units) give n = 2.
    size_t n = std::min(max, text.size());
    // A high surrogate as the last unit would leave its pair half copied.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    return n;
}

static int clampedLength(const std::u16string &text)
{
    return int(std::min<size_t>(text.size(), INT_MAX));
}

int Utf16Text::copyUnterminated(const std::u16string &text, char16_t *buf, int capacity)
{
    if (buf && capacity > 0) {
        const size_t n = cutAtCodePoint(text, size_t(capacity));
        std::copy_n(text.data(), n, buf);
        // A pair dropped at the cut also leaves room for this terminator.
        if (n < size_t(capacity))
            buf[n] = u'\0';
    }
    return clampedLength(text);
}

int Utf16Text::copyTerminated(const std::u16string &text, char16_t *buf, int capacity)
{
    if (buf && capacity > 0) {
        // One unit is held back, so capacity 1 writes just the terminator.
        const size_t n = cutAtCodePoint(text, size_t(capacity - 1));
        std::copy_n(text.data(), n, buf);
        buf[n] = u'\0';
    }
    return clampedLength(text);
}
