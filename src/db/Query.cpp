// SPDX-License-Identifier: MIT
#include "db/Query.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "db/DbError.h"
#include "db/Sqlite.h"
#include "db/YearDatabase.h"
#include "util/Escape.h"
#include "util/Text.h"

namespace korva {

namespace {

constexpr std::string_view kTableParam = "FILESPEC";
// ABSQuery1 gets a new text per client table; a handful of kept statements covers the others.
constexpr std::size_t kMaxKeptStatements = 8;

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

std::string quotedIdentifier(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        throw DbError("invalid table name: it contains a NUL character");
    std::string quoted = "\"";
    for (char c : name) {
        quoted.push_back(c);
        if (c == '"')
            quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

// Copies a quoted part of the SQL text (a string literal or a quoted name) unchanged, so that a
// colon inside it is not taken for a parameter. Returns the position after it.
std::size_t copyQuoted(const std::string& sql, std::size_t pos, std::string& out)
{
    const char close = sql[pos] == '[' ? ']' : sql[pos];
    std::size_t end = sql.find(close, pos + 1);
    end = end == std::string::npos ? sql.size() : end + 1;
    out.append(sql, pos, end - pos);
    return end;
}

// Field names are matched as the engine matches them: ASCII letters without regard to case. The
// hash and the comparison fold case as they go, so a field read (about two hundred per I line)
// neither allocates nor copies its name. The hash looks at the length and three letters only:
// the product's field names differ there nearly always, and the comparison settles the rest.
struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept
    {
        const std::size_t n = name.size();
        if (n == 0)
            return 0;
        const auto at = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(UpperAZ(name[i])));
        };
        return (n * 0x9E3779B1u) ^ (at(0) << 8) ^ (at(n / 2) << 16) ^ (at(n - 1) << 24);
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        if (a.size() != b.size())
            return false;
        // The kept names are in upper case. The builders spell theirs as the product does
        // ("Name1"): those are folded below, but only at a statement's first read of a spelling,
        // since knownColumn keeps the column found (for every name of up to 16 bytes). An
        // upper-case spelling ("NAME1") matches bytewise here.
        if (std::memcmp(a.data(), b.data(), a.size()) == 0)
            return true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (UpperAZ(a[i]) != UpperAZ(b[i]))
                return false;
        }
        return true;
    }
};

// Counting the rows of a result does not depend on their order: a trailing "ORDER BY" of plain
// column names is dropped from the counted text, so that the engine counts in one pass over the
// table instead of walking the sort index and fetching every row from it. Anything else after
// ORDER BY (a LIMIT, an expression) keeps the text whole.
std::string unorderedText(const std::string& sql)
{
    std::string upper;
    upper.reserve(sql.size());
    for (char c : sql)
        upper.push_back(UpperAZ(c));
    const std::size_t pos = upper.rfind(" ORDER BY ");
    if (pos == std::string::npos)
        return sql;
    // Only names may follow: a quote or a parenthesis after it would mean that this ORDER BY
    // belongs to a quoted text or a subquery, not to the outer query.
    for (std::size_t i = pos + 10; i < sql.size(); ++i) {
        const char c = sql[i];
        if (!isNameChar(c) && c != ' ' && c != ',' && c != '.')
            return sql;
    }
    if (upper.find("LIMIT", pos) != std::string::npos || upper.find("OFFSET", pos) != std::string::npos)
        return sql;
    return sql.substr(0, pos);
}

std::string shown(std::string_view value) { return "\"" + Echoed(value) + "\""; }

} // namespace

// A field's position as found for one spelling of its name. Names of up to 16 bytes (all but a
// few) are kept as two words of their bytes: a read then finds its column with one hash and two
// comparisons, without looking at the name letter by letter.
struct KnownField {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint32_t size = 0; // 0: a free slot
    int column = -1;
};
constexpr std::size_t kKnownFieldSlots = 512; // a power of two, well above a statement's names
constexpr std::size_t kMaxKnownName = 16;

