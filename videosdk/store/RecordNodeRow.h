#pragma once

#include <cstdint>
#include <string>

// One row of the node index joined with its container file.
struct RecordNodeRow {
    int64_t id = 0;
    std::string fileName;
    int64_t offset = 0;
    int64_t length = 0;
    std::string startTime;
    std::string endTime;
};
