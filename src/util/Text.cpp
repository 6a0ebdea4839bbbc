// SPDX-License-Identifier: MIT
#include "util/Text.h"

#include <algorithm>

namespace korva {

namespace {
bool isBlankOrControl(unsigned char c) { return c <= 32; }
} // namespace

std::string LeftChars(std::string_view text, int n)
{
    if (n <= 0)
        return {};
    return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightChars(std::string_view text, int n)
{
    if (n <= 0)
        return {};
    const auto count = static_cast<std::size_t>(n);
    if (text.size() <= count)
        return std::string(text);
    return std::string(text.substr(text.size() - count));
}

std::string RepeatChar(char c, int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string(); }

std::string ZeroPad(int n, std::string_view text)
{
    std::string padded = RepeatChar('0', n);
    padded.append(text);
    return RightChars(padded, n);
}

void StripDashes(std::string& text)
{
    text = Trimmed(text);
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
}

std::string AddBackslash(std::string_view text)
{
    std::string result(text);
    if (result.empty() || result.back() != '\\')
        result.push_back('\\');
    return result;
}

std::string AddPeriod(std::string_view text)
{
    std::string result(text);
    if (result.empty() || result.back() != '.')
        result.push_back('.');
    return result;
}

std::string Trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankOrControl(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isBlankOrControl(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string UpperAZ(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = UpperAZ(c);
    return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAZ(a[i]) != UpperAZ(b[i]))
            return false;
    }
    return true;
}

std::string Flag(bool value) { return value ? "1" : "0"; }

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

std::string Telephone(std::string_view text)
{
    std::string result(text);
    StripDashes(result);
    return result;
}

std::string LeftTrimmed(std::string_view text, int n) { return Trimmed(LeftChars(text, n)); }

std::string HexText(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(kDigits[u >> 4]);
        out.push_back(kDigits[u & 15]);
    }
    return out;
}

} // namespace korva
