#pragma once
// The picture a scratch capture (a capture made for a command that goes on with it, such as text
// recognition) last wrote, kept beside its file so that the command reads the file's pixels
// without decoding what was just encoded. The picture counts as the file's only while the file
// is the one written: replaced, changed or gone, the file is read again.
// Threads: Keep on the frame thread; Take on the GUI thread. m_mutex guards the slot; nothing
// is taken under it.
#include "CamImageHolder.h"

#include <QString>

#include <mutex>
#include <sys/types.h>

class ScratchPicture
{
public:
    // picture was written to path just now; an earlier one is let go.
    void Keep(const QString &path, CamImageHolder picture);
    // The picture of path's file when the file is still the one kept (the slot is emptied either
    // way); empty otherwise.
    CamImageHolder Take(const QString &path);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modifiedNs = -1;
        bool operator==(const Identity &) const = default;
    };
    static bool IdentityOf(const QString &path, Identity *identity);

    std::mutex m_mutex;
    QString m_path;
    Identity m_identity;
    CamImageHolder m_picture;
};
