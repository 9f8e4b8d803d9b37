#pragma once

#include <cstdint>

// Broken-down time as stored in record node headers: eight little-endian u16 fields, UTC.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is part of the node format");
