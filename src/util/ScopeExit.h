// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace korva {

// Runs a clean-up when the scope ends, on the normal and the error path alike (a query closed
// however the reading ends). The clean-up runs in a destructor: it must not throw.
template <class CleanUp>
class ScopeExit {
public:
    explicit ScopeExit(CleanUp cleanUp)
        : m_cleanUp(std::move(cleanUp))
    {}
    ~ScopeExit() { m_cleanUp(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    CleanUp m_cleanUp;
};

} // namespace korva
