#pragma once

#include "store/LiveRecorder.h"
#include "store/RecordIndex.h"
#include "store/RecordNodeLock.h"
#include "store/RecordNodeRow.h"
#include "store/RecordStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// Records a live session's H.264 access units into free record nodes of an index. Runs on the
// session thread; the sink calls Start, then WriteFrame for every complete access unit (Annex B,
// ending with its slice), and CloseNode on stop.
class RecordWriter : public LiveRecorder {
public:
    RecordWriter() = default;
    ~RecordWriter() override;
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // 0, or -1 when the index cannot be opened or lacks its tables. The connection is kept and
    // reused while the path stays the same.
    int Start(const char* indexPath, int devId) override;

    // The session's parameter sets (SPS, PPS, ... as raw NAL units without start codes). Written in
    // front of the first unit of every node unless that unit starts with them, so each node decodes alone.
    void SetParameterSets(std::vector<std::vector<uint8_t>> nalUnits) override;

    // 0 written (or the node was full and is closed: the unit is lost); 1 skipped while waiting for a
    // key frame (nalType 5); -1 failure.
    int WriteFrame(const uint8_t* data, uint32_t size, uint32_t timestamp, uint32_t nalType, int width,
                   int height) override;

    // Takes a free node; true when one was taken.
    bool OpenNode();
    // Flushes the node and marks it closed in the index; a failed statement keeps it open for the
    // next try. Always 0.
    int CloseNode() override;

    bool NodeOpen() const { return nodeOpen_; }
    const RecordNodeRow& Node() const { return node_; }
    // How many connections this writer has opened: one per path.
    int ConnectionsOpened() const { return connectionsOpened_; }

private:
    static bool StartsWithParameterSets(const uint8_t* data, uint32_t size);

    std::unique_ptr<RecordIndex> index_;
    // Held on the open node, so other processes' readers leave it alone while this writer lives.
    std::unique_ptr<RecordNodeLock> nodeLock_;
    int devId_ = 0;
    bool nodeOpen_ = false;
    bool firstUnitOfNode_ = false;
    RecordNodeRow node_;
    RecordStore store_;
    // Rows found unusable (missing file, past its end, misaligned): never tried again on this path.
    std::unordered_set<int64_t> badRows_;
    std::vector<uint8_t> parameterSets_;  // Annex B
    std::vector<uint8_t> firstUnit_;
    int connectionsOpened_ = 0;
};
