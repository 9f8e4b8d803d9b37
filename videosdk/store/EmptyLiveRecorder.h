#pragma once
#include "store/LiveRecorder.h"

// The recorder of a sink whose recordings are not kept.
class EmptyLiveRecorder : public LiveRecorder {
public:
    int Start(const char*, int) override { return 0; }
    int WriteFrame(const uint8_t*, uint32_t, uint32_t, uint32_t, int, int) override { return 0; }
    void SetParameterSets(std::vector<std::vector<uint8_t>>) override {}
    int CloseNode() override { return 0; }
};
