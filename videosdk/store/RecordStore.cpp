/*
 * Stores video frames in one node of a container file and reads them back through shared memory
 * mappings: one view holds the header and frame table, another moves over the data in stretches of
 * kViewSize. Open maps the table; a writer then appends with WriteFrame, while a reader works from
 * what RecordNodeSalvage kept and moves with ReadFrame or Seek. Both share the data view, used_
 * and usable_, so an object has one mode and one position at a time. A frame pointer handed out
 * lies in the data view and dies when another view is mapped.
 */
#include "store/RecordStore.h"

#include "store/RecordTime.h"
#include "store/RecordTrace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long ThreadId() { return static_cast<long>(gettid()); }

// Measures the frame rate, so it uses a clock that setting the wall time does not move.
int64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

RecordStore::~RecordStore() { Close(); }

int RecordStore::OpenNode(const char* fileName, uint64_t length, uint64_t offset)
{
    return Open(fileName, length, offset, true, nullptr);
}

int RecordStore::OpenReadOnly(const char* fileName, uint64_t length, uint64_t offset, const SYSTEMTIME* knownStart)
{
    return Open(fileName, length, offset, false, knownStart);
}

int RecordStore::OpenReadOnly(const RecordNodeRow& row)
{
    // A negative value would become a huge unsigned one in the casts below.
    if (row.offset < 0 || row.length <= 0)
        return -1;
    SYSTEMTIME start{};
    // A start text that does not parse is passed on as null, which leaves the header's own times
    // as the only evidence.
    const bool known = RecordTime::Parse(row.startTime.c_str(), start);
    return OpenReadOnly(row.fileName.c_str(), static_cast<uint64_t>(row.length), static_cast<uint64_t>(row.offset),
                        known ? &start : nullptr);
}

int RecordStore::Open(const char* fileName, uint64_t length, uint64_t offset, bool writeMode,
                      const SYSTEMTIME* knownStart)
{
    // The old node's views go first, while writeMode_ and used_ still describe them, so that a
    // writer's frames are flushed before the descriptor can change.
    UnmapViews();
    if (!fileName) {
        Close();
        return -1;
    }
    // Another node of the same file in the same mode keeps the descriptor; the size is still asked
    // again below, as the file may have changed since.
    if (fd_ < 0 || fileName_ != fileName || writeMode_ != writeMode) {
        Close();
        // Non-blocking so that a FIFO or a device never holds the open; a regular file then reads as usual.
        fd_ = ::open(fileName, (writeMode ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) {
            RecordTrace("[%ld] CreateFile failed. last error: %d\n", ThreadId(), errno);
            return -1;
        }
        // Checked on the descriptor, not the path, so the file examined is the one that was
        // opened.
        struct stat st {};
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            RecordTrace("[%ld] CreateFileMapping failed: %s is not a regular file\n", ThreadId(), fileName);
            Close();
            return -2;
        }
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            RecordTrace("[%ld] CreateFile failed. last error: %d\n", ThreadId(), errno);
            Close();
            return -1;
        }
        fileName_ = fileName;
        writeMode_ = writeMode;
    }

    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        RecordTrace("[%ld] CreateFileMapping failed. last error: %d\n", ThreadId(), errno);
        Close();
        return -2;
    }
    // A view mapped past the end of the file raises SIGBUS when touched, and a node shorter than its
    // index would have its header and table written over the next node. A reader takes what the file
    // holds of a node cut short.
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    const uint64_t needed = writeMode_ ? length : kIndexSize;
    // Testing offset > fileSize first keeps the subtraction after it from wrapping. In a 100 MiB
    // file a 64 MiB node at 64 MiB has 36 MiB left: a writer is refused, a reader goes on as long
    // as kIndexSize fits.
    if (offset % kAllocationGranularity != 0 || length < kIndexSize || offset > fileSize ||
        needed > fileSize - offset) {
        RecordTrace("[%ld] node at %llu of %llu bytes does not fit %s (%llu bytes, 64 KiB alignment)\n",
                    ThreadId(), static_cast<unsigned long long>(offset), static_cast<unsigned long long>(length),
                    fileName, static_cast<unsigned long long>(fileSize));
        Close();
        return -3;
    }

    nodeOffset_ = offset;
    dataStart_ = offset + kIndexSize;
    // The last term also bounds written_, which WriteFrame narrows to 32 bits for the entry's
    // dataOffset.
    nodeLength_ = std::min({length, fileSize - offset, kIndexSize + kMaxDataBytes});
    written_ = used_ = usable_ = 0;
    readIndex_ = 0;
    timelineFresh_ = true;
    nextViewOffset_ = dataStart_;
    full_ = false;

    if (MapView(indexView_, indexViewLength_, nodeOffset_, kIndexSize) != 0) {
        RecordTrace("[%ld] MapViewOfFile failed. last error: %d\n", ThreadId(), errno);
        Close();
        return -3;
    }
    currentView_ = 0;
    if (!writeMode_) {
        // Examined once per open: a reader keeps this count, rate and times, and does not see
        // frames appended later until it opens the node again.
        salvage_ = RecordNodeSalvage::Examine(*Header(), Entries(), nodeLength_, knownStart, fd_, dataStart_);
        if (!salvage_.headerKept)
            RecordTrace("[%ld] damaged node at %llu of %s: %u of %u frames readable, %.3f a second, %s to %s\n",
                        ThreadId(), static_cast<unsigned long long>(offset), fileName, salvage_.count,
                        Header()->frameCount, static_cast<double>(salvage_.rate),
                        RecordTime::Format(salvage_.start).c_str(), RecordTime::Format(salvage_.end).c_str());
        return 0;  // data views are mapped as frames are read
    }
    // Mapped before the count is cleared below, so an open that fails here leaves the node's old
    // count alone. A result of 1 means the node has too little room for data.
    const int first = MapNextDataView();
    if (first != 0) {
        Close();
        return first;
    }
    currentView_ = 0;
    // The start time is left to the first WriteFrame, so a node opened early is not dated before
    // its video.
    firstWrite_ = true;
    if (writeMode_) {
        // A node taken but never written must read as empty, whatever the file held before.
        std::atomic_ref<uint32_t>(Header()->frameCount).store(0, std::memory_order_release);
    }
    return 0;
}

