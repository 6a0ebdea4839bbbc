// SPDX-License-Identifier: MIT
#pragma once

// A record line: an ordered list of values joined by "|" and closed by a final "|". Finishing a
// line turns a "|", a carriage return or a line feed inside a value into a blank, deletes double
// quotes, shrinks blank runs to one blank and upper-cases a to z.

#include <string>
#include <string_view>
#include <vector>

namespace korva {

// The values of the record line being built, in output order.
using Fields = std::vector<std::string>;

// The three steps of a finished line one by one, as the product takes them. The run builds its
// lines with RecordLine below in one pass; these stay as the reference that RecordLine is tested
// and fuzzed against (tests/transmittal/RecordLineTest.cpp, fuzz/fuzz_record_line.cpp).
//
// Every "|" (and every CR and LF) inside an entry becomes one blank; entries keep their length.
void ReplacePipes(Fields& fields);
// The entries joined by "|", an entry holding a character of code 0 to 32, a double quote or a
// "|" put between double quotes with its quotes doubled; one empty entry gives "\"\"".
std::string DelimitedText(const Fields& fields);
// Deletes double quotes, collapses blank runs, upper-cases a to z, appends "|".
std::string FinishLine(std::string_view delimited);

// The finished line of the values (without its line end), byte for byte what ReplacePipes,
// DelimitedText and FinishLine give together, in one pass.
std::string RecordLine(const Fields& fields);
// The same into line, over what it held: a run builds every line into one buffer.
void RecordLineInto(const Fields& fields, std::string& line);

// The values of a finished line as the file holds them: the text before each "|" (no value of a
// finished line holds one). The values of RecordLine(fields) correspond one to one to fields.
Fields WrittenValues(std::string_view line);

} // namespace korva
