// SPDX-License-Identifier: MIT
#include "db/Query.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db/DbError.h"
#include "db/FieldColumns.h"
#include "db/QueryText.h"
#include "db/RowChecks.h"
#include "db/Sqlite.h"
#include "db/YearDatabase.h"
#include "util/Escape.h"
#include "util/Text.h"

namespace korva {

namespace {

// ABSQuery1 gets a new text per client table; a handful of kept statements covers the others.
constexpr std::size_t kMaxKeptStatements = 8;
// What messages call a query whose table is not known.
constexpr std::string_view kNoTable = "the query";
// The row id of a keyed read's row (readKeyedOnce), bound by the query itself.
constexpr std::string_view kKeyedRowIdParam = "KORVAKEYEDROWID";
// The name under which a checked query looks up each of its rows by its id.
constexpr std::string_view kOwnRow = "korva_own_row";

std::string orNoTable(const std::string& table) { return table.empty() ? std::string(kNoTable) : table; }

// The typed reads' conversions of a stored value by its storage class (never NULL); nothing when
// the value cannot be read as asked.
std::optional<bool> booleanOf(sqlite3_stmt* s, int col, int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, col) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, col) != 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> integerOf(sqlite3_stmt* s, int col, int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, col);
    case SQLITE_FLOAT: {
        // A whole number stored as REAL reads as that number; a fraction is not an integer.
        const double v = sqlite3_column_double(s, col);
        if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
            return static_cast<std::int64_t>(v);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Amount> currencyOf(sqlite3_stmt* s, int col, int type)
{
    switch (type) {
    case SQLITE_INTEGER: {
        std::int64_t scaled;
        if (__builtin_mul_overflow(sqlite3_column_int64(s, col), std::int64_t{10000}, &scaled))
            return std::nullopt;
        return Amount::fromTenThousandths(scaled);
    }
    case SQLITE_FLOAT:
        return AmountFromCurrency(sqlite3_column_double(s, col));
    default:
        return std::nullopt;
    }
}

std::optional<Date> dateOf(sqlite3_stmt* s, int col, int type)
{
    if (type != SQLITE_TEXT)
        return std::nullopt;
    const std::string_view text = sqlite::ColumnText(s, col);
    // An empty date text is a date field the product left blank: no value, like NULL.
    if (text.empty())
        return Date{};
    return ParseStoredDate(text);
}

std::string shown(std::string_view value) { return "\"" + Echoed(value) + "\""; }

// One prepared statement of the query, kept for its final SQL text.
struct PreparedQuery {
    std::string sql;
    std::string countSql; // what recordCount counts
    sqlite::Statement statement;
    sqlite::Statement counter; // SELECT COUNT(*) over countSql, prepared when first asked
    FieldColumns columns;      // of the rows as read
    // With row checks (checkedPrepared), one of two ways: after the table's columns, the
    // statement gives whether the row's own values of the checked columns are the ones it gave
    // (1), and the row's id; or the statement gives row ids, and the fetch reads each row.
    int sameColumn = -1;
    int rowIdColumn = -1;
    sqlite::Statement fetch;
    bool checked() const { return rowIdColumn >= 0; }
    std::string table; // as the text names it, for messages
    std::string index; // the index that the statement's plan reads, for messages
    int orderColumn = -1;
    rowcheck::Collation orderCollation = rowcheck::Collation::Other;
    int keyColumn = -1;
    rowcheck::ColumnRules keyRules;
};

} // namespace

struct Query::Impl {
    YearDatabase* db = nullptr;
    std::string sql;
    std::unordered_map<std::string, std::string> params; // upper-case name -> value
    std::unordered_map<std::string, PreparedQuery> kept; // final SQL text -> statement
    PreparedQuery* current = nullptr;
    // The statement of the last open: the builders reopen the same query once per form with new
    // values only, which then needs neither a new final text nor a search of the kept ones.
    std::string lastTable; // the FILESPEC value lastPrepared's text was made with
    PreparedQuery* lastPrepared = nullptr;
    std::string source; // the table, for messages
    std::optional<Query::RowChecks> checks;
    rowcheck::KeptValue lastOrder; // the order value of the last row read
    sqlite3_int64 lastRowId = 0;
    rowcheck::KeyCounts keyCounts; // of keyCountsTable, in read transaction keyCountsReading
    std::string keyCountsTable;
    std::uint64_t keyCountsReading = 0;
    std::optional<Query::KeyedRead> keyedRead;
    rowcheck::KeyRows keyRows; // of keyRowsTable, in read transaction keyRowsReading
    std::string keyRowsTable;
    std::uint64_t keyRowsReading = 0;
    bool keyRowsUsable = false;
    const std::vector<std::int64_t>* keyedIds = nullptr; // the rows of the open keyed read
    std::vector<std::int64_t> keyedMatched;              // the key's rows that the other conditions keep
    std::string keyedSql;                                // the text that the parts below were worked out from
    bool keyedValid = false;
    std::string keyedTable, keyedMore, keyedFetch;
    std::size_t keyedAt = 0;
    bool onRow = false;
    int recNo = 0;
    int count = -1;

