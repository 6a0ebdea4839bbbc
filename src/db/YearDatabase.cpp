// SPDX-License-Identifier: MIT
#include "db/YearDatabase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include "db/CipherFormat.h"
#include "db/DbError.h"
#include "db/DerivedKey.h"
#include "db/NoLogVfs.h"
#include "db/Query.h"
#include "db/QueryText.h"
#include "db/Sqlite.h"
#include "platform/Platform.h"
#include "util/Escape.h"
#include "util/ScopeExit.h"
#include "util/Text.h"

namespace korva {

namespace {

// The engine's own page cache size: the least we ever set.
constexpr std::int64_t kDefaultPageCacheKiB = 2000;

// The product writes while we read: wait for its lock instead of failing at once.
constexpr int kBusyTimeoutMs = 5000;
constexpr char kPlainSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                         'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The engine says "unable to open database file" for a file it may not read: the user can act on
// "permission denied".
std::string reasonOf(int error, const std::string& message)
{
    return error == EACCES || error == EPERM ? "permission denied" : message;
}

// The engine's report of damage on one line: its heading ("*** in database main ***") dropped,
// the lines after it joined.
std::string oneLine(std::string report)
{
    constexpr std::string_view kHeading = "*** in database main ***\n";
    if (report.starts_with(kHeading))
        report.erase(0, kHeading.size());
    std::replace(report.begin(), report.end(), '\n', ' ');
    return report;
}

// Failures the engine reports vaguely (a folder is a "disk I/O error") are told in plain words
// before the engine sees the file. A 0-byte file would open as an empty database: it is no year
// database, and must never look like one without clients. Returns the file's first 16 bytes: an
// encrypted file's salt.
std::string checkFile(const std::string& path, bool plainImage)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = platform::FileSystemPath(path);
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found)
        throw DbError(path + ": no such file", SQLITE_CANTOPEN, SQLITE_CANTOPEN);
    if (status.type() == fs::file_type::directory)
        throw DbError(path + ": is a folder, not a database file", SQLITE_CANTOPEN, SQLITE_CANTOPEN);
    if (ec)
        throw DbError(path + ": " + reasonOf(ec.value(), ec.message()), SQLITE_CANTOPEN, SQLITE_CANTOPEN);
    if (status.type() != fs::file_type::regular)
        throw DbError(path + ": not a regular file", SQLITE_CANTOPEN, SQLITE_CANTOPEN);
    if (fs::file_size(file, ec) == 0 && !ec)
        throw DbError(path + ": the file is empty, not a year database", SQLITE_NOTADB, SQLITE_NOTADB);

    if (plainImage)
        return {};
    char header[sizeof kPlainSqliteHeader] = {};
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        const int error = errno != 0 ? errno : EIO;
        throw DbError(path + ": " + reasonOf(error, std::generic_category().message(error)), SQLITE_CANTOPEN,
                      SQLITE_CANTOPEN);
    }
    if (!in.read(header, sizeof header))
        return {};
    if (std::memcmp(header, kPlainSqliteHeader, sizeof header) == 0)
        throw DbError(path + ": a plain, unencrypted SQLite file, not an encrypted year database", SQLITE_NOTADB,
                      SQLITE_NOTADB);
    return std::string(header, sizeof header);
}

// Plain SQLite ignores PRAGMA key and would read any unencrypted file: make sure the engine we
// run on is SQLCipher.
void checkCipherEngine(sqlite3* db)
{
    const sqlite::Statement statement(db, "PRAGMA cipher_version");
    if (statement.tryStep() != SQLITE_ROW || statement.isNull(0))
        throw DbError("the database engine is not SQLCipher: year databases cannot be opened");
}

bool isVirtualTable(const char* createSql)
{
    return createSql && UpperAZ(std::string_view(createSql).substr(0, 14)) == "CREATE VIRTUAL";
}

} // namespace

// What the engine's authorizer checks against. The engine asks at every preparation (also at an
// automatic re-preparation after the product changed the schema), once per table, column and
// function that the statement touches.
struct YearDatabase::Guard {
    enum class Kind { Plain, Virtual, View };
    std::unordered_map<std::string, Kind> objects; // upper-case name -> what the schema says it is
    std::string refusal;                           // why the last preparation was refused
    bool unknownTable = false;                     // refused for a table not (yet) known
    bool sizingCache = false;                      // our own PRAGMA cache_size is running
    bool checking = false;                         // our own PRAGMA quick_check is running

