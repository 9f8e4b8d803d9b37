#pragma once

#include "store/FrameIndexEntry.h"
#include "store/RecordNodeHeader.h"
#include "store/SYSTEMTIME.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a reader of a node goes by when the node may be damaged (a container cut short, a bad entry,
// a header field overwritten): every entry of the frame table that lies inside what the file holds
// of the node, in data order after the entry kept before it; past the first bad entry each kept one
// must also begin with a start code. The header's rate and times where they can be what a writer
// left, otherwise values derived from the entries kept. A few bad bytes so cost the frames they
// describe, not those around them.
class RecordNodeSalvage {
public:
    // A step between timestamps of at least this many microseconds, modulo 2^32, is a step back.
    static constexpr uint32_t kBackwards = 1u << 31;

    struct Result {
        uint32_t count = 0;  // entries kept
        // The table's index of each entry kept, when one before the last was left out; empty when
        // they are the first count entries.
        std::vector<uint32_t> entries;
        float rate = 0.0f;   // entries per second
        SYSTEMTIME start{};
        SYSTEMTIME end{};
        bool timesKnown = false;  // false: neither the header nor the caller gave a start
        bool headerKept = true;   // count, rate and times are the header's own
    };

    // table holds entries for up to the header's count (at most maxEntries); readableBytes: how much of
    // the node, from its start, the file holds; fd and dataStart: the file and where in it the node's
    // data region starts, read for start codes. knownStart: the node's start as the index has it, the
    // authority when the header's start is implausible or far from it.
    static Result Examine(const RecordNodeHeader& header, const FrameIndexEntry* table, uint64_t readableBytes,
                          const SYSTEMTIME* knownStart, int fd, uint64_t dataStart);

    // Whether a unit begins with an Annex B start code.
    static bool HasStartCode(const uint8_t* data, size_t size);
    // Whether a unit begins a picture: its first slice is the picture's first (or it holds none).
    static bool StartsPicture(const uint8_t* data, size_t size);
};
