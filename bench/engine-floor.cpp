// SPDX-License-Identifier: MIT
// The engine's floor for the benchmark: exactly the statements that korva-cli runs, on the same
// file with the same key and the same engine settings, every value of every row read, nothing
// written. What korva-cli costs beyond this is its own work: finding fields, checking the rows an
// index gave, building and writing lines, saving files.
//
// Usage: korva-engine-floor write|list DATABASE 1095-B|1095-C
//   list:  per client table (in the list's order) the count of qualifying forms (without any
//          index) and the client's look-up by id and tax year (CLIENT's ids read once without
//          any index, then the client's rows by their ids).
//   write: the same (CLIENT's ids read once per client table), and for each listed client in the
//          same read transaction: CLIENT's ids again and its row by id (for 1095-C its T94C and
//          ALEGROUP rows without indexes); the stored
//          name of its forms table; its qualifying forms in last-name order as korva-cli reads
//          them (the row ids through the LastName index, then each row by its id); for each form
//          what the layout reads: the covered individuals (1095-B always, 1095-C when
//          self-insured) the same way (row ids through the index, each row by its id), and for
//          1095-B forms of origin "A" or "B" the sponsor by its row id. Once per client: the
//          plans of the two indexed statements, the covered individuals' keys read without any
//          index, and SPONSOR's ids read without any index (1095-B).
// Prints the number of rows and values read to standard error.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "db/CipherFormat.h"
#include "db/YearDatabase.h"

namespace {

constexpr std::int64_t kDefaultCacheKiB = 2000;
constexpr std::int64_t kMaxCacheKiB = 32768;
constexpr std::int64_t kCacheBytesPerForm = 640;

struct Totals {
    std::uint64_t rows = 0;
    std::uint64_t values = 0;
    std::uint64_t bytes = 0;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, std::string_view value)
    {
        sqlite3_reset(m_statement);
        sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return false;
    }
    void reset() { sqlite3_reset(m_statement); }
    sqlite3_stmt* get() const { return m_statement; }

    // Every value of the current row, as stored.
    void readRow(Totals& totals) const
    {
        ++totals.rows;
        for (int i = 0, n = sqlite3_column_count(m_statement); i < n; ++i) {
            ++totals.values;
            switch (sqlite3_column_type(m_statement, i)) {
            case SQLITE_INTEGER:
                totals.bytes += static_cast<std::uint64_t>(sqlite3_column_int64(m_statement, i)) & 1;
                break;
            case SQLITE_FLOAT:
                totals.bytes += sqlite3_column_double(m_statement, i) != 0.0;
                break;
            case SQLITE_TEXT:
                sqlite3_column_text(m_statement, i);
                totals.bytes += static_cast<std::uint64_t>(sqlite3_column_bytes(m_statement, i));
                break;
            case SQLITE_BLOB:
                sqlite3_column_blob(m_statement, i);
                totals.bytes += static_cast<std::uint64_t>(sqlite3_column_bytes(m_statement, i));
                break;
            default:
                break;
            }
        }
    }
    int column(const char* name) const
    {
        for (int i = 0, n = sqlite3_column_count(m_statement); i < n; ++i) {
            if (sqlite3_stricmp(sqlite3_column_name(m_statement, i), name) == 0)
                return i;
        }
        throw std::runtime_error(std::string("no such field: ") + name);
    }
    std::string text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    return out + "\"";
}

void exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
}

void sizeCache(sqlite3* db, std::int64_t kib)
{
    exec(db, "PRAGMA cache_size = -" + std::to_string(std::clamp(kib, kDefaultCacheKiB, kMaxCacheKiB)));
}

unsigned char foldAZ(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The client tables of the family in the list's order ("T5CM10" before "T5CM2").
std::vector<std::string> clientTables(sqlite3* db, const std::string& prefix, Totals& totals)
{
    std::vector<std::string> names;
    Statement all(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
    while (all.step()) {
        all.readRow(totals);
        std::string name = all.text(0);
        if (name.compare(0, 4, prefix) == 0 && name != prefix)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto less = [](char x, char y) { return foldAZ(x) < foldAZ(y); };
        if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less))
            return true;
        return !std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less) && a < b;
    });
    return names;
}

using IdsByKey = std::unordered_map<std::string, std::vector<std::int64_t>>;

// The row ids of a small table by its ID column, read without any index (korva-cli reads CLIENT
// and SPONSOR so, once per read transaction).
IdsByKey readIds(Statement& scan, Totals& totals)
{
    IdsByKey ids;
    scan.reset();
    while (scan.step()) {
        scan.readRow(totals);
        if (sqlite3_column_type(scan.get(), 1) == SQLITE_TEXT)
            ids[scan.text(1)].push_back(sqlite3_column_int64(scan.get(), 0));
    }
    return ids;
}

