#pragma once
#include <cstdint>

// Output format of a live audio stream: interleaved linear PCM, 16-bit little-endian or 8-bit unsigned.
struct PcmFormat {
    int channels = 1;
    int sampleRate = 8000;
    int bitsPerSample = 16;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    int BytesPerSecond() const { return BlockAlign() * sampleRate; }
    // The byte that sounds as silence: unsigned 8-bit samples rest at the middle of their range.
    uint8_t SilenceByte() const { return bitsPerSample == 8 ? 0x80 : 0x00; }
};
