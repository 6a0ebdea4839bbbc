// SPDX-License-Identifier: MIT
#include "db/DerivedKey.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "db/DbError.h"
#include "platform/Platform.h"
#include "util/Text.h"

namespace korva {

namespace {

// A handful of files in one session at most; the map is emptied should it ever grow past this.
constexpr std::size_t kMaxKeptKeys = 16;

struct KeptKeys {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> keys; // (password, salt) -> raw key
    std::size_t derivations = 0;
};

KeptKeys& kept()
{
    static KeptKeys keys;
    return keys;
}

} // namespace

std::string DeriveKey(std::string_view password, std::string_view salt, int rounds, std::size_t length)
{
    std::optional<std::string> key = platform::Pbkdf2HmacSha1(password, salt, rounds, length);
    if (!key)
        throw DbError("the year database's key could not be derived (the system's cryptography failed)");
    return *key;
}

std::string RawKeyFor(std::string_view password, std::string_view salt)
{
    KeptKeys& k = kept();
    std::lock_guard lock(k.mutex);
    auto id = std::make_pair(std::string(password), std::string(salt));
    auto it = k.keys.find(id);
    if (it != k.keys.end())
        return it->second;
    const std::string key = DeriveKey(password, salt, kKeyDerivationRounds, kDerivedKeyBytes);
    ++k.derivations;
    if (k.keys.size() >= kMaxKeptKeys)
        k.keys.clear();
    return k.keys.emplace(std::move(id), "x'" + HexText(key) + HexText(salt) + "'").first->second;
}

std::size_t KeyDerivations()
{
    KeptKeys& k = kept();
    std::lock_guard lock(k.mutex);
    return k.derivations;
}

} // namespace korva
