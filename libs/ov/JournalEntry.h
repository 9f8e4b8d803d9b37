#pragma once
// One recording noted in the recording journal (RecordingJournal) while its file is written:
// the entry is written whole and synced, and stays locked until it is crossed off or its
// writer ends (a crash releases the lock, and the next start repairs the recording).
#include "UniqueFd.h"

#include <string>

namespace ov {

class JournalEntry {
public:
    // A file made for a recording that has not begun (nothing recorded in it yet), or a recording.
    enum class Stage { Fresh, Recording };

    JournalEntry() = default;
    ~JournalEntry();
    JournalEntry(const JournalEntry &) = delete;
    JournalEntry &operator=(const JournalEntry &) = delete;

    // Notes the file open as fd, at path (absolute, or taken from the working folder); an entry
    // noted before goes once this one is written. False (logged) when it cannot be noted, and the
    // recording goes on without.
    bool note(const std::string &path, int fd, Stage stage);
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
