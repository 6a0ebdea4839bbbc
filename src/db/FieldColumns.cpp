// SPDX-License-Identifier: MIT
#include "db/FieldColumns.h"

#include <cstring>

#include "util/Text.h"

namespace korva {

std::size_t FieldColumns::NoCaseHash::operator()(std::string_view name) const noexcept
{
    const std::size_t n = name.size();
    if (n == 0)
        return 0;
    const auto at = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(UpperAZ(name[i])));
    };
    return (n * 0x9E3779B1u) ^ (at(0) << 8) ^ (at(n / 2) << 16) ^ (at(n - 1) << 24);
}

bool FieldColumns::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept
{
    if (a.size() != b.size())
        return false;
    // The kept names are in upper case. The builders spell theirs as the product does
    // ("Name1"): those are folded below, but only at a statement's first read of a spelling,
    // since find keeps the column found (for every name of up to 16 bytes). An
    // upper-case spelling ("NAME1") matches bytewise here.
    if (std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAZ(a[i]) != UpperAZ(b[i]))
            return false;
    }
    return true;
}

void FieldColumns::add(std::string_view name, int column) { m_columns.try_emplace(UpperAZ(name), column); }

int FieldColumns::find(std::string_view field)
{
    if (field.empty() || field.size() > kMaxKnownName)
        return lookUp(field);
    char bytes[kMaxKnownName] = {};
    std::memcpy(bytes, field.data(), field.size());
    std::uint64_t low, high;
    std::memcpy(&low, bytes, sizeof low);
    std::memcpy(&high, bytes + sizeof low, sizeof high);
    const auto size = static_cast<std::uint32_t>(field.size());
    std::uint64_t hash = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full) ^ size;
    hash *= 0x9E3779B97F4A7C15ull;
    for (std::size_t i = hash >> 55;; i = (i + 1) & (kKnownFieldSlots - 1)) {
        KnownField& slot = m_known[i];
        if (slot.size == size && slot.low == low && slot.high == high)
            return slot.column;
        if (slot.size == 0) {
            const int column = lookUp(field);
            if (column >= 0 && m_knownCount < kKnownFieldSlots / 2) {
                slot = KnownField{low, high, size, column};
                ++m_knownCount;
            }
            return column;
        }
    }
}

int FieldColumns::lookUp(std::string_view field) const
{
    auto it = m_columns.find(field);
    return it == m_columns.end() ? -1 : it->second;
}

} // namespace korva
