// SPDX-License-Identifier: MIT
// Folder separator, file identity, terminal and signals on Windows.

#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/WideText.h"

namespace korva::platform {

char FolderSeparator() { return '\\'; }

std::string FolderPart(std::string_view path)
{
    const std::size_t last = path.find_last_of("\\:");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::filesystem::path FileSystemPath(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::vector<std::string> ProgramArguments(int, char**) { return win::CommandLineArguments(); }

// The volume serial number and the file index name one file, whatever path reaches it (st_ino
// means nothing on Windows).
std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    std::wstring name;
    try {
        name = win::Wide(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Windows has no SIGPIPE: a write to a pipe whose reader went away fails and is reported.
void IgnoreBrokenPipe() {}

namespace {

UINT consoleCodePageBefore = 0;

void restoreConsoleCodePage() { SetConsoleOutputCP(consoleCodePageBefore); }

} // namespace

void UseStandardStreamsAsBytes()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Only a console has a code page; a pipe or a file takes the UTF-8 bytes as they are.
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
                         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    const UINT before = GetConsoleOutputCP();
    if (!console || before == 0 || before == CP_UTF8)
        return;
    if (SetConsoleOutputCP(CP_UTF8) != 0) {
        consoleCodePageBefore = before;
        std::atexit(restoreConsoleCodePage);
    }
}

} // namespace korva::platform
