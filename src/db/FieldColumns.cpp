// SPDX-License-Identifier: MIT
#include "db/FieldColumns.h"

#include <atomic>
#include <cstring>

#include "util/Text.h"

namespace korva {

namespace {
std::size_t nextFieldNumber()
{
    static std::atomic<std::size_t> next{0};
    return next++;
}
} // namespace

Field::Field(std::string_view name)
    : m_name(name)
    , m_number(nextFieldNumber())
{}

int FieldColumns::keep(const Field& field)
{
    if (field.number() >= m_byNumber.size())
        m_byNumber.resize(field.number() + 1, kNotLookedUp);
    const int column = lookUp(field.name());
    m_byNumber[field.number()] = column;
    return column;
}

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
    // since find() keeps the column found (for every name of up to 16 bytes). An
    // upper-case spelling ("NAME1") matches bytewise here.
    return std::memcmp(a.data(), b.data(), a.size()) == 0 || EqualsNoCase(a, b);
}

void FieldColumns::add(std::string_view name, int column) { m_columns.try_emplace(UpperAZ(name), column); }

int FieldColumns::lookUp(std::string_view field) const
{
    auto it = m_columns.find(field);
    return it == m_columns.end() ? -1 : it->second;
}

} // namespace korva
