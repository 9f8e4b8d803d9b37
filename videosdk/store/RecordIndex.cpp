/*
 * Keeps the SQLite index of record nodes and moves each node through its states: 0 free, 1 taken,
 * 3 closed. A recording finds a node with FreeNode, claims it with TakeNode and ends it with
 * CloseNode; nodes left in state 1 are listed by TakenNodes and then closed or freed. All
 * statements are prepared once in Open and shared by the methods, so each use must leave its
 * statement reset. The updating methods succeed only if exactly one row changed.
 */
#include "store/RecordIndex.h"

#include "store/RecordNodeRecovery.h"
#include "store/RecordTime.h"
#include "store/RecordTrace.h"

#include <sqlite3.h>

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Every use of a statement ends reset, so no read lock or binding outlives the call.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit()
    {
        // A reset alone keeps the bound values, so they are cleared separately.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

const char* const kBegin = "BEGIN;";
// Takes the write lock at once, whereas a plain BEGIN waits until the first statement needs a
// lock.
const char* const kBeginImmediate = "BEGIN IMMEDIATE;";
const char* const kCommit = "COMMIT;";
const char* const kRollback = "Rollback;";
const char* const kFreeNode =
    "select B.filename, A.offset, A.length, A.Id from FileNodeIndexTbl A, FileTbl B "
    "where A.state = 0 and A.fileId = B.Id order by A.Id;";
// "and state = 0" keeps a second process from taking a node this connection saw free.
const char* const kTakeNode =
    "update FileNodeIndexTbl set startTime=?1, endTime='', state=1, devId=?2 where Id=?3 and state = 0;";
// Matches on the Id alone, whatever the node's state, and writes the start time anew along with
// the end.
const char* const kCloseNode =
    "update FileNodeIndexTbl set startTime=?1, endTime=?2, devId=?3, state=3 where Id=?4;";
const char* const kTakenNodes =
    "select B.filename, A.offset, A.length, A.Id, A.startTime, A.endTime from FileNodeIndexTbl A, FileTbl B "
    "where A.state = 1 and A.fileId = B.Id order by A.Id;";
// The state test makes this change nothing if the node was closed or freed since it was listed.
// The device id stays as it is.
const char* const kCloseTaken =
    "update FileNodeIndexTbl set startTime=?1, endTime=?2, state=3 where Id=?3 and state = 1;";
const char* const kFreeTaken =
    "update FileNodeIndexTbl set startTime='', endTime='', state=0 where Id=?1 and state = 1;";
// SQLite's datetime gives null for a text it cannot read, so the result is 1 or 0.
const char* const kReadsAsTime = "select datetime(?1) is not null;";
// Finds nodes that overlap the range; ?1 is the range's end and ?2 its start. For 10:00 to 11:00,
// a node from 09:50 to 10:05 is found and one from 09:00 to 09:30 is not. The stored times are
// compared as text, so they must have the form datetime returns, "2024-05-01 10:00:00". No
// statement here sets state 2, but the search accepts it.
const char* const kSearch =
    "select B.filename, A.offset, A.length, A.Id, A.startTime, A.endTime from FileNodeIndexTbl A, FileTbl B "
    "where (A.state = 3 or A.state = 2) and A.fileId = B.Id and A.startTime <= datetime(?1) "
    "and A.endTime >= datetime(?2) and A.devId = ?3 order by A.startTime, A.Id;";

// A NULL column becomes an empty string, as a std::string cannot be built from a null pointer. The
// copy matters because SQLite's text is valid only until the next step or reset.
std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

}  // namespace

struct RecordIndex::Connection {
    std::unique_ptr<sqlite3, CloseDatabase> db;
    // Declared after db: finalized before the connection closes.
    StatementPtr begin, beginImmediate, commit, rollback, freeNode, takeNode, closeNode, takenNodes, closeTaken,
        freeTaken, search, readsAsTime;
};

RecordIndex::RecordIndex(std::string path) : path_(std::move(path)), connection_(std::make_unique<Connection>()) {}

RecordIndex::~RecordIndex() = default;

