// Prepares record containers and their SQLite index, closes nodes left open by a crashed recorder,
// and writes encoded clips into nodes.

#include "AnnexBReader.h"
#include "store/RecordIndex.h"
#include "store/RecordNodeHeader.h"
#include "store/RecordNodeRecovery.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kUsage =
    "usage:\n"
    "  vistrel-mkstore create DB [--nodes N --node-length BYTES CONTAINER...]\n"
    "      creates the index DB and the container files (never over existing files), each with N free\n"
    "      nodes of BYTES at 64 KiB-aligned offsets, its blocks allocated\n"
    "  vistrel-mkstore recover DB\n"
    "      closes nodes a crashed recorder left being written (a damaged one with the frames before its\n"
    "      damage); nodes of live recorders are left alone\n"
    "  vistrel-mkstore add-clip DB CLIP --dev ID --size WxH [--fps F] [--start \"YYYY-MM-DD HH:MM:SS\"]\n"
    "      writes an Annex B H.264 clip into the next free node and closes it for camera ID\n";

// Ids are never 0. A node starts in state 0, which is free, with empty times and no camera. Its
// offset and length are bytes within the container that fileId names.
const char* const kSchema =
    "CREATE TABLE FileTbl ("
    "  Id INTEGER PRIMARY KEY CHECK (Id <> 0),"
    "  filename TEXT NOT NULL UNIQUE);"
    "CREATE TABLE FileNodeIndexTbl ("
    "  Id INTEGER PRIMARY KEY CHECK (Id <> 0),"
    "  fileId INTEGER NOT NULL REFERENCES FileTbl(Id),"
    "  \"offset\" INTEGER NOT NULL,"
    "  length INTEGER NOT NULL,"
    "  startTime TEXT NOT NULL DEFAULT '',"
    "  endTime TEXT NOT NULL DEFAULT '',"
    "  state INTEGER NOT NULL DEFAULT 0,"
    "  devId INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX FileNodeIndexTbl_state ON FileNodeIndexTbl(state, devId);";

// sqlite3_close_v2 also accepts a connection with unfinalized statements and puts off the real
// closing until they are gone.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Sole owner of a descriptor, closing it on every way out of a scope. A negative value stands for
// a failed open and is left alone. Copying is ruled out because a second close could hit a number
// already reused for another file.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as existing too.
    return lstat(path.c_str(), &st) == 0;
}

bool ParseUnsigned(const char* text, uint64_t& out)
{
    // strtoull would accept "-1" and wrap it to a huge number, so a leading minus is refused up
    // front.
    if (!text || !*text || *text == '-')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // "12x" stops at the x and fails here. On failure out keeps its old value.
    if (errno != 0 || *end != '\0')
        return false;
    out = value;
    return true;
}

Db OpenDb(const std::string& path)
{
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a mistyped path is an error instead of a new empty database.
    // Create makes the file first; SQLite treats an empty file as a fresh database.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite usually returns a handle even when opening fails, to carry the error text. It is
    // owned before the check so that it gets closed either way.
    Db db(raw);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), db ? sqlite3_errmsg(db.get()) : "out of memory");
        return nullptr;
    }
    // Waits for locks held by other processes up to this long before a statement fails as busy.
    sqlite3_busy_timeout(db.get(), RecordIndex::kBusyTimeoutMs);
    return db;
}

Statement Prepare(sqlite3* db, const char* text)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text, -1, &raw, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(db));
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

bool Exec(sqlite3* db, const char* text)
{
    char* message = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "SQL error: %s\n", message ? message : sqlite3_errmsg(db));
        // The text was allocated by sqlite3_exec and belongs to the caller. An open transaction is
        // not rolled back here; that happens when the connection closes.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Absolute path of a file not yet created: the library opens the name exactly as stored.
