/*
 * Builds test units that can be verified from their bytes alone: a start code, a header byte, the
 * number, then a pattern computed from number and position. Make and Check share the same pattern
 * function, so a shifted, cut or mixed-up frame is noticed by the reader.
 */
#pragma once

#include <cstdint>
#include <vector>

// Annex B units whose bytes tell their number, so a reader can check each frame came back whole.
class SyntheticUnit {
public:
    static std::vector<uint8_t> Make(uint32_t number, uint32_t size, uint32_t nalType)
    {
        // Twelve bytes hold the 4-byte start code, the header byte, the 4-byte number and three
        // pattern bytes; smaller requests are raised to that.
        std::vector<uint8_t> unit(size < 12 ? 12 : size);
        unit[3] = 1;
        unit[4] = static_cast<uint8_t>(nalType == 5 ? 0x65 : 0x41);
        // Lowest byte first: 258 is stored as 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            unit[5 + i] = static_cast<uint8_t>(number >> (8 * i));
        for (size_t i = 9; i < unit.size(); ++i)
            unit[i] = Byte(number, i);
        return unit;
    }

    static bool Check(const uint8_t* data, uint32_t size, uint32_t number)
    {
        if (size < 12 || data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 1)
            return false;
        uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<uint32_t>(data[5 + i]) << (8 * i);
        if (stored != number)
            return false;
        for (size_t i = 9; i < size; ++i) {
            if (data[i] != Byte(number, i))
                return false;
        }
        return true;
    }

    // The number of a whole unit; -1 for one that is not.
    static int64_t NumberOf(const uint8_t* data, uint32_t size)
    {
        if (size < 12)
            return -1;
        uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<uint32_t>(data[5 + i]) << (8 * i);
        return Check(data, size, stored) ? static_cast<int64_t>(stored) : -1;
    }

private:
    // Setting the lowest bit keeps pattern bytes from being zero, so a zeroed stretch fails the
    // check.
    static uint8_t Byte(uint32_t number, size_t i) { return static_cast<uint8_t>((number * 131 + i * 7) | 1); }
};