    bool isPlain(const std::string& upperName) const
    {
        auto it = objects.find(upperName);
        return it != objects.end() && it->second == Kind::Plain;
    }

    // The first reason is kept, except that a view explains more than what it calls.
    int refuse(std::string reason, bool forUnknownTable = false, bool forView = false)
    {
        if (refusal.empty() || forView) {
            refusal = std::move(reason);
            unknownTable = forUnknownTable;
        }
        return SQLITE_DENY;
    }

    int authorize(int action, const char* a3, const char* a4, const char* database, const char* view)
    {
        if (view)
            return refuse(std::string(view) + " is a view, not a table of the year database", false, true);
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_TRANSACTION:
            return SQLITE_OK;
        case SQLITE_PRAGMA:
            if (sizingCache && a3 && EqualsNoCase(a3, "cache_size"))
                return SQLITE_OK;
            if (checking && a3 && EqualsNoCase(a3, "quick_check"))
                return SQLITE_OK;
            return refuse("only reading is allowed on the year database");
        case SQLITE_READ:
            // A table that a statement names without using any of its columns (a count over a
            // sub-select) comes, from SQLite 3.38 on, with an empty column and no database name:
            // no other database than the year database is attached, so it is one of its tables.
            if (database ? std::strcmp(database, "main") != 0 : !(a4 && *a4 == '\0'))
                return refuse("only the year database itself can be read");
            if (a3 && (EqualsNoCase(a3, "sqlite_master") || isPlain(UpperAZ(a3))))
                return SQLITE_OK;
            return refuse(std::string(a3 ? a3 : "") + " is not a plain table of the year database", true);
        case SQLITE_FUNCTION:
            if (a4 && EqualsNoCase(a4, "count"))
                return SQLITE_OK;
            return refuse(std::string("the function ") + (a4 ? a4 : "") + " is not allowed on the year database");
        default:
            return refuse("only reading is allowed on the year database");
        }
    }
};

YearDatabase::YearDatabase()
    : m_guard(std::make_unique<Guard>())
{}

YearDatabase::~YearDatabase()
{
    disconnect();
    for (Query* query : m_queries)
        query->forgetDatabase();
}

void YearDatabase::setFileName(const std::string& path) { m_fileName = path; }

const std::string& YearDatabase::fileName() const { return m_fileName; }

void YearDatabase::setPassword(const std::string& password) { m_password = password; }

bool YearDatabase::connected() const { return m_db != nullptr; }

void YearDatabase::connect()
{
    if (m_db)
        return;
    if (m_fileName.empty())
        throw DbError("no year database file is set", SQLITE_CANTOPEN, SQLITE_CANTOPEN);
    openChecked(checkFile(m_fileName, m_plainImage));
    m_identity = platform::IdentityOf(m_fileName);
}

void YearDatabase::sizePageCache(std::int64_t kibibytes)
{
    setPageCache(m_pagesKept > 0 ? kKeptPagesKiB : std::clamp(kibibytes, kDefaultPageCacheKiB, kMaxPageCacheKiB));
}

void YearDatabase::setPageCache(std::int64_t wanted)
{
    if (!m_db || wanted == m_pageCacheKiB)
        return;
    int rc = SQLITE_OK;
    {
        // The authorizer lets this one statement of ours through, and nothing else, however the
        // scope ends.
        m_guard->sizingCache = true;
        const ScopeExit allowed([this]() noexcept { m_guard->sizingCache = false; });
        rc = sqlite3_exec(m_db.get(), ("PRAGMA cache_size = -" + std::to_string(wanted)).c_str(), nullptr, nullptr,
                          nullptr);
    }
    if (rc != SQLITE_OK)
        sqlite::ThrowError(m_db.get(), rc, m_fileName);
    m_pageCacheKiB = wanted;
}

std::string YearDatabase::quickCheckOne(const std::string& table)
{
    sqlite3* db = m_db.get();
    int prepared = SQLITE_OK;
    int rc = SQLITE_OK;
    std::string first;
    {
        // The authorizer lets this one statement of ours through (also at a re-preparation while
        // it steps), and nothing else, however the scope ends; the statement goes first.
        m_guard->checking = true;
        const ScopeExit allowed([this]() noexcept { m_guard->checking = false; });
        sqlite::Statement statement;
        prepared = statement.tryPrepare(db, "PRAGMA quick_check(" + QuotedIdentifier(table) + ")");
        rc = prepared == SQLITE_OK ? statement.tryStep() : prepared;
        if (rc == SQLITE_ROW)
            first = statement.text(0);
    }
    if (prepared != SQLITE_OK)
        sqlite::ThrowError(db, prepared, m_fileName);
    // Damage that stops the check itself (a page that fails its checksum) is its answer too.
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
    return first == "ok" ? std::string() : oneLine(first);
}

