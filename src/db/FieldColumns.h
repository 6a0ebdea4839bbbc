// SPDX-License-Identifier: MIT
#pragma once

// The columns of one prepared statement's result, found by field name. A field is read about
// two hundred times per I line: a read finds its column without allocating or copying its name.
// The builders name their fields once, as Field values: each statement then keeps the column of
// every Field in a table indexed by the Field's number, and a read is an index into that table.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korva {

// A field name given a number of its own when it is made (once, at start-up: the builders keep
// theirs as constants). Two Fields of one name are two numbers for the same column.
class Field {
public:
    explicit Field(std::string_view name);
    const std::string& name() const { return m_name; }
    std::size_t number() const { return m_number; }

private:
    std::string m_name;
    std::size_t m_number;
};

class FieldColumns {
public:
    // A column of the result under the engine's name for it; of two columns of one name (in any
    // case) the first is found.
    void add(std::string_view name, int column);
    // The field's column, or -1 when the result has no field of that name. Inline: it runs for
    // every field read.
    int find(std::string_view field);
    // The same for a Field: its column is looked up by name at the statement's first read of it,
    // then kept by its number.
    int find(const Field& field)
    {
        if (field.number() < m_byNumber.size() && m_byNumber[field.number()] != kNotLookedUp)
            return m_byNumber[field.number()];
        return keep(field);
    }

private:
    // Field names are matched as the engine matches them: ASCII letters without regard to case. The
    // hash and the comparison fold case as they go, so a field read (about two hundred per I line)
    // neither allocates nor copies its name. The hash looks at the length and three letters only:
    // the product's field names differ there nearly always, and the comparison settles the rest.
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    // A field's position as found for one spelling of its name. Names of up to 16 bytes (all but a
    // few) are kept as two words of their bytes: a read then finds its column with one hash and two
    // comparisons, without looking at the name letter by letter.
    struct KnownField {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint32_t size = 0; // 0: a free slot
        int column = -1;
    };
    static constexpr std::size_t kKnownFieldSlots = 512; // a power of two, well above a statement's names
    static constexpr std::size_t kMaxKnownName = 16;

    int lookUp(std::string_view field) const;
    int keep(const Field& field);

    static constexpr int kNotLookedUp = -2;
    std::vector<int> m_byNumber; // a Field's number -> its column, -1 when the result lacks it

    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> m_columns; // upper-case field name -> column
    // A statement's columns never change: each spelling of a name is looked up once, and its
    // position kept for every later read.
    std::vector<KnownField> m_known = std::vector<KnownField>(kKnownFieldSlots);
    std::size_t m_knownCount = 0; // kept at most half full, so that every search ends at a free slot
};

inline int FieldColumns::find(std::string_view field)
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

} // namespace korva
