// SPDX-License-Identifier: MIT
#pragma once

// UTF-8, written and read back: the one encoder and decoder of KORVA's own text (JSON, settings).

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// Appends the code point's UTF-8 bytes (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when it is not valid UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t DecodeUtf8(std::string_view bytes, std::size_t i, char32_t& c);

} // namespace korva
