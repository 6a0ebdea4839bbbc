// SPDX-License-Identifier: MIT
// The key derivation on POSIX: OpenSSL's libcrypto.

#include "platform/Platform.h"

#include <openssl/evp.h>

namespace korva::platform {

std::optional<std::string> Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int rounds,
                                          std::size_t length)
{
    std::string key(length, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                               rounds, static_cast<int>(length), reinterpret_cast<unsigned char*>(key.data())) != 1)
        return std::nullopt;
    return key;
}

} // namespace korva::platform
