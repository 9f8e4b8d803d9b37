/*
 * Runs the store tool to create an index database, then opens its own SQLite connection to it, so
 * tests can set up rows and inspect what the code under test wrote. The tool must finish before
 * the connection is opened, and either step failing throws.
 */
#pragma once

#include "ChildProcess.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

// An index made by vistrel-mkstore, plus a test connection to look at and change its rows.
class TestIndex {
public:
    static std::string Tool()
    {
        const char* tool = std::getenv("VISTREL_MKSTORE");
        return tool ? tool : "vistrel-mkstore";
    }

    // Index with the given containers (N nodes of nodeLength each); no containers: tables only.
    TestIndex(const std::string& dbPath, const std::vector<std::string>& containers = {}, int nodes = 0,
              uint64_t nodeLength = 0)
        : path_(dbPath)
    {
        std::vector<std::string> args{Tool(), "create", dbPath};
        // The node options go in ahead of the container names, and both are left out when there
        // are no containers.
        if (!containers.empty()) {
            args.insert(args.end(), {"--nodes", std::to_string(nodes), "--node-length", std::to_string(nodeLength)});
            args.insert(args.end(), containers.begin(), containers.end());
        }
        if (ChildProcess::Run(args) != 0)
            throw std::runtime_error("vistrel-mkstore create failed");
        // Without the create flag, a database the tool did not make is an error, not a new empty
        // file.
        if (sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open test index");
        // Statements wait up to 5 seconds for a lock held by another connection before they fail.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~TestIndex() { sqlite3_close_v2(db_); }
    TestIndex(const TestIndex&) = delete;
    TestIndex& operator=(const TestIndex&) = delete;

    const std::string& path() const { return path_; }

    // Test-only statements with fixed texts.
    bool Exec(const std::string& sql) const { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

    int64_t AddFile(const std::string& name) const
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "insert into FileTbl (filename) values (?1);", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        // If the insert could not be prepared, s is null, the step does not return SQLITE_DONE and
        // the result is 0.
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        return ok ? sqlite3_last_insert_rowid(db_) : 0;
    }

    int64_t AddNode(int64_t fileId, int64_t offset, int64_t length, int state = 0) const
    {
        // The column name offset is quoted in the statement because it is also an SQL keyword. The
        // default state of 0 makes the new node free to take.
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_,
                           "insert into FileNodeIndexTbl (fileId, \"offset\", length, state) values (?1, ?2, ?3, ?4);",
                           -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, fileId);
        sqlite3_bind_int64(s, 2, offset);
        sqlite3_bind_int64(s, 3, length);
        sqlite3_bind_int(s, 4, state);
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        return ok ? sqlite3_last_insert_rowid(db_) : 0;
    }

    std::string Text(const std::string& sql) const
    {
        sqlite3_stmt* s = nullptr;
        // Gives the first column of the first row; a failure, an empty result and an SQL null each
        // get a text of their own.
        std::string result = "<error>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                result = sqlite3_column_text(s, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "NULL";
            else if (rc == SQLITE_DONE)
                result = "<none>";
        }
        sqlite3_finalize(s);
        return result;
    }

    int State(int64_t id) const
    {
        // A missing row, a null or a failed query also reads as 0, because atoi finds no digits;
        // Text tells them apart.
        return std::atoi(Text("select state from FileNodeIndexTbl where Id = " + std::to_string(id) + ";").c_str());
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};