std::string AbsolutePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a.dat" gives ".", "/a.dat" gives "/", and "x/a.dat" gives "x".
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    // realpath needs an existing path, so only the folder is resolved. A name ending in a slash
    // has no base and gives an empty result, which the caller reports.
    if (base.empty() || !realpath(dir.c_str(), resolved))
        return {};
    std::string result = resolved;
    // Avoids a double slash for files directly under the root.
    if (result != "/")
        result += '/';
    return result + base;
}

// Files this run created; removed again when the run fails.
class CreatedFiles {
public:
    // Runs on every early return from Create, so a failed run leaves no half-made index or
    // containers behind.
    ~CreatedFiles()
    {
        if (keep_)
            return;
        for (const auto& path : paths_)
            unlink(path.c_str());
    }
    void Add(const std::string& path) { paths_.push_back(path); }
    void Keep() { keep_ = true; }

private:
    std::vector<std::string> paths_;
    bool keep_ = false;
};

// Checks all arguments before making a file, then creates the index, the containers and their rows
// in one transaction. Returns 2 for wrong usage and 1 for a failed run.
int Create(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string dbPath = argv[2];
    uint64_t nodes = 0, nodeLength = 0;
    std::vector<std::string> containers;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value, so it misses this branch and ends in the usage
        // text.
        if (arg == "--nodes" && i + 1 < argc) {
            if (!ParseUnsigned(argv[++i], nodes) || nodes == 0 || nodes > 1000000) {
                std::fprintf(stderr, "--nodes must be 1 to 1000000\n");
                return 2;
            }
        } else if (arg == "--node-length" && i + 1 < argc) {
            // A node must hold the index area plus at least one allocation unit, and its length
            // must fit a signed 32-bit number.
            if (!ParseUnsigned(argv[++i], nodeLength) ||
                nodeLength < RecordStore::kIndexSize + RecordStore::kAllocationGranularity ||
                nodeLength > static_cast<uint64_t>(INT32_MAX)) {
                std::fprintf(stderr, "--node-length must be %llu to %d bytes\n",
                             static_cast<unsigned long long>(RecordStore::kIndexSize +
                                                             RecordStore::kAllocationGranularity),
                             INT32_MAX);
                return 2;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            containers.push_back(AbsolutePath(arg));
            if (containers.back().empty() || containers.back().size() > 255) {
                std::fprintf(stderr, "%s: no such folder, or the path is longer than 255 characters\n", arg.c_str());
                return 2;
            }
        }
    }
    // Without containers only the index with empty tables is made.
    if (!containers.empty() && (nodes == 0 || nodeLength == 0)) {
        std::fprintf(stderr, "containers need --nodes and --node-length\n");
        return 2;
    }
    // Finds existing files before anything is created. O_EXCL below still decides when a file
    // appears in between or the same name is given twice.
    for (const std::string& path : containers) {
        if (Exists(path)) {
            std::fprintf(stderr, "%s exists; nothing is overwritten\n", path.c_str());
            return 1;
        }
    }
    // Rounds the node length up to whole allocation units, so that each node starts aligned. With
    // units of 64 KiB, 100000 bytes take 2 units, a stride of 131072. The index still records
    // 100000 as the length.
    const uint64_t stride = (nodeLength + RecordStore::kAllocationGranularity - 1) /
                            RecordStore::kAllocationGranularity * RecordStore::kAllocationGranularity;

    // Declared before db, so on failure the database is closed first and its file removed after
    // that.
    CreatedFiles created;
    {
        // O_EXCL: never over an existing index.
        Fd fd(::open(dbPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.get() < 0) {
            std::fprintf(stderr, "%s: %s; nothing is overwritten\n", dbPath.c_str(), std::strerror(errno));
            return 1;
        }
        // Added only once O_EXCL has succeeded; otherwise the cleanup would delete a file that was
        // there before.
        created.Add(dbPath);
    }
    // The descriptor above is closed by now. Closing it later would drop the POSIX locks SQLite
    // holds on the same file in this process.
    Db db = OpenDb(dbPath);
    // One transaction covers the schema and all rows, so a large node count does not cost a disk
    // sync per row.
    if (!db || !Exec(db.get(), "BEGIN;") || !Exec(db.get(), kSchema))
        return 1;
    Statement addFile = Prepare(db.get(), "insert into FileTbl (filename) values (?1);");
    Statement addNode = Prepare(db.get(),
                                "insert into FileNodeIndexTbl (fileId, \"offset\", length, startTime, endTime, "
                                "state, devId) values (?1, ?2, ?3, '', '', 0, 0);");
    if (!addFile || !addNode)
        return 1;

    for (const std::string& path : containers) {
        Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.get() < 0) {
            std::fprintf(stderr, "%s: %s; nothing is overwritten\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        created.Add(path);
        // Real blocks: a writer touching a hole on a full disk would die of SIGBUS.
        const int allocated = posix_fallocate(fd.get(), 0, static_cast<off_t>(stride * nodes));
        // posix_fallocate returns the error number and does not set errno. The size cannot
        // overflow: at most 1000000 strides of 2 GiB, about 2.1e15 bytes.
        if (allocated != 0) {
            std::fprintf(stderr, "%s: cannot allocate %llu bytes: %s\n", path.c_str(),
                         static_cast<unsigned long long>(stride * nodes), std::strerror(allocated));
            return 1;
        }
        fsync(fd.get());
        sqlite3_bind_text(addFile.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(addFile.get()) != SQLITE_DONE) {
            std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(db.get()));
            return 1;
        }
        // A stepped statement must be reset before new values can be bound for the next container.
        sqlite3_reset(addFile.get());
        // Read before the node rows go in, as each insert changes the last row id.
        const int64_t fileId = sqlite3_last_insert_rowid(db.get());
        for (uint64_t k = 0; k < nodes; ++k) {
            sqlite3_bind_int64(addNode.get(), 1, fileId);
            // Nodes lie back to back: with a stride of 131072, node 2 starts at byte 262144.
            sqlite3_bind_int64(addNode.get(), 2, static_cast<int64_t>(k * stride));
            sqlite3_bind_int64(addNode.get(), 3, static_cast<int64_t>(nodeLength));
            if (sqlite3_step(addNode.get()) != SQLITE_DONE) {
                std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(db.get()));
                return 1;
            }
            sqlite3_reset(addNode.get());
        }
    }
    addFile.reset();
    addNode.reset();
    if (!Exec(db.get(), "COMMIT;"))
        return 1;
    // Only a committed index keeps the files; every return above removes them.
    created.Keep();
    std::printf("created %s with %zu container(s) of %llu node(s)\n", dbPath.c_str(), containers.size(),
                static_cast<unsigned long long>(nodes));
    return 0;
}

