// SPDX-License-Identifier: MIT
#include "util/Escape.h"

namespace korva {

std::string EscapeControlBytes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (byte < 32 || byte == 127) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string Echoed(std::string_view value)
{
    if (value.size() <= kEchoBytes)
        return EscapeControlBytes(value);
    return EscapeControlBytes(value.substr(0, kEchoBytes)) + "...";
}

} // namespace korva