    YearDatabase& database() const
    {
        if (!db)
            throw DbError("the query has no year database");
        return *db;
    }

    std::optional<std::string_view> tableParam() const
    {
        auto it = params.find(std::string(kTableParam));
        if (it == params.end())
            return std::nullopt;
        return it->second;
    }

    // The statement of the last open when neither the text nor the table changed since.
    PreparedQuery* reusable() const
    {
        if (!lastPrepared || tableParam().value_or("") != lastTable)
            return nullptr;
        return lastPrepared;
    }

    PreparedQuery& preparedForOpen()
    {
        if (PreparedQuery* same = reusable())
            return *same;
        source.clear(); // a text that cannot be made names no table
        const FinalSql final = MakeFinalSql(sql, tableParam());
        const std::string table = final.table.empty() ? TableAfterFrom(sql) : final.table;
        source = orNoTable(table);
        PreparedQuery& entry = checks ? checkedPrepared(final, table) : prepared(final.text, table);
        lastTable = tableParam().value_or("");
        lastPrepared = &entry;
        return entry;
    }

    void forgetPrepared()
    {
        kept.clear();
        lastPrepared = nullptr;
        lastTable.clear();
    }

    // The kept statement of the final text, or a new one. The table the text reads (when known)
    // is checked to be a plain table of the year database before the engine sees the text.
    PreparedQuery& prepared(const std::string& text, const std::string& table)
    {
        auto it = kept.find(text);
        if (it != kept.end())
            return it->second;
        if (kept.size() >= kMaxKeptStatements)
            forgetPrepared();
        if (!table.empty())
            database().checkPlainTable(table);
        PreparedQuery entry;
        entry.sql = text;
        entry.countSql = text;
        entry.table = table;
        entry.statement = database().prepare(text);
        sqlite3_stmt* s = entry.statement.get();
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i)
            entry.columns.add(sqlite3_column_name(s, i), i);
        return kept.emplace(text, std::move(entry)).first->second;
    }

