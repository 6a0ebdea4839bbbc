// SPDX-License-Identifier: MIT
// The engine's floor for the benchmark: exactly the statements that korva-cli runs, on the same
// file with the same key and the same engine settings, every value of every row read, nothing
// written. What korva-cli costs beyond this is its own work: finding fields, building and
// writing lines, saving files.
//
// Usage: korva-engine-floor write|list DATABASE 1095-B|1095-C
//   list:  per client table (in the list's order) the count of qualifying forms and the client's
//          look-up by id and tax year.
//   write: the same, and for each listed client in the same read transaction its CLIENT row (for
//          1095-C its T94C and ALEGROUP rows), its qualifying forms in last-name order and for
//          each form what the layout reads: the covered individuals (1095-B always, 1095-C when
//          self-insured) and the sponsor (1095-B, origin "A" or "B").
// Prints the number of rows and values read to standard error.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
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

struct ClientStatements {
    Statement client;
    Statement t94c;
    Statement aleGroup;
    Statement sponsor;
    explicit ClientStatements(sqlite3* db)
        : client(db, "SELECT * FROM CLIENT WHERE ID = :ID")
        , t94c(db, "SELECT * FROM T94C WHERE ID = :ID")
        , aleGroup(db, "SELECT * FROM ALEGROUP WHERE CLIENTID = :ID")
        , sponsor(db, "SELECT * FROM SPONSOR WHERE ID = :ID")
    {}
};

void readAll(Statement& statement, Totals& totals)
{
    while (statement.step())
        statement.readRow(totals);
}

void writeClient(sqlite3* db, ClientStatements& s, bool c1095, const std::string& id, std::int64_t forms,
                 Totals& totals)
{
    s.client.bind(1, id);
    readAll(s.client, totals);
    if (c1095) {
        s.t94c.bind(1, id);
        readAll(s.t94c, totals);
        s.aleGroup.bind(1, id);
        readAll(s.aleGroup, totals);
    }
    sizeCache(db, forms * kCacheBytesPerForm / 1024);
    Statement master(db, "SELECT * FROM " + quoted((c1095 ? "T5CM" : "T5BM") + id) +
                             " WHERE (mag=1) AND (Void=0) AND (State=:REPORTINGSTATE) ORDER BY LASTNAME");
    Statement detail(db, "SELECT * FROM " + quoted((c1095 ? "T5CD" : "T5BD") + id) +
                             " WHERE RGUID = :RGUID ORDER BY LASTNAME");
    const int rguid = master.column("RGUID");
    const int selfInsured = c1095 ? master.column("SELFINSURED") : -1;
    const int origin = c1095 ? -1 : master.column("ORIGINOFPOLICY");
    const int sponsorId = c1095 ? -1 : master.column("SPONSORID");
    master.bind(1, "DC");
    while (master.step()) {
        master.readRow(totals);
        if (!c1095 || sqlite3_column_int64(master.get(), selfInsured) != 0) {
            detail.bind(1, master.text(rguid));
            readAll(detail, totals);
        }
        if (!c1095) {
            const std::string code = master.text(origin);
            if (code == "A" || code == "B") {
                s.sponsor.bind(1, master.text(sponsorId));
                readAll(s.sponsor, totals);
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
        Statement clientByYear(db, "SELECT * FROM CLIENT WHERE ID = :ID AND TAXYEAR = :YEAR");
        for (const std::string& table : clientTables(db, c1095 ? "T5CM" : "T5BM", totals)) {
            if (write)
                sizeCache(db, kMaxCacheKiB);
            Statement counter(db, "SELECT COUNT(*) AS R FROM " + quoted(table) +
                                      " WHERE (mag=1) AND (Void=0) AND (State=:STATE)");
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
            clientByYear.bind(1, id);
            sqlite3_bind_text(clientByYear.get(), 2, "2019", 4, SQLITE_STATIC);
            int found = 0;
            while (clientByYear.step()) {
                clientByYear.readRow(totals);
                ++found;
            }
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
