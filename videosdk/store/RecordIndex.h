#pragma once

#include "store/RecordNodeRow.h"
#include "store/SYSTEMTIME.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite index of record nodes: one connection, every statement prepared once with bound
// parameters. The database and its tables are never created here.
class RecordIndex {
public:
    // Waits at most this long for a lock held by another connection.
    static constexpr int kBusyTimeoutMs = 2000;

    // What Open does with taken nodes that no live recorder holds (left by a crash).
    enum class Abandoned { Close, Keep };

    // Null when the file is missing, is not a database or lacks FileTbl/FileNodeIndexTbl or their columns.
    static std::unique_ptr<RecordIndex> Open(const std::string& path, Abandoned abandoned = Abandoned::Close);
    // Open and close again: the check before a session is told to record.
    static bool Check(const std::string& path);

    ~RecordIndex();
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;

    const std::string& Path() const { return path_; }

    bool Begin();
    // Takes the write lock at once, so no other connection changes a row between reading and writing it.
    bool BeginImmediate();
    bool Commit();
    void Rollback();

    // First free node whose Id is not in skip: 1 found, 0 none, -1 error.
    int FreeNode(RecordNodeRow& row, const std::unordered_set<int64_t>& skip);
    // State 1 with the take time; false on failure or when the row is no longer free.
    bool TakeNode(int64_t id, const SYSTEMTIME& now, int devId);
    // State 3 with the times of the node's header.
    bool CloseNode(int64_t id, const SYSTEMTIME& start, const SYSTEMTIME& end, int devId);
    // Taken nodes (state 1) with their files and take times, by Id. False on a database error.
    bool TakenNodes(std::vector<RecordNodeRow>& rows);
    // A taken node closed with its header's times, or freed again; false unless the row was still taken.
    bool CloseTakenNode(int64_t id, const SYSTEMTIME& start, const SYSTEMTIME& end);
    bool FreeTakenNode(int64_t id);
    // Closed nodes (state 3 or 2) of devId overlapping [startText, endText], any text SQLite's
    // datetime() reads; ordered by start time. False on a database error.
    bool Search(const char* startText, const char* endText, int devId, std::vector<RecordNodeRow>& rows);

    // Whether SQLite's datetime() reads the text as a time, as Search reads its range.
    bool ReadsAsTime(const char* text);

    // The last error text of the connection.
    const char* ErrorMessage() const;

private:
    struct Statement;
    struct Connection;
    explicit RecordIndex(std::string path);
    bool Run(sqlite3_stmt* statement);
    bool CollectRows(sqlite3_stmt* statement, std::vector<RecordNodeRow>& rows);

    std::string path_;
    std::unique_ptr<Connection> connection_;
};
