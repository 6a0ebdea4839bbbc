// SPDX-License-Identifier: MIT
#pragma once

// Makes the kernel refuse chosen system calls in the calling process (a forked test child), the
// way a file system or a device would: a seccomp filter that answers with an error code. Used to
// reach the paths that an ordinary test machine never takes (no O_TMPFILE on FAT, FUSE and network
// file systems; a failing sync).

#include <cerrno>
#include <cstddef>
#include <stdexcept>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace korva::test {

namespace detail {
inline void InstallFilter(sock_filter* filter, unsigned short length)
{
    sock_fprog program{length, filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        throw std::runtime_error("cannot install the system call filter");
}
} // namespace detail

// openat with O_TMPFILE fails with EOPNOTSUPP, as on a file system without unnamed temporary files.
inline void RefuseUnnamedTemporaryFiles()
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the filter reads the low half of the flags");
    constexpr unsigned kTmpFileBit = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    detail::InstallFilter(filter, sizeof filter / sizeof filter[0]);
}

// Every call of one system call fails with `error`.
inline void FailSystemCall(int number, int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    detail::InstallFilter(filter, sizeof filter / sizeof filter[0]);
}

} // namespace korva::test