std::string YearDatabase::quickCheck(const std::vector<std::string>& tables)
{
    sqlite3* db = handle();
    // The check leaves what it read in the page cache: unless it is kept on purpose, later reads
    // must see the file as it is then (see PagesKept).
    const ScopeExit released([this, db]() noexcept {
        if (m_pagesKept == 0)
            sqlite3_db_release_memory(db);
    });
    for (const std::string& table : tables) {
        const bool schema = EqualsNoCase(table, kSchemaTable);
        if (!schema && !m_guard->isPlain(UpperAZ(table)))
            continue;
        if (const std::string damage = quickCheckOne(table); !damage.empty())
            return (schema ? std::string("in the schema: ") : "in table " + Echoed(table) + ": ") + damage;
    }
    return {};
}

YearDatabase::PagesKept::PagesKept(YearDatabase& db)
    : m_db(db)
{
    if (m_db.m_pagesKept == 0)
        m_db.setPageCache(kKeptPagesKiB);
    ++m_db.m_pagesKept;
}

YearDatabase::PagesKept::~PagesKept()
{
    if (--m_db.m_pagesKept > 0 || !m_db.m_db)
        return;
    try {
        m_db.setPageCache(kDefaultPageCacheKiB);
    } catch (const DbError&) {
        // The size stays as it was; the pages are freed all the same.
    }
    sqlite3_db_release_memory(m_db.m_db.get());
}

void YearDatabase::checkFileUnchanged()
{
    if (!m_db)
        return;
    if (m_identity && platform::IdentityOf(m_fileName) == m_identity)
        return;
    disconnect();
    throw DbError(m_fileName + ": the file was replaced or removed after it was opened; open the database again",
                  SQLITE_CANTOPEN, SQLITE_CANTOPEN);
}

// Read-only, keyed, and the schema read at once: a wrong password, random bytes and a damaged
// header all show up only at the first read of the schema.
void YearDatabase::openChecked(const std::string& salt)
{
    sqlite::ConfigureEngine();
    sqlite3* raw = nullptr;
    // One thread uses the connection: without its mutex every column read is two calls fewer.
    // Through the layer that never opens a write-ahead log: nothing is created beside the file.
    sqlite::TakeRefusedLog();
    const int rc =
        sqlite3_open_v2(m_fileName.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, sqlite::NoLogVfsName());
    sqlite::ConnectionPtr db(raw);
    if (rc != SQLITE_OK)
        sqlite::ThrowError(db.get(), rc, m_fileName);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (!m_plainImage) {
        // The key derived once for this password and salt; a file too short to hold a salt gets
        // the password and fails at the first read like any other file that is no database.
        const std::string key = salt.size() == kSaltBytes ? RawKeyFor(m_password, salt) : m_password;
        sqlite::KeyYearFile(db.get(), key, m_fileName);
        checkCipherEngine(db.get());
    }
    try {
        loadTables(db.get());
    } catch (const DbError& e) {
        // Read-only, we can neither roll the product's interrupted change back nor ignore it.
        if (e.extendedCode() == SQLITE_READONLY_ROLLBACK)
            throw DbError(m_fileName + ": the product's last change to this file was interrupted (a rollback "
                                       "journal lies beside it); open the file in the product once, then try again",
                          e.code(), e.extendedCode());
        throw;
    }
    if (m_guard->objects.empty())
        throw DbError(m_fileName + ": holds no tables, not a year database", SQLITE_NOTADB, SQLITE_NOTADB);
    // The page cache starts at the engine's 2 MB: listing the clients reads every master table
    // once, and a bigger cache there only costs fresh memory. The run sizes it for each client
    // (sizePageCache).
    m_pageCacheKiB = kDefaultPageCacheKiB;
    auto authorize = [](void* guard, int action, const char* a3, const char* a4, const char* database,
                        const char* view) {
        return static_cast<Guard*>(guard)->authorize(action, a3, a4, database, view);
    };
    sqlite3_set_authorizer(db.get(), authorize, m_guard.get());
    m_db = std::move(db);
}

