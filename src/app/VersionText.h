// SPDX-License-Identifier: MIT
#pragma once

// What each program prints for --version: its name and version on the first line (help2man
// takes both from there), then the copyright and the license.

#include <string>
#include <string_view>

#ifndef KORVA_VERSION
#error "KORVA_VERSION is defined by the build"
#endif

namespace korva {

inline std::string VersionText(std::string_view program)
{
    std::string text(program);
    text += " " KORVA_VERSION "\n"
            "Copyright (c) 2026 The KORVA authors\n"
            "License: MIT. This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

} // namespace korva
