// SPDX-License-Identifier: MIT
// The durable save on Windows. The new content goes into a temporary file in the chosen folder,
// opened through the wide API, marked for deletion from its first moment (so that a crash, a
// killed process or a closed console never leaves it behind), flushed, and then moved over the
// target with MoveFileExW (replace existing, write through). Bytes go out exactly as given: the
// file is a handle, never a text-mode stream.

#include "platform/Platform.h"

#include <mutex>
#include <random>
#include <vector>

#include <windows.h>

#include "platform/windows/WideText.h"
#include "util/Errors.h"

namespace korva::platform {

namespace {

constexpr std::size_t kPiece = 256 * 1024; // bytes gathered before one write

// Names Windows would read as devices, or change on the way (a trailing dot or blank is dropped,
// a colon opens an alternate data stream): a client id must never reach one of them.
bool plainWindowsName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return false;
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device)
            return false;
    if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '0' &&
        stem[3] <= '9')
        return false;
    return true;
}

std::wstring randomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring suffix(8, L'x');
    for (wchar_t& c : suffix)
        c = kLetters[generator() % (sizeof kLetters / sizeof kLetters[0] - 1)];
    return suffix;
}

bool markForDeletion(HANDLE file, bool remove) noexcept
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Ctrl+C, Ctrl+Break and closing the console end the process from another thread. A save that is
// publishing its file finishes first (the handler waits for the lock); every other temporary file
// is still marked for deletion and goes with the process.
std::mutex g_publishing;
bool g_ending = false;

BOOL WINAPI onConsoleEnd(DWORD) noexcept
{
    const std::lock_guard<std::mutex> lock(g_publishing);
    g_ending = true;
    return FALSE; // the default handler ends the process
}

void installConsoleHandler()
{
    static const bool installed = SetConsoleCtrlHandler(onConsoleEnd, TRUE) != 0;
    (void)installed;
}

} // namespace

std::string FileNameFault(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return "the path holds a NUL character";
    if (!plainWindowsName(name))
        return "not a file name Windows can keep";
    try {
        (void)win::Wide(name);
    } catch (const KorvaError&) {
        return "the name is not valid UTF-8 text";
    }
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
    [[noreturn]] void failSystem(DWORD error) { fail(win::SystemMessage(error)); }
    void checkTarget();
    void openTemporary();
    void writeAll(std::string_view bytes);

    std::wstring m_target;
    std::wstring m_temporary;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::string m_pending;
};

DurableFile::Impl::Impl(const std::string& folder, const std::string& name)
{
    m_path = folder;
    if (!m_path.empty() && m_path.back() != '\\' && m_path.back() != '/')
        m_path.push_back('\\');
    m_path += name;
    if (folder.empty())
        fail("no folder was chosen");
    if (m_path.find('\0') != std::string::npos)
        fail("the path holds a NUL character");
    if (const std::string fault = FileNameFault(name); !fault.empty())
        fail(fault);
    std::wstring folderName;
    try {
        folderName = win::Wide(folder);
        m_target = win::Wide(m_path);
    } catch (const KorvaError&) {
        fail("the name is not valid UTF-8 text");
    }
    const DWORD folderAttributes = GetFileAttributesW(folderName.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES)
        failSystem(GetLastError());
    if ((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        fail("the folder is not a folder");
    checkTarget();
    openTemporary();
    m_pending.reserve(kPiece);
}

void DurableFile::Impl::fail(const std::string& reason)
{
    abort();
    throw KorvaError("Cannot write " + m_path + ": " + reason);
}

// Only a regular file is replaced: a link or junction (a reparse point) would lead the file out of
// the folder, and a folder or device is not what the user meant to overwrite.
void DurableFile::Impl::checkTarget()
{
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return;
        failSystem(error);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        fail("it is a link (a reparse point), not a regular file; it was left as it is");
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        fail("it is a folder, not a regular file; it was left as it is");
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        fail("it is a device, not a regular file; it was left as it is");
    HANDLE existing = CreateFileW(m_target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE)
        failSystem(GetLastError());
    const DWORD type = GetFileType(existing);
    CloseHandle(existing);
    if (type != FILE_TYPE_DISK)
        fail("it is not a regular file; it was left as it is");
}

// Beside the target, in the same folder, so that the move is a rename on one volume.
void DurableFile::Impl::openTemporary()
{
    installConsoleHandler();
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = m_target + L"." + randomSuffix() + L".tmp";
        m_file = CreateFileW(m_temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (m_file != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            m_temporary.clear();
            failSystem(error);
        }
    }
    if (m_file == INVALID_HANDLE_VALUE) {
        m_temporary.clear();
        fail("no temporary file could be created in the folder");
    }
    if (!markForDeletion(m_file, true))
        failSystem(GetLastError());
}

void DurableFile::Impl::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(m_file, bytes.data(), piece, &written, nullptr))
            failSystem(GetLastError());
        if (written == 0)
            failSystem(ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
}

void DurableFile::Impl::append(std::string_view bytes)
{
    if (m_file == INVALID_HANDLE_VALUE)
        fail("the file was already closed");
    if (m_pending.size() + bytes.size() > kPiece) {
        writeAll(m_pending);
        m_pending.clear();
    }
    if (bytes.size() >= kPiece)
        writeAll(bytes);
    else
        m_pending.append(bytes);
}

void DurableFile::Impl::commit()
{
    if (m_file == INVALID_HANDLE_VALUE)
        fail("the file was already closed");
    writeAll(m_pending);
    m_pending.clear();
    if (!FlushFileBuffers(m_file))
        failSystem(GetLastError());
    const std::lock_guard<std::mutex> lock(g_publishing);
    if (g_ending)
        fail("the program is being ended");
    if (!markForDeletion(m_file, false))
        failSystem(GetLastError());
    const HANDLE file = m_file;
    m_file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) {
        const DWORD error = GetLastError();
        DeleteFileW(m_temporary.c_str());
        m_temporary.clear();
        failSystem(error);
    }
    if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(m_temporary.c_str());
        m_temporary.clear();
        failSystem(error);
    }
    m_temporary.clear();
}

void DurableFile::Impl::abort() noexcept
{
    if (m_file != INVALID_HANDLE_VALUE) {
        markForDeletion(m_file, true);
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        DeleteFileW(m_temporary.c_str()); // in case the mark was refused
    }
    m_temporary.clear();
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
