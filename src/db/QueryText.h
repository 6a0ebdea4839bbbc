// SPDX-License-Identifier: MIT
#pragma once

// The SQL text of a query as the engine gets it: pure text work, nothing here touches the engine.
//
// A parameter is a colon and a name (a letter or "_", then letters, digits and "_"). A colon
// inside a quoted part of the text (a string literal '...' or a quoted name "...", [...] or
// `...`) is text like any other. The parameter FILESPEC stands in the place of a table name.

#include <optional>
#include <string>
#include <string_view>

namespace korva {

inline constexpr std::string_view kTableParam = "FILESPEC";

struct FinalSql {
    std::string text;  // what the engine prepares
    std::string table; // the FILESPEC value put into the text; empty when the text has no FILESPEC
};

// The text with FILESPEC replaced by the table as a quoted identifier (never spliced raw) and
// every other parameter name written in upper case, so that binding by name ignores case. Quoted
// parts are copied unchanged. A FILESPEC in the text without a table is a DbError.
FinalSql MakeFinalSql(std::string_view sql, std::optional<std::string_view> table);

// The name in double quotes with each double quote inside doubled: always read as a name, never
// as a keyword or a string. A name holding a NUL is a DbError (the engine would cut it there).
std::string QuotedIdentifier(std::string_view name);

// "SELECT COUNT(*) FROM (...)" over the text. Counting rows does not depend on their order: a
// trailing ORDER BY of plain column names is dropped, so that the engine counts in one pass over
// the table instead of walking the sort index and fetching every row from it. Anything else after
// ORDER BY (a LIMIT or OFFSET, an expression, a quote or a parenthesis) keeps the text whole.
std::string CountSql(std::string_view sql);

// The plain name after the first " FROM " (letters, digits and "_"), for messages; empty when
// there is none (no FROM, or a parameter, quoted name or subquery in its place).
std::string TableAfterFrom(std::string_view sql);

} // namespace korva