void YearDatabase::loadTables(sqlite3* db)
{
    const sqlite::Statement statement(db, "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view')",
                                      m_fileName);
    std::unordered_map<std::string, Guard::Kind> objects;
    while (statement.step(m_fileName)) {
        const char* type = statement.name(0);
        const char* name = statement.name(1);
        if (!type || !name)
            continue;
        Guard::Kind kind = Guard::Kind::Plain;
        if (std::strcmp(type, "view") == 0)
            kind = Guard::Kind::View;
        else if (isVirtualTable(statement.name(2)))
            kind = Guard::Kind::Virtual;
        objects.emplace(UpperAZ(name), kind);
    }
    m_guard->objects = std::move(objects);
}

void YearDatabase::disconnect()
{
    for (Query* query : m_queries) {
        query->close();
        query->releaseStatements();
    }
    m_db.reset();
}

void YearDatabase::close() { disconnect(); }

void YearDatabase::tableNames(std::vector<std::string>& names) noexcept
{
    names.clear();
    try {
        const sqlite::Statement statement = prepare("SELECT name, sql FROM sqlite_master WHERE type = 'table'");
        while (statement.step()) {
            const char* name = statement.name(0);
            const std::string upperName = name ? UpperAZ(name) : std::string();
            if (name && !isVirtualTable(statement.name(1)) && upperName.rfind("SQLITE_", 0) != 0)
                names.emplace_back(name);
        }
    } catch (...) {
        // The list keeps what it got.
    }
}

bool YearDatabase::hasColumn(const std::string& table, const char* column) noexcept
{
    if (!m_db || !m_guard->isPlain(UpperAZ(table)))
        return false;
    // The schema the engine has parsed already: no statement, nothing read from the file.
    return sqlite3_table_column_metadata(m_db.get(), "main", table.c_str(), column, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

sqlite3* YearDatabase::handle()
{
    connect();
    return m_db.get();
}

void YearDatabase::attach(Query* query)
{
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void YearDatabase::detach(Query* query) { std::erase(m_queries, query); }

sqlite::Statement YearDatabase::prepare(const std::string& sql)
{
    sqlite3* db = handle();
    for (int attempt = 0;; ++attempt) {
        m_guard->refusal.clear();
        m_guard->unknownTable = false;
        sqlite::Statement statement;
        const int rc = statement.tryPrepare(db, sql);
        if (rc == SQLITE_OK)
            return statement;
        if (m_guard->refusal.empty())
            sqlite::ThrowError(db, rc, sqlite::IsDamage(rc) ? std::string_view(m_fileName) : std::string_view());
        // The product may have created the table since we connected: look again, once.
        if (m_guard->unknownTable && attempt == 0) {
            loadTables(db);
            continue;
        }
        throw DbError(m_guard->refusal, SQLITE_AUTH, SQLITE_AUTH);
    }
}

void YearDatabase::checkPlainTable(const std::string& table)
{
    handle();
    const std::string name = UpperAZ(table);
    if (!m_guard->objects.count(name))
        loadTables(m_db.get()); // the product may have created it since we connected
    auto it = m_guard->objects.find(name);
    if (it == m_guard->objects.end() || it->second == Guard::Kind::Plain)
        return; // a missing table is the engine's to report: "no such table: ..."
    if (it->second == Guard::Kind::View)
        throw DbError(table + " is a view, not a table of the year database", SQLITE_AUTH, SQLITE_AUTH);
    throw DbError(table + " is not a plain table of the year database", SQLITE_AUTH, SQLITE_AUTH);
}

std::string YearDatabase::storedTableName(const std::string& name)
{
    const sqlite::Statement statement =
        prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    statement.bindText(1, name, m_fileName);
    return statement.step(m_fileName) ? std::string(statement.text(0)) : std::string();
}

ReadTransaction::ReadTransaction(YearDatabase& db)
    : m_db(&db)
{
    db.checkFileUnchanged();
    sqlite::Execute(db.handle(), "BEGIN", db.fileName());
    db.m_reading = ++db.m_readings;
}

ReadTransaction::~ReadTransaction() { end(); }

void ReadTransaction::end() noexcept
{
    if (!m_db)
        return;
    m_db->m_reading = 0;
    // The connection as it stands: ending never connects (it may have been closed meanwhile).
    if (sqlite3* db = m_db->openHandle()) {
        if (!sqlite3_get_autocommit(db) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    m_db = nullptr;
}

} // namespace korva
