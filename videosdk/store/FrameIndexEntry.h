#pragma once

#include <cstddef>
#include <cstdint>

// Entry k of a node's frame table describes frame k.
struct FrameIndexEntry {
    uint32_t dataOffset;  // from the start of the node's data region
    uint32_t nalType;     // type of the unit's last NAL unit: 1, or 5 for a key frame
    uint32_t size;        // bytes
    uint32_t timestamp;   // microseconds since the live session's first NAL unit, wrapping
};

static_assert(sizeof(FrameIndexEntry) == 16);
static_assert(offsetof(FrameIndexEntry, nalType) == 4);
static_assert(offsetof(FrameIndexEntry, size) == 8);
static_assert(offsetof(FrameIndexEntry, timestamp) == 12);