// Prints one line per node, problems on stderr. Nodes that are closed, freed or held count as
// success. Damaged, unreadable or failed ones make the exit code 1 but do not cut the report
// short.
int Recover(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::unique_ptr<RecordIndex> index = RecordIndex::Open(argv[2], RecordIndex::Abandoned::Keep);
    std::vector<RecordNodeRecovery::Node> nodes;
    if (!index || !RecordNodeRecovery::Run(*index, &nodes)) {
        std::fprintf(stderr, "cannot recover %s\n", argv[2]);
        return 1;
    }
    int failures = 0;
    for (const auto& node : nodes) {
        const long long id = static_cast<long long>(node.id);
        switch (node.outcome) {
        case RecordNodeRecovery::Outcome::Closed:
            std::printf("node %lld: closed with %u frames, %s to %s\n", id, node.frames,
                        RecordTime::Format(node.start).c_str(), RecordTime::Format(node.end).c_str());
            break;
        case RecordNodeRecovery::Outcome::Freed:
            std::printf("node %lld: empty, free again\n", id);
            break;
        case RecordNodeRecovery::Outcome::Held:
            std::printf("node %lld: being recorded; left as it is\n", id);
            break;
        case RecordNodeRecovery::Outcome::Damaged:
            std::fprintf(stderr, "node %lld: damaged, no frame or time readable; left as it is\n", id);
            ++failures;
            break;
        case RecordNodeRecovery::Outcome::Unreadable:
            std::fprintf(stderr, "node %lld: cannot be read; left as it is\n", id);
            ++failures;
            break;
        case RecordNodeRecovery::Outcome::Failed:
            std::fprintf(stderr, "node %lld: could not be updated; left as it is\n", id);
            ++failures;
            break;
        }
    }
    return failures == 0 ? 0 : 1;
}

