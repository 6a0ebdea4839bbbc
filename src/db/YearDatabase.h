// SPDX-License-Identifier: MIT
#pragma once

// The connection to the product's year database (what the window calls ABSCYear): a SQLCipher
// file keyed with the product's fixed password, opened read-only so that nothing we do can ever
// change the product's data.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/SqliteHandles.h"
#include "platform/Platform.h"

namespace korva {

class Query;

class YearDatabase {
public:
    static constexpr const char* kPassword = "KQ7354KQ7354";

    YearDatabase();
    ~YearDatabase();
    YearDatabase(const YearDatabase&) = delete;
    YearDatabase& operator=(const YearDatabase&) = delete;

    // The file name keeps the last path tried, also after a failed connect.
    void setFileName(const std::string& path);
    const std::string& fileName() const;
    void setPassword(const std::string& password);

    bool connected() const;
    // Opens the file read-only with a busy timeout, keys it and reads the schema, so that a
    // missing file, a file that is no year database and a wrong password all fail here with a
    // DbError naming the path and the reason. No password prompt, ever.
    void connect();
    // Closes every open query of the connection, then releases it.
    void disconnect();
    void close();

    // Empties the list, then appends the name of every table (connecting first when needed).
    // Errors are swallowed: the list keeps what it got.
    void tableNames(std::vector<std::string>& names) noexcept;
    // Whether the plain table has a column of that name (in any case), from the schema the
    // connection has read; false for anything else.
    bool hasColumn(const std::string& table, const char* column) noexcept;

    // The engine handle for the query component; connects first when needed.
    sqlite3* handle();
    // The open connection, or null: never connects, never throws.
    sqlite3* openHandle() const noexcept { return m_db.get(); }

    // Query components register themselves so that disconnect can close them.
    void attach(Query* query);
    void detach(Query* query);

    // Prepares a statement for the query component (connecting first when needed). Only reads
    // of the file's plain tables and the COUNT function are allowed: a view, a virtual table or
    // any other function or statement is refused with a DbError, so that a crafted file cannot
    // run code of the engine that we never call. The statement finalizes itself.
    sqlite::Statement prepare(const std::string& sql);
    // Sizes the engine's page cache to about this many KiB, kept within the engine's default
    // (2 MB) and kMaxPageCacheKiB; a smaller size frees the pages beyond it. A client's master
    // query walks its forms in last-name order, one table page per row: a big client whose
    // tables do not fit would decrypt most pages again and again.
    static constexpr std::int64_t kMaxPageCacheKiB = 32768;
    void sizePageCache(std::int64_t kibibytes);
    // While one lives, the page cache keeps every page read, up to kKeptPagesKiB, and sizing it
    // for a client makes it no smaller: the pre-filing check decrypts a client's tables for the
    // engine's structural check, and the client's lines are then built from those same pages.
    // When the last one ends, the cache is freed, so that later reads see the file as it is then
    // (the engine trusts its cache while the file's change counter stays the same, also when
    // the file was overwritten in place since). Tables bigger than the cache are read again in
    // part, as without it.
    class PagesKept {
    public:
        explicit PagesKept(YearDatabase& db);
        ~PagesKept();
        PagesKept(const PagesKept&) = delete;
        PagesKept& operator=(const PagesKept&) = delete;

