#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Splits an Annex B H.264 stream into access units as the live sink delivers them: every NAL unit
// since the previous slice, up to and including the next slice, each behind 00 00 00 01.
class AnnexBReader {
public:
    explicit AnnexBReader(std::vector<uint8_t> stream);

    // False at the end of the stream. sliceType is the type of the unit's last NAL unit (1 or 5).
    bool NextAccessUnit(std::vector<uint8_t>& unit, uint32_t& sliceType);
    // Whether the last unit's slice is the first of its picture (first_mb_in_slice 0); the other
    // slices of a multi-slice picture share its timestamp.
    bool StartsPicture() const { return startsPicture_; }

private:
    bool NextNalUnit(const uint8_t*& nal, size_t& size);

    std::vector<uint8_t> stream_;
    size_t position_ = 0;
    bool startsPicture_ = true;
};
