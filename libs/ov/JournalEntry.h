#pragma once
// One recording noted in the recording journal (RecordingJournal) while its file is written:
// the entry is written whole and synced, and stays locked until it is crossed off or its
// writer ends (a crash releases the lock, and the next start repairs the recording).
#include "UniqueFd.h"

#include <string>

namespace ov {

class JournalEntry {
public:
    JournalEntry() = default;
    ~JournalEntry();
    JournalEntry(const JournalEntry &) = delete;
    JournalEntry &operator=(const JournalEntry &) = delete;

    // Notes the file open as fd, created at path; false (logged) when it cannot be noted,
    // and the recording goes on without.
    bool note(const std::string &path, int fd);
    // The recording ended: the entry goes.
    void crossOff();
    // The recording ended unfinished: the entry stays for the repair at the next start.
    void release();

private:
    UniqueFd m_folder;
    UniqueFd m_lock;
    std::string m_name;
};

} // namespace ov
