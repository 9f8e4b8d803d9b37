#pragma once

#include "store/SYSTEMTIME.h"

#include <cstdint>
#include <vector>

class RecordIndex;

// Closes the nodes a crashed recorder left taken: every taken node that no live recorder holds is
// closed with the times of the frames it holds (or freed again when it holds none), under the index
// lock and in one transaction. A damaged node is closed with the frames its damage leaves, its times
// derived from them and the take time where the header's cannot be right (RecordNodeSalvage). A node
// whose file cannot be read, or that claims frames of which none can be read or dated, is left for the
// operator: never freed for a recorder to write over.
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