struct ClientStatements {
    Statement clientIds;
    Statement client;
    Statement t94c;
    Statement aleGroup;
    Statement sponsorIds;
    Statement sponsor;
    Statement storedName;
    explicit ClientStatements(sqlite3* db)
        : clientIds(db, "SELECT rowid, \"ID\" FROM \"CLIENT\" NOT INDEXED")
        , client(db, "SELECT * FROM \"CLIENT\" WHERE rowid = :KORVAKEYEDROWID")
        , t94c(db, "SELECT * FROM T94C NOT INDEXED WHERE ID = :ID")
        , aleGroup(db, "SELECT * FROM ALEGROUP NOT INDEXED WHERE CLIENTID = :ID")
        , sponsorIds(db, "SELECT rowid, ID FROM \"SPONSOR\" NOT INDEXED")
        , sponsor(db, "SELECT * FROM \"SPONSOR\" WHERE rowid = ?1")
        , storedName(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
    {}
};

void readAll(Statement& statement, Totals& totals)
{
    while (statement.step())
        statement.readRow(totals);
}

// Whether the engine's plan for the statement sorts the rows itself for its ORDER BY.
bool planSorts(sqlite3* db, const std::string& sql)
{
    Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
    bool sorts = false;
    while (plan.step()) {
        const std::string detail = plan.text(3);
        sorts = sorts ||
                (detail.find("TEMP B-TREE FOR ") != std::string::npos && detail.find("ORDER BY") != std::string::npos);
    }
    return sorts;
}

// An indexed statement as korva-cli runs it, its plan asked once. Where the index gives the rows
// in the asked order, the statement looks each row up by its id and compares the checked
// columns; where the engine sorts the rows, the row ids in its order, each row then read from
// the table by its id.
class RowsById {
public:
    RowsById(sqlite3* db, const std::string& table, const std::string& rest, const std::vector<std::string>& checked)
        : m_sorts(planSorts(db, "SELECT rowid FROM " + table + rest))
        , m_ids(db, m_sorts ? "SELECT rowid FROM " + table + rest : lookedUp(table, rest, checked))
        , m_fetch(db, "SELECT * FROM " + table + " WHERE rowid = ?1")
    {
        m_same = sqlite3_column_count(m_ids.get()) - 2;
    }
    Statement& ids() { return m_ids; }
    // Steps to the next row and reads it; false at the end.
    bool next(Totals& totals)
    {
        if (!m_ids.step())
            return false;
        if (!m_sorts) {
            if (sqlite3_column_int64(m_ids.get(), m_same) != 1)
                throw std::runtime_error("a row id without its row");
            m_ids.readRow(totals);
            return true;
        }
        m_fetch.reset();
        sqlite3_bind_int64(m_fetch.get(), 1, sqlite3_column_int64(m_ids.get(), 0));
        if (!m_fetch.step())
            throw std::runtime_error("a row id without its row");
        m_fetch.readRow(totals);
        return true;
    }
    const Statement& row() const { return m_sorts ? m_fetch : m_ids; }

private:
    static std::string lookedUp(const std::string& table, const std::string& rest,
                                const std::vector<std::string>& checked)
    {
        std::string same;
        for (const std::string& column : checked) {
            same.append(same.empty() ? "" : " AND ").append("korva_own_row.").append(quoted(column));
            same.append(" IS ").append(table).append(".").append(quoted(column)).append(" COLLATE BINARY");
        }
        return "SELECT *, (SELECT " + same + " FROM " + table + " AS korva_own_row NOT INDEXED WHERE " +
               "korva_own_row.rowid = " + table + ".rowid), " + table + ".rowid FROM " + table + rest;
    }

