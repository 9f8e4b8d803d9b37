#pragma once
// The file a recording is written into: created and kept open by the recorder, written through
// FFmpeg's byte I/O, handed to the disk in the background after each flush, and noted in the
// recording journal while it is written, so a recording cut by a crash is repaired at the next
// start wherever it was saved.
#include "DiskSync.h"
#include "FdAvio.h"
#include "JournalEntry.h"
#include "UniqueFd.h"

#include <string>
#include <sys/types.h>

struct AVIOContext;

namespace ov {

class RecordingFile {
public:
    RecordingFile() = default;
    ~RecordingFile();
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // Creates the file (an existing one is emptied); 0, or the errno why not.
    int create(const std::string &path);
    bool isOpen() const { return m_fd.valid(); }
    AVIOContext *io() const { return m_io.get(); }
    // After a flush: what was written goes to the disk without waiting for it. The errno of a
    // failed sync so far, or 0.
    int syncSoon();
    // Everything written is on the disk when this returns: 0 or an AVERROR.
    int syncNow();
    // The file at the path is still this one (not deleted, moved or replaced meanwhile).
    bool atPath() const;
    // Closes the file. Finished: its journal entry goes; else it stays for the repair at the next
    // start.
    void close(bool finished);
    // Closes the file and removes it when it is still at its path.
    void remove();

private:
    std::string m_path;
    UniqueFd m_fd;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    FdAvio m_io;
    DiskSync m_sync;
    JournalEntry m_entry;
};

} // namespace ov
