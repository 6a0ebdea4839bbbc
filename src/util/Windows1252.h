// SPDX-License-Identifier: MIT
#pragma once

// The year database's text is Windows-1252 bytes. This is the one table that decodes them, for
// every output that needs characters (JSON, the window).

namespace korva {

// The character of one Windows-1252 byte. The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) give their C1 code points, as Windows itself decodes them.
char32_t Windows1252Char(unsigned char byte);

} // namespace korva
