// SPDX-License-Identifier: MIT
// Runs one command of the benchmark and reports what it cost: `korva-measured-run REPORT COMMAND`
// runs COMMAND through /bin/sh as a child of this small program, waits for it and writes to the
// file REPORT its user and system CPU time (microseconds) and its peak resident memory (KB), as
// the kernel counts them for the processes waited for. Exits with the command's status.
//
// Processes that the command leaves behind count too: this program takes in the orphans of its
// descendants (a child subreaper) and waits for each of them after the command itself has ended.
// Under Wine that is the wineserver and Wine's own service processes, which the command starts and
// which go on for a few seconds after it (a command must not leave a process that never ends).
// The CPU time is then that of every process the command started; the peak is the largest of any
// one of them (the command's own, for a command that starts no other program).
//
// bench/measure runs every command through this: a child of a large program (Python) starts with
// that program's memory in its peak, and the engine keeps the larger peak across exec. Forked from
// this program instead, a command's peak is its own (or the shell's, about 1 MB, when larger).

#include <cerrno>
#include <cstdio>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korva-measured-run REPORT COMMAND\n");
        return 2;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("korva-measured-run: prctl");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("korva-measured-run: fork");
        return 2;
    }
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", argv[2], static_cast<char*>(nullptr));
        std::perror("korva-measured-run: /bin/sh");
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("korva-measured-run: waitpid");
        return 2;
    }
    // The orphans taken in, until none is left.
    int leftStatus = 0;
    while (waitpid(-1, &leftStatus, 0) > 0) {
    }
    if (errno != ECHILD) {
        std::perror("korva-measured-run: waitpid");
        return 2;
    }
    // Every process waited for: the command and all it started, with their descendants.
    rusage usage{};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0) {
        std::perror("korva-measured-run: getrusage");
        return 2;
    }
    const auto micros = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
    std::FILE* report = std::fopen(argv[1], "w");
    if (!report ||
        std::fprintf(report, "%lld %lld %ld\n", micros(usage.ru_utime), micros(usage.ru_stime), usage.ru_maxrss) < 0 ||
        std::fclose(report) != 0) {
        std::perror("korva-measured-run: report");
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
