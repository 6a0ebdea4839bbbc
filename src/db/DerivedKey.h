// SPDX-License-Identifier: MIT
#pragma once

// The key that the engine derives from a password for one encrypted file: PBKDF2 with HMAC-SHA1
// over the file's salt (its first 16 bytes), 64,000 rounds, about 30 ms. The window opens the
// same file twice in a row (a trial open, then the client list), so the key of each password
// and salt is kept while the program runs and handed to the engine in its raw form, which skips
// the derivation.

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kDerivedKeyBytes = 32;
inline constexpr int kKeyDerivationRounds = 64000;

// PBKDF2-HMAC-SHA1 of the password and salt: `length` raw bytes. Throws DbError when the
// system's cryptography fails.
std::string DeriveKey(std::string_view password, std::string_view salt, int rounds, std::size_t length);

// The engine's raw key with its salt, "x'<64 hex digits of the key><32 of the salt>'", derived
// at the first call for this password and salt and kept afterwards. With the salt given, the
// engine refuses the key for any file that has another salt.
std::string RawKeyFor(std::string_view password, std::string_view salt);

// How many keys RawKeyFor has derived since the program started (the rest came from memory).
// Only the tests ask, to see that a key is derived once per database.
std::size_t KeyDerivations();

} // namespace korva
