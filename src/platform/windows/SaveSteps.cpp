// SPDX-License-Identifier: MIT
// The steps of the durable save on Windows. The folder is held open for the whole run and cannot
// be renamed or removed meanwhile. The new content goes into a temporary file in the folder,
// opened through the wide API, marked for deletion from its first moment (so that a crash, a
// killed process or a closed console never leaves it behind), flushed, and then moved over the
// target with MoveFileExW (replace existing, write through). Bytes go out exactly as given: the
// file is a handle, never a text-mode stream.

#include "platform/SaveSteps.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <windows.h>

#include "platform/windows/WideText.h"
#include "util/Errors.h"
#include "util/Text.h"

namespace korva::platform {

namespace {

constexpr std::size_t kLongestName = 255; // UTF-16 units of one file name

[[noreturn]] void failWith(DWORD error) { throw steps::StepFailure{win::SystemMessage(error)}; }

// A handle, closed when its owner goes.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle)
        : m_handle(handle)
    {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE release() noexcept { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

std::wstring wideOrFail(std::string_view text)
{
    try {
        return win::Wide(text);
    } catch (const KorvaError&) {
        throw steps::StepFailure{"the name is not valid UTF-8 text"};
    }
}

// Names Windows would read as devices, or change on the way (a trailing dot or blank is dropped,
// a colon opens an alternate data stream): a client id must never reach one of them.
bool plainWindowsName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return false;
    std::string stem = UpperAZ(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device)
            return false;
    if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '0' &&
        stem[3] <= '9')
        return false;
    return true;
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

} // namespace

std::string FileNameFault(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return "the path holds a NUL character";
    if (!plainWindowsName(name))
        return "not a file name Windows can keep";
    std::size_t units = 0;
    try {
        units = win::Wide(name).size();
    } catch (const KorvaError&) {
        return "the name is not valid UTF-8 text";
    }
    if (units > kLongestName)
        return "the name is longer than the " + std::to_string(kLongestName) + " characters a file name may have";
    return {};
}

namespace steps {

struct FolderHandle {
    UniqueHandle folder; // held without delete sharing: the folder stays where it is
    std::wstring prefix; // the folder's path with a final separator
};

struct TemporaryHandle {
    UniqueHandle file;
    std::wstring path; // until it was moved into place
};

void FolderRelease::operator()(FolderHandle* folder) const noexcept { delete folder; }

void TemporaryRelease::operator()(TemporaryHandle* file) const noexcept
{
    if (file->file) {
        markForDeletion(file->file.get(), true);
        file->file.reset();
    }
    if (!file->path.empty())
        DeleteFileW(file->path.c_str()); // in case the mark was refused or the file was closed
    delete file;
}

void PrepareProcess()
{
    static const bool installed = SetConsoleCtrlHandler(onConsoleEnd, TRUE) != 0;
    (void)installed;
}

FolderPtr OpenFolder(const std::string& folder)
{
    FolderPtr handle(new FolderHandle);
    std::wstring path = wideOrFail(folder);
    handle->folder.reset(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle->folder)
        failWith(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle->folder.get(), &info))
        failWith(GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        throw StepFailure{"the folder is not a folder"};
    if (path.back() != L'\\' && path.back() != L'/')
        path.push_back(L'\\');
    handle->prefix = std::move(path);
    return handle;
}

// Only a regular file is replaced: a link or junction (a reparse point) would lead the file out of
// the folder, and a folder or device is not what the user meant to overwrite.
Target InspectTarget(FolderHandle& folder, const std::string& name)
{
    Target target;
    const std::wstring path = folder.prefix + wideOrFail(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            failWith(error);
        return target;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        target.refusal = "it is a link (a reparse point), not a regular file; it was left as it is";
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        target.refusal = "it is a folder, not a regular file; it was left as it is";
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        target.refusal = "it is a device, not a regular file; it was left as it is";
    if (!target.refusal.empty())
        return target;
    const UniqueHandle existing(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing)
        failWith(GetLastError());
    if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
        target.refusal = "it is not a regular file; it was left as it is";
        return target;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(existing.get(), &info))
        target.existing = FileIdentity{info.dwVolumeSerialNumber,
                                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    else
        target.existing = FileIdentity{};
    return target;
}

TemporaryPtr OpenUnnamed(FolderHandle&) { return nullptr; }

// Beside the target, in the same folder, so that the move is a rename on one volume.
TemporaryPtr OpenNamed(FolderHandle& folder, const std::string& name)
{
    TemporaryPtr file(new TemporaryHandle);
    const std::wstring path = folder.prefix + wideOrFail(name);
    file->file.reset(
        CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file->file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return nullptr;
        failWith(error);
    }
    file->path = path;
    if (!markForDeletion(file->file.get(), true))
        failWith(GetLastError());
    return file;
}

bool NameTemporary(FolderHandle&, TemporaryHandle&, const std::string&) { return true; }

// The file takes the folder's inherited access, as every file made there does.
void SetAccess(TemporaryHandle&, const Target&) {}

void Write(TemporaryHandle& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.file.get(), bytes.data(), piece, &written, nullptr))
            failWith(GetLastError());
        if (written == 0)
            failWith(ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
}

void Sync(TemporaryHandle& file)
{
    if (!FlushFileBuffers(file.file.get()))
        failWith(GetLastError());
}

// Under the lock of the console handler: a Ctrl+C meanwhile waits until the file is in place.
void Replace(FolderHandle& folder, TemporaryHandle& file, const std::string& name)
{
    const std::wstring target = folder.prefix + wideOrFail(name);
    const std::lock_guard<std::mutex> lock(g_publishing);
    if (g_ending)
        throw StepFailure{"the program is being ended"};
    if (!markForDeletion(file.file.get(), false))
        failWith(GetLastError());
    if (!CloseHandle(file.file.release()))
        failWith(GetLastError());
    if (!MoveFileExW(file.path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failWith(GetLastError());
    file.path.clear();
}

// MOVEFILE_WRITE_THROUGH returned only once the move was on disk.
void SyncFolder(FolderHandle&) {}

// A temporary file is marked for deletion from its first moment: the system removes it however
// the program ends, so nothing of an earlier run stays to be found.
std::vector<std::string> RemoveStaleTemporaries(FolderHandle&, long long) { return {}; }

} // namespace steps

} // namespace korva::platform
