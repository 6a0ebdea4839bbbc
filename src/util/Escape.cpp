// SPDX-License-Identifier: MIT
#include "util/Escape.h"

#include "util/Text.h"

namespace korva {

std::string EscapeControlBytes(std::string_view text)
{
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
                out += HexText(std::string_view(&c, 1));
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
