// SPDX-License-Identifier: MIT
#pragma once

// Everything KORVA asks of the operating system, behind one small interface: the remembered
// database path, file identity, the durable save, the folder separator, terminal detection and
// signals. src/platform/posix implements it for Linux and other POSIX systems,
// src/platform/windows for Windows. Nothing outside src/platform tests for the platform.
//
// Paths are 8-bit byte strings as the rest of KORVA holds them (on Windows: UTF-8, converted to
// wide names at the system call). Errors are KorvaError with a text a user can act on.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::platform {

// ---- Folders -------------------------------------------------------------------------------

// The separator put between a folder and a file name ('/' on POSIX, '\' on Windows).
char FolderSeparator();

// The folder part of a path: everything up to and including its last '/' on POSIX, its last '\'
// or ':' on Windows ("D:\Apps\2019DATA\FW2019.abs" gives "D:\Apps\2019DATA\", "D:x.abs" gives
// "D:"); empty when there is none.
std::string FolderPart(std::string_view path);

// The path as std::filesystem and the file streams take it: the bytes as they are on POSIX, read as
// UTF-8 on Windows (where a narrow std::string would go through the ANSI code page).
std::filesystem::path FileSystemPath(const std::string& path);

// Why `name` cannot be the name of a file in a folder on this system, or empty when it can: not
// a plain name, a NUL byte, bytes the system's file names cannot carry (POSIX: other than UTF-8),
// a name Windows would read as a device or change on the way. DurableFile refuses a name for
// exactly these reasons, before anything is written.
std::string FileNameFault(std::string_view name);

// ---- Arguments -----------------------------------------------------------------------------

// The program's arguments after its name, as bytes: on POSIX argv as given, on Windows the UTF-16
// command line in UTF-8 (argv there is in the ANSI code page, which cannot carry every name).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// ---- Cryptography ------------------------------------------------------------------------

// PBKDF2 with HMAC-SHA1 of the password over the salt: `length` raw bytes, or nothing when the
// system's cryptography fails. POSIX: OpenSSL's libcrypto (which the engine itself uses on
// Debian); Windows: CNG.
std::optional<std::string> Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int rounds,
                                          std::size_t length);

// ---- The path FORMWRIGHT remembers ---------------------------------------------------------

struct RememberedPath {
    std::string path;       // the remembered year database path up to its first NUL; empty when none
    std::string unreadable; // why the settings could not be read (not a regular file, too large,
                            // ...): then path is empty and a host may say so. Empty otherwise.
};

// Reads value "FW2019" of FORMWRIGHT\DATABASE for the current user (POSIX: key FW2019 in the
// [General] section of $XDG_CONFIG_HOME/FORMWRIGHT/DATABASE.conf; Windows: the registry under
// HKEY_CURRENT_USER). Never blocks, never creates or writes anything. Throws KorvaError when the
// value exists but is not a single text.
RememberedPath ReadRememberedPath();

// Where the remembered path is read from, for messages ("/home/u/.config/FORMWRIGHT/DATABASE.conf",
// "HKEY_CURRENT_USER\FORMWRIGHT\DATABASE").
std::string RememberedPathLocation();

// ---- File identity -------------------------------------------------------------------------

// What tells one file from another on this machine, whatever name reaches it.
struct FileIdentity {
    std::uint64_t volume = 0; // device (POSIX) or volume serial number (Windows)
    std::uint64_t file = 0;   // inode (POSIX) or file index (Windows)
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at path (links followed), or nothing when it cannot be reached.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// ---- Terminal and signals ------------------------------------------------------------------

// True when the standard error stream is a terminal (progress may then redraw one line).
bool StandardErrorIsTerminal();

// A reader that went away (korva-cli list | head -1) becomes a write error like any other instead
// of killing the program. No-op where no such signal exists.
void IgnoreBrokenPipe();

// Standard output and standard error carry the bytes as written: no line-end translation (Windows
// would otherwise turn each LF into CR LF, and a CSV row's CR LF into CR CR LF). Where they are a
// Windows console, its output code page is UTF-8 until the program ends, then the one it had.
// Call once at the start of a command-line program, before anything is written.
void UseStandardStreamsAsBytes();

// ---- The durable save ----------------------------------------------------------------------

// The chosen folder of a run, opened at its first use and held open until the Folder goes: every
// file of the run is made relative to that one handle, so that a folder renamed, or replaced by a
// link, while the run goes on changes nothing about where the files go. Opened for search only
// where the folder may be written but not listed.
class Folder {
public:
    explicit Folder(const std::string& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const;

    // A file that no save into this folder may replace, under any name (the open year database).
    void keepOff(const FileIdentity& file);

    // Removes the temporary files that an earlier run, ended by force (SIGKILL, a power cut), left
    // in the folder: only names of our own pattern, regular files of the running user, older than
    // this Folder and held by no running save. Returns their full paths; nothing when the folder
    // cannot be opened or listed (the first save then says why).
    std::vector<std::string> removeStaleTemporaries();

    class Impl;

private:
    friend class DurableFile;
    std::unique_ptr<Impl> m_impl;
};

// One file saved durably and atomically under `name` in a folder, written as a stream:
//
//     DurableFile file(folder, name);   // checks the target, opens a temporary file in folder
//     file.append(bytes); ...           // any number of pieces
//     file.commit();                    // the new file replaces the old name, durably
//
// Guarantees:
// - Everything happens inside the folder, through the handle it was opened with: the temporary
//   file is created there and renamed over `name` relative to it, so a link planted at `name` is
//   replaced, never followed. A `name` that exists as anything but a regular file (symbolic
//   link, folder, FIFO, device, socket), or is a file kept off (Folder::keepOff), is refused by
//   the constructor, before anything is written.
// - The new file belongs to the running user, readable and writable by that user only, whatever
//   the umask; where it replaces a file the same user owns, that file's group and group bits
//   carry over (never a bit for others, nor setuid, setgid or sticky). On a file system without
//   modes (FAT) a refused mode change of the just-created file is no failure.
// - A hard-linked file is replaced by a new file: its other names keep the old content.
// - commit() checks every write, syncs the file's data once, renames it over `name` and syncs the
//   folder: when it returns, the file survives a power cut. Any failure throws KorvaError
//   ("Cannot write <path>: <reason>"), removes the temporary file and leaves the old file intact.
// - Without commit() (an exception, abort(), destruction) the temporary file is removed and the old
//   file stays as it was. SIGINT, SIGQUIT, SIGTERM and SIGHUP remove a named temporary file before
//   the program ends with the signal's usual status; a file past the size limit (SIGXFSZ) is a
//   failed write ("File too large").
class DurableFile {
public:
    // `folder` is the chosen folder (with or without a final separator), opened for this file
    // alone; `name` a plain file name.
    DurableFile(const std::string& folder, const std::string& name);
    // The same in a folder held for a whole run.
    DurableFile(Folder& folder, const std::string& name);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // The full path of the file inside the folder: folder, separator, name.
    const std::string& path() const;

    // Appends bytes (buffered; written in large pieces).
    void append(std::string_view bytes);

    // Publishes the file (see above). May be called once; afterwards only path() is of use.
    void commit();

    // Drops the temporary file; the old file stays. Safe to call more than once.
    void abort() noexcept;

    // Test hook: called once the file is in place, before the folder is synced (a test plants a
    // FIFO or a link at the name there). Empty outside the tests.
    static void (*afterReplaceForTests)(const std::string& path);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace korva::platform
