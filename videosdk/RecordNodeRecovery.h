#pragma once

#include "SYSTEMTIME.h"

#include <cstdint>
#include <vector>

class RecordIndex;

// Closes the nodes a crashed recorder left taken: every taken node that no live recorder holds is
// closed with its header's times (or freed again when it holds no frame), under the index lock and in
// one transaction. A node whose header is damaged, or whose file cannot be read, is left for the operator.
class RecordNodeRecovery {
public:
    enum class Outcome { Closed, Freed, Held, Damaged, Unreadable, Failed };
    struct Node {
        int64_t id = 0;
        Outcome outcome = Outcome::Failed;
        uint32_t frames = 0;
        SYSTEMTIME start{};
        SYSTEMTIME end{};
    };

    // What was found, one entry per taken node; every entry is also traced. False when the index could
    // not be read or written (nothing changed).
    static bool Run(RecordIndex& index, std::vector<Node>* nodes = nullptr);
};
