// SPDX-License-Identifier: MIT
#include "transmittal/RecordLine.h"

#include <array>

#include "util/Text.h"

namespace korva {

namespace {

// A "|" would split one value into two, and a CR or LF would split one record into two lines of
// the file: each becomes one blank, so the value keeps its length.
constexpr bool breaksLine(char c) { return c == '|' || c == '\r' || c == '\n'; }

// What finishing a line does with each byte of a value, looked up once per byte.
enum class ByteRule : unsigned char { Keep, Upper, Blank, Delete };

constexpr std::array<ByteRule, 256> byteRules()
{
    std::array<ByteRule, 256> rules{};
    for (int c = 'a'; c <= 'z'; ++c)
        rules[static_cast<std::size_t>(c)] = ByteRule::Upper;
    for (char c : {' ', '|', '\r', '\n'})
        rules[static_cast<unsigned char>(c)] = ByteRule::Blank;
    rules['"'] = ByteRule::Delete;
    return rules;
}

constexpr std::array<ByteRule, 256> kByteRule = byteRules();

bool needsQuotes(const std::string& entry)
{
    for (char c : entry) {
        if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == '|')
            return true;
    }
    return false;
}

void appendQuoted(std::string& out, const std::string& entry)
{
    out.push_back('"');
    for (char c : entry) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

} // namespace

void ReplacePipes(Fields& fields)
{
    for (std::string& entry : fields) {
        for (char& c : entry) {
            if (breaksLine(c))
                c = ' ';
        }
    }
}

std::string DelimitedText(const Fields& fields)
{
    if (fields.size() == 1 && fields.front().empty())
        return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            out.push_back('|');
        if (needsQuotes(fields[i]))
            appendQuoted(out, fields[i]);
        else
            out += fields[i];
    }
    return out;
}

std::string FinishLine(std::string_view delimited)
{
    std::string unquoted;
    unquoted.reserve(delimited.size() + 1);
    for (char c : delimited) {
        if (c != '"')
            unquoted.push_back(c);
    }
    // Deleting the first blank of every pair of neighbouring blanks leaves one blank per run.
    std::string line;
    line.reserve(unquoted.size() + 1);
    for (char c : unquoted) {
        if (c == ' ' && !line.empty() && line.back() == ' ')
            continue;
        line.push_back(UpperAZ(c));
    }
    line.push_back('|');
    return line;
}

std::string RecordLine(const Fields& fields)
{
    std::string line;
    RecordLineInto(fields, line);
    return line;
}

void RecordLineInto(const Fields& fields, std::string& line)
{
    // Every byte of a value yields at most one byte of the line, plus one "|" per value and the
    // final one: the line is written into a buffer of that size and cut to what was written.
    std::size_t size = fields.size() + 1;
    for (const std::string& entry : fields)
        size += entry.size();
    line.resize(size);
    char* const begin = line.data();
    char* out = begin;
    // The quotes that the delimited text would add are deleted again when the line is finished,
    // so the line is the values joined by "|" with the finishing rules applied byte by byte. A
    // "|" stands between two values, so a blank run never reaches across values.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            *out++ = '|';
        for (char c : fields[i]) {
            switch (kByteRule[static_cast<unsigned char>(c)]) {
            case ByteRule::Keep:
                *out++ = c;
                break;
            case ByteRule::Upper:
                *out++ = UpperAZ(c);
                break;
            case ByteRule::Blank:
                if (out == begin || out[-1] != ' ')
                    *out++ = ' ';
                break;
            case ByteRule::Delete:
                break;
            }
        }
    }
    *out++ = '|';
    line.resize(static_cast<std::size_t>(out - begin));
}

Fields WrittenValues(std::string_view line)
{
    Fields values;
    for (std::size_t start = 0, end; (end = line.find('|', start)) != std::string_view::npos; start = end + 1)
        values.emplace_back(line.substr(start, end - start));
    return values;
}

} // namespace korva
