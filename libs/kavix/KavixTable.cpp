/*
 * Turns the camera's text table into a binary block: the first line holds the row count, and
 * exactly that many lines of three numbers follow. parse() splits the lines, numbers() reads each
 * one strictly and putInt32() stores the values lowest byte first. A single bad line or value
 * rejects the whole table.
 */
#include "KavixTable.h"

#include "kavix.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace kavix {

namespace {
// Numbers separated by single spaces on one line.
std::optional<std::vector<long>> numbers(std::string_view line)
{
    // Lines are split at LF, so one sent with CR LF still carries its CR here.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<long> values;
    while (!line.empty()) {
        long value = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc() || end == line.data())
            return std::nullopt;
        values.push_back(value);
        line.remove_prefix(size_t(end - line.data()));
        if (!line.empty()) {
            // Both "640 480 " and "640  480" fail: the first ends in a space, the second leaves a
            // space in front of the number, which from_chars does not skip.
            if (line.front() != ' ' || line.size() == 1)
                return std::nullopt;
            line.remove_prefix(1);
        }
    }
    return values;
}

void putInt32(unsigned char *at, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace

std::optional<std::vector<unsigned char>> KavixTable::parse(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        lines.push_back(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    if (lines.empty())
        return std::nullopt;
    const auto count = numbers(lines[0]);
    // A count of 2 needs exactly three lines. One final newline adds none, since splitting stops
    // when the text is empty.
    if (!count || count->size() != 1 || (*count)[0] < 0 || (*count)[0] > KAVIX_TABLE_MAX_ROWS ||
        lines.size() != size_t((*count)[0]) + 1)
        return std::nullopt;
    const int n = int((*count)[0]);
    // The offset of row n, one past the last, is the size of the whole block; bytes not written
    // below stay 0.
    std::vector<unsigned char> block(KAVIX_TABLE_ROW_OFFSET(n), 0);
    block[0] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i) {
        const auto row = numbers(lines[size_t(i) + 1]);
        if (!row || row->size() != 3)
            return std::nullopt;
        const long width = (*row)[0], height = (*row)[1], fps = (*row)[2];
        if (width < 1 || width > maxSide || height < 1 || height > maxSide || fps < 1 || fps > maxFps)
            return std::nullopt;
        unsigned char *at = block.data() + KAVIX_TABLE_ROW_OFFSET(i);
        putInt32(at, int32_t(width));
        putInt32(at + 4, int32_t(height));
        putInt32(at + 8, int32_t(fps));
    }
    return block;
}

} // namespace kavix