    private:
        YearDatabase& m_db;
    };
    static constexpr std::int64_t kKeptPagesKiB = 262144;
    // The name that stands for the file's schema in quickCheck: the schema's own table, and with
    // it the file's free pages.
    static constexpr const char* kSchemaTable = "sqlite_master";
    // The engine's structural check (PRAGMA quick_check) of the named tables, each with its
    // indexes, in the order given: empty when they are sound, otherwise the engine's first message
    // after where it was found ("in the schema: ...", "in table T5CM1: ..."), and no later table is
    // checked. Names that the file does not define as plain tables are passed over. Reads every
    // page of the tables (about 10 ms per MB), at every ask: a file repaired or damaged since is
    // seen as it is now. Without PagesKept, the pages it read are freed at once.
    // The check of one table is partial: a page that two trees claim is found only when both are
    // checked in the same call, and the free pages only with the schema.
    // Only the pre-filing check asks: writing and listing read what they need and meet damage
    // where it lies, as an error of the engine that names the file (the engine stops at a damaged
    // page without crashing, also on crafted files).
    std::string quickCheck(const std::vector<std::string>& tables);
    // Refuses a table name that the file defines as a view or a virtual table, before the
    // engine runs any of its code (a virtual table's constructor runs at preparation).
    void checkPlainTable(const std::string& table);
    // The name as the file stores it of the table that the engine finds for `name` (the engine
    // finds tables without regard to ASCII case), or empty when there is none.
    std::string storedTableName(const std::string& name);
    // The open connection keeps reading the file it opened, even after the product replaced or
    // removed it: its output would then come from data that is no longer there. Throws a DbError
    // (and disconnects, so that the next connect opens what the path names now) when the path no
    // longer names the opened file. Every read transaction checks this first.
    void checkFileUnchanged();
    // The number of the read transaction under way (ReadTransaction), 0 outside one: what is
    // counted in one holds only there.
    std::uint64_t readingNumber() const noexcept { return m_reading; }

private:
    // The fuzzers read unencrypted images through this same code (an encrypted page fails its
    // check at any change); only they define this type, the program never does.
    friend struct PlainImageAccess;
    struct Guard; // what the engine's authorizer checks against
    void openChecked(const std::string& salt);
    void loadTables(sqlite3* db);
    void setPageCache(std::int64_t kibibytes);
    std::string quickCheckOne(const std::string& table);

    std::string m_fileName;
    std::string m_password = kPassword;
    bool m_plainImage = false; // an unencrypted file, opened without a key (fuzzers only)
    sqlite::ConnectionPtr m_db;
    std::optional<platform::FileIdentity> m_identity; // of the file opened, to notice a replaced file
    std::vector<Query*> m_queries;
    std::unique_ptr<Guard> m_guard;
    std::int64_t m_pageCacheKiB = 0;
    int m_pagesKept = 0;          // PagesKept objects alive
    std::uint64_t m_reading = 0;  // readingNumber()
    std::uint64_t m_readings = 0; // read transactions begun on this object
    friend class ReadTransaction;
};

// The session rules. KORVA shares the file with the product, which can save its own data only
// while no reader holds a lock on it; every reading of the year database keeps to these:
//
// 1. No lock is held while a dialog is up. A stepped statement keeps the file's read lock until it
//    is reset (a query: until it reaches its end or is closed), a read transaction until it ends.
//    Before a message or question that waits for the user, the open queries are closed and the
//    transaction is ended (end()); a file is published, and its message shown, only after its
//    client's transaction ended. An error's message comes after its exception has left the
//    reading, which rule 2 cleans up on the way.
// 2. Declaration order decides clean-up. What a scope declares is undone in the reverse order:
//    a ReadTransaction is declared before the guard that closes its queries, so that every
//    statement is reset before the transaction ends, on the normal and the error path alike; a
//    host declares its YearDatabase before its YearQueries, so that the queries go first (a
//    connection that goes first makes its queries forget it).
// 3. The list's count and the master query's filter are one condition: kQualifyingForms
//    (db/Schema.h). The list counts a client's forms by it, the master query walks exactly its
//    forms, and the run checks the forms it walked against the count, so that a client is never
//    listed with forms the run would not write, nor written with fewer than the list showed.
//
// One read transaction on the year database: everything read while it lives sees one
// consistent state of the product's data. Ends (and releases the shared lock) when destroyed
// or at end().
class ReadTransaction {
public:
    explicit ReadTransaction(YearDatabase& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    void end() noexcept;

private:
    YearDatabase* m_db;
};

} // namespace korva
