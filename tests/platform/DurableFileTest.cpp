// SPDX-License-Identifier: MIT
// The durable save: modes, hard links, the fallback to a named temporary file, interruptions and
// the syncs, on real files (the target-kind refusals are tested through the transmittal save).

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "support/Child.h"
#include "support/SyscallFault.h"
#include "support/TempDir.h"
#include "util/Errors.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;
using platform::DurableFile;

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct stat statOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

void save(const std::string& folder, const std::string& name, const std::string& bytes)
{
    DurableFile file(folder, name);
    file.append(bytes);
    file.commit();
}

class DurableSave : public ::testing::Test {
protected:
    TempDir dir;
    std::string folder() const { return dir.path().string(); }
    std::string target() const { return dir.file("T.txt"); }
};

TEST_F(DurableSave, StreamsPiecesIntoOneFileAndShowsThePathInsideTheFolder)
{
    DurableFile file(folder() + "/", "T.txt");
    EXPECT_EQ(file.path(), target());
    std::string expected;
    for (int i = 0; i < 20000; ++i) { // more than one buffered piece
        const std::string line = "I|" + std::to_string(i) + "|\r\n";
        file.append(line);
        expected += line;
    }
    file.append(std::string(300 * 1024, 'Z')); // a piece larger than the buffer goes straight out
    expected += std::string(300 * 1024, 'Z');
    EXPECT_FALSE(fs::exists(target())); // nothing under the name before the commit
    file.commit();
    EXPECT_EQ(ReadFileBytes(target()), expected);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
}

TEST_F(DurableSave, WithoutCommitTheOldFileStaysAndNothingIsLeft)
{
    WriteFileBytes(target(), "old");
    {
        DurableFile file(folder(), "T.txt");
        file.append("new");
    }
    DurableFile aborted(folder(), "T.txt");
    aborted.append("new");
    aborted.abort();
    aborted.abort();
    EXPECT_EQ(ReadFileBytes(target()), "old");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
}

// Files with SSNs are their owner's alone: 0600 whatever the umask; a replaced file keeps the mode
// (and owner and group) it was given.
TEST_F(DurableSave, NewFilesAreOwnerOnlyAndReplacedFilesKeepTheirModeAndOwner)
{
    for (const mode_t umaskValue : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        fs::remove(target());
        const mode_t previous = ::umask(umaskValue);
        save(folder(), "T.txt", "new");
        ::umask(previous);
        EXPECT_EQ(statOf(target()).st_mode & 07777, 0600u) << "umask " << umaskValue;
    }
    ::chmod(target().c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target().c_str(), 65534, 65534), 0);
    }
    save(folder(), "T.txt", "newer");
    const struct stat replaced = statOf(target());
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(replaced.st_uid, 65534u);
        EXPECT_EQ(replaced.st_gid, 65534u);
    }
    EXPECT_EQ(ReadFileBytes(target()), "newer");
}

// The name is replaced by a new file: the other name of a hard link keeps the old content.
TEST_F(DurableSave, AHardLinkedFileIsReplacedAndItsOtherNameKeepsTheOldContent)
{
    const std::string other = dir.file("elsewhere.txt");
    WriteFileBytes(other, "theirs");
    fs::create_hard_link(other, target());
    save(folder(), "T.txt", "ours");
    EXPECT_EQ(ReadFileBytes(target()), "ours");
    EXPECT_EQ(ReadFileBytes(other), "theirs");
    EXPECT_EQ(statOf(target()).st_nlink, 1u);
}

// A link planted at the name after the check replaces nothing outside the folder: the file is
// renamed over the link itself.
TEST_F(DurableSave, ALinkPlantedAfterTheCheckIsReplacedNotFollowed)
{
    const std::string outside = dir.file("outside.txt");
    fs::create_directory(dir.path() / "out");
    WriteFileBytes(outside, "theirs");
    DurableFile file((dir.path() / "out").string(), "T.txt");
    file.append("ours");
    fs::create_symlink(outside, dir.path() / "out" / "T.txt");
    file.commit();
    EXPECT_EQ(ReadFileBytes(outside), "theirs");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "out" / "T.txt"));
    EXPECT_EQ(ReadFileBytes((dir.path() / "out" / "T.txt").string()), "ours");
}

// FAT, FUSE and network file systems have no unnamed temporary files: the save then works through
// a named one, with the same guarantees.
TEST_F(DurableSave, WithoutUnnamedTemporaryFilesTheNamedFallbackSavesAndCleansUp)
{
    WriteFileBytes(target(), "old");
    const ChildOutcome outcome = RunInChild([&] {
        RefuseUnnamedTemporaryFiles();
        DurableFile file(folder(), "T.txt");
        file.append("new");
        const std::size_t during = namesIn(dir.path()).size();
        file.commit();
        DurableFile dropped(folder(), "U.txt");
        dropped.append("never");
        return std::to_string(during);
    });
    EXPECT_EQ(outcome.text, "2"); // the named temporary file beside the old one
    EXPECT_EQ(ReadFileBytes(target()), "new");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
}

// An interrupted run (Ctrl+C, kill, a closed terminal) removes the named temporary file and then
// ends with the signal's usual status; the old file stays.
TEST_F(DurableSave, AnInterruptRemovesTheNamedTemporaryFileAndEndsWithTheSignal)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        WriteFileBytes(target(), "old");
        const ChildOutcome outcome = RunInChild([&] {
            RefuseUnnamedTemporaryFiles();
            DurableFile file(folder(), "T.txt");
            file.append(std::string(1 << 20, 'n'));
            if (namesIn(dir.path()).size() != 2)
                return std::string("no named temporary file");
            ::raise(sig);
            return std::string("survived the signal");
        });
        EXPECT_EQ(outcome.text, "");
        EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == sig) << outcome.status;
        EXPECT_EQ(ReadFileBytes(target()), "old");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
    }
}

// Success is reported only once the data and the folder entry are on disk: a failing sync of
// either is a failed save (the folder is synced with fsync, the file's data with fdatasync).
TEST_F(DurableSave, AFailedSyncOfTheFileOrTheFolderIsAFailedSave)
{
    struct Case {
        const char* name;
        long call;
        bool oldFileKept;
    };
    const Case cases[] = {{"file data", SYS_fdatasync, true}, {"folder", SYS_fsync, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(target(), "old");
        const ChildOutcome outcome = RunInChild([&] {
            FailSystemCall(static_cast<int>(c.call), EIO);
            save(folder(), "T.txt", "new");
            return std::string("saved");
        });
        EXPECT_NE(outcome.text.find("Cannot write " + target() + ": "), std::string::npos) << outcome.text;
        EXPECT_NE(outcome.text.find("Input/output error"), std::string::npos) << outcome.text;
        EXPECT_EQ(ReadFileBytes(target()), c.oldFileKept ? "old" : "new");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
    }
}

} // namespace
} // namespace korva::test
