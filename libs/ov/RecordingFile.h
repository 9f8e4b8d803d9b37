#pragma once
// The file a recording is written into: made fresh beside the path the user named and renamed
// over it once the recording has begun (FreshFile), kept open by the recorder, written through
// FFmpeg's byte I/O, handed to the disk in the background after each flush, and noted in the
// recording journal while it is written, so a recording cut by a crash is repaired at the next
// start wherever it was saved.
#include "DiskSync.h"
#include "FdAvio.h"
#include "FreshFile.h"
#include "JournalEntry.h"

#include <string>

struct AVIOContext;

namespace ov {

class RecordingFile {
public:
    RecordingFile() = default;
    ~RecordingFile();
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // Makes the file beside path, which keeps what it has until publish(); 0, or the errno why not.
    int create(const std::string &path);
    // The recording has begun: the file takes the path's name. 0, or the errno why not.
    int publish();
    AVIOContext *io() const { return m_io.get(); }
    // Where the file is: once published, the path asked, or the next free one when another file
    // took that first.
    const std::string &path() const { return m_file.path(); }
    // After a flush: what was written goes to the disk without waiting for it. The errno of a
    // failed sync so far, or 0.
    int syncSoon();
    // Everything written is on the disk when this returns: 0 or an AVERROR.
    int syncNow();
    // The file is still where it was made or published (not deleted, moved or replaced meanwhile).
    bool atPath() const;
    // Closes the file. Finished: its journal entry goes; else it stays for the repair at the next
    // start. A file never published holds no recording and goes.
    void close(bool finished);
    // Closes the file and removes it when it is still in place and was never published. A file
    // never published that could not be removed keeps its journal entry, so the next start
    // removes it; a published one (a recording that began) is never removed: it is closed as cut
    // (its entry stays for the repair at the next start), and logged.
    void remove();

private:
    FreshFile m_file;
    FdAvio m_io;
    DiskSync m_sync;
    JournalEntry m_entry;
};

} // namespace ov
