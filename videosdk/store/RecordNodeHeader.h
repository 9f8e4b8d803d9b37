#pragma once

#include "store/SYSTEMTIME.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the node format is little-endian and mapped as is");

// First 48 bytes of a record node.
struct RecordNodeHeader {
    SYSTEMTIME startTime;  // UTC, first frame written since the node was opened
    SYSTEMTIME endTime;    // UTC, last frame written or the moment the node was found full
    float frameRate;       // frames per second
    uint16_t width;
    uint16_t height;
    uint32_t reserved;     // never written
    uint32_t frameCount;   // raised last, after the frame and its entry are in place
};

static_assert(sizeof(RecordNodeHeader) == 48);
static_assert(offsetof(RecordNodeHeader, endTime) == 16);
static_assert(offsetof(RecordNodeHeader, frameRate) == 32);
static_assert(offsetof(RecordNodeHeader, width) == 36);
static_assert(offsetof(RecordNodeHeader, height) == 38);
static_assert(offsetof(RecordNodeHeader, frameCount) == 44);