    bool m_sorts;
    Statement m_ids;
    Statement m_fetch;
    int m_same = -1;
};

// Every value of one column of a table, read without any index (korva-cli counts the covered
// individuals per key this way, once per client).
void scanColumn(sqlite3* db, const std::string& table, const std::string& column, Totals& totals)
{
    Statement scan(db, "SELECT " + quoted(column) + " FROM " + table + " NOT INDEXED");
    readAll(scan, totals);
}

void writeClient(sqlite3* db, ClientStatements& s, bool c1095, const std::string& id, std::int64_t forms,
                 Totals& totals)
{
    // ClientSQL: CLIENT's ids once (the client's read transaction), then its row by id.
    const IdsByKey clients = readIds(s.clientIds, totals);
    if (auto found = clients.find(id); found != clients.end()) {
        for (std::int64_t rowId : found->second) {
            s.client.reset();
            sqlite3_bind_int64(s.client.get(), 1, rowId);
            readAll(s.client, totals);
        }
    }
    if (c1095) {
        s.t94c.bind(1, id);
        readAll(s.t94c, totals);
        s.aleGroup.bind(1, id);
        readAll(s.aleGroup, totals);
    }
    const std::string masterName = (c1095 ? "T5CM" : "T5BM") + id;
    s.storedName.bind(1, masterName);
    readAll(s.storedName, totals);
    sizeCache(db, forms * kCacheBytesPerForm / 1024);
    RowsById master(db, quoted(masterName), " WHERE (mag=1) AND (Void=0) AND (State=:REPORTINGSTATE) ORDER BY LASTNAME",
                    {"LASTNAME"});
    const std::string detailTable = quoted((c1095 ? "T5CD" : "T5BD") + id);
    RowsById detail(db, detailTable, " WHERE RGUID = :RGUID ORDER BY LASTNAME", {"LASTNAME", "RGUID"});
    bool keysRead = false;
    // SPONSOR's ids, read once per client (its read transaction) without any index.
    IdsByKey sponsors;
    if (!c1095)
        sponsors = readIds(s.sponsorIds, totals);
    const int rguid = master.row().column("RGUID");
    const int selfInsured = c1095 ? master.row().column("SELFINSURED") : -1;
    const int origin = c1095 ? -1 : master.row().column("ORIGINOFPOLICY");
    const int sponsorId = c1095 ? -1 : master.row().column("SPONSORID");
    master.ids().bind(1, "DC");
    while (master.next(totals)) {
        if (!c1095 || sqlite3_column_int64(master.row().get(), selfInsured) != 0) {
            detail.ids().bind(1, master.row().text(rguid));
            while (detail.next(totals)) {
            }
            if (!keysRead) {
                scanColumn(db, detailTable, "RGUID", totals);
                keysRead = true;
            }
        }
        if (!c1095) {
            const std::string code = master.row().text(origin);
            if (code == "A" || code == "B") {
                auto found = sponsors.find(master.row().text(sponsorId));
                if (found != sponsors.end() && found->second.size() == 1) {
                    s.sponsor.reset();
                    sqlite3_bind_int64(s.sponsor.get(), 1, found->second.front());
                    readAll(s.sponsor, totals);
                }
            }
        }
    }
}

void run(const std::string& mode, const std::string& path, const std::string& family)
{
    const bool c1095 = family == "1095-C";
    if (!c1095 && family != "1095-B")
        throw std::runtime_error("family: 1095-B or 1095-C");
    const bool write = mode == "write";
    if (!write && mode != "list")
        throw std::runtime_error("mode: write or list");

    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw std::runtime_error(path + ": cannot open");
    // Keyed as korva-cli keys it, so SQLCipher 4 reads the file in SQLCipher 3's format too.
    korva::sqlite::KeyYearFile(db, korva::YearDatabase::kPassword, path);
    Totals totals;
    {
        exec(db, "BEGIN");
        ClientStatements statements(db);
        // The list's look-up of a client: CLIENT's ids read once per read transaction (the whole
        // list; write --all reads each client table in a transaction of its own), then the rows of
        // the id by their ids, kept when of the tax year, and read again in turn.
        Statement clientByYear(db, "SELECT * FROM \"CLIENT\" WHERE rowid = :KORVAKEYEDROWID AND (TAXYEAR = :YEAR)");
        sqlite3_bind_text(clientByYear.get(), 2, "2019", 4, SQLITE_STATIC);
        IdsByKey listed;
        bool listedRead = false;
        for (const std::string& table : clientTables(db, c1095 ? "T5CM" : "T5BM", totals)) {
            if (write)
                sizeCache(db, kMaxCacheKiB);
            Statement counter(db, "SELECT COUNT(*) AS R FROM " + quoted(table) +
                                      " NOT INDEXED WHERE (mag=1) AND (Void=0) AND (State=:STATE)");
            counter.bind(1, "DC");
            std::int64_t forms = 0;
            if (counter.step()) {
                counter.readRow(totals);
                forms = sqlite3_column_int64(counter.get(), 0);
                counter.reset();
            }
            if (forms <= 0)
                continue;
            const std::string id = table.substr(4);
            if (write || !listedRead) {
                listed = readIds(statements.clientIds, totals);
                listedRead = true;
            }
            std::vector<std::int64_t> kept;
            if (auto candidates = listed.find(id); candidates != listed.end()) {
                for (std::int64_t rowId : candidates->second) {
                    clientByYear.reset();
                    sqlite3_bind_int64(clientByYear.get(), 1, rowId);
                    if (clientByYear.step()) {
                        kept.push_back(rowId);
                        clientByYear.reset();
                    }
                }
            }
            for (std::int64_t rowId : kept) {
                clientByYear.reset();
                sqlite3_bind_int64(clientByYear.get(), 1, rowId);
                readAll(clientByYear, totals);
            }
            const std::size_t found = kept.size();
            if (found == 1 && write)
                writeClient(db, statements, c1095, id, forms, totals);
        }
        exec(db, "COMMIT");
    }
    sqlite3_close_v2(db);
    std::fprintf(stderr, "engine floor: %llu rows, %llu values, %llu bytes of text\n",
                 static_cast<unsigned long long>(totals.rows), static_cast<unsigned long long>(totals.values),
                 static_cast<unsigned long long>(totals.bytes));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: korva-engine-floor write|list DATABASE 1095-B|1095-C\n");
        return 2;
    }
    try {
        run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-engine-floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