// Drops the slot's old view first, so after a failure the slot is empty. mmap refuses an offset
// that is not on a page boundary, so kIndexSize and kViewSize must stay multiples of the page
// size.
int RecordStore::MapView(uint8_t*& slot, uint64_t& slotLength, uint64_t fileOffset, uint64_t length)
{
    Unmap(slot, slotLength);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0 || fileOffset > static_cast<uint64_t>(st.st_size) ||
        length > static_cast<uint64_t>(st.st_size) - fileOffset) {
        RecordTrace("[%ld] Map new View failed: %llu bytes at %llu pass the end of %s\n", ThreadId(),
                    static_cast<unsigned long long>(length), static_cast<unsigned long long>(fileOffset),
                    fileName_.c_str());
        return -3;
    }
    const int protection = writeMode_ ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void* view = mmap(nullptr, length, protection, MAP_SHARED, fd_, static_cast<off_t>(fileOffset));
    if (view == MAP_FAILED) {
        RecordTrace("[%ld] Map new View failed. %d \n", ThreadId(), errno);
        return -3;
    }
    slot = static_cast<uint8_t*>(view);
    slotLength = length;
    return 0;
}

void RecordStore::Unmap(uint8_t*& slot, uint64_t& slotLength)
{
    if (slot)
        munmap(slot, slotLength);
    slot = nullptr;
    slotLength = 0;
}

void RecordStore::UnmapViews()
{
    // Flush needs both views and used_ in place, so it comes before the unmapping. A failure is
    // traced but not passed on.
    if (writeMode_ && indexView_)
        Flush();
    Unmap(dataView_, dataViewLength_);
    Unmap(indexView_, indexViewLength_);
}