// One prepared statement of the query, kept for its final SQL text.
struct PreparedQuery {
    std::string sql;
    sqlite::StatementPtr statement;
    sqlite::StatementPtr counter; // SELECT COUNT(*) over the same text, prepared when first asked
    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> columns; // upper-case field name -> column
    // A statement's columns never change: each spelling of a name is looked up once, and its
    // position kept for every later read.
    std::vector<KnownField> known = std::vector<KnownField>(kKnownFieldSlots);
    std::size_t knownCount = 0; // kept at most half full, so that every search ends at a free slot

    int knownColumn(std::string_view field)
    {
        if (field.empty() || field.size() > kMaxKnownName)
            return lookUp(field);
        char bytes[kMaxKnownName] = {};
        std::memcpy(bytes, field.data(), field.size());
        std::uint64_t low, high;
        std::memcpy(&low, bytes, sizeof low);
        std::memcpy(&high, bytes + sizeof low, sizeof high);
        const auto size = static_cast<std::uint32_t>(field.size());
        std::uint64_t hash = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full) ^ size;
        hash *= 0x9E3779B97F4A7C15ull;
        for (std::size_t i = hash >> 55;; i = (i + 1) & (kKnownFieldSlots - 1)) {
            KnownField& slot = known[i];
            if (slot.size == size && slot.low == low && slot.high == high)
                return slot.column;
            if (slot.size == 0) {
                const int column = lookUp(field);
                if (column >= 0 && knownCount < kKnownFieldSlots / 2) {
                    slot = KnownField{low, high, size, column};
                    ++knownCount;
                }
                return column;
            }
        }
    }

    int lookUp(std::string_view field) const
    {
        auto it = columns.find(field);
        return it == columns.end() ? -1 : it->second;
    }
};

struct Query::Impl {
    YearDatabase* db = nullptr;
    std::string sql;
    std::unordered_map<std::string, std::string> params; // upper-case name -> value
    std::unordered_map<std::string, PreparedQuery> kept; // final SQL text -> statement
    PreparedQuery* current = nullptr;
    // The last final text and its statement: the builders reopen the same query once per form
    // with new values only, which then needs neither a new text nor a search of the kept ones.
    std::string lastFinal;
    std::string lastTable; // the FILESPEC value lastFinal was made with
    PreparedQuery* lastPrepared = nullptr;
    std::string source; // the table, for messages
    bool onRow = false;
    int recNo = 0;
    int count = -1;

    YearDatabase& database() const
    {
        if (!db)
            throw DbError("the query has no year database");
        return *db;
    }

    // The SQL text as the engine gets it: FILESPEC replaced by the quoted table name, every
    // other parameter written in upper case so that binding by name ignores case.
    std::string finalSql()
    {
        std::string out;
        source.clear();
        for (std::size_t i = 0; i < sql.size();) {
            const char c = sql[i];
            if (c == '\'' || c == '"' || c == '[' || c == '`') {
                i = copyQuoted(sql, i, out);
            } else if (c == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
                std::size_t end = i + 1;
                while (end < sql.size() && isNameChar(sql[end]))
                    ++end;
                const std::string name = UpperAZ(std::string_view(sql).substr(i + 1, end - i - 1));
                if (name == kTableParam) {
                    auto it = params.find(name);
                    if (it == params.end())
                        throw DbError("the table parameter FILESPEC has no value");
                    out += quotedIdentifier(it->second);
                    source = it->second;
                } else {
                    out += ":" + name;
                }
                i = end;
            } else {
                out.push_back(c);
                ++i;
            }
        }
        if (source.empty())
            source = tableAfterFrom();
        return out;
    }

    // The final text of the last open when neither the text nor the table changed since.
    const std::string* reusableFinal() const
    {
        if (!lastPrepared)
            return nullptr;
        auto it = params.find(std::string(kTableParam));
        const std::string noTable;
        if ((it == params.end() ? noTable : it->second) != lastTable)
            return nullptr;
        return &lastFinal;
    }

    PreparedQuery& preparedForOpen()
    {
        if (reusableFinal())
            return *lastPrepared;
        std::string text = finalSql();
        PreparedQuery& entry = prepared(text);
        auto it = params.find(std::string(kTableParam));
        lastTable = it == params.end() ? std::string() : it->second;
        lastFinal = std::move(text);
        lastPrepared = &entry;
        return entry;
    }

