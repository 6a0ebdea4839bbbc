// SPDX-License-Identifier: MIT
// The durable save on POSIX systems. Every step is taken relative to the chosen folder, opened
// once: the target is checked with fstatat (no link followed), the temporary file is created in
// that folder and renamed over the name with renameat, which replaces a planted link instead of
// following it.

#include "platform/Platform.h"

#include <cerrno>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/InterruptCleanup.h"
#include "util/Errors.h"

namespace korva::platform {

namespace {

constexpr std::size_t kPiece = std::size_t{256} * 1024; // bytes gathered before one write
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

std::string systemReason(int error) { return std::generic_category().message(error); }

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

void closeQuietly(int& fd) noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string randomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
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

} // namespace

std::string FileNameFault(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return "not a file name";
    if (name.find('\0') != std::string_view::npos)
        return "the path holds a NUL character";
    if (!validUtf8(name))
        return "the name is not valid in this system's file-name encoding";
    return {};
}

class DurableFile::Impl {
public:
    Impl(const std::string& folder, const std::string& name);
    ~Impl() { abort(); }

    void append(std::string_view bytes);
    void commit();
    void abort() noexcept;

    std::string m_path;

private:
    [[noreturn]] void fail(const std::string& reason);
    [[noreturn]] void failErrno(int error) { fail(systemReason(error)); }
    void checkTarget();
    void openTemporary();
    bool openUnnamed();
    void openNamed();
    void takeOverMode();
    void writeAll(std::string_view bytes);
    void flush();
    void giveName();
    template <class Create>
    void claimTemporaryName(Create create);
    void syncFolder();

    std::string m_name;
    std::string m_temporary; // the temporary file's name while it has one
    int m_folder = -1;
    int m_fd = -1;
    bool m_replacing = false;
    struct stat m_old {};
    std::string m_pending;
};

DurableFile::Impl::Impl(const std::string& folder, const std::string& name)
    : m_name(name)
{
    m_path = folder;
    if (!m_path.empty() && m_path.back() != '/')
        m_path.push_back('/');
    m_path += name;
    if (folder.empty())
        fail("no folder was chosen");
    if (const std::string fault = FileNameFault(name); !fault.empty())
        fail(fault);
    if (m_path.find('\0') != std::string::npos)
        fail("the path holds a NUL character");
    m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        failErrno(errno);
    checkTarget();
    openTemporary();
    takeOverMode();
    m_pending.reserve(kPiece);
}

void DurableFile::Impl::fail(const std::string& reason)
{
    abort();
    throw KorvaError("Cannot write " + m_path + ": " + reason);
}

// Only a regular file is replaced: a link would lead the file out of the folder, and a folder,
// FIFO, device or socket is not what the user meant to overwrite.
void DurableFile::Impl::checkTarget()
{
    if (::fstatat(m_folder, m_name.c_str(), &m_old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            failErrno(errno);
        return;
    }
    if (!S_ISREG(m_old.st_mode))
        fail(std::string("it is ") + kindOf(m_old.st_mode) + "; remove it or choose another folder");
    m_replacing = true;
}

void DurableFile::Impl::openTemporary()
{
    if (!openUnnamed())
        openNamed();
}

// An unnamed temporary file leaves nothing behind whatever ends the program; file systems that
// lack it (FUSE, FAT, network mounts) refuse with one of these codes.
bool DurableFile::Impl::openUnnamed()
{
#ifdef O_TMPFILE
    m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kOwnerOnly);
    if (m_fd >= 0)
        return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        failErrno(errno);
#endif
    return false;
}

// Tries fresh hidden names beside the target until `create` makes one of them in the folder
// (true); a name already taken (EEXIST) means another try, any other failure ends the save. The
// name is registered for removal on an interrupt before interrupts are let through again.
template <class Create>
void DurableFile::Impl::claimTemporaryName(Create create)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = "." + m_name + "." + randomSuffix();
        posix::InterruptsHeld held;
        if (create(temporary)) {
            m_temporary = temporary;
            posix::RemoveOnInterrupt(m_folder, m_temporary.c_str());
            return;
        }
        if (errno != EEXIST)
            failErrno(errno);
    }
    fail("no free name for a temporary file");
}

