// SPDX-License-Identifier: MIT
#pragma once

// What each program prints for --version: its name and version on the first line (help2man
// takes both from there), the database engine it runs on, then the copyright and the license.

#include <string>
#include <string_view>

#include "db/EngineVersion.h"

#ifndef KORVA_VERSION
#error "KORVA_VERSION is defined by the build"
#endif

namespace korva {

inline std::string VersionText(std::string_view program)
{
    std::string text(program);
    text += " " KORVA_VERSION "\n";
    text += "Database engine: " + EngineVersionText() + "\n";
    text += "Copyright (c) 2026 The KORVA authors\n"
            "License: MIT. This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

} // namespace korva
