#pragma once
#include <cstdint>
#include <vector>

// Where the live video sink hands its completed H.264 units while the session records.
class LiveRecorder {
public:
    virtual ~LiveRecorder() = default;
    // Begins recording into the index at indexPath; 0, or -1.
    virtual int Start(const char* indexPath, int devId) = 0;
    // One completed unit in Annex B form, ending with its slice; timestamp in microseconds (wraps).
    virtual int WriteFrame(const uint8_t* data, uint32_t size, uint32_t timestamp, uint32_t nalType, int width,
                           int height) = 0;
    // The session's parameter sets (raw NAL units), so every record node can start with them.
    virtual void SetParameterSets(std::vector<std::vector<uint8_t>> nalUnits) = 0;
    // Ends the current record node.
    virtual int CloseNode() = 0;
};
