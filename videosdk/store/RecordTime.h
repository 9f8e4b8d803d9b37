#pragma once

#include "store/SYSTEMTIME.h"

#include <cstdint>
#include <string>

// Time conversions of the record store. Header and index times are UTC, so every conversion
// is done with timegm/gmtime_r: the local zone and its summer time never enter.
namespace RecordTime {

// The current UTC time with milliseconds.
SYSTEMTIME NowUtc();

// Seconds since the epoch of a UTC SYSTEMTIME (milliseconds dropped).
int64_t ToTime64(const SYSTEMTIME& t);

// A UTC SYSTEMTIME of seconds since the epoch, milliseconds 0.
SYSTEMTIME FromTime64(int64_t seconds);

// "YYYY-MM-DD HH:MM:SS", the form the index stores and SQLite's datetime() returns.
std::string Format(const SYSTEMTIME& t);

// A time a header can hold: years 1601 to 9999 and fields in their ranges.
bool Plausible(const SYSTEMTIME& t);

// Parses "YYYY-MM-DD HH:MM:SS"; false on any other form or an impossible date.
bool Parse(const char* text, SYSTEMTIME& out);

}  // namespace RecordTime

// Every time comparison of the library converts both sides with this.
inline int64_t RecordTimeToTime64(const SYSTEMTIME& t) { return RecordTime::ToTime64(t); }
