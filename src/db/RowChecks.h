// SPDX-License-Identifier: MIT
#pragma once

// Rows that an index finds are checked against the query's own condition as they are read. An
// index can be a sound b-tree and still hold the wrong entries (swapped with another index, or
// another column's order): the engine's structural check does not see that, and a query through
// it then gives other rows, rows in another order, or none, with no error. The engine also takes
// the values of an index's columns from the index itself: a check must look at the table's row.
//
// Only what the engine would compare is checked: text columns under the binary or NOCASE
// collation (the product's columns are text under the binary one). Anything else is left alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/DbError.h"
#include "db/SqliteHandles.h"

namespace korva {

class YearDatabase;

namespace rowcheck {

// How the engine compares the text of a column.
enum class Collation { Binary, NoCase, Other };

struct ColumnRules {
    bool text = false; // the column's declared type gives it text affinity
    Collation collation = Collation::Other;
    bool checkable() const { return text && collation != Collation::Other; }
};

// The declared rules of a column of a table of the year database; not checkable when unknown.
ColumnRules RulesOf(sqlite3* db, const std::string& table, const std::string& column);

// What the engine's plan for a statement text does: the index it reads (empty when none), and
// whether it sorts the rows itself for an ORDER BY.
struct Plan {
    std::string index;
    bool sorts = false;
};
Plan PlanOf(YearDatabase& db, const std::string& sql);

// A value of a row as the engine orders it: storage class first (NULL, numbers, text, blob),
// then the value. A view into the engine's row, valid until the statement moves on.
struct OrderedValue {
    int rank = 0; // 0 NULL, 1 number, 2 text, 3 blob
    double number = 0;
    std::string_view bytes;
};
OrderedValue ValueOf(sqlite3_stmt* row, int column);
// The same, kept beyond the row: its bytes copied into storage of its own, which it reuses.
class KeptValue {
public:
    void keep(const OrderedValue& value);
    OrderedValue value() const { return {m_rank, m_number, m_bytes}; }

private:
    int m_rank = 0;
    double m_number = 0;
    std::string m_bytes;
};
// <0, 0, >0 as the engine's ORDER BY compares a and b under the collation.
int Compare(const OrderedValue& a, const OrderedValue& b, Collation collation);
// Whether the row's text value is `key` as the engine's `column = key` finds it.
bool Matches(sqlite3_stmt* row, int column, std::string_view key, Collation collation);

// How many rows of a table hold each value of one text column, counted once by reading the whole
// table without any index. Values are kept as 64-bit hashes: two values of one hash count
// together, which can only refuse a sound file (never pass a damaged one), and keeps 16 bytes per
// distinct value.
class KeyCounts {
public:
    void load(YearDatabase& db, const std::string& quotedTable, const std::string& column, Collation collation);
    std::uint32_t count(std::string_view key) const;

private:
    std::uint64_t hash(std::string_view key) const;
    Collation m_collation = Collation::Binary;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_counts; // sorted by hash
};

// The row ids of a small table by the value of one text column, from one read of the whole table
// without any index, in the order of their ids (the order of that read). A key finds the rows
// that `column = key` finds: text values equal under the column's collation (folded for NOCASE).
class KeyRows {
public:
    void load(YearDatabase& db, const std::string& quotedTable, const std::string& column, Collation collation);
    const std::vector<std::int64_t>& rowsOf(std::string_view key) const;

private:
    std::string keyOf(std::string_view value) const;
    Collation m_collation = Collation::Binary;
    std::unordered_map<std::string, std::vector<std::int64_t>> m_rows;
};

// The refusal of a client whose rows an index gave wrongly.
DbError DamagedIndex(const std::string& index, const std::string& table, const std::string& file);

} // namespace rowcheck
} // namespace korva