// Moves a writer to the next data view: 0 when mapped, 1 when the node has no room for one,
// negative on failure. nextViewOffset_ is 0 only in a closed store.
int RecordStore::MapNextDataView()
{
    if (nextViewOffset_ == 0)
        return -1;
    // With 1000 bytes usable and 900 used, written_ rises by 100 to the start of the next view, so
    // it remains a true position in the data region.
    written_ += usable_ - used_;  // the rest of the current view stays unused
    uint64_t usable = kViewSize;
    if (written_ + kIndexSize + kViewSize > nodeLength_) {
        // The comparison keeps the subtraction from wrapping. A rest smaller than
        // kAllocationGranularity is given up, and the node's tail stays unused.
        usable = nodeLength_ > written_ + kIndexSize ? nodeLength_ - written_ - kIndexSize : 0;
        if (usable < kAllocationGranularity)
            return 1;
    }
    if (MapView(dataView_, dataViewLength_, nextViewOffset_, usable) != 0) {
        RecordTrace("[%ld] MapViewOfFile failed: %d\n", ThreadId(), errno);
        usable_ = used_ = 0;
        return -3;
    }
    currentView_ = (nextViewOffset_ - dataStart_) / kViewSize;
    nextViewOffset_ += kViewSize;
    usable_ = usable;
    used_ = 0;
    return 0;
}

// Maps a data view by number: view 2 starts 2 * kViewSize into the data region. It returns 1 when
// the node has no such view and -3 when mapping fails; LocateFrame and Seek turn both into -1, and
// after a success they set used_ to the frame's position.
int RecordStore::MapDataViewAt(uint64_t index)
{
    const uint64_t viewStart = kIndexSize + index * kViewSize;
    // A reader's node may end anywhere in a view when its file was cut short.
    if (viewStart >= nodeLength_ || (writeMode_ && nodeLength_ - viewStart < kAllocationGranularity))
        return 1;
    uint64_t usable = std::min(kViewSize, nodeLength_ - viewStart);
    struct stat st {};
    if (!writeMode_ && fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) > nodeOffset_ + viewStart)
        usable = std::min(usable, static_cast<uint64_t>(st.st_size) - nodeOffset_ - viewStart);  // cut short since
    if (MapView(dataView_, dataViewLength_, nodeOffset_ + viewStart, usable) != 0) {
        RecordTrace("MapViewOfFileEx failed. last error: %d\n", errno);
        usable_ = used_ = 0;
        return -3;
    }
    nextViewOffset_ = nodeOffset_ + viewStart + kViewSize;
    currentView_ = index;
    usable_ = usable;
    used_ = 0;
    return 0;
}

// Appends one frame: 0 stored, 1 no room in the node, -1 not open for writing, -2 no data, -3 when
// the file or a view cannot be reached. Bytes, entry and header fields go in before the count, so
// a call that fails on the way leaves the count as it was.
int RecordStore::WriteFrame(const uint8_t* data, uint32_t size, uint32_t timestamp, uint32_t nalType, int width,
                            int height)
{
    if (!writeMode_ || !indexView_) {
        RecordTrace("index has not been initialized.\n");
        return -1;
    }
    if (!IndexReadable())
        return -3;
    RecordNodeHeader* header = Header();
    std::atomic_ref<uint32_t> frameCount(header->frameCount);
    if (firstWrite_) {
        header->startTime = RecordTime::NowUtc();
        frameCount.store(0, std::memory_order_release);
        firstWrite_ = false;
    }
    if (!data || size == 0)
        return -2;
    if (full_)
        return 1;
    const uint32_t count = frameCount.load(std::memory_order_relaxed);
    // written_ includes the skipped ends of views as well as the frames, so this tests the room
    // that is really left.
    if (written_ + kIndexSize + size > nodeLength_ || count >= kMaxEntries)
        return 1;

    // With 900 of 1000 bytes used, a frame of 150 goes to the next view. Flush comes first because
    // MapNextDataView drops the old view and resets used_, after which no later msync would cover
    // those frames.
    if (used_ + size > usable_) {
        Flush();
        const int next = MapNextDataView();
        if (next < 0)
            return next;
        // A short last view may not hold the frame although the node had room before the skip.
        if (next == 1 || size > usable_) {
            header->endTime = RecordTime::NowUtc();
            // written_ already includes the skipped rest, and another move would add to it again;
            // full_ turns later frames away before they get that far.
            full_ = true;
            return 1;
        }
    }

    // A mapping does not stop another process from cutting the file short, so the size is asked
    // again before each copy.
    if (!FileReaches(dataStart_ + written_ + size))
        return -3;
    std::memcpy(dataView_ + used_, data, size);
    // written_ equals currentView_ * kViewSize + used_ here, so a reader finds the view by
    // dividing dataOffset by kViewSize and the place in it from the remainder.
    Entries()[count] = FrameIndexEntry{static_cast<uint32_t>(written_), nalType, size, timestamp};
    written_ += size;
    used_ += size;

    header->endTime = RecordTime::NowUtc();
    const int64_t nowMs = MonotonicMs();
    if (count == 0) {
        firstFrameMs_ = nowMs;
        header->frameRate = 0.0f;
    } else if (nowMs - firstFrameMs_ >= 1) {
        // count is still the number of intervals since the first entry: the 26th entry, 1000 ms
        // after the first, gives 25 * 1000 / 1000 = 25 a second. Entries within the first
        // millisecond leave the rate as it is, which avoids a division by zero.
        header->frameRate = static_cast<float>(count * 1000.0 / static_cast<double>(nowMs - firstFrameMs_));
    }
    // The fields hold 16 bits: without the clamp a width of 70000 would be stored as 4464.
    header->width = static_cast<uint16_t>(std::clamp(width, 0, 65535));
    header->height = static_cast<uint16_t>(std::clamp(height, 0, 65535));
    // The count goes up last: a reader, or a file left by a killed process, sees whole frames only.
    frameCount.store(count + 1, std::memory_order_release);
    return 0;
}

