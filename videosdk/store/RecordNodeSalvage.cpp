#include "store/RecordNodeSalvage.h"

#include "store/RecordStore.h"
#include "store/RecordTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A step of at least this many microseconds, modulo 2^32, is a step back.
constexpr uint32_t kBackwards = 1u << 31;
// How far the header's start may lie from the index's before the index is believed.
constexpr int64_t kStartTolerance = 60;

bool EntryFits(const FrameIndexEntry& e, uint64_t readableBytes)
{
    // A writer records the type of a coded slice (1 to 5).
    if (e.nalType < 1 || e.nalType > 5 || e.size < 5 || e.size > RecordStore::kViewSize)
        return false;
    const uint64_t dataBytes = readableBytes - RecordStore::kIndexSize;
    const uint64_t viewStart = e.dataOffset / RecordStore::kViewSize * RecordStore::kViewSize;
    const uint64_t viewBytes = std::min(RecordStore::kViewSize, dataBytes > viewStart ? dataBytes - viewStart : 0);
    // Inside the file and inside one view: a writer never lets a frame cross a view boundary.
    return e.dataOffset - viewStart + e.size <= viewBytes;
}

bool RateUsable(float rate)
{
    return std::isfinite(rate) && rate >= 0.0f && rate <= static_cast<float>(RecordStore::kMaxEntries) * 1000.0f;
}

}  // namespace

RecordNodeSalvage::Result RecordNodeSalvage::Examine(const RecordNodeHeader& header, const FrameIndexEntry* table,
                                                     uint64_t readableBytes, const SYSTEMTIME* knownStart)
{
    Result r;
    const uint32_t claimed = header.frameCount;
    const uint32_t limit = std::min(claimed, RecordStore::kMaxEntries);
    uint64_t spanUs = 0;
    if (readableBytes > RecordStore::kIndexSize) {
        uint64_t nextData = 0;
        for (uint32_t k = 0; k < limit; ++k) {
            const FrameIndexEntry& e = table[k];
            if (!EntryFits(e, readableBytes) || e.dataOffset < nextData)
                break;
            if (k > 0) {
                const uint32_t step = e.timestamp - table[k - 1].timestamp;
                if (step >= kBackwards)
                    break;
                spanUs += step;
            }
            nextData = static_cast<uint64_t>(e.dataOffset) + e.size;
            ++r.count;
        }
    }
    r.headerKept = r.count == claimed;

    r.rate = header.frameRate;
    if (!RateUsable(r.rate)) {
        r.rate = r.count > 1 && spanUs > 0 ? static_cast<float>((r.count - 1) * 1e6 / static_cast<double>(spanUs)) : 0.0f;
        r.headerKept = false;
    }

    const int64_t spanS = static_cast<int64_t>(spanUs / 1000000);
    const bool startPlausible =
        RecordTime::Plausible(header.startTime) &&
        (!knownStart ||
         std::llabs(RecordTime::ToTime64(header.startTime) - RecordTime::ToTime64(*knownStart)) <= kStartTolerance);
    r.timesKnown = true;
    if (startPlausible) {
        r.start = header.startTime;
    } else if (knownStart) {
        r.start = *knownStart;
    } else if (RecordTime::Plausible(header.endTime)) {
        r.start = RecordTime::FromTime64(RecordTime::ToTime64(header.endTime) - spanS);
    } else {
        r.timesKnown = false;
        r.start = RecordTime::FromTime64(0);
    }
    const bool endPlausible =
        RecordTime::Plausible(header.endTime) && RecordTime::ToTime64(header.endTime) >= RecordTime::ToTime64(r.start);
    r.end = endPlausible ? header.endTime : RecordTime::FromTime64(RecordTime::ToTime64(r.start) + spanS);
    r.headerKept = r.headerKept && startPlausible && endPlausible;
    return r;
}