std::unique_ptr<RecordIndex> RecordIndex::Open(const std::string& path, Abandoned abandoned)
{
    sqlite3* raw = nullptr;
    // READWRITE without CREATE: a missing index is an error, never a new empty file.
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite usually gives back a handle even when opening fails, and it must be closed too, so it
    // is owned before the result is tested. It is null only when memory ran out.
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK) {
        RecordTrace("SQL error: %s\n", db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened));
        return nullptr;
    }
    // Makes a statement that meets another connection's lock retry for this long before it fails
    // as busy.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    std::unique_ptr<RecordIndex> index(new RecordIndex(path));
    Connection& c = *index->connection_;
    c.db = std::move(db);
    // Preparing every statement checks that both tables and the columns used exist.
    const struct {
        StatementPtr* slot;
        const char* text;
    } statements[] = {{&c.begin, kBegin},           {&c.beginImmediate, kBeginImmediate},
                      {&c.commit, kCommit},         {&c.rollback, kRollback},
                      {&c.freeNode, kFreeNode},     {&c.takeNode, kTakeNode},
                      {&c.closeNode, kCloseNode},   {&c.takenNodes, kTakenNodes},
                      {&c.closeTaken, kCloseTaken}, {&c.freeTaken, kFreeTaken},
                      {&c.search, kSearch},         {&c.readsAsTime, kReadsAsTime}};
    for (const auto& s : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(c.db.get(), s.text, -1, &statement, nullptr) != SQLITE_OK) {
            RecordTrace("SQL error: %s\n", sqlite3_errmsg(c.db.get()));
            sqlite3_finalize(statement);
            return nullptr;
        }
        s.slot->reset(statement);
    }
    // Comes last because the recovery is handed this index and needs its statements ready.
    if (abandoned == Abandoned::Close)
        RecordNodeRecovery::Run(*index);
    return index;
}

// The connection opened for the test is closed again before this returns.
bool RecordIndex::Check(const std::string& path) { return Open(path) != nullptr; }

const char* RecordIndex::ErrorMessage() const { return sqlite3_errmsg(connection_->db.get()); }

// For statements whose rows do not matter: it steps to the end and drops them. Values must be
// bound before the call, and they are gone after it. The error is traced before the reset.
bool RecordIndex::Run(sqlite3_stmt* statement)
{
    ResetOnExit reset(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        RecordTrace("SQL error: %s\n", ErrorMessage());
        return false;
    }
    return true;
}

bool RecordIndex::Begin() { return Run(connection_->begin.get()); }

bool RecordIndex::BeginImmediate() { return Run(connection_->beginImmediate.get()); }

bool RecordIndex::Commit() { return Run(connection_->commit.get()); }

void RecordIndex::Rollback()
{
    // SQLite ends a transaction by itself after some errors, such as a full disk; a rollback would
    // then only fail. Autocommit being on means that no transaction is open.
    if (!sqlite3_get_autocommit(connection_->db.get()))
        Run(connection_->rollback.get());
}

// Gives 1 with a row, 0 when no free node is left, -1 on an error. It claims nothing, so TakeNode
// must follow and may still fail. With nodes 4, 7 and 9 free and 4 in skip, the result is 7.
int RecordIndex::FreeNode(RecordNodeRow& row, const std::unordered_set<int64_t>& skip)
{
    sqlite3_stmt* statement = connection_->freeNode.get();
    ResetOnExit reset(statement);
    row = RecordNodeRow{};
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(statement, 3);
        if (skip.count(id))
            continue;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char* value = sqlite3_column_text(statement, column);
            RecordTrace("%s = %s\n", sqlite3_column_name(statement, column),
                        value ? reinterpret_cast<const char*>(value) : "NULL");
        }
        row.fileName = ColumnText(statement, 0);
        row.offset = sqlite3_column_int64(statement, 1);
        row.length = sqlite3_column_int64(statement, 2);
        row.id = id;
        // Leaves the query unfinished; the guard's reset ends it and releases its read lock.
        return 1;
    }
    if (rc != SQLITE_DONE) {
        RecordTrace("SQL error: %s\n", ErrorMessage());
        return -1;
    }
    return 0;
}

