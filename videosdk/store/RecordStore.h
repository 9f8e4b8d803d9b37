#pragma once

#include "store/FrameIndexEntry.h"
#include "store/RecordNodeHeader.h"
#include "store/RecordNodeRow.h"
#include "store/RecordNodeSalvage.h"
#include "store/SYSTEMTIME.h"

#include <cstdint>
#include <string>

// One record node of a container file, written or read through memory-mapped views: the index
// region (header and frame table) and 16 MiB views of the data region. Belongs to one thread. A file
// that shrinks under it makes reads and writes fail; the views are never touched past its end.
// A reader goes by what RecordNodeSalvage finds in the node: a damaged node gives the frames its bad
// entries leave, with count, rate and times derived from them where the header's cannot be right.
// A reader's timestamps rise from picture to picture: one that stands or goes back is re-timed one
// picture interval at the node's rate after the picture before.
class RecordStore {
public:
    // Part of the file format: node offsets and views are multiples of 64 KiB whatever the page size.
    static constexpr uint64_t kAllocationGranularity = 65536;
    static constexpr uint32_t kMaxEntries = 108000;
    static constexpr uint64_t kViewSize = 16ull * 1024 * 1024;
    static constexpr uint64_t kIndexBytes = sizeof(RecordNodeHeader) + sizeof(FrameIndexEntry) * kMaxEntries;
    static constexpr uint64_t kIndexSize =
        (kIndexBytes + kAllocationGranularity - 1) / kAllocationGranularity * kAllocationGranularity;
    static_assert(kIndexBytes == 1728048);
    static_assert(kIndexSize == 1769472);
    // Entries hold 32-bit data offsets: a longer node is used up to here.
    static constexpr uint64_t kMaxDataBytes = 1ull << 32;

    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    static uint64_t IndexSize() { return kIndexSize; }

    // 0; -1 file not opened; -2 no mapping; -3 index view not mapped (also: offset not a multiple of
    // 64 KiB, node shorter than its index or reaching past the end of the file); or the code of the
    // first data view (1: the node is too small to hold a frame).
    int OpenNode(const char* fileName, uint64_t length, uint64_t offset);
    // The same for reading, where a node that reaches past the end of its file (a container cut short)
    // opens when its index does not, and its data views are mapped when first read. knownStart: the
    // node's start as the index has it (see RecordNodeSalvage).
    int OpenReadOnly(const char* fileName, uint64_t length, uint64_t offset, const SYSTEMTIME* knownStart = nullptr);
    // A node as the index lists it, its start time as the known start; -1 for a row that cannot be a node.
    int OpenReadOnly(const RecordNodeRow& row);

    // 0 written; 1 full, nothing written; negative on failure.
    int WriteFrame(const uint8_t* data, uint32_t size, uint32_t timestamp, uint32_t nalType, int width,
                   int height);

    // 0; 2 no more frames; -2 size under 5; -3 size above 16 MiB; -4 frame or header not inside the node;
    // -1 not open or a view cannot be mapped. data points into the view until the next read.
    int ReadFrame(const uint8_t** data, uint32_t* size, uint32_t* nalType, uint32_t* timestamp,
                  uint32_t* delayMs);
    // 2 once the read index has passed limit (-1: no limit), else ReadFrame.
    int ReadFrameUntil(const uint8_t** data, uint32_t* size, uint32_t* nalType, uint32_t* timestamp,
                       uint32_t* delayMs, int64_t limit);
    // The frame at the read position, without moving; 2 at the end.
    int PeekFrame(const uint8_t** data, uint32_t* size);

    // 0, or -1 (time outside the node, no key frame after it, view not mapped), -4 corrupt header.
    int Seek(const SYSTEMTIME& t);

    // A reader's are those RecordNodeSalvage gives; a writer's the header's.
    SYSTEMTIME CurrentPlayTime() const;
    SYSTEMTIME StartTime() const;
    SYSTEMTIME EndTime() const;
    uint32_t FrameCount() const;
    // The count the header claims, whatever it is.
    uint32_t HeaderFrameCount() const;
    float FrameRate() const;
    // The picture size the header records; 0 when no node is open.
    int Width() const;
    int Height() const;
    uint32_t ReadIndex() const { return readIndex_; }
    // Whether a reader knows when the node's frames were recorded (from the header or the index).
    bool TimesKnown() const { return IsOpen() && salvage_.timesKnown; }
    bool IsOpen() const { return indexView_ != nullptr; }

    // Writes the data written so far, then the index region, back to the file (msync). 0 or -1.
    int Flush();
    void Close();

private:
    int Open(const char* fileName, uint64_t length, uint64_t offset, bool writeMode, const SYSTEMTIME* knownStart);
    int MapView(uint8_t*& slot, uint64_t& slotLength, uint64_t fileOffset, uint64_t length);
    void Unmap(uint8_t*& slot, uint64_t& slotLength);
    void UnmapViews();
    int MapNextDataView();
    int MapDataViewAt(uint64_t index);
    // Whether the file still reaches end. A mapped page past the end of a file that shrank raises SIGBUS
    // when touched, so every access to a view is checked first.
    bool FileReaches(uint64_t end) const;
    bool IndexReadable() const { return indexView_ && FileReaches(nodeOffset_ + kIndexSize); }
    int LocateFrame(FrameIndexEntry& entry, const uint8_t** data);
    // Entry i of those a reader goes by.
    const FrameIndexEntry& ReadEntry(uint32_t i) const
    {
        return Entries()[salvage_.entries.empty() ? i : salvage_.entries[i]];
    }

    RecordNodeHeader* Header() const { return reinterpret_cast<RecordNodeHeader*>(indexView_); }
    FrameIndexEntry* Entries() const
    {
        return reinterpret_cast<FrameIndexEntry*>(indexView_ + sizeof(RecordNodeHeader));
    }

    bool writeMode_ = false;
    int fd_ = -1;
    std::string fileName_;
    uint8_t* indexView_ = nullptr;
    uint64_t indexViewLength_ = 0;
    uint8_t* dataView_ = nullptr;
    uint64_t dataViewLength_ = 0;

    uint64_t nodeOffset_ = 0;
    uint64_t dataStart_ = 0;
    uint64_t nodeLength_ = 0;
    uint64_t nextViewOffset_ = 0;  // file offset of the next data view
    uint64_t used_ = 0;            // bytes used in the current data view
    uint64_t usable_ = 0;          // bytes usable in the current data view
    uint64_t written_ = 0;         // bytes of the data region written or skipped: the next data offset
    uint64_t currentView_ = 0;
    uint32_t readIndex_ = 0;
    bool firstWrite_ = true;
    bool full_ = false;
    uint32_t previousTimestamp_ = 0;  // as given out, re-timed or not
    uint32_t previousRecorded_ = 0;   // the entry's own
    bool timelineFresh_ = true;       // the next read starts at a node's start or a seek: taken as it is
    uint32_t pictureUnits_ = 0;  // entries read so far with previousTimestamp_
    int64_t firstFrameMs_ = 0;
    RecordNodeSalvage::Result salvage_;  // what reading goes by
};
