/*
 * Feeds SQLite files in temporary directories to the record index: first paths it has to refuse,
 * then a populated index searched by camera and time range. The first test drives Open, Check and
 * a RecordWriter over one unusable path and compares the file's existence and size before and
 * after. The second sets its rows through TestIndex, opens the same path, and compares the ids and
 * the order that Search returns. Closing counts show that the host texts changed no table.
 */
#include "SyntheticUnit.h"
#include "TempDir.h"
#include "TestIndex.h"
#include "store/RecordIndex.h"
#include "store/RecordStore.h"
#include "store/RecordWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The ASSERT checks need a void function and return only from here. The caller goes on after a
// failed setup, with the failure recorded.
void MakeDatabase(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

// A missing index, or one without the tables, is an error; nothing is created or changed on disk.
TEST(RecordIndex, MissingDatabaseOrTablesFailsAndCreatesNothing)
{
    // Each entry leaves a different kind of unusable path. The last one lacks only devId, so a
    // check of table names alone would accept it.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"missing file", [](const std::string&) {}},
        {"empty file", [](const std::string& p) { std::ofstream(p).flush(); }},
        {"not a database", [](const std::string& p) { std::ofstream(p) << "just some text, not SQLite\n"; }},
        {"FileTbl only", [](const std::string& p) { MakeDatabase(p, "create table FileTbl (Id integer, filename text);"); }},
        {"FileNodeIndexTbl only",
         [](const std::string& p) {
             MakeDatabase(p, "create table FileNodeIndexTbl (Id integer, fileId integer, offset integer, length integer,"
                             " startTime text, endTime text, state integer, devId integer);");
         }},
        {"a column missing",
         [](const std::string& p) {
             MakeDatabase(p, "create table FileTbl (Id integer, filename text);"
                             "create table FileNodeIndexTbl (Id integer, fileId integer, offset integer, length integer,"
                             " startTime text, endTime text, state integer);");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "index.db";
        c.make(path);
        // Taken after make, so the missing file must still be missing at the end and the others
        // must keep their exact size.
        const bool existed = fs::exists(path);
        const auto size = existed ? fs::file_size(path) : 0;

        EXPECT_EQ(RecordIndex::Open(path), nullptr);
        EXPECT_FALSE(RecordIndex::Check(path));
        RecordWriter writer;
        EXPECT_EQ(writer.Start(path.c_str(), 1), -1);
        // A key frame is what would claim a node, so the -1 below comes from the failed Start and
        // not from waiting for a key frame.
        const auto unit = SyntheticUnit::Make(0, 100, 5);
        EXPECT_EQ(writer.WriteFrame(unit.data(), 100, 0, 5, 640, 360), -1);

        EXPECT_EQ(fs::exists(path), existed);
        if (existed) {
            EXPECT_EQ(fs::file_size(path), size);
        }
        // SQLite keeps its rollback journal beside the database under this suffix. One found here
        // would point to a write that had begun.
        EXPECT_FALSE(fs::exists(path + "-journal"));
    }
}

// Closed nodes of one camera that overlap a range, ordered by start time, whatever text form
// SQLite's datetime() reads; host texts never become SQL.
TEST(RecordIndex, SearchBindsHostTexts)
{
    TempDir dir;
    // Five of the six nodes get values below. The sixth stays as made and must not turn up in a
    // search.
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 6, RecordStore::kIndexSize + 65536);
    // States 3 and 2 both count as closed. Row 3 belongs to camera 8, and row 4 is still open with
    // an empty end time. For 09:30 to 10:10, rows 1 (10:00 to 10:30) and 2 (09:00 to 09:45)
    // overlap, and 2 comes first because it starts earlier, although its id is higher.
    ASSERT_TRUE(idx.Exec(
        "update FileNodeIndexTbl set state=3, devId=7, startTime='2026-05-01 10:00:00', endTime='2026-05-01 10:30:00' where Id=1;"
        "update FileNodeIndexTbl set state=2, devId=7, startTime='2026-05-01 09:00:00', endTime='2026-05-01 09:45:00' where Id=2;"
        "update FileNodeIndexTbl set state=3, devId=8, startTime='2026-05-01 09:00:00', endTime='2026-05-01 11:00:00' where Id=3;"
        "update FileNodeIndexTbl set state=1, devId=7, startTime='2026-05-01 09:00:00', endTime='' where Id=4;"
        "update FileNodeIndexTbl set state=3, devId=7, startTime='2026-05-01 11:00:00', endTime='2026-05-01 11:10:00' where Id=5;"));
    auto index = RecordIndex::Open(idx.path());
    ASSERT_NE(index, nullptr);

    // The form with T and the one without seconds must match like the plain form. The last two
    // pairs carry quotes and comment marks. Bound as values they are no readable time, so Search
    // succeeds and finds nothing.
    const struct {
        const char* start;
        const char* end;
        std::vector<int64_t> ids;
    } cases[] = {
        {"2026-05-01 09:30:00", "2026-05-01 10:10:00", {2, 1}},
        {"2026-05-01T09:30:00", "2026-05-01T10:10:00", {2, 1}},
        {"2026-05-01 10:45", "2026-05-01 12:00", {5}},
        {"2026-05-01 00:00:00", "2026-05-01 23:59:59", {2, 1, 5}},
        {"2026-05-02 00:00:00", "2026-05-03 00:00:00", {}},
        {"*/FileTbl;--", "');drop table/*", {}},
        {"2026-05-01 00:00:00' or '1'='1", "2026-05-01 23:59:59') or 1=1 or datetime('", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        std::vector<RecordNodeRow> rows;
        ASSERT_TRUE(index->Search(c.start, c.end, 7, rows));
        std::vector<int64_t> ids;
        for (const auto& row : rows)
            ids.push_back(row.id);
        EXPECT_EQ(ids, c.ids);
    }
    // A text that had reached the SQL parser could have dropped a table or its rows, so both
    // tables and their counts are looked at last.
    EXPECT_EQ(idx.Text("select count(*) from sqlite_master where type='table' and name in ('FileTbl','FileNodeIndexTbl');"), "2");
    EXPECT_EQ(idx.Text("select count(*) from FileTbl;"), "1");
    EXPECT_EQ(idx.Text("select count(*) from FileNodeIndexTbl;"), "6");
}
