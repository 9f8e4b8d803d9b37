#pragma once
#include <cstddef>
#include <cstdint>

// The fixed block an export sends to a session's command port; the reply is one int32.
enum SdkCommandCode : int32_t {
    kCmdBmpPicture = 0,
    kCmdJpegPicture = 1,
    kCmdAddWindow = 2,
    kCmdRemoveWindow = 3,
    kCmdRedraw = 4,
    kCmdStartRecord = 5,
    kCmdStopRecord = 6,
};

struct SdkCommand {
    int32_t code;
    int32_t window;
    int32_t param;
    char path[256];
};

static_assert(sizeof(SdkCommand) == 268);
static_assert(offsetof(SdkCommand, code) == 0);
static_assert(offsetof(SdkCommand, window) == 4);
static_assert(offsetof(SdkCommand, param) == 8);
static_assert(offsetof(SdkCommand, path) == 12);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the block is little-endian on the wire");
