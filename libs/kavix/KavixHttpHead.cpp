/*
 * Reads the head of an HTTP answer or multipart part line by line up to the empty line, leaving
 * the body on the connection for the caller. readAnswer() checks the status line and hands over to
 * readFields(), which fills m_fields; contentLength() and boundary() interpret entries they look
 * up through field(). A failed read can leave some fields in place, so the getters count only
 * after Ok.
 */
#include "KavixHttpHead.h"

#include <algorithm>
#include <cctype>

namespace kavix {

namespace {
bool sameText(std::string_view a, std::string_view b)
{
    // The casts matter: tolower() is undefined for negative values, which bytes above 127 become
    // where char is signed.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}
} // namespace

KavixIo KavixHttpHead::readAnswer(KavixConnection &connection, KavixBound &bound)
{
    std::string line;
    if (const KavixIo io = connection.readLine(line, maxLine, bound); io != KavixIo::Ok)
        return io;
    // "HTTP/1.x NNN reason"
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[8] != ' ' ||
        !std::all_of(line.begin() + 9, line.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > 12 && line[12] != ' '))
        return KavixIo::Failed;
    // In "HTTP/1.1 200 OK" characters 9 to 11 are "200"; the digit check above means stoi cannot
    // throw.
    m_status = std::stoi(line.substr(9, 3));
    return readFields(connection, bound);
}

KavixIo KavixHttpHead::readFields(KavixConnection &connection, KavixBound &bound)
{
    m_fields.clear();
    size_t total = 0;
    std::string line;
    for (;;) {
        if (const KavixIo io = connection.readLine(line, maxLine, bound); io != KavixIo::Ok)
            return io;
        if (line.empty())
            return KavixIo::Ok;
        // A peer that never sends the empty line is stopped once the lines pass 16384 bytes, CR LF
        // included, or at the 65th field.
        total += line.size() + 2;
        if (total > maxBytes || m_fields.size() >= maxFields)
            return KavixIo::TooLong;
        // Only the first colon splits, so "Host: a:80" keeps "a:80" as its value.
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return KavixIo::Failed;
        m_fields.emplace_back(line.substr(0, colon), trim(std::string_view(line).substr(colon + 1)));
    }
}

std::optional<std::string> KavixHttpHead::field(std::string_view name) const
{
    // The first match wins when a field was sent twice.
    for (const auto &[key, value] : m_fields)
        if (sameText(key, name))
            return value;
    return std::nullopt;
}

std::optional<long long> KavixHttpHead::contentLength() const
{
    const auto text = field("Content-Length");
    if (!text)
        return std::nullopt;
    // Digits only, so "+5" or "5, 5" is malformed. At most 18 digits always fit a long long, so
    // stoll cannot overflow.
    if (text->empty() || text->size() > 18 ||
        !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(*text);
}

std::string KavixHttpHead::boundary() const
{
    const auto type = field("Content-Type");
    if (!type)
        return {};
    // The lowercase copy is only for searching. Positions in it match the original, from which the
    // value is cut because a boundary is case-sensitive.
    std::string lower(*type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.compare(0, 10, "multipart/") != 0)
        return {};
    const size_t at = lower.find("boundary=");
    if (at == std::string::npos)
        return {};
    std::string value = type->substr(at + 9);
    // A quoted value may hold spaces and semicolons and is dropped if the closing quote is
    // missing; an unquoted one ends at the first semicolon, space or tab.
    if (!value.empty() && value.front() == '"') {
        const size_t close = value.find('"', 1);
        value = close == std::string::npos ? std::string() : value.substr(1, close - 1);
    } else {
        value = value.substr(0, value.find_first_of("; \t"));
    }
    // RFC 2046: 1..70 characters.
    return value.size() <= 70 ? value : std::string();
}

} // namespace kavix
