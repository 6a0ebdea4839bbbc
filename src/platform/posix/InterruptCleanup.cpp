// SPDX-License-Identifier: MIT
#include "platform/posix/InterruptCleanup.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace korva::platform::posix {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Read by the handler: only plain data, set while the signals are held.
volatile sig_atomic_t g_recorded = 0;
int g_folderFd = -1;
char g_name[512];
bool g_installed = false;

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterrupts)
        sigaddset(&set, sig);
    return set;
}

// Async-signal-safe only: unlinkat, sigaction, sigprocmask, raise.
void onInterrupt(int sig)
{
    if (g_recorded) {
        ::unlinkat(g_folderFd, g_name, 0);
        g_recorded = 0;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
    ::raise(sig); // ends the program as the signal would have without us
}

void installOnce()
{
    if (g_installed)
        return;
    g_installed = true;
    for (int sig : kInterrupts) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0)
            continue; // ignored, or handled by someone who cleans up in their own way
        struct sigaction ours {};
        ours.sa_handler = onInterrupt;
        ours.sa_mask = interruptSet();
        ::sigaction(sig, &ours, nullptr);
    }
}

} // namespace

InterruptsHeld::InterruptsHeld()
{
    const sigset_t set = interruptSet();
    ::sigprocmask(SIG_BLOCK, &set, &m_previous);
}

InterruptsHeld::~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

void RemoveOnInterrupt(int folderFd, const char* name) noexcept
{
    installOnce();
    const std::size_t length = std::strlen(name);
    if (length >= sizeof g_name)
        return; // longer than any file name the system allows: it cannot exist
    std::memcpy(g_name, name, length + 1);
    g_folderFd = folderFd;
    g_recorded = 1;
}

void ForgetOnInterrupt() noexcept { g_recorded = 0; }

} // namespace korva::platform::posix