// end is an exclusive position in the whole file, not in the node. A failed fstat counts as too
// short.
bool RecordStore::FileReaches(uint64_t end) const
{
    struct stat st {};
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) >= end)
        return true;
    RecordTrace("[%ld] %s ends before byte %llu of its node: it shrank\n", ThreadId(), fileName_.c_str(),
                static_cast<unsigned long long>(end));
    return false;
}

// Finds the entry at readIndex_ and maps its view: 0 found, 2 past the last frame, -1 not
// reachable, -2 to -4 for an entry that cannot be right. readIndex_ stays put, so a bad entry is
// met again on the next call.
int RecordStore::LocateFrame(FrameIndexEntry& entry, const uint8_t** data)
{
    if (!IndexReadable())
        return -1;
    if (readIndex_ >= FrameCount())
        return 2;
    entry = ReadEntry(readIndex_);
    // The table is a shared mapping that can change after Open examined it, so the copied entry is
    // checked again.
    if (entry.size < 5)
        return -2;
    if (entry.size > kViewSize)
        return -3;
    // Added in 64 bits: in 32 bits an offset of 4294967000 and a size of 1000 would wrap to 704
    // and pass.
    if (kIndexSize + static_cast<uint64_t>(entry.dataOffset) + entry.size > nodeLength_)
        return -4;
    const uint64_t view = entry.dataOffset / kViewSize;
    const uint64_t position = entry.dataOffset % kViewSize;
    if (!dataView_ || view != currentView_) {
        if (MapDataViewAt(view) != 0)
            return -1;
    }
    if (position + entry.size > usable_)
        return -4;  // across a view boundary, or past a short last view
    if (!FileReaches(dataStart_ + entry.dataOffset + entry.size))
        return -1;
    used_ = position;
    *data = dataView_ + position;
    return 0;
}

