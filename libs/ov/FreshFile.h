#pragma once
// A file written at a path the user named (a picture, a document, a recording): made new under a
// hidden name beside the target that no one could have laid out for it (created exclusively, no
// link followed, the mode the umask leaves or that of the account's own file it replaces), and
// given the target's name once it holds what it should. What takes the name is proven, never
// assumed from an earlier look: a name chosen as free is taken only while nothing has it (the next
// free name when another file took it meanwhile); a name the user said to replace is taken from
// what has it only once that is moved aside, where no other account can reach it, and proven to
// be the file that had the name when this one was made (an older file, a link another account
// planted), else it is put back. Nothing is written through; a write that fails before the file
// is published leaves the name as it was.
#include "UniqueFd.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace ov {

class FreshFile {
public:
    FreshFile() = default;
    ~FreshFile(); // a file never published is removed
    FreshFile(const FreshFile &) = delete;
    FreshFile &operator=(const FreshFile &) = delete;

    // Whether a file's bytes are forced to the disk before it takes its name: a scratch file the
    // process reads back at once and never keeps only costs the wait.
    enum class Durability { Synced, Scratch };

    // What the file may do to what has the target's name.
    enum class Claim {
        // The user said to replace it: the file that had the name when this one was made gives
        // it up, proven to be that file; when none had it, as FreeName.
        Replace,
        // The name was chosen as free: nothing is ever replaced; when another file took the name
        // meanwhile, the next free one after it (NAME_001.EXT, NAME_002.EXT, ...) is taken.
        FreeName,
    };

    // The whole write of a file at target: made beside it, filled through write (0, or the errno
    // why not), synced so that its bytes are on the disk before it takes the name (unless it is a
    // scratch file), ended and published. 0, or the errno of the step that failed; the fresh file
    // is removed then and whatever had the name stays as it was.
    // taken: when given, the path the file took (another than target only for a free name that
    // was taken meanwhile).
    static int replace(const std::string &target, const std::function<int(FreshFile &)> &write,
                       Durability durability = Durability::Synced, Claim claim = Claim::Replace,
                       std::string *taken = nullptr);
    // The same with these n bytes.
    static int replace(const std::string &target, const void *data, size_t n,
                       Durability durability = Durability::Synced, Claim claim = Claim::Replace,
                       std::string *taken = nullptr);

    // Makes the file beside target: 0, or the errno why not. When target is a regular file of
    // this account's own, the new file takes its group and permissions.
    int create(const std::string &target, mode_t mode = 0666, Claim claim = Claim::Replace);
    // The same in the open folder (which stays the caller's), for the entry name there.
    int createAt(int folder, const std::string &name, mode_t mode = 0666, Claim claim = Claim::Replace);

    // An errno saying a write found no room: the disk, the account's quota or the file size
    // limit is full (a later try, with room, may succeed).
    static bool noRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

    // A file was made and is neither closed nor removed.
    bool isOpen() const { return m_active; }
    // The descriptor to write through, until endWriting().
    int fd() const { return m_fd.get(); }
    bool published() const { return m_published; }
    // Where the file is: its own hidden name until it is published, then the target; absolute
    // with its folder's links resolved when made by create(), else the name in the folder.
    const std::string &path() const { return m_published ? m_targetPath : m_ownPath; }
    // The file still has the name path() gives (not removed, moved or replaced meanwhile).
    bool inPlace() const;

    // Writes all n bytes: 0, or the errno of the failed write (EIO when the system gave none).
    int writeAll(const void *data, size_t n);
    // Everything written is on the disk: 0 or the errno.
    int sync() const;
    // Nothing more is written: the descriptor is closed and its error reported (some file
    // systems tell a failed write only then); 0 or the errno. The file can still be published.
    int endWriting();
    // The file takes the target's name as its claim allows; 0 or the errno (it keeps its own name
    // then): EEXIST when what had the name was not the file to replace (it is left there,
    // logged), or when no free name was left; EPERM when the folder keeps the name its owner's
    // (a sticky folder).
    int publish();
    // The file takes the target's name in place of the file device/inode of owner, proven to be
    // that very file as it gives the name up; the same results. ENOENT: nothing has the name.
    int publishOver(dev_t device, ino_t inode, uid_t owner);
    // The file's name is on the disk too (its folder synced): 0 or the errno.
    int syncName() const;
    // Closes the file and leaves it where it is (published or not).
    void close();
    // Removes the file while it is still in place (removeOwn), and closes it. False when it is
    // still there because it could not be removed (logged).
    bool remove();

    enum class Removal { Removed, Gone, NotOurs, Failed };
    // An entry as it was seen: which file, whose, of which kind (S_IFREG, S_IFLNK, ...).
    struct Entry {
        dev_t device = 0;
        ino_t inode = 0;
        uid_t owner = 0;
        mode_t kind = 0;
    };
    // Removes the entry name in folder only while it is, at that very moment, the regular file
    // device/inode of owner. In a folder where another account may rename entries, what has the
    // name could be swapped for that account's own file between any check and the removal: the
    // entry is first moved into a folder of this account's own beside it that no one else may
    // enter, checked there, and removed only then; anything else is put back. Gone: nothing has
    // the name; NotOurs: something else has it, left as it is; Failed: the file is still there
    // (error says why).
    static Removal removeOwn(int folder, const std::string &name, dev_t device, ino_t inode, uid_t owner,
                             int *error = nullptr);

    // The n-th name after name in its own series: "a_001.jpg" for n 1 of "a.jpg" or "a_000.jpg",
    // "a_003.jpg" for n 2 of "a_001.jpg".
    static std::string numberedName(const std::string &name, int n);

private:
    // Removes the entry name in folder only while it is, at that moment, the entry seen (as
    // removeOwn). whileHeld, when given, runs while the entry is proven and held aside, its name
    // free: the entry is removed only when it returns 0, else put back (its errno in error).
    static Removal removeSeen(int folder, const std::string &name, const Entry &seen, int *error,
                              const std::function<int()> &whileHeld);
    // The file takes the target's name, or the next free one, never replacing anything.
    int takeFreeName();
    // Moves the own name to name only while nothing has it: 0 or the errno (EEXIST).
    int moveToFree(const std::string &name);
    // Takes the target's name from the entry seen there, as publishOver; when nothing has the
    // name, it is taken as free (freeWhenGone) or ENOENT.
    int replaceSeen(const Entry &seen, bool freeWhenGone);
    // The hidden name made beside a file called name.
    static std::string hiddenName(const std::string &name, const char *ending = ".part");
    int open(UniqueFd folder, const std::string &name, const std::string &folderPath, mode_t mode, Claim claim);
    // A published file stays where it is; one not published is removed.
    void discard();
    // Gives the file at fd the group and permissions of the entry name in folder, when that is a
    // regular file of this account's own; else leaves it as made.
    static void keepModeOf(int folder, const std::string &name, int fd);

    UniqueFd m_folder;
    UniqueFd m_fd;
    std::string m_ownName;
    std::string m_targetName;
    std::string m_ownPath;
    std::string m_targetPath;
    std::string m_folderPath;
    Claim m_claim = Claim::Replace;
    bool m_targetSeen = false; // something had the target's name when the file was made
    Entry m_seen;               // and what
    dev_t m_device = 0;
    ino_t m_inode = 0;
    uid_t m_owner = 0; // as the file system tells it for the file made
    bool m_active = false;
    bool m_published = false;
};

} // namespace ov
