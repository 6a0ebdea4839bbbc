// SPDX-License-Identifier: MIT
#include "util/JsonText.h"

#include <cstdio>

#include "util/Utf8.h"
#include "util/Windows1252.h"

namespace korva {

namespace {

void appendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        out += escape;
    } else if (c == '"') {
        out += "\\\"";
    } else if (c == '\\') {
        out += "\\\\";
    } else {
        AppendUtf8(out, c);
    }
}

} // namespace

std::string JsonFromWindows1252(std::string_view bytes)
{
    std::string out = "\"";
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        appendCodePoint(out, Windows1252Char(b));
    }
    out += '"';
    return out;
}

std::string JsonFromPath(std::string_view bytes)
{
    std::string out = "\"";
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = DecodeUtf8(bytes, i, c);
        if (length == 0)
            return JsonFromWindows1252(bytes);
        appendCodePoint(out, c);
        i += length;
    }
    out += '"';
    return out;
}

} // namespace korva
