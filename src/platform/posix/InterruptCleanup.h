// SPDX-License-Identifier: MIT
#pragma once

// A named temporary file must not outlive an interrupted run: while one exists, SIGINT, SIGQUIT, SIGTERM
// and SIGHUP remove it before the program ends with the signal's usual status. One file at a time
// (the program saves one file after another on one thread).

#include <csignal>

namespace korva::platform::posix {

// Holds SIGINT, SIGQUIT, SIGTERM and SIGHUP back for its lifetime, so that creating or renaming a temporary
// file and recording it happen as one step for a signal handler.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t m_previous;
};

// Records the temporary file `name` in the folder `folderFd` for removal on an interrupt.
// Call with interrupts held. Installs the handlers the first time, for each of the four signals
// whose disposition is still the default (an ignored SIGHUP under nohup stays ignored).
void RemoveOnInterrupt(int folderFd, const char* name) noexcept;

// Forgets the recorded file (it was renamed into place or removed).
void ForgetOnInterrupt() noexcept;

} // namespace korva::platform::posix
