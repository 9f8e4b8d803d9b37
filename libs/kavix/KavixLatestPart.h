#pragma once
// The newest complete picture the receiver got, handed to Get_Frame once.
// Threads: the receiver publishes, the frame caller takes; one mutex guards
// the slot and is held only for a swap.
#include <mutex>
#include <vector>

namespace kavix {

class KavixLatestPart {
public:
    // Swaps part in; part comes back holding an old buffer to reuse.
    void publish(std::vector<unsigned char> &part);
    // Swaps the newest unseen part into out; false when nothing new arrived.
    bool take(std::vector<unsigned char> &out);
    void clear();

private:
    std::mutex m_mutex;
    std::vector<unsigned char> m_part;
    bool m_fresh = false;
};

} // namespace kavix
