// SPDX-License-Identifier: MIT
#include "check/LineValues.h"

namespace korva {

LineValues::LineValues(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '|')
        line.remove_suffix(1);
    m_values.reserve(128); // a line without covered individuals in one allocation
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string_view::npos) {
            m_values.push_back(line.substr(start));
            break;
        }
        m_values.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
}

std::string_view LineValues::at(int position) const
{
    if (position < 1 || position > size())
        return {};
    return m_values[static_cast<std::size_t>(position - 1)];
}

bool LineValues::anyFilled(int first, int last) const
{
    for (int p = first; p <= last; ++p) {
        if (!at(p).empty())
            return true;
    }
    return false;
}

} // namespace korva
