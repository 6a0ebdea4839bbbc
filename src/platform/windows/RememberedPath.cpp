// SPDX-License-Identifier: MIT
// The path FORMWRIGHT remembers, read from the current user's registry without ever creating or
// writing a key.
#include "platform/Platform.h"

#include <vector>

#include <windows.h>

#include "platform/windows/WideText.h"
#include "util/Errors.h"

namespace korva::platform {

namespace {

constexpr const wchar_t* kKey = L"FORMWRIGHT\\DATABASE";
constexpr const wchar_t* kValue = L"FW2019";

class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

std::string RememberedPathLocation() { return "HKEY_CURRENT_USER\\FORMWRIGHT\\DATABASE"; }

// A REG_SZ or REG_EXPAND_SZ is read as stored up to its first NUL (an expandable string is not
// expanded); a missing key or value is no remembered path; any other type is an error.
RememberedPath ReadRememberedPath()
{
    // KEY_READ only: RegOpenKeyExW never creates a missing key (Qt's native settings would).
    KeyHandle key;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, key.out());
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return {{},
                "the registry key " + RememberedPathLocation() +
                    " cannot be read: " + win::SystemMessage(static_cast<unsigned long>(status))};

    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD type = REG_NONE;
    for (;;) {
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key.get(), kValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (status == ERROR_FILE_NOT_FOUND)
            return {};
        if (status == ERROR_MORE_DATA) {
            buffer.resize(bytes / sizeof(wchar_t) + 2);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return {{},
                    "the registry value FW2019 in " + RememberedPathLocation() +
                        " cannot be read: " + win::SystemMessage(static_cast<unsigned long>(status))};
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw KorvaError("The remembered database path (FW2019 in " + RememberedPathLocation() +
                             ") is not a single text");
        // The stored data need not end in NUL; what counts is the text up to the first one.
        const std::size_t units = bytes / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < units && buffer[length] != L'\0')
            ++length;
        return {win::Utf8(std::wstring_view(buffer.data(), length)), {}};
    }
}

} // namespace korva::platform
