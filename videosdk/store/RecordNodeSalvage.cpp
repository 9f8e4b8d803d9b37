#include "store/RecordNodeSalvage.h"

#include "store/RecordStore.h"
#include "store/RecordTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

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

bool StartCodeAt(int fd, uint64_t at)
{
    uint8_t head[4] = {};
    const ssize_t n = pread(fd, head, sizeof head, static_cast<off_t>(at));
    return n == static_cast<ssize_t>(sizeof head) && RecordNodeSalvage::HasStartCode(head, sizeof head);
}

bool RateUsable(float rate)
{
    return std::isfinite(rate) && rate >= 0.0f && rate <= static_cast<float>(RecordStore::kMaxEntries) * 1000.0f;
}

}  // namespace

RecordNodeSalvage::Result RecordNodeSalvage::Examine(const RecordNodeHeader& header, const FrameIndexEntry* table,
                                                     uint64_t readableBytes, const SYSTEMTIME* knownStart, int fd,
                                                     uint64_t dataStart)
{
    Result r;
    const uint32_t claimed = header.frameCount;
    const uint32_t limit = std::min(claimed, RecordStore::kMaxEntries);
    uint64_t spanUs = 0;
    if (readableBytes > RecordStore::kIndexSize) {
        uint64_t nextData = 0;
        bool damaged = false;
        uint32_t previousTimestamp = 0;
        for (uint32_t k = 0; k < limit; ++k) {
            const FrameIndexEntry e = table[k];
            // Before any damage the table is the writer's, whose frames follow each other; past it an
            // entry must also point at the start of a unit.
            const bool kept = EntryFits(e, readableBytes) && e.dataOffset >= nextData &&
                              (!damaged || StartCodeAt(fd, dataStart + e.dataOffset));
            if (!kept) {
                if (!damaged) {
                    damaged = true;
                    r.entries.resize(k);
                    for (uint32_t i = 0; i < k; ++i)
                        r.entries[i] = i;
                }
                continue;
            }
            if (damaged)
                r.entries.push_back(k);
            // Only steps forward make the span: a time that stands or goes back is re-timed by the reader.
            if (r.count > 0) {
                const uint32_t step = e.timestamp - previousTimestamp;
                if (step < RecordNodeSalvage::kBackwards)
                    spanUs += step;
            }
            previousTimestamp = e.timestamp;
            nextData = static_cast<uint64_t>(e.dataOffset) + e.size;
            ++r.count;
        }
        // Rising indices that end at count - 1 are the first count: only entries after them were left out.
        if (r.entries.empty() || r.entries.back() == r.count - 1)
            r.entries.clear();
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

bool RecordNodeSalvage::HasStartCode(const uint8_t* data, size_t size)
{
    if (size >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1)
        return true;
    return size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1;
}

bool RecordNodeSalvage::StartsPicture(const uint8_t* data, size_t size)
{
    // The first slice's first_mb_in_slice, an ue(v) right after the unit's header byte: 0 is the bit 1.
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t type = data[i + 3] & 0x1F;
        if (type == 1 || type == 5)
            return i + 4 >= size || (data[i + 4] & 0x80) != 0;
        i += 2;
    }
    return true;
}
