// SPDX-License-Identifier: MIT
#include "db/QueryText.h"

#include "db/DbError.h"
#include "util/Text.h"

namespace korva {

namespace {

constexpr std::string_view kOrderBy = " ORDER BY ";

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// Copies a quoted part of the SQL text (a string literal or a quoted name) unchanged, so that a
// colon inside it is not taken for a parameter. Returns the position after it; an unclosed quote
// runs to the end of the text.
std::size_t copyQuoted(std::string_view sql, std::size_t pos, std::string& out)
{
    const char close = sql[pos] == '[' ? ']' : sql[pos];
    std::size_t end = sql.find(close, pos + 1);
    end = end == std::string_view::npos ? sql.size() : end + 1;
    out.append(sql.substr(pos, end - pos));
    return end;
}

// The text without a trailing ORDER BY of plain names, or the text whole.
std::string_view unorderedSql(std::string_view sql)
{
    const std::string upper = UpperAZ(sql);
    const std::size_t pos = upper.rfind(kOrderBy);
    if (pos == std::string::npos)
        return sql;
    // Only names may follow: a quote or a parenthesis after it would mean that this ORDER BY
    // belongs to a quoted text or a subquery, not to the outer query.
    for (std::size_t i = pos + kOrderBy.size(); i < sql.size(); ++i) {
        const char c = sql[i];
        if (!isNameChar(c) && c != ' ' && c != ',' && c != '.')
            return sql;
    }
    if (upper.find("LIMIT", pos) != std::string::npos || upper.find("OFFSET", pos) != std::string::npos)
        return sql;
    return sql.substr(0, pos);
}

} // namespace

FinalSql MakeFinalSql(std::string_view sql, std::optional<std::string_view> table)
{
    FinalSql final;
    std::string& out = final.text;
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            i = copyQuoted(sql, i, out);
        } else if (c == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            const std::string name = UpperAZ(sql.substr(i + 1, end - i - 1));
            if (name == kTableParam) {
                if (!table)
                    throw DbError("the table parameter FILESPEC has no value");
                out += QuotedIdentifier(*table);
                final.table = *table;
            } else {
                out += ":" + name;
            }
            i = end;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return final;
}

std::string QuotedIdentifier(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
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

std::string CountSql(std::string_view sql)
{
    std::string count = "SELECT COUNT(*) FROM (";
    count += unorderedSql(sql);
    count += ")";
    return count;
}

std::string TableAfterFrom(std::string_view sql)
{
    const std::string upper = UpperAZ(sql);
    std::size_t pos = upper.find(" FROM ");
    if (pos == std::string::npos)
        return {};
    pos += 6;
    while (pos < sql.size() && sql[pos] == ' ')
        ++pos;
    std::size_t end = pos;
    while (end < sql.size() && isNameChar(sql[end]))
        ++end;
    return std::string(sql.substr(pos, end - pos));
}

} // namespace korva
