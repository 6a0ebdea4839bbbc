// SPDX-License-Identifier: MIT
// Runs one command of the benchmark and reports what it cost: `korva-measured-run REPORT COMMAND`
// runs COMMAND through /bin/sh as a child of this small program, waits for it and writes to the
// file REPORT its user and system CPU time (microseconds) and its peak resident memory (KB), from
// wait4. Exits with the command's status.
//
// bench/measure runs every command through this: a child of a large program (Python) starts with
// that program's memory in its peak, and the engine keeps the larger peak across exec. Forked from
// this program instead, a command's peak is its own (or the shell's, about 1 MB, when larger).

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korva-measured-run REPORT COMMAND\n");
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
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("korva-measured-run: wait4");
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