    // The statement of "SELECT * FROM <table> <rest>" with row checks. The engine reads the
    // columns that an index holds from the index's entry, not from the row the entry names (a
    // rewrite of the statement it makes when it plans a walk of an index): a damaged index would
    // supply its own values of them unseen. Each row is therefore read from the table alone by
    // its id, in one of two ways, whichever costs less:
    // - where the index gives the rows in the asked order (the forms, walked in last-name
    //   order), the statement itself looks each row up and gives whether the row's own values of
    //   the checked columns are exactly the ones given (the same storage class and bytes);
    // - where the engine sorts the rows itself (the covered individuals of a form, found by the
    //   form's key), it would carry whole rows, and the look-up's result, through its sort: the
    //   statement gives the sorted row ids only, and a second statement reads each row.
    // The count reads the table without any index.
    PreparedQuery& checkedPrepared(const FinalSql& final, const std::string& table)
    {
        const std::string quoted = QuotedIdentifier(table);
        const std::string whole = "SELECT * FROM " + quoted;
        if (final.table.empty() || final.text.compare(0, whole.size(), whole) != 0)
            throw DbError("the query on " + source + " cannot be checked row by row");
        const std::string rest = final.text.substr(whole.size());
        const std::string ids = "SELECT rowid FROM " + quoted + rest;
        const rowcheck::Plan plan = rowcheck::PlanOf(database(), ids);
        const std::string text = plan.sorts ? ids : lookedUpText(table, quoted, rest);
        auto it = kept.find(text);
        if (it != kept.end())
            return it->second;
        PreparedQuery& entry = prepared(text, table);
        try {
            entry.columns = FieldColumns(); // the table's columns only
            if (plan.sorts) {
                entry.fetch = database().prepare(whole + " WHERE rowid = ?1");
                sqlite3_stmt* f = entry.fetch.get();
                for (int i = 0, n = sqlite3_column_count(f); i < n; ++i)
                    entry.columns.add(sqlite3_column_name(f, i), i);
                entry.rowIdColumn = 0;
            } else {
                sqlite3_stmt* s = entry.statement.get();
                const int n = sqlite3_column_count(s);
                entry.sameColumn = n - 2;
                entry.rowIdColumn = n - 1;
                for (int i = 0; i < entry.sameColumn; ++i)
                    entry.columns.add(sqlite3_column_name(s, i), i);
            }
            entry.index = plan.index;
            sqlite3* handle = database().handle();
            entry.orderColumn = entry.columns.find(checks->orderColumn);
            if (entry.orderColumn >= 0)
                entry.orderCollation = rowcheck::RulesOf(handle, table, checks->orderColumn).collation;
            if (!checks->keyColumn.empty()) {
                entry.keyColumn = entry.columns.find(checks->keyColumn);
                entry.keyRules = rowcheck::RulesOf(handle, table, checks->keyColumn);
            }
            // A keyed query counts from the key counts (keyedCount); the others without any index.
            if (entry.keyColumn < 0)
                entry.countSql = "SELECT rowid FROM " + quoted + " NOT INDEXED" + rest;
        } catch (...) {
            forgetPrepared(); // never a statement without its checks
            throw;
        }
        return entry;
    }

    // "SELECT *, <the row's own values are the ones given>, <row id> FROM <table> <rest>".
    std::string lookedUpText(const std::string& table, const std::string& quoted, const std::string& rest) const
    {
        // The name of the row looked up, never the table's own (which would then name the
        // looked-up row where the statement's is meant).
        const std::string own = EqualsNoCase(table, kOwnRow) ? std::string(kOwnRow) + "_" : std::string(kOwnRow);
        std::string same;
        for (const std::string* column : {&checks->orderColumn, &checks->keyColumn}) {
            if (column->empty())
                continue;
            const std::string name = QuotedIdentifier(*column);
            same.append(same.empty() ? "" : " AND ").append(own).append(".").append(name);
            same.append(" IS ").append(quoted).append(".").append(name).append(" COLLATE BINARY");
        }
        if (same.empty())
            same = "1";
        return "SELECT *, (SELECT " + same + " FROM " + quoted + " AS " + own + " NOT INDEXED WHERE " + own +
               ".rowid = " + quoted + ".rowid), " + quoted + ".rowid FROM " + quoted + rest;
    }

    // The statement whose current row the fields are read from.
    sqlite3_stmt* row() const { return current->fetch ? current->fetch.get() : current->statement.get(); }

    [[noreturn]] void damaged() const
    {
        throw rowcheck::DamagedIndex(current->index, current->table, database().fileName());
    }

    const std::string& keyValue() const
    {
        static const std::string none;
        auto it = params.find(UpperAZ(checks->keyParam));
        return it == params.end() ? none : it->second;
    }

    // Checks the row the statement stands on against the query's own condition (reading it by its
    // id first, where the statement gives ids only).
    void checkRow()
    {
        const PreparedQuery& p = *current;
        const sqlite3_int64 rowId = sqlite3_column_int64(p.statement.get(), p.rowIdColumn);
        if (p.fetch) {
            sqlite3_stmt* f = p.fetch.get();
            sqlite3_reset(f);
            sqlite3_bind_int64(f, 1, rowId);
            const int rc = sqlite3_step(f);
            if (rc == SQLITE_DONE)
                damaged(); // an index entry of a row that the table does not hold
            if (rc != SQLITE_ROW)
                sqlite::ThrowError(database().handle(), rc, database().fileName());
        } else if (sqlite3_column_type(p.statement.get(), p.sameColumn) != SQLITE_INTEGER ||
                   sqlite3_column_int64(p.statement.get(), p.sameColumn) != 1) {
            damaged(); // not 1: the table holds no row of the entry's id (NULL), or other values (0)
        }
        sqlite3_stmt* s = row();
        if (p.keyColumn >= 0 && p.keyRules.checkable() &&
            !rowcheck::Matches(s, p.keyColumn, keyValue(), p.keyRules.collation))
            damaged();
        if (p.orderColumn >= 0 && p.orderCollation != rowcheck::Collation::Other) {
            // A sound index gives rows of one value in the order of their ids.
            if (recNo > 1) {
                const int order =
                    rowcheck::Compare(lastOrder.value(), rowcheck::ValueOf(s, p.orderColumn), p.orderCollation);
                if (order > 0 || (order == 0 && lastRowId >= rowId))
                    damaged();
            }
            lastOrder.keep(rowcheck::ValueOf(s, p.orderColumn));
        }
        lastRowId = rowId;
    }

