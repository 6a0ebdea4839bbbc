// SPDX-License-Identifier: MIT
#include "db/RowChecks.h"

#include <algorithm>
#include <cstring>

#include "db/Sqlite.h"
#include "db/YearDatabase.h"
#include "util/Escape.h"
#include "util/Text.h"

namespace korva::rowcheck {

namespace {

// Compares text the way the engine's ORDER BY does. Under NoCase only the letters a to z are
// folded, through UpperAZ, and bytes compare as unsigned. Under Binary, memcmp compares the common
// prefix. For example, "abc" against "ABD" under NoCase compares 'C' with 'D' and gives -1.
int compareText(std::string_view a, std::string_view b, Collation collation)
{
    if (collation == Collation::NoCase) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(UpperAZ(a[i]));
            const auto y = static_cast<unsigned char>(UpperAZ(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
    } else {
        const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
        if (c != 0)
            return c;
    }
    // With the common prefix equal, the shorter text sorts first, so "ab" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The engine's affinity rule: a declared type holding CHAR, CLOB or TEXT (and no INT) is text.
bool textAffinity(std::string_view declared)
{
    // INT is tested first because it wins over the text markers. "BIGINT" is not text, and neither
    // is "INTTEXT"; "VARCHAR(20)" is text.
    const std::string type = UpperAZ(declared);
    if (type.find("INT") != std::string::npos)
        return false;
    return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
           type.find("TEXT") != std::string::npos;
}

} // namespace

// When the engine cannot give the metadata, the default rules come back (text false, collation
// Other), so checkable() is false and the column is left alone.
ColumnRules RulesOf(sqlite3* db, const std::string& table, const std::string& column)
{
    const char* declared = nullptr;
    const char* collation = nullptr;
    ColumnRules rules;
    if (sqlite3_table_column_metadata(db, "main", table.c_str(), column.c_str(), &declared, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
        return rules;
    rules.text = declared && textAffinity(declared);
    // A column with no declared collation compares as BINARY. Any collation other than BINARY or
    // NOCASE keeps Other.
    if (!collation || EqualsNoCase(collation, "BINARY"))
        rules.collation = Collation::Binary;
    else if (EqualsNoCase(collation, "NOCASE"))
        rules.collation = Collation::NoCase;
    return rules;
}

// Reads the detail column (3) of every plan row. Any temporary b-tree for an ORDER BY marks a
// sort. Only the first index named is kept, cut before " ("; "SEARCH T USING INDEX IX1 (ID=?)"
// gives "IX1".
Plan PlanOf(YearDatabase& db, const std::string& sql)
{
    const sqlite::Statement plan = db.prepare("EXPLAIN QUERY PLAN " + sql);
    const std::string& file = db.fileName();
    Plan found;
    while (plan.step(file)) {
        const std::string_view detail = plan.text(3);
        if (detail.find("TEMP B-TREE FOR ") != std::string_view::npos &&
            detail.find("ORDER BY") != std::string_view::npos)
            found.sorts = true;
        for (std::string_view marker :
             {std::string_view(" USING COVERING INDEX "), std::string_view(" USING INDEX ")}) {
            const std::size_t at = detail.find(marker);
            if (at == std::string_view::npos || !found.index.empty())
                continue;
            std::string_view name = detail.substr(at + marker.size());
            name = name.substr(0, name.find(" ("));
            found.index.assign(name);
        }
    }
    return found;
}

OrderedValue ValueOf(sqlite3_stmt* row, int column)
{
    OrderedValue value;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Integers and floats both read as doubles, so the two storage classes order together by
        // value.
        value.rank = 1;
        value.number = sqlite3_column_double(row, column);
        break;
    case SQLITE_TEXT:
        value.rank = 2;
        value.bytes = sqlite::ColumnText(row, column);
        break;
    default: {
        value.rank = 3;
        // A zero-length blob can come back as a null pointer; it then reads as empty bytes.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
        value.bytes = std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
        break;
    }
    }
    return value;
}

void KeptValue::keep(const OrderedValue& value)
{
    m_rank = value.rank;
    m_number = value.number;
    // Assigning into m_bytes reuses its storage. The view from value() stays valid only until the
    // next keep.
    m_bytes.assign(value.bytes);
}

int Compare(const OrderedValue& a, const OrderedValue& b, Collation collation)
{
    // The storage class decides first: NULL before any number, any number before text, text before
    // blob.
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case 0:
        return 0;
    case 1:
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    case 2:
        return compareText(a.bytes, b.bytes, collation);
    default:
        // Blobs compare byte by byte whatever the column's collation.
        return compareText(a.bytes, b.bytes, Collation::Binary);
    }
}

bool Matches(sqlite3_stmt* row, int column, std::string_view key, Collation collation)
{
    // Only a stored text can match: a number whose digits spell the key does not.
    return sqlite3_column_type(row, column) == SQLITE_TEXT &&
           compareText(sqlite::ColumnText(row, column), key, collation) == 0;
}

void KeyCounts::load(YearDatabase& db, const std::string& quotedTable, const std::string& column, Collation collation)
{
    m_collation = collation;
    m_counts.clear();
    const std::string& file = db.fileName();
    // The column and the quoted table go into the statement text as they are, so callers pass them
    // ready for SQL. NOT INDEXED keeps any index out of the count.
    const sqlite::Statement scan = db.prepare("SELECT " + column + " FROM " + quotedTable + " NOT INDEXED");
    std::vector<std::uint64_t> hashes;
    while (scan.step(file)) {
        // Only text can equal the text of the query's parameter.
        if (scan.isText(0))
            hashes.push_back(hash(scan.text(0)));
    }
    // After sorting, equal hashes lie together and collapse into (hash, count) pairs: [5, 5, 9]
    // gives [(5, 2), (9, 1)].
    std::sort(hashes.begin(), hashes.end());
    for (std::uint64_t h : hashes) {
        if (m_counts.empty() || m_counts.back().first != h)
            m_counts.emplace_back(h, 0);
        ++m_counts.back().second;
    }
}

std::uint32_t KeyCounts::count(std::string_view key) const
{
    const std::uint64_t h = hash(key);
    // Every stored count is at least 1, so searching with count 0 lands on the pair of hash h if
    // there is one.
    auto it = std::lower_bound(m_counts.begin(), m_counts.end(), std::make_pair(h, std::uint32_t{0}));
    return it != m_counts.end() && it->first == h ? it->second : 0;
}

// FNV-1a over the bytes as the collation compares them.
std::uint64_t KeyCounts::hash(std::string_view key) const
{
    // These are FNV-1a's 64-bit offset basis and prime. Under NoCase each byte is folded first, so
    // "abc" and "ABC" hash alike.
    std::uint64_t h = 14695981039346656037ull;
    for (char c : key) {
        h ^= static_cast<unsigned char>(m_collation == Collation::NoCase ? UpperAZ(c) : c);
        h *= 1099511628211ull;
    }
    return h;
}

void KeyRows::load(YearDatabase& db, const std::string& quotedTable, const std::string& column, Collation collation)
{
    m_collation = collation;
    m_rows.clear();
    const std::string& file = db.fileName();
    const sqlite::Statement scan = db.prepare("SELECT rowid, " + column + " FROM " + quotedTable + " NOT INDEXED");
    while (scan.step(file)) {
        // Only text can equal the text of the query's parameter.
        if (scan.isText(1))
            m_rows[keyOf(scan.text(1))].push_back(scan.integer(0));
    }
}

const std::vector<std::int64_t>& KeyRows::rowsOf(std::string_view key) const
{
    // A key with no rows gets this one empty list, so the returned reference stays valid.
    static const std::vector<std::int64_t> none;
    auto it = m_rows.find(keyOf(key));
    return it == m_rows.end() ? none : it->second;
}

std::string KeyRows::keyOf(std::string_view value) const
{
    std::string key(value);
    if (m_collation == Collation::NoCase)
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return UpperAZ(c); });
    return key;
}

DbError DamagedIndex(const std::string& index, const std::string& table, const std::string& file)
{
    // An empty index name means the table itself is named instead.
    const std::string what =
        index.empty() ? "the table " + Echoed(table) : "the index " + Echoed(index) + " of " + Echoed(table);
    return DbError(what + " in " + file + " looks damaged; the product's repair may help", SQLITE_CORRUPT,
                   kDamagedIndexCode);
}

} // namespace korva::rowcheck
