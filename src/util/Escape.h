// SPDX-License-Identifier: MIT
#pragma once

// Bytes from the year database or the command line shown where a control byte or a long value
// would do harm: one client per line in `korva-cli list` and in the window's list, values quoted
// in messages and progress lines, the pre-filing check's text report. One escape for all of them,
// so that a value reads the same wherever it is shown.

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// Every control byte (below 32, and 127) as an escape: "\t", "\r", "\n", otherwise "\x" and two
// upper-case hex digits; a backslash as "\\". Every other byte (bytes above 127 included) stays:
// every text output of KORVA keeps the database's bytes (docs/OUTPUT.md). The escaped text holds no
// control byte, and the original can be read back from it.
std::string EscapeControlBytes(std::string_view text);

// A value quoted in a message, cut to a readable length and escaped: its first kEchoBytes bytes,
// then "..." when it is longer, with control bytes escaped as EscapeControlBytes does.
inline constexpr std::size_t kEchoBytes = 200;
std::string Echoed(std::string_view value);

} // namespace korva
