// SPDX-License-Identifier: MIT
// Folder separator, file identity, terminal and signals on POSIX systems.

#include "platform/Platform.h"

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace korva::platform {

char FolderSeparator() { return '/'; }

std::string FolderPart(std::string_view path)
{
    const std::size_t last = path.find_last_of('/');
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::filesystem::path FileSystemPath(const std::string& path) { return std::filesystem::path(path); }

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

// POSIX streams never translate line ends, and the terminal's encoding is the user's own.
void UseStandardStreamsAsBytes() {}

} // namespace korva::platform