// Takes a free node in the index, writes the clip's frames into it, then sets times and rate in
// the node header and closes the index row with the same times.
int AddClip(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string dbPath = argv[2];
    const std::string clipPath = argv[3];
    uint64_t devId = 0, width = 0, height = 0;
    bool haveDev = false, haveSize = false;
    double fps = 25.0;
    SYSTEMTIME start = RecordTime::NowUtc();
    // The end time is computed from whole seconds of the start, so the start must not carry
    // milliseconds.
    start.wMilliseconds = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dev" && i + 1 < argc) {
            // The index calls take the id as an int, hence the limit. A bad value leaves haveDev
            // false and is reported after the loop.
            haveDev = ParseUnsigned(argv[++i], devId) && devId <= INT32_MAX;
        } else if (arg == "--size" && i + 1 < argc) {
            unsigned w = 0, h = 0;
            char tail = 0;
            // The %c catches trailing text: "1920x1080" converts 2 items, "1920x1080p" converts 3
            // and is refused.
            haveSize = std::sscanf(argv[++i], "%ux%u%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 65535 &&
                       h <= 65535;
            width = w;
            height = h;
        } else if (arg == "--fps" && i + 1 < argc) {
            char* end = nullptr;
            fps = std::strtod(argv[++i], &end);
            // Written as a negated range so that "nan", which strtod accepts, is refused too. An
            // empty value reads as 0 and also fails.
            if (*end != '\0' || !(fps >= 0.1 && fps <= 240.0)) {
                std::fprintf(stderr, "--fps must be 0.1 to 240\n");
                return 2;
            }
        } else if (arg == "--start" && i + 1 < argc) {
            if (!RecordTime::Parse(argv[++i], start)) {
                std::fprintf(stderr, "--start must read YYYY-MM-DD HH:MM:SS\n");
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!haveDev || !haveSize) {
        std::fprintf(stderr, "add-clip needs --dev ID and --size WxH\n");
        return 2;
    }
    std::ifstream in(clipPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", clipPath.c_str());
        return 1;
    }
    // Loads the whole clip into memory before the index is opened, so an unreadable file takes no
    // node.
    AnnexBReader reader(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));

    std::unique_ptr<RecordIndex> index = RecordIndex::Open(dbPath);
    if (!index)
        return 1;
    RecordStore store;
    RecordNodeRow row;
    std::unordered_set<int64_t> unusable;
    // Each pass tries one free node in a transaction of its own. It ends with a node taken and
    // committed, or with none left to try.
    for (;;) {
        if (!index->Begin())
            return 1;
        const int found = index->FreeNode(row, unusable);
        if (found <= 0) {
            index->Rollback();
            std::fprintf(stderr, "no usable free node\n");
            return 1;
        }
        // Negative values must be caught before the casts, which would turn them into huge
        // offsets. The node is opened before it is marked as taken, so one that cannot be opened
        // stays free in the index.
        if (row.offset >= 0 && row.length > 0 &&
            store.OpenNode(row.fileName.c_str(), static_cast<uint64_t>(row.length),
                           static_cast<uint64_t>(row.offset)) == 0 &&
            index->TakeNode(row.id, RecordTime::NowUtc(), static_cast<int>(devId)) && index->Commit())
            break;
        store.Close();
        index->Rollback();
        // Without this the next pass could get the same node again and the loop might not end.
        unusable.insert(row.id);
    }

    std::vector<uint8_t> unit;
    uint32_t type = 0;
    uint32_t frames = 0;
    uint32_t pictures = 0;
    bool started = false;
    while (reader.NextAccessUnit(unit, type)) {
        // Slices before the first IDR slice (type 5) are skipped, because a decoder cannot start
        // on them.
        started = started || type == 5;
        if (!started)
            continue;
        // pictures is the zero-based number of the current picture, so the first one does not
        // count up. At 25 fps with two slices per picture, frames 0 and 1 get timestamp 0 and
        // frames 2 and 3 get 40000 microseconds. Computing from the number instead of adding
        // rounded intervals keeps rounding errors from piling up.
        if (frames > 0 && reader.StartsPicture())
            ++pictures;
        // The slices of one picture share its timestamp, as the live sink records them.
        const uint32_t timestamp = static_cast<uint32_t>(std::llround(pictures * 1000000.0 / fps));
        const int written = store.WriteFrame(unit.data(), static_cast<uint32_t>(unit.size()), timestamp, type,
                                             static_cast<int>(width), static_cast<int>(height));
        // A full node is not fatal: the frames already written are kept, and the node is closed
        // with them below. The same holds for the write error that follows.
        if (written == 1) {
            std::fprintf(stderr, "node full after %u frames; the rest of the clip is left out\n", frames);
            break;
        }
        if (written != 0) {
            std::fprintf(stderr, "writing frame %u failed (%d)\n", frames, written);
            break;
        }
        ++frames;
    }
    // The store lets go of the node before its header is read and changed through a separate
    // descriptor.
    store.Flush();
    store.Close();

    // The header gets the clip's own clock: start as given, one picture interval apart, the clip's rate.
    const int64_t startMs = RecordTimeToTime64(start) * 1000;
    // The end is the time of the last picture, not the end of its display: 251 pictures at 25 fps
    // give pictures = 250 and 10000 ms.
    const int64_t endMs = startMs + (frames > 0 ? std::llround(pictures * 1000.0 / fps) : 0);
    SYSTEMTIME end = RecordTime::FromTime64(endMs / 1000);
    // FromTime64 gets whole seconds, so the remainder is filled in here: an end 10040 ms after the
    // start leaves 40.
    end.wMilliseconds = static_cast<uint16_t>(endMs % 1000);
    RecordNodeHeader header{};
    {
        Fd fd(::open(row.fileName.c_str(), O_RDWR | O_CLOEXEC));
        // The header is read first so that the fields not set below keep what the store wrote.
        if (fd.get() < 0 || pread(fd.get(), &header, sizeof header, row.offset) != sizeof header) {
            std::fprintf(stderr, "cannot read the node header back\n");
            return 1;
        }
        header.startTime = start;
        header.endTime = end;
        // Entries per second, as the recorder counts them: a picture of several slices has several entries.
        header.frameRate = static_cast<float>(frames > 0 ? fps * frames / (pictures + 1.0) : fps);
        // Synced before CloseNode, so the index does not call a node closed while its header is
        // still unwritten.
        if (pwrite(fd.get(), &header, sizeof header, row.offset) != sizeof header || fsync(fd.get()) != 0) {
            std::fprintf(stderr, "cannot write the node header\n");
            return 1;
        }
    }
    if (!index->CloseNode(row.id, start, end, static_cast<int>(devId)))
        return 1;
    // On success the node id is the only output on stdout, so a script can read it.
    std::printf("%lld\n", static_cast<long long>(row.id));
    // A clip without an IDR slice writes no frame; its id is still printed, but the exit code is
    // 1.
    return frames > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Without arguments the command is empty, matches nothing and leads to the usage text with
    // exit code 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "create")
        return Create(argc, argv);
    if (command == "recover")
        return Recover(argc, argv);
    if (command == "add-clip")
        return AddClip(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}
