// SPDX-License-Identifier: MIT
#pragma once

// The steps of the durable save that differ between systems. DurableFile.cpp owns the save itself
// (the checks, the buffering, the temporary names and the order of the commit) and calls only
// these; posix/SaveSteps.cpp and windows/SaveSteps.cpp implement them. Internal to src/platform.
//
// Every step that fails throws StepFailure with the system's reason; the save turns it into
// "Cannot write <path>: <reason>". The two handles free what they hold on every path: a
// temporary file that was not put in place is closed and removed when its handle goes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace korva::platform::steps {

struct StepFailure {
    std::string reason;
};

// The chosen folder, held open (one system handle per platform).
struct FolderHandle;
struct FolderRelease {
    void operator()(FolderHandle* folder) const noexcept;
};
using FolderPtr = std::unique_ptr<FolderHandle, FolderRelease>;

// The temporary file being written in the folder; closed and removed unless put in place.
struct TemporaryHandle;
struct TemporaryRelease {
    void operator()(TemporaryHandle* file) const noexcept;
};
using TemporaryPtr = std::unique_ptr<TemporaryHandle, TemporaryRelease>;

// What stands at the target name now. Only a regular file (or nothing) may be replaced.
struct Target {
    std::optional<FileIdentity> existing; // the regular file there, if any
    std::string refusal;                  // why what stands there must not be replaced ("it is a folder")
    // POSIX only: the old file's permission bits and group, and whether the running user owns it.
    unsigned mode = 0;
    unsigned long long group = 0;
    bool ownedByUser = false;
};

// Prepares the process for saving once (POSIX: a file past the size limit becomes an error
// instead of ending the program).
void PrepareProcess();

// Opens the folder for creating files in it: for search only where listing it is not allowed.
FolderPtr OpenFolder(const std::string& folder);

// What stands at `name` in the folder, no link followed.
Target InspectTarget(FolderHandle& folder, const std::string& name);

// A temporary file in the folder that has no name at all, so that nothing of it can stay behind;
// nothing where the file system cannot make one.
TemporaryPtr OpenUnnamed(FolderHandle& folder);

// A new temporary file under `name` in the folder; nothing when that name is taken.
TemporaryPtr OpenNamed(FolderHandle& folder, const std::string& name);

// Gives an unnamed temporary file the name `name` in the folder; false when that name is taken.
// A named file keeps its name and returns true.
bool NameTemporary(FolderHandle& folder, TemporaryHandle& file, const std::string& name);

// Sets the access of the new file: its owner's alone, plus (POSIX) the group bits of an old file
// the running user owns.
void SetAccess(TemporaryHandle& file, const Target& old);

// Writes all the bytes (a short write is an error) and syncs the written data.
void Write(TemporaryHandle& file, std::string_view bytes);
void Sync(TemporaryHandle& file);

// Closes the file and moves it over `name` in the folder; the handle then holds nothing.
void Replace(FolderHandle& folder, TemporaryHandle& file, const std::string& name);

// Syncs the folder's entries (nothing where the file system offers no way to).
void SyncFolder(FolderHandle& folder);

// Removes, in the folder, each file that an earlier run of ours left behind: a name made by
// IsTemporaryName, a regular file of the running user, last changed before `since` (seconds of
// the system clock) and held by no running save. Returns the names removed.
std::vector<std::string> RemoveStaleTemporaries(FolderHandle& folder, long long since);

// The names of our temporary files: "." + "korva-" + six letters or digits + ".tmp".
std::string TemporaryName();
bool IsTemporaryName(std::string_view name);

} // namespace korva::platform::steps