// Hands out the next frame and moves on; on failure it returns LocateFrame's result and the
// position stays. Any output pointer may be null. Times are in microseconds and are mended so that
// each new picture after the first comes later, modulo 2^32, than the one before.
int RecordStore::ReadFrame(const uint8_t** data, uint32_t* size, uint32_t* nalType, uint32_t* timestamp,
                           uint32_t* delayMs)
{
    FrameIndexEntry entry{};
    const uint8_t* frame = nullptr;
    const int located = LocateFrame(entry, &frame);
    if (located != 0)
        return located;
    if (data)
        *data = frame;
    if (size)
        *size = entry.size;
    if (nalType)
        *nalType = entry.nalType;

    // Microseconds per entry: a rate of 25 gives 40000, and 0 gives 0. The cap keeps a near-zero
    // rate within 32 bits.
    const float rate = FrameRate();
    uint64_t nominal = 0;
    if (rate > 0.0f)
        nominal = static_cast<uint64_t>(std::min(1000.0 / rate * 1000.0, 4294967295.0));
    // The rate counts entries: a picture's interval is that of as many entries as the picture before.
    const uint64_t nominalPicture = nominal * std::max<uint32_t>(pictureUnits_, 1);
    uint32_t given = entry.timestamp;
    bool samePicture = false;
    // The first frame after an open or a seek keeps its recorded time, as there is no earlier
    // frame to compare it with.
    if (!timelineFresh_) {
        // Unsigned, so the clock may wrap: from 4294967000 to 704 is a step of 1000. From 5000 to
        // 4000 comes out above kBackwards and counts as a step back.
        const uint32_t step = entry.timestamp - previousTimestamp_;
        if (entry.timestamp == previousRecorded_ && !RecordNodeSalvage::StartsPicture(frame, entry.size)) {
            samePicture = true;  // another slice of the same picture
            given = previousTimestamp_;
        } else if (step == 0 || step >= RecordNodeSalvage::kBackwards) {
            // At least a microsecond on, so that the picture stays one of its own even at rate 0.
            const uint64_t interval = std::clamp<uint64_t>(nominalPicture, 1, RecordNodeSalvage::kBackwards - 1);
            given = previousTimestamp_ + static_cast<uint32_t>(interval);
        }
    }
    timelineFresh_ = false;
    if (timestamp)
        *timestamp = given;

    // At 25 single-entry pictures a second a gap of 70000 stays a delay of 70 ms, while 500000 is
    // over twice 40000 and is cut to 40 ms. Only the delay is cut; the timestamp keeps the gap. At
    // rate 0 the delay is 0.
    uint64_t diff = static_cast<uint32_t>(given - previousTimestamp_);
    if (samePicture) {
        // Two slices per picture at 50 entries a second make the next picture's interval 2 * 20000
        // = 40000.
        ++pictureUnits_;
    } else {
        // A gap is judged against the picture interval, or a picture of several slices would be cut to
        // the interval of one.
        if (diff > 2 * nominalPicture)
            diff = nominalPicture;
        pictureUnits_ = 1;
    }
    if (delayMs)
        *delayMs = static_cast<uint32_t>(diff / 1000);
    // Both times are kept because they can differ: a picture recorded at 4000 after one at 5000 is
    // given 45000 at 25 a second, and its next slice, also recorded at 4000, is matched by the
    // recorded time and given 45000 too.
    previousTimestamp_ = given;
    previousRecorded_ = entry.timestamp;

    used_ += entry.size;
    ++readIndex_;
    return 0;
}

int RecordStore::ReadFrameUntil(const uint8_t** data, uint32_t* size, uint32_t* nalType, uint32_t* timestamp,
                                uint32_t* delayMs, int64_t limit)
{
    // limit is the last index to read, so 9 allows frames 0 to 9 and then reports the end as
    // LocateFrame does. A negative limit means none.
    if (limit >= 0 && static_cast<int64_t>(readIndex_) > limit)
        return 2;
    return ReadFrame(data, size, nalType, timestamp, delayMs);
}

// Shows the frame the next ReadFrame will return, without moving readIndex_ or the timeline. It
// may still map another view, which ends the life of an earlier frame pointer.
int RecordStore::PeekFrame(const uint8_t** data, uint32_t* size)
{
    FrameIndexEntry entry{};
    const uint8_t* frame = nullptr;
    const int located = LocateFrame(entry, &frame);
    if (located != 0)
        return located;
    if (data)
        *data = frame;
    if (size)
        *size = entry.size;
    return 0;
}

