// SPDX-License-Identifier: MIT
#pragma once

// The query component: SQL text with named parameters (":ID", ":RGUID", ...), opened on the year
// database, walked row by row, its fields read by name without regard to case.
//
// The parameter FILESPEC stands in the place of a table name: its value is put into the SQL text
// as a quoted identifier, never spliced raw. Every other parameter is bound as text.
//
// Reading rules: a field that holds no value, and every field of a query that returned no row
// (or is past its last row), reads as empty text, false, 0, a zero Amount or the zero date
// (1899-12-30). A stored value that cannot be read as asked (a date text that is no date, an
// amount out of range) is a DbError naming the field and the value; so is a field name that the
// result lacks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/FieldColumns.h"
#include "util/Amount.h"
#include "util/Date.h"

namespace korva {

class YearDatabase;

class Query {
public:
    explicit Query(YearDatabase& db, std::string sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Replacing the text closes the query and forgets the parameter values.
    void setSql(std::string sql);
    const std::string& sql() const;
    // Name without the colon, matched without regard to case. The value is used by the next
    // open(); a parameter of the text left without a value makes open() fail.
    void setParam(std::string_view name, std::string value);

    // Rows found through an index are checked against the table itself as they come, for a text
    // "SELECT * FROM :FILESPEC ..." (see db/RowChecks.h): each row is read by its id from the
    // table alone (inside the statement, or, where the engine sorts the rows itself, by a second
    // statement), and its own values of orderColumn and keyColumn are the ones checked; rows
    // must come in increasing (orderColumn, row id); with a
    // keyColumn, each row's value must be the parameter keyParam's, and as many rows must come as
    // the table holds with it (counted once per read transaction without any index); without
    // one, as many as recordCount() counts without any index. A row that fails is a DbError:
    // "the index <name> of <table> in <file> looks damaged; the product's repair may help". An
    // index entry that names a row the table lacks is mostly met by the engine first, when it
    // reads the row's other columns: its own error ("database disk image is malformed").
    struct RowChecks {
        std::string orderColumn;
        std::string keyColumn;
        std::string keyParam;
    };
    void checkRows(RowChecks checks);

    // A query "SELECT * FROM <table> NOT INDEXED WHERE <keyColumn> = :<keyParam>", optionally
    // followed by " AND <more conditions>", on a small table that is opened once per form or per
    // client table (the sponsors, the client list's CLIENT rows): the table is read once per read
    // transaction into a map from the key column's values to row ids, and open() reads the key's
    // rows by their ids, in the same order, the engine checking the other conditions on each. Only
    // where the map finds exactly the rows the engine would (a text column under the binary or
    // NOCASE collation, a table with row ids, a text of this form); otherwise the query runs as
    // written. Asking again for the same key keeps the map.
    struct KeyedRead {
        std::string keyColumn;
        std::string keyParam;
    };
    void readKeyedOnce(KeyedRead read);

    // Runs the query and stands on its first row. Opening an open query runs it again with the
    // current values (never a stale result). Prepared statements are kept per final SQL text,
    // so reopening with other values does not prepare again.
    void open();
    void close() noexcept;
    bool isOpen() const; // only the tests ask

    // Rows of the open result (0 when closed), counted once per open with the same values.
    int recordCount();
    // The rows of the open result as the caller counted them in the same read transaction (the
    // client list's count of a master table: session rule 3, db/YearDatabase.h): recordCount()
    // then gives this without counting again. Forgotten at the next open or close.
    void setRecordCount(int count);
    // 1-based number of the current row; 0 when the result is empty.
    int recNo() const;
    void first();
    void next();
    // True when the result is empty or the last row has been passed.
    bool eof() const;

    std::string asText(std::string_view field) const;
    bool asBoolean(std::string_view field) const;
    std::int64_t asInteger(std::string_view field) const;
    Amount asCurrency(std::string_view field) const;
    Date asDate(std::string_view field) const;

    // The same reads by a Field: its column is found once per prepared statement and kept, so a
    // read is an index into the row (the builders read every field of every line this way).
    std::string asText(const Field& field) const;
    bool asBoolean(const Field& field) const;
    std::int64_t asInteger(const Field& field) const;
    Amount asCurrency(const Field& field) const;
    Date asDate(const Field& field) const;
    // The stored bytes of the field as asText gives them, without a copy: a view into the engine's
    // row, valid until the query moves to another row, is run again or closed.
    std::string_view textView(const Field& field) const;

private:
    friend class YearDatabase;
    // Called by the connection before it is released: drops every prepared statement.
    void releaseStatements() noexcept;
    // Called by the connection when it is destroyed before the query.
    void forgetDatabase() noexcept;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace korva
