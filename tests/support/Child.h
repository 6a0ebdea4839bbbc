// SPDX-License-Identifier: MIT
#pragma once

// Runs a piece of a test in a forked child, so that a changed user, a lowered limit, a system call
// filter or a signal stays there. The child reports a text through a pipe.

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace korva::test {

struct ChildOutcome {
    std::string text; // what the child reported ("" when it reported nothing)
    int status = 0;   // as waitpid gives it
};

// Runs `body` in a child; its returned text (or its exception's text) comes back.
inline ChildOutcome RunInChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {"no pipe", -1};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& e) {
            text = e.what();
        }
        [[maybe_unused]] auto n = write(fds[1], text.data(), text.size());
        _exit(0);
    }
    close(fds[1]);
    ChildOutcome outcome;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, &outcome.status, 0);
    return outcome;
}

} // namespace korva::test