void DurableFile::Impl::openNamed()
{
    claimTemporaryName([this](const std::string& temporary) {
        m_fd = ::openat(m_folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
        return m_fd >= 0;
    });
}

// The owner only for a new file, whatever the umask; a replaced file's owner, group and mode
// where the process may set them (the mode after the owner: a change of owner clears some bits).
void DurableFile::Impl::takeOverMode()
{
    if (m_replacing) {
        if (::fchown(m_fd, m_old.st_uid, m_old.st_gid) != 0)
            (void)::fchown(m_fd, static_cast<uid_t>(-1), m_old.st_gid);
    }
    const mode_t mode = m_replacing ? (m_old.st_mode & 07777) : kOwnerOnly;
    if (::fchmod(m_fd, mode) != 0)
        failErrno(errno);
}

// A short write is an error: the rest would be missing from the file.
void DurableFile::Impl::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failErrno(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void DurableFile::Impl::flush()
{
    writeAll(m_pending);
    m_pending.clear();
}

void DurableFile::Impl::append(std::string_view bytes)
{
    if (m_fd < 0)
        throw KorvaError("Cannot write " + m_path + ": the file was already closed");
    if (m_pending.size() + bytes.size() > kPiece)
        flush();
    if (bytes.size() >= kPiece)
        writeAll(bytes);
    else
        m_pending.append(bytes);
}

// The unnamed file gets a temporary name in the folder first: linkat cannot replace a name.
void DurableFile::Impl::giveName()
{
    if (!m_temporary.empty())
        return;
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    claimTemporaryName([&](const std::string& temporary) {
        int rc = ::linkat(AT_FDCWD, self.c_str(), m_folder, temporary.c_str(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno == ENOENT) // no /proc: the descriptor itself (needs a capability)
            rc = ::linkat(m_fd, "", m_folder, temporary.c_str(), AT_EMPTY_PATH);
        return rc == 0;
    });
}

// A folder that cannot be synced at all (some network and FUSE file systems) says EINVAL.
void DurableFile::Impl::syncFolder()
{
    if (::fsync(m_folder) != 0 && errno != EINVAL && errno != ENOTSUP)
        throw KorvaError("Cannot write " + m_path +
                         ": the file is in place but its folder could not be synced: " + systemReason(errno));
}

void DurableFile::Impl::commit()
{
    if (m_fd < 0)
        throw KorvaError("Cannot write " + m_path + ": the file was already closed");
    flush();
    if (::fdatasync(m_fd) != 0)
        failErrno(errno);
    giveName();
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        failErrno(errno);
    {
        posix::InterruptsHeld held;
        if (::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0)
            failErrno(errno);
        posix::ForgetOnInterrupt();
        m_temporary.clear();
    }
    syncFolder();
    closeQuietly(m_folder);
}

void DurableFile::Impl::abort() noexcept
{
    closeQuietly(m_fd);
    if (!m_temporary.empty()) {
        posix::InterruptsHeld held;
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
        posix::ForgetOnInterrupt();
        m_temporary.clear();
    }
    closeQuietly(m_folder);
    m_pending.clear();
}

DurableFile::DurableFile(const std::string& folder, const std::string& name)
    : m_impl(std::make_unique<Impl>(folder, name))
{}

DurableFile::~DurableFile() = default;

const std::string& DurableFile::path() const { return m_impl->m_path; }

void DurableFile::append(std::string_view bytes) { m_impl->append(bytes); }

void DurableFile::commit() { m_impl->commit(); }

void DurableFile::abort() noexcept { m_impl->abort(); }

} // namespace korva::platform
