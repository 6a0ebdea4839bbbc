// SPDX-License-Identifier: MIT
#pragma once

// Text rules of the transmittal values. Text is 8-bit text in the Windows code page, held as
// raw bytes: nothing here converts, and bytes above 127 pass every rule unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

// The first n characters when the text has n or more, otherwise the text unchanged.
std::string LeftChars(std::string_view text, int n);
// The last n characters when the text has n or more, otherwise the text unchanged.
std::string RightChars(std::string_view text, int n);
// n copies of c; empty when n is 0 or less.
std::string RepeatChar(char c, int n);
// n zeros in front of the text, then the last n characters of that (the text is not trimmed).
std::string ZeroPad(int n, std::string_view text);
// Telephone rule: trims, then deletes every "-" (blanks inside and parentheses stay).
void StripDashes(std::string& text);
// "\" appended unless the text already ends in one; an empty text gives "\" alone. The run applies
// this rule through FolderText, with the platform's separator; this form is kept for its tests.
std::string AddBackslash(std::string_view text);
// "." appended unless the text already ends in one; an empty text gives ".".
std::string AddPeriod(std::string_view text);

// The text without its leading and trailing characters of code 0 to 32.
std::string Trimmed(std::string_view text);
// The one ASCII case folding of the project: letters a to z upper-cased (or A to Z lower-cased),
// every other byte unchanged, so that Windows-1252 letters keep their bytes. The engine compares
// names the same way.
constexpr char UpperAZ(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string UpperAZ(std::string_view text);
// True when the texts are the same under that folding (as the engine compares names).
bool EqualsNoCase(std::string_view a, std::string_view b);

// Two upper-case hex digits per byte: "\x1B" -> "1B".
std::string HexText(std::string_view bytes);

// Value rules that turn a read field into the text of a record value.
std::string Flag(bool value);                          // "1" or "0"
std::string IntegerText(std::int64_t value);           // decimal, "-" in front of a negative number
std::string Telephone(std::string_view text);          // StripDashes of a copy
std::string LeftTrimmed(std::string_view text, int n); // first n characters, then trimmed

} // namespace korva