// Goes to the first entry of type 5 at or after the estimated place, since decoding can start at
// an IDR picture. Ten seconds in at 25 a second is entry 250; if the next type 5 is entry 274,
// reading resumes there. A failure returns -1 and leaves readIndex_ unchanged.
int RecordStore::Seek(const SYSTEMTIME& t)
{
    if (!IndexReadable())
        return -1;
    const int64_t target = RecordTimeToTime64(t);
    const int64_t start = RecordTimeToTime64(StartTime());
    const int64_t end = RecordTimeToTime64(EndTime());
    if (target < start || target > end)
        return -1;
    const double estimate = static_cast<double>(target - start) * FrameRate();
    const uint32_t count = FrameCount();
    // Tested before the cast, because converting a double outside the range of uint32_t is
    // undefined.
    if (estimate >= count)
        return -1;
    uint32_t index = static_cast<uint32_t>(estimate);
    while (index < count && ReadEntry(index).nalType != 5)
        ++index;
    if (index >= count)
        return -1;
    const uint32_t offset = ReadEntry(index).dataOffset;
    const uint64_t view = offset / kViewSize;
    if (!dataView_ || view != currentView_) {
        if (MapDataViewAt(view) != 0)
            return -1;
    }
    used_ = offset % kViewSize;
    readIndex_ = index;
    // Without this, a jump back would look like a clock running backwards and be re-timed.
    timelineFresh_ = true;
    return 0;
}

// Estimated from the position and rate, not from timestamps: at index 250 and 25 a second it is
// the start plus 10 seconds, in whole seconds. At rate 0 it stays at the start.
SYSTEMTIME RecordStore::CurrentPlayTime() const
{
    if (!IndexReadable())
        return RecordTime::FromTime64(RecordTimeToTime64(RecordTime::NowUtc()));
    int64_t seconds = RecordTimeToTime64(StartTime());
    const float rate = FrameRate();
    if (rate > 0.0f) {
        const double offset = 1000.0 / rate * readIndex_ / 1000.0;
        if (offset < 1e12)  // a near-zero rate from a damaged header must not overflow
            seconds += static_cast<int64_t>(offset);
    }
    return RecordTime::FromTime64(seconds);
}

SYSTEMTIME RecordStore::StartTime() const
{
    if (!IndexReadable())
        return RecordTime::NowUtc();
    // A writer reads its live header; a reader gets the examined value, which can differ from a
    // damaged header's.
    return writeMode_ ? Header()->startTime : salvage_.start;
}

SYSTEMTIME RecordStore::EndTime() const
{
    if (!IndexReadable())
        return RecordTime::NowUtc();
    return writeMode_ ? Header()->endTime : salvage_.end;
}

int RecordStore::Width() const { return IndexReadable() ? Header()->width : 0; }

int RecordStore::Height() const { return IndexReadable() ? Header()->height : 0; }

uint32_t RecordStore::FrameCount() const
{
    if (!IndexReadable())
        return 0;
    return writeMode_ ? HeaderFrameCount() : salvage_.count;
}

// The count the header claims, even for a reader whose FrameCount is lower. The acquire pairs with
// WriteFrame's release, so whoever sees a count also sees the entries and frames below it.
uint32_t RecordStore::HeaderFrameCount() const
{
    if (!IndexReadable())
        return 0;
    return std::atomic_ref<uint32_t>(Header()->frameCount).load(std::memory_order_acquire);
}

float RecordStore::FrameRate() const
{
    if (!IndexReadable())
        return 0.0f;
    return writeMode_ ? Header()->frameRate : salvage_.rate;
}

// Waits until the system has written the current data view's used part and the whole table view.
// Earlier data views are not covered here, as WriteFrame flushes each one before leaving it. A
// reader has nothing to flush and gets 0.
int RecordStore::Flush()
{
    if (!writeMode_ || !indexView_)
        return 0;
    int result = 0;
    // Data before index: the entries and the count must never reach the disk ahead of their frames.
    if (dataView_ && used_ > 0 && msync(dataView_, used_, MS_SYNC) != 0) {
        RecordTrace("Could not flush data memory to disk (%d).\n", errno);
        result = -1;
    }
    if (msync(indexView_, indexViewLength_, MS_SYNC) != 0) {
        RecordTrace("Could not flush index memory to disk (%d).\n", errno);
        result = -1;
    }
    return result;
}

void RecordStore::Close()
{
    // Comes before the resets, because a writer's flush still needs used_. With fd_ at -1 and the
    // views empty, closing again does nothing.
    UnmapViews();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    fileName_.clear();
    nextViewOffset_ = 0;
    written_ = used_ = usable_ = 0;
    readIndex_ = 0;
    full_ = false;
    salvage_ = {};
}
