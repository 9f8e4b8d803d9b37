/*
 * Converts between broken-down UTC times, epoch seconds and the text form kept in the index.
 * FromTm is the only way from a C tm to a SYSTEMTIME, so NowUtc and FromTime64 share its field
 * offsets, while ToTime64 undoes them. Parse goes through both directions to check a date, and
 * nothing here keeps state between calls.
 */
#include "store/RecordTime.h"

#include <cstdio>
#include <ctime>

namespace RecordTime {

// A tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes 2024 and 1.
// A tm has no part below a second, hence the separate milliseconds.
static SYSTEMTIME FromTm(const std::tm& tm, int milliseconds)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    t.wDay = static_cast<uint16_t>(tm.tm_mday);
    t.wHour = static_cast<uint16_t>(tm.tm_hour);
    t.wMinute = static_cast<uint16_t>(tm.tm_min);
    t.wSecond = static_cast<uint16_t>(tm.tm_sec);
    t.wMilliseconds = static_cast<uint16_t>(milliseconds);
    return t;
}

// Checks each field by its range alone: 31 February passes here, and the day of week and the
// milliseconds are not looked at.
bool Plausible(const SYSTEMTIME& t)
{
    return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 &&
           t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59;
}

SYSTEMTIME NowUtc()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    return FromTm(tm, static_cast<int>(ts.tv_nsec / 1000000));
}

// timegm normalises a day past the month's end instead of failing: 31 February 2023 gives the
// seconds of 3 March 2023. Parse relies on this.
int64_t ToTime64(const SYSTEMTIME& t)
{
    std::tm tm{};
    tm.tm_sec = t.wSecond;
    tm.tm_min = t.wMinute;
    tm.tm_hour = t.wHour;
    tm.tm_mday = t.wDay;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_year = t.wYear - 1900;
    tm.tm_isdst = 0;
    return static_cast<int64_t>(timegm(&tm));
}

SYSTEMTIME FromTime64(int64_t seconds)
{
    const time_t s = static_cast<time_t>(seconds);
    std::tm tm{};
    // gmtime_r fails when the year does not fit a tm; the all-zero time returned then has year 0,
    // which Plausible rejects.
    if (!gmtime_r(&s, &tm))
        return SYSTEMTIME{};
    return FromTm(tm, 0);
}

std::string Format(const SYSTEMTIME& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

bool Parse(const char* text, SYSTEMTIME& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %n is not counted among the six conversions and is reached only after them, so used is
    // tested last; it must point at the terminator, which rejects trailing text.
    if (!text || std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
        text[used] != '\0')
        return false;
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    // Round trip rejects dates such as 31 February and fills the day of week.
    const SYSTEMTIME back = FromTime64(ToTime64(t));
    if (back.wYear != t.wYear || back.wMonth != t.wMonth || back.wDay != t.wDay)
        return false;
    out = back;
    return true;
}

}  // namespace RecordTime