bool RecordIndex::TakeNode(int64_t id, const SYSTEMTIME& now, int devId)
{
    sqlite3_stmt* statement = connection_->takeNode.get();
    const std::string start = RecordTime::Format(now);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    sqlite3_bind_text(statement, 1, start.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, devId);
    sqlite3_bind_int64(statement, 3, id);
    // An update that matches no row is no SQL error, so the count tells whether the node was
    // really still free. It is read only after a successful run, since a failed one would leave
    // the count of an earlier statement.
    return Run(statement) && sqlite3_changes(connection_->db.get()) == 1;
}

bool RecordIndex::CloseNode(int64_t id, const SYSTEMTIME& start, const SYSTEMTIME& end, int devId)
{
    sqlite3_stmt* statement = connection_->closeNode.get();
    const std::string startText = RecordTime::Format(start);
    const std::string endText = RecordTime::Format(end);
    sqlite3_bind_text(statement, 1, startText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, endText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 3, devId);
    sqlite3_bind_int64(statement, 4, id);
    // False also when no row has this Id.
    return Run(statement) && sqlite3_changes(connection_->db.get()) == 1;
}

// Appends to rows, so callers empty it first; they also bind the values and own the reset.
bool RecordIndex::CollectRows(sqlite3_stmt* statement, std::vector<RecordNodeRow>& rows)
{
    // Every row statement selects file name, offset, length and Id; a search and the taken nodes add the
    // two times.
    const bool withTimes = sqlite3_column_count(statement) >= 6;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        RecordNodeRow row;
        row.fileName = ColumnText(statement, 0);
        row.offset = sqlite3_column_int64(statement, 1);
        row.length = sqlite3_column_int64(statement, 2);
        row.id = sqlite3_column_int64(statement, 3);
        if (withTimes) {
            row.startTime = ColumnText(statement, 4);
            row.endTime = ColumnText(statement, 5);
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        RecordTrace("SQL error: %s\n", ErrorMessage());
        // After an error midway the rows already read are dropped, so a caller does not take part
        // of a result for the whole.
        rows.clear();
        return false;
    }
    return true;
}

// The rows are collected and the query is reset before this returns, so the caller can update the
// same nodes while going through the list.
bool RecordIndex::TakenNodes(std::vector<RecordNodeRow>& rows)
{
    rows.clear();
    sqlite3_stmt* statement = connection_->takenNodes.get();
    ResetOnExit reset(statement);
    return CollectRows(statement, rows);
}

bool RecordIndex::CloseTakenNode(int64_t id, const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    sqlite3_stmt* statement = connection_->closeTaken.get();
    const std::string startText = RecordTime::Format(start);
    const std::string endText = RecordTime::Format(end);
    sqlite3_bind_text(statement, 1, startText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, endText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 3, id);
    return Run(statement) && sqlite3_changes(connection_->db.get()) == 1;
}

// False if the node is no longer in state 1, for example because it was closed in the meantime.
// Both times are blanked along with the state.
bool RecordIndex::FreeTakenNode(int64_t id)
{
    sqlite3_stmt* statement = connection_->freeTaken.get();
    sqlite3_bind_int64(statement, 1, id);
    return Run(statement) && sqlite3_changes(connection_->db.get()) == 1;
}

// Accepts whatever SQLite's datetime does, which is more than full dates: "12:00" also counts as a
// time. PlayBack uses it to refuse a range that Search could not match.
bool RecordIndex::ReadsAsTime(const char* text)
{
    if (!text)
        return false;
    sqlite3_stmt* statement = connection_->readsAsTime.get();
    ResetOnExit reset(statement);
    sqlite3_bind_text(statement, 1, text, -1, SQLITE_TRANSIENT);
    // The column is read before the guard resets the statement, as locals are destroyed after the
    // return value is computed.
    return sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
}

// A null text leaves its parameter unbound, which SQLite treats as NULL. The comparison then holds
// for no row, so the search succeeds with an empty list. False is kept for SQL errors.
bool RecordIndex::Search(const char* startText, const char* endText, int devId, std::vector<RecordNodeRow>& rows)
{
    rows.clear();
    sqlite3_stmt* statement = connection_->search.get();
    ResetOnExit reset(statement);
    // The host's texts are values inside datetime(?), never part of the statement.
    if (endText)
        sqlite3_bind_text(statement, 1, endText, -1, SQLITE_TRANSIENT);
    if (startText)
        sqlite3_bind_text(statement, 2, startText, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 3, devId);
    return CollectRows(statement, rows);
}
