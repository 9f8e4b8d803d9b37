#pragma once
#include "export/Mp4Writer.h"
#include "store/RecordNodeRow.h"
#include "store/RecordStore.h"
#include "store/SYSTEMTIME.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads the recorded pictures of the nodes of one export and writes them to the output file.
// Units that share a timestamp are the slices of one picture and become one sample.
class ExportEngine {
public:
    // Progress callback: percent of the counted entries read (a picture of several slices has several).
    using Progress = std::function<void(int percent)>;

    ExportEngine(const std::atomic<bool>& stop, Progress progress);

    // 0, or -1 when the node cannot be opened.
    int OpenNode(const RecordNodeRow& row);
    // Pictures of the open node inside [start, end] by the header's times and rate.
    int64_t CountFrames(const std::optional<SYSTEMTIME>& start, const std::optional<SYSTEMTIME>& end) const;
    // Opens the writer with the open node's size and rate: 0, or the writer's negative code.
    int BeginExport(const std::string& path);
    // 0 stopped; 2 the range or the node is done; negative: a read failed (-1..-4) or the writer failed (-6).
    int ExportNode(const std::optional<SYSTEMTIME>& start, const std::optional<SYSTEMTIME>& end, int64_t total);
    // Closes the writer: 0 when a complete file was written.
    int EndExport();

    bool WriterFailed() const { return writerFailed_; }
    bool WroteSamples() const { return writer_.SamplesWritten() > 0; }

private:
    int FlushPicture(int64_t total);

    const std::atomic<bool>& stop_;
    Progress progress_;
    RecordStore store_;
    Mp4Writer writer_;
    bool keyFrameSeen_ = false;
    bool writerFailed_ = false;
    int64_t unitsRead_ = 0;
    int lastPercent_ = 0;

    // The picture being gathered.
    std::vector<uint8_t> picture_;
    uint32_t pictureTimestamp_ = 0;
    uint32_t pictureDelay_ = 0;
    uint32_t pictureUnits_ = 0;
    bool pictureKey_ = false;
    bool havePicture_ = false;
};