    // Whether the rows' number comes from the key counts: a keyed query on a text key.
    bool keyCounted() const
    {
        return current && current->checked() && current->keyColumn >= 0 && current->keyRules.checkable();
    }

    // The rows that hold the asked key, counted without any index: the whole table once per read
    // transaction (a client's covered individuals are read form by form: a count per form would
    // read the table once per form).
    std::int64_t keyedCount()
    {
        const PreparedQuery& p = *current;
        const std::uint64_t reading = database().readingNumber();
        if (keyCountsTable != p.table || keyCountsReading != reading || reading == 0) {
            keyCountsTable.clear();
            keyCounts.load(database(), QuotedIdentifier(p.table), QuotedIdentifier(checks->keyColumn),
                           p.keyRules.collation);
            keyCountsTable = p.table;
            keyCountsReading = reading;
        }
        return keyCounts.count(keyValue());
    }

    // At the end of the rows: as many as the table holds without any index.
    void checkRowCount(Query& query)
    {
        const PreparedQuery& p = *current;
        if (p.keyColumn >= 0 && !p.keyRules.checkable())
            return;
        if (query.recordCount() != recNo)
            damaged();
    }

    void bind(sqlite3_stmt* s) const
    {
        for (int i = 1, n = sqlite3_bind_parameter_count(s); i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(s, i);
            if (name && name + 1 == kKeyedRowIdParam)
                continue; // bound row by row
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
    void step(Query& query)
    {
        sqlite3_stmt* s = current->statement.get();
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            onRow = true;
            ++recNo;
            if (current->checked())
                checkRow();
            return;
        }
        onRow = false;
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            // The engine's message is the connection's last: taken before the fetch is reset.
            try {
                sqlite::ThrowError(database().handle(), rc, database().fileName());
            } catch (...) {
                if (current->fetch)
                    sqlite3_reset(current->fetch.get());
                throw;
            }
        }
        if (current->fetch)
            sqlite3_reset(current->fetch.get());
        if (current->checked())
            checkRowCount(query);
    }

    // The parts of a keyed read's text: "SELECT * FROM <table> NOT INDEXED WHERE <key> = :<param>",
    // then optionally " AND <more conditions>", which the engine checks on each row the key finds.
    // False for any other text.
    bool keyedText(std::string& table, std::string& more) const
    {
        table = TableAfterFrom(sql);
        if (table.empty())
            return false;
        const std::string head =
            "SELECT * FROM " + table + " NOT INDEXED WHERE " + keyedRead->keyColumn + " = :" + keyedRead->keyParam;
        const std::string_view text = sql;
        if (text.size() < head.size() || !EqualsNoCase(text.substr(0, head.size()), head))
            return false;
        std::string_view tail = text.substr(head.size());
        more.clear();
        if (tail.empty())
            return true;
        constexpr std::string_view kAnd = " AND ";
        if (tail.size() <= kAnd.size() || !EqualsNoCase(tail.substr(0, kAnd.size()), kAnd))
            return false;
        tail.remove_prefix(kAnd.size());
        const std::string upper = UpperAZ(tail);
        for (std::string_view word : {"SELECT", "ORDER", "GROUP", "LIMIT", "UNION", ";"}) {
            if (upper.find(word) != std::string::npos)
                return false;
        }
        more.assign(tail);
        return true;
    }

