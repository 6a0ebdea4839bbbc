// SPDX-License-Identifier: MIT
// The steps of the durable save on POSIX systems. Every step is taken relative to the folder's
// descriptor: the target is checked with fstatat (no link followed), the temporary file is made
// in that folder (unnamed with O_TMPFILE where the file system has it) and renamed over the name
// with renameat, which replaces a planted link instead of following it.

#include "platform/SaveSteps.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/InterruptCleanup.h"

namespace korva::platform {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kGroupBits = S_IRGRP | S_IWGRP;
constexpr std::size_t kLongestName = 255; // bytes of one file name on the usual file systems

std::string systemReason(int error) { return std::generic_category().message(error); }

[[noreturn]] void failWith(int error) { throw steps::StepFailure{systemReason(error)}; }

// A file descriptor, closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// What a non-regular file at the target name is, for the refusal.
const char* kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// File names are UTF-8 here (as the file managers and Qt read them): a Windows-1252 byte from the
// year database would show as another name, so such a name is refused.
bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2))
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The writer of a temporary file holds a lock on it, so that the clean-up of a later run never
// takes a file that a running save is still writing for a stale one. Where the file system has no
// locks the file is simply not locked (the clean-up then also fails to lock and leaves it).
void lockWhileWriting(int fd) noexcept { (void)::flock(fd, LOCK_EX | LOCK_NB); }

} // namespace

std::string FileNameFault(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return "not a file name";
    if (name.find('\0') != std::string_view::npos)
        return "the path holds a NUL character";
    if (!validUtf8(name))
        return "the name is not valid in this system's file-name encoding";
    if (name.size() > kLongestName)
        return "the name is longer than the " + std::to_string(kLongestName) + " bytes a file name may have";
    return {};
}

namespace steps {

struct FolderHandle {
    UniqueFd fd;
    bool searchOnly = false; // opened for search only: it can be neither listed nor synced
};

struct TemporaryHandle {
    UniqueFd fd;
    int folderFd = -1;
    std::string name; // its name in the folder while it has one

    // Records the name; called with interrupts held, so that an interrupt removes the file.
    void named(std::string temporary)
    {
        name = std::move(temporary);
        posix::RemoveOnInterrupt(folderFd, name.c_str());
    }
};

void FolderRelease::operator()(FolderHandle* folder) const noexcept { delete folder; }

void TemporaryRelease::operator()(TemporaryHandle* file) const noexcept
{
    file->fd.reset();
    if (!file->name.empty()) {
        posix::InterruptsHeld held;
        ::unlinkat(file->folderFd, file->name.c_str(), 0);
        posix::ForgetOnInterrupt();
    }
    delete file;
}

// A file past the size limit (ulimit -f) would end the program with SIGXFSZ and leave a named
// temporary file behind; ignored, the write fails with EFBIG and the save says so.
void PrepareProcess()
{
    static const bool prepared = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)prepared;
}

// A drop folder that may be written but not read (mode 0300) is opened for search only.
FolderPtr OpenFolder(const std::string& folder)
{
    FolderPtr handle(new FolderHandle);
    handle->fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle->fd && errno == EACCES) {
#if defined(O_PATH)
        handle->fd.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
#elif defined(O_SEARCH)
        handle->fd.reset(::open(folder.c_str(), O_SEARCH | O_DIRECTORY | O_CLOEXEC));
#endif
        handle->searchOnly = true;
    }
    if (!handle->fd)
        failWith(errno);
    return handle;
}

