// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace korva {

// An error the user can act on: its text names what failed and why (a path and the system's
// reason, a field and its value, ...). Hosts show it as it stands.
class KorvaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The silent abort: thrown after the user has already been told (ErrorAbort). Every handler
// unwinds with its clean-up and no second message is shown.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

} // namespace korva