    // The keyed read of the open (readKeyedOnce): false when the text or the table does not allow it.
    bool openKeyed()
    {
        // The text's parts are worked out once per text (SponsorSQL opens once per form).
        if (sql != keyedSql) {
            keyedSql.clear();
            keyedValid = keyedText(keyedTable, keyedMore);
            if (keyedValid) {
                keyedFetch = "SELECT * FROM " + QuotedIdentifier(keyedTable) +
                             " WHERE rowid = :" + std::string(kKeyedRowIdParam);
                if (!keyedMore.empty())
                    keyedFetch += " AND (" + keyedMore + ")";
                keyedFetch = MakeFinalSql(keyedFetch, std::nullopt).text;
            }
            keyedSql = sql;
        }
        if (!keyedValid)
            return false;
        const std::string& table = keyedTable;
        const std::string& more = keyedMore;
        const std::string& fetchText = keyedFetch;
        source = table;
        const std::uint64_t reading = database().readingNumber();
        if (reading == 0 || reading != keyRowsReading || keyRowsTable != table) {
            prepared(fetchText, table); // the table is a plain table with row ids
            const rowcheck::ColumnRules rules = rowcheck::RulesOf(database().handle(), table, keyedRead->keyColumn);
            keyRowsUsable = rules.checkable();
            if (keyRowsUsable)
                keyRows.load(database(), QuotedIdentifier(table), QuotedIdentifier(keyedRead->keyColumn),
                             rules.collation);
            keyRowsTable = table;
            keyRowsReading = reading;
        }
        if (!keyRowsUsable)
            return false;
        PreparedQuery& fetch = prepared(fetchText, table);
        auto key = params.find(UpperAZ(keyedRead->keyParam));
        if (key == params.end())
            throw DbError("the parameter :" + keyedRead->keyParam + " of the query on " + source + " has no value");
        current = &fetch;
        bind(fetch.statement.get());
        const std::vector<std::int64_t>& candidates = keyRows.rowsOf(key->second);
        keyedIds = &candidates;
        if (!more.empty()) {
            // The rows of the key that the other conditions keep.
            keyedMatched.clear();
            for (std::int64_t id : candidates) {
                if (readKeyedRow(id))
                    keyedMatched.push_back(id);
            }
            keyedIds = &keyedMatched;
        }
        keyedAt = 0;
        stepKeyed();
        return true;
    }

    // Reads the row of this id if the text's conditions keep it.
    bool readKeyedRow(std::int64_t id)
    {
        sqlite3_stmt* s = current->statement.get();
        sqlite3_reset(s);
        sqlite3_bind_int64(s, sqlite3_bind_parameter_index(s, keyedRowIdName().c_str()), id);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            sqlite::ThrowError(database().handle(), rc, database().fileName());
        return false;
    }

    static const std::string& keyedRowIdName()
    {
        static const std::string name = ":" + std::string(kKeyedRowIdParam);
        return name;
    }

    // The next row of the keyed read, by its id.
    void stepKeyed()
    {
        onRow = false;
        if (keyedAt >= keyedIds->size()) {
            sqlite3_reset(current->statement.get());
            return;
        }
        if (readKeyedRow((*keyedIds)[keyedAt++])) {
            onRow = true;
            ++recNo;
            return;
        }
        // The row was there, and kept, when it was read before in this same transaction.
        throw rowcheck::DamagedIndex({}, current->table, database().fileName());
    }

    void requireOpen() const
    {
        if (!current)
            throw DbError("the query on " + (source.empty() ? orNoTable(TableAfterFrom(sql)) : source) +
                          " is not open");
    }

    int column(std::string_view field) const
    {
        requireOpen();
        const int col = current->columns.find(field);
        if (col < 0)
            noField(field);
        return col;
    }

    int column(const Field& field) const
    {
        requireOpen();
        const int col = current->columns.find(field);
        if (col < 0)
            noField(field.name());
        return col;
    }

    [[noreturn]] void noField(std::string_view field) const
    {
        throw DbError(Echoed(source) + " in " + db->fileName() + " has no field " + Echoed(field));
    }

