#pragma once

#include "store/FrameIndexEntry.h"
#include "store/RecordNodeHeader.h"
#include "store/SYSTEMTIME.h"

#include <cstdint>

// What a reader of a node goes by when the node may be damaged (a container cut short, a bad entry,
// a header field overwritten): the longest prefix of the frame table whose entries lie inside what the
// file holds of the node, in data order, with timestamps that never go back; the header's rate and
// times where they can be what a writer left, otherwise values derived from that prefix. A few bad
// bytes so never cost the frames before them.
class RecordNodeSalvage {
public:
    struct Result {
        uint32_t count = 0;  // entries of the valid prefix
        float rate = 0.0f;   // entries per second
        SYSTEMTIME start{};
        SYSTEMTIME end{};
        bool timesKnown = false;  // false: neither the header nor the caller gave a start
        bool headerKept = true;   // count, rate and times are the header's own
    };

    // table holds entries for up to the header's count (at most maxEntries); readableBytes: how much of
    // the node, from its start, the file holds. knownStart: the node's start as the index has it, the
    // authority when the header's start is implausible or far from it.
    static Result Examine(const RecordNodeHeader& header, const FrameIndexEntry* table, uint64_t readableBytes,
                          const SYSTEMTIME* knownStart);
};
