#pragma once
// The recordings this user's programs are writing, each noted while its file is written (by a
// JournalEntry) in the user's private state folder, recordings/ (mode 0700): its path, device and
// inode, in an entry file that its writer holds locked; before the recording has begun, the fresh
// file made for it beside the path the user named. An entry whose lock is free has outlived
// its writer: that recording was cut by a crash, a kill or a power cut. Nothing else is ever
// looked at, so no file that another account put anywhere is touched.
#include "UniqueFd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class RecordingJournal {
public:
    struct Cut {
        std::string path; // absolute, no link in it when it was noted
        uint64_t device = 0;
        uint64_t inode = 0;
        bool fresh = false; // a file made for a recording that never began: nothing recorded in it
        std::string entry; // the entry's name in the folder
        UniqueFd lock;     // held while the cut recording is dealt with
    };

    // The folder, made when missing; invalid when it is not a folder of this user that no one
    // else may enter (it is then left alone, and logged).
    static UniqueFd openFolder();
    // Entries whose writer is gone. Half-written entries are removed on the way.
    static std::vector<Cut> cutRecordings();
    // The cut recording is dealt with: its entry goes.
    static void crossOff(const Cut &cut);

    static constexpr const char *kFolder = "recordings";
    static constexpr const char *kSuffix = ".rec";
    // An entry being written: renamed to kSuffix once whole.
    static constexpr const char *kNewSuffix = ".new";
    static constexpr long kMaxEntryBytes = 8192;
    // The first words of an entry, for a recording and for a fresh file.
    static constexpr const char *kHead = "ovrec 1 ";
    static constexpr const char *kFreshHead = "ovnew 1 ";
};

} // namespace ov