    void forgetPrepared()
    {
        kept.clear();
        lastPrepared = nullptr;
        lastFinal.clear();
        lastTable.clear();
    }

    std::string tableAfterFrom() const
    {
        const std::string upper = UpperAZ(sql);
        std::size_t pos = upper.find(" FROM ");
        if (pos == std::string::npos)
            return "the query";
        pos += 6;
        while (pos < sql.size() && sql[pos] == ' ')
            ++pos;
        std::size_t end = pos;
        while (end < sql.size() && isNameChar(sql[end]))
            ++end;
        return end > pos ? sql.substr(pos, end - pos) : "the query";
    }

    PreparedQuery& prepared(const std::string& text)
    {
        auto it = kept.find(text);
        if (it != kept.end())
            return it->second;
        if (kept.size() >= kMaxKeptStatements)
            forgetPrepared();
        if (!source.empty() && source != "the query")
            database().checkPlainTable(source);
        PreparedQuery entry;
        entry.sql = text;
        entry.statement = database().prepare(text);
        sqlite3_stmt* s = entry.statement.get();
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i)
            entry.columns.try_emplace(UpperAZ(sqlite3_column_name(s, i)), i);
        return kept.emplace(text, std::move(entry)).first->second;
    }

    void bind(sqlite3_stmt* s) const
    {
        for (int i = 1, n = sqlite3_bind_parameter_count(s); i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(s, i);
            auto it = name ? params.find(name + 1) : params.end();
            if (it == params.end())
                throw DbError("the parameter " + std::string(name ? name : "?") + " of the query on " + source +
                              " has no value");
            const int rc =
                sqlite3_bind_text(s, i, it->second.data(), static_cast<int>(it->second.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK)
                sqlite::ThrowError(database().handle(), rc,
                                   "the parameter " + std::string(name) + " of the query on " + source);
        }
    }

    // Steps to the next row; at the end the statement is reset at once, so that it releases
    // its shared lock and the product can write again.
    void step()
    {
        sqlite3_stmt* s = current->statement.get();
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            onRow = true;
            ++recNo;
            return;
        }
        onRow = false;
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            sqlite::ThrowError(database().handle(), rc, database().fileName());
    }

    void requireOpen() const
    {
        if (!current)
            throw DbError("the query on " + (source.empty() ? tableAfterFrom() : source) + " is not open");
    }

    int column(std::string_view field) const
    {
        requireOpen();
        const int col = current->knownColumn(field);
        if (col < 0)
            throw DbError(Echoed(source) + " in " + db->fileName() + " has no field " + Echoed(field));
        return col;
    }

    // The current row's statement and the field's column, or no statement when there is no row.
    sqlite3_stmt* valueAt(std::string_view field, int& col) const
    {
        col = column(field);
        return onRow ? current->statement.get() : nullptr;
    }

    [[noreturn]] void badValue(std::string_view field, sqlite3_stmt* s, int col, const char* kind) const
    {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, col));
        const std::string value(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
        throw DbError("the field " + std::string(field) + " of " + source + " holds " + shown(value) +
                          ", which cannot be read as " + kind,
                      SQLITE_MISMATCH, SQLITE_MISMATCH);
    }
};

Query::Query(YearDatabase& db, std::string sql)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->db = &db;
    m_impl->sql = std::move(sql);
    db.attach(this);
}

Query::~Query()
{
    close();
    m_impl->forgetPrepared();
    if (m_impl->db)
        m_impl->db->detach(this);
}

void Query::setSql(std::string sql)
{
    close();
    m_impl->sql = std::move(sql);
    m_impl->params.clear();
    m_impl->lastPrepared = nullptr;
}

const std::string& Query::sql() const { return m_impl->sql; }

void Query::setParam(std::string_view name, std::string value) { m_impl->params[UpperAZ(name)] = std::move(value); }

void Query::open()
{
    close();
    Impl& d = *m_impl;
    PreparedQuery& prepared = d.preparedForOpen();
    d.bind(prepared.statement.get());
    d.current = &prepared;
    try {
        d.step();
    } catch (...) {
        close();
        throw;
    }
}

