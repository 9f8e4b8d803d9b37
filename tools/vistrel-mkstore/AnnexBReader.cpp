#include "AnnexBReader.h"

AnnexBReader::AnnexBReader(std::vector<uint8_t> stream) : stream_(std::move(stream)) {}

static size_t FindStartCode(const std::vector<uint8_t>& s, size_t from)
{
    for (size_t i = from; i + 2 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1)
            return i;
    }
    return s.size();
}

bool AnnexBReader::NextNalUnit(const uint8_t*& nal, size_t& size)
{
    const size_t code = FindStartCode(stream_, position_);
    if (code >= stream_.size())
        return false;
    const size_t begin = code + 3;
    size_t end = FindStartCode(stream_, begin);
    position_ = end;
    // Zero bytes before the next start code belong to it (a NAL unit never ends with 00).
    while (end > begin && stream_[end - 1] == 0)
        --end;
    nal = stream_.data() + begin;
    size = end - begin;
    return true;
}

bool AnnexBReader::NextAccessUnit(std::vector<uint8_t>& unit, uint32_t& sliceType)
{
    unit.clear();
    const uint8_t* nal = nullptr;
    size_t size = 0;
    while (NextNalUnit(nal, size)) {
        if (size == 0)
            continue;
        static const uint8_t startCode[4] = {0, 0, 0, 1};
        unit.insert(unit.end(), startCode, startCode + 4);
        unit.insert(unit.end(), nal, nal + size);
        const uint32_t type = nal[0] & 0x1F;
        if (type == 1 || type == 5) {
            sliceType = type;
            // first_mb_in_slice is ue(v) right after the header byte: a leading 1 bit is 0.
            startsPicture_ = size < 2 || (nal[1] & 0x80) != 0;
            return true;
        }
    }
    return false;  // trailing units without a slice are dropped
}
