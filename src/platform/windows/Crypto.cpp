// SPDX-License-Identifier: MIT
// The key derivation on Windows: CNG (bcrypt.dll).

#include "platform/Platform.h"

#include <windows.h>

#include <bcrypt.h>

namespace korva::platform {

std::optional<std::string> Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int rounds,
                                          std::size_t length)
{
    std::string key(length, '\0');
    // CNG takes the password and salt as writable buffers but only reads them: copies keep the
    // callers' bytes const.
    std::string passwordBytes(password);
    std::string saltBytes(salt);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    NTSTATUS status =
        BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (BCRYPT_SUCCESS(status)) {
        status = BCryptDeriveKeyPBKDF2(
            algorithm, reinterpret_cast<PUCHAR>(passwordBytes.data()), static_cast<ULONG>(passwordBytes.size()),
            reinterpret_cast<PUCHAR>(saltBytes.data()), static_cast<ULONG>(saltBytes.size()),
            static_cast<ULONGLONG>(rounds), reinterpret_cast<PUCHAR>(key.data()), static_cast<ULONG>(length), 0);
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    if (!BCRYPT_SUCCESS(status))
        return std::nullopt;
    return key;
}

} // namespace korva::platform
