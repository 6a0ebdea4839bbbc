// SPDX-License-Identifier: MIT
#pragma once

// The values of one finished record line, exactly as the District reads them: the line split at
// its "|" delimiters. No value of a finished line holds a "|", so the split gives back each value
// as written (upper-cased, blank runs shrunk, quotes gone).

#include <string_view>
#include <vector>

#include "db/Schema.h"

namespace korva {

enum class LineKind { T, I };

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

// The repeated groups at the end of a line before its two closing values: ALE members on the
// 1095-C T line, covered individuals on the I lines.
struct GroupLayout {
    int first = 0; // position of the first value of group 0; 0: the line has no groups
    int size = 0;  // values per group
};

GroupLayout GroupsOf(Family family, LineKind kind);
// How many groups the line holds.
int GroupCount(const LineValues& line, Family family, LineKind kind);
// The line position of the value at a 1-based offset within group g (0-based).
int GroupPosition(const GroupLayout& layout, int group, int offset);

} // namespace korva