void Query::close() noexcept
{
    Impl& d = *m_impl;
    if (d.current)
        sqlite3_reset(d.current->statement.get());
    d.current = nullptr;
    d.onRow = false;
    d.recNo = 0;
    d.count = -1;
}

bool Query::isOpen() const { return m_impl->current != nullptr; }

int Query::recordCount()
{
    Impl& d = *m_impl;
    if (!d.current)
        return 0;
    if (d.count < 0) {
        if (!d.current->counter)
            d.current->counter = d.database().prepare("SELECT COUNT(*) FROM (" + unorderedText(d.current->sql) + ")");
        sqlite3_stmt* s = d.current->counter.get();
        d.bind(s);
        const int rc = sqlite3_step(s);
        const int count = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_reset(s);
        if (rc != SQLITE_ROW)
            sqlite::ThrowError(d.database().handle(), rc, d.database().fileName());
        d.count = count;
    }
    return d.count;
}

void Query::setRecordCount(int count)
{
    if (m_impl->current)
        m_impl->count = count;
}

int Query::recNo() const { return m_impl->recNo; }

void Query::first()
{
    Impl& d = *m_impl;
    d.requireOpen();
    // Standing on the first row already (the usual "open, then first" of a per-form query):
    // running the query again would only sort the same rows again.
    if (d.onRow && d.recNo == 1)
        return;
    sqlite3_reset(d.current->statement.get());
    d.recNo = 0;
    d.step();
}

void Query::next()
{
    Impl& d = *m_impl;
    d.requireOpen();
    if (!d.onRow)
        return;
    d.step(); // past the last row the number stays on the last one
}

bool Query::eof() const { return !m_impl->onRow; }

std::string Query::asText(std::string_view field) const
{
    int col;
    sqlite3_stmt* s = m_impl->valueAt(field, col);
    if (!s)
        return {};
    // A NULL reads as no text at all: the engine gives a null pointer and 0 bytes for it.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
}

bool Query::asBoolean(std::string_view field) const
{
    int col;
    sqlite3_stmt* s = m_impl->valueAt(field, col);
    if (!s)
        return false;
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, col) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, col) != 0.0;
    default:
        m_impl->badValue(field, s, col, "a boolean");
    }
}

std::int64_t Query::asInteger(std::string_view field) const
{
    int col;
    sqlite3_stmt* s = m_impl->valueAt(field, col);
    if (!s)
        return 0;
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, col);
    case SQLITE_FLOAT: {
        // A whole number stored as REAL reads as that number; a fraction is not an integer.
        const double v = sqlite3_column_double(s, col);
        if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
            return static_cast<std::int64_t>(v);
        m_impl->badValue(field, s, col, "an integer");
    }
    default:
        m_impl->badValue(field, s, col, "an integer");
    }
}

Amount Query::asCurrency(std::string_view field) const
{
    int col;
    sqlite3_stmt* s = m_impl->valueAt(field, col);
    if (!s)
        return {};
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        std::int64_t scaled;
        if (__builtin_mul_overflow(sqlite3_column_int64(s, col), std::int64_t{10000}, &scaled))
            m_impl->badValue(field, s, col, "a currency amount");
        return Amount::fromTenThousandths(scaled);
    }
    case SQLITE_FLOAT:
        if (auto amount = AmountFromCurrency(sqlite3_column_double(s, col)))
            return *amount;
        m_impl->badValue(field, s, col, "a currency amount");
    default:
        m_impl->badValue(field, s, col, "a currency amount");
    }
}

Date Query::asDate(std::string_view field) const
{
    int col;
    sqlite3_stmt* s = m_impl->valueAt(field, col);
    if (!s)
        return {};
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT: {
        const std::string text = asText(field);
        // An empty date text is a date field the product left blank: no value, like NULL.
        if (text.empty())
            return {};
        if (auto date = ParseStoredDate(text))
            return *date;
        m_impl->badValue(field, s, col, "a date");
    }
    default:
        m_impl->badValue(field, s, col, "a date");
    }
}

void Query::releaseStatements() noexcept
{
    close();
    m_impl->forgetPrepared();
}

void Query::forgetDatabase() noexcept
{
    releaseStatements();
    m_impl->db = nullptr;
}

} // namespace korva