// A folder removed while the run holds it takes no more files (the system would say "Operation not
// permitted" or take a file that no one can reach): it is gone, as its path says.
Target InspectTarget(FolderHandle& folder, const std::string& name)
{
    Target target;
    struct stat held {};
    if (::fstat(folder.fd.get(), &held) != 0)
        failWith(errno);
    if (held.st_nlink == 0)
        failWith(ENOENT);
    struct stat old {};
    if (::fstatat(folder.fd.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            failWith(errno);
        return target;
    }
    if (!S_ISREG(old.st_mode)) {
        target.refusal = std::string("it is ") + kindOf(old.st_mode) + "; remove it or choose another folder";
        return target;
    }
    target.existing = FileIdentity{static_cast<std::uint64_t>(old.st_dev), static_cast<std::uint64_t>(old.st_ino)};
    target.mode = old.st_mode & 07777;
    target.group = old.st_gid;
    target.ownedByUser = old.st_uid == ::geteuid();
    return target;
}

// An unnamed temporary file leaves nothing behind whatever ends the program; file systems that
// lack it (FUSE, FAT, network mounts) refuse with one of these codes.
TemporaryPtr OpenUnnamed(FolderHandle& folder)
{
#ifdef O_TMPFILE
    TemporaryPtr file(new TemporaryHandle);
    file->folderFd = folder.fd.get();
    file->fd.reset(::openat(folder.fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kOwnerOnly));
    if (file->fd) {
        lockWhileWriting(file->fd.get());
        return file;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        failWith(errno);
#else
    (void)folder;
#endif
    return nullptr;
}

TemporaryPtr OpenNamed(FolderHandle& folder, const std::string& name)
{
    TemporaryPtr file(new TemporaryHandle);
    file->folderFd = folder.fd.get();
    posix::InterruptsHeld held;
    file->fd.reset(
        ::openat(folder.fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
    if (!file->fd) {
        if (errno == EEXIST)
            return nullptr;
        failWith(errno);
    }
    file->named(name);
    lockWhileWriting(file->fd.get());
    return file;
}

bool NameTemporary(FolderHandle& folder, TemporaryHandle& file, const std::string& name)
{
    if (!file.name.empty())
        return true;
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
    posix::InterruptsHeld held;
    int rc = ::linkat(AT_FDCWD, self.c_str(), folder.fd.get(), name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT) // no /proc: the descriptor itself (needs a capability)
        rc = ::linkat(file.fd.get(), "", folder.fd.get(), name.c_str(), AT_EMPTY_PATH);
    if (rc != 0) {
        if (errno == EEXIST)
            return false;
        failWith(errno);
    }
    file.named(name);
    return true;
}

// The new file was created 0600 (less under a strict umask) and belongs to the running user. An
// old file of the same user lends its group and group bits; one of another user lends nothing,
// so that a file planted at the name never decides who reads the next one. The mode change comes
// after the group change (which may clear bits). A file system without modes (FAT) refuses both:
// the file is then no more open than the mount makes every file, and the save goes on.
void SetAccess(TemporaryHandle& file, const Target& old)
{
    mode_t mode = kOwnerOnly;
    if (old.existing && old.ownedByUser) {
        if (::fchown(file.fd.get(), static_cast<uid_t>(-1), static_cast<gid_t>(old.group)) == 0)
            mode |= static_cast<mode_t>(old.mode) & kGroupBits;
    }
    (void)::fchmod(file.fd.get(), mode);
}

// A short write is an error: the rest would be missing from the file.
void Write(TemporaryHandle& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.fd.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWith(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Sync(TemporaryHandle& file)
{
    if (::fdatasync(file.fd.get()) != 0)
        failWith(errno);
}

void Replace(FolderHandle& folder, TemporaryHandle& file, const std::string& name)
{
    if (::close(file.fd.release()) != 0)
        failWith(errno);
    posix::InterruptsHeld held;
    if (::renameat(folder.fd.get(), file.name.c_str(), folder.fd.get(), name.c_str()) != 0)
        failWith(errno);
    posix::ForgetOnInterrupt();
    file.name.clear();
}

// A folder that cannot be synced at all (some network and FUSE file systems) says EINVAL; one
// opened for search only offers no descriptor to sync.
void SyncFolder(FolderHandle& folder)
{
    if (folder.searchOnly)
        return;
    if (::fsync(folder.fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        failWith(errno);
}

std::vector<std::string> RemoveStaleTemporaries(FolderHandle& folder, long long since)
{
    std::vector<std::string> removed;
    if (folder.searchOnly)
        return removed;
    const int listFd = ::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return removed;
    DIR* listing = ::fdopendir(listFd);
    if (listing == nullptr) {
        ::close(listFd);
        return removed;
    }
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat seen {};
        if (!IsTemporaryName(name) || ::fstatat(folder.fd.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(seen.st_mode) || seen.st_uid != user || seen.st_mtime >= since)
            continue;
        const UniqueFd file(::openat(folder.fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!file || ::fstat(file.get(), &opened) != 0 || opened.st_dev != seen.st_dev ||
            opened.st_ino != seen.st_ino || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // gone, replaced meanwhile, or a running save holds it
        if (::unlinkat(folder.fd.get(), name.c_str(), 0) == 0)
            removed.push_back(name);
    }
    ::closedir(listing);
    return removed;
}

} // namespace steps

} // namespace korva::platform