    // The skeleton of the typed reads: with no row, or a field that holds no value (NULL), the
    // zero value of the type; otherwise the conversion of the stored value by its storage class,
    // and a DbError naming the field and the value when the conversion gives none.
    template <typename T, typename Convert>
    T read(int col, std::string_view field, const char* kind, Convert convert) const
    {
        if (!onRow)
            return T{};
        sqlite3_stmt* s = row();
        const int type = sqlite3_column_type(s, col);
        if (type == SQLITE_NULL)
            return T{};
        if (std::optional<T> value = convert(s, col, type))
            return *std::move(value);
        badValue(field, s, col, kind);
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

void Query::checkRows(RowChecks checks)
{
    close();
    m_impl->checks = std::move(checks);
    m_impl->forgetPrepared();
}

void Query::readKeyedOnce(KeyedRead read)
{
    close();
    const std::optional<KeyedRead>& now = m_impl->keyedRead;
    if (now && now->keyColumn == read.keyColumn && now->keyParam == read.keyParam)
        return; // the map read in this transaction stays
    m_impl->keyedRead = std::move(read);
    m_impl->keyedSql.clear();
    m_impl->keyedValid = false;
    m_impl->keyRowsTable.clear();
    m_impl->keyRowsReading = 0;
}

void Query::setParam(std::string_view name, std::string value) { m_impl->params[UpperAZ(name)] = std::move(value); }

void Query::open()
{
    close();
    Impl& d = *m_impl;
    try {
        if (d.keyedRead && d.openKeyed())
            return;
    } catch (...) {
        close();
        throw;
    }
    PreparedQuery& prepared = d.preparedForOpen();
    d.bind(prepared.statement.get());
    d.current = &prepared;
    try {
        d.step(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Query::close() noexcept
{
    Impl& d = *m_impl;
    if (d.current) {
        sqlite3_reset(d.current->statement.get());
        if (d.current->fetch)
            sqlite3_reset(d.current->fetch.get());
    }
    d.current = nullptr;
    d.keyedIds = nullptr;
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
    if (d.keyedIds)
        return static_cast<int>(d.keyedIds->size());
    if (d.count < 0 && d.keyCounted())
        d.count = static_cast<int>(d.keyedCount());
    if (d.count < 0) {
        if (!d.current->counter)
            d.current->counter = d.database().prepare(CountSql(d.current->countSql));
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
    d.recNo = 0;
    if (d.keyedIds) {
        d.keyedAt = 0;
        d.stepKeyed();
        return;
    }
    sqlite3_reset(d.current->statement.get());
    d.step(*this);
}

void Query::next()
{
    Impl& d = *m_impl;
    d.requireOpen();
    if (!d.onRow)
        return;
    if (d.keyedIds)
        d.stepKeyed();
    else
        d.step(*this); // past the last row the number stays on the last one
}

bool Query::eof() const { return !m_impl->onRow; }

std::string Query::asText(std::string_view field) const
{
    // Every stored value reads as text (a number as its decimal text), a NULL as empty text: no
    // conversion can fail, and no storage class is asked for.
    const int col = m_impl->column(field);
    return m_impl->onRow ? std::string(sqlite::ColumnText(m_impl->row(), col)) : std::string();
}

std::string Query::asText(const Field& field) const { return std::string(textView(field)); }

std::string_view Query::textView(const Field& field) const
{
    const int col = m_impl->column(field);
    return m_impl->onRow ? sqlite::ColumnText(m_impl->row(), col) : std::string_view();
}

bool Query::asBoolean(std::string_view field) const
{
    return m_impl->read<bool>(m_impl->column(field), field, "a boolean", booleanOf);
}

bool Query::asBoolean(const Field& field) const
{
    return m_impl->read<bool>(m_impl->column(field), field.name(), "a boolean", booleanOf);
}

std::int64_t Query::asInteger(std::string_view field) const
{
    return m_impl->read<std::int64_t>(m_impl->column(field), field, "an integer", integerOf);
}

std::int64_t Query::asInteger(const Field& field) const
{
    return m_impl->read<std::int64_t>(m_impl->column(field), field.name(), "an integer", integerOf);
}

Amount Query::asCurrency(std::string_view field) const
{
    return m_impl->read<Amount>(m_impl->column(field), field, "a currency amount", currencyOf);
}

Amount Query::asCurrency(const Field& field) const
{
    return m_impl->read<Amount>(m_impl->column(field), field.name(), "a currency amount", currencyOf);
}

Date Query::asDate(std::string_view field) const
{
    return m_impl->read<Date>(m_impl->column(field), field, "a date", dateOf);
}

Date Query::asDate(const Field& field) const
{
    return m_impl->read<Date>(m_impl->column(field), field.name(), "a date", dateOf);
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
