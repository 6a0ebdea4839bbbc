// SPDX-License-Identifier: MIT
#pragma once

// The year database that the 1095-C record tests read: one client per situation of the 1094-C
// transmittal, and client 100 with three forms that together cover the I line's cases.

#include <string>

namespace korva::test {

// The 48-character employee street whose first 35 characters end in a blank.
std::string LongStreet();

// Writes the fixture database at the path.
void Write1095CFixture(const std::string& path);

} // namespace korva::test
