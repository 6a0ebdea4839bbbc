// SPDX-License-Identifier: MIT
#pragma once

// The values of one finished record line, exactly as the District reads them: the line split at
// its "|" delimiters. No value of a finished line holds a "|", so the split gives back each value
// as written (upper-cased, blank runs shrunk, quotes gone).

#include <string_view>
#include <vector>

#include "transmittal/Layout.h"

namespace korva {

class LineValues {
public:
    // The line with or without its closing "|" and line end.
    explicit LineValues(std::string_view line);

    int size() const { return static_cast<int>(m_values.size()); }
    // The value at a 1-based position; empty beyond the end of the line.
    std::string_view at(int position) const;
    // Whether any value from first to last (inclusive) is not empty.
    bool anyFilled(int first, int last) const;

private:
    std::vector<std::string_view> m_values;
};

} // namespace korva
