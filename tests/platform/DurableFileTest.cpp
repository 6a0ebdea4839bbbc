// SPDX-License-Identifier: MIT
// The durable save: modes, hard links, the fallback to a named temporary file, interruptions and
// the syncs, on real files (the target-kind refusals are tested through the transmittal save).

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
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
    file.append(std::string(std::size_t{300} * 1024, 'Z')); // a piece larger than the buffer goes straight out
    expected += std::string(std::size_t{300} * 1024, 'Z');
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

// Files with SSNs are their writer's alone: 0600 whatever the umask. An old file of the same user
// lends its group bits, nothing more; a file someone else planted at the name lends nothing, and
// the new file belongs to the user who saves.
TEST_F(DurableSave, NewFilesAreTheUsersAloneAndAnOldFileLendsAtMostItsGroupBits)
{
    for (const mode_t umaskValue : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        fs::remove(target());
        const mode_t previous = ::umask(umaskValue);
        save(folder(), "T.txt", "new");
        ::umask(previous);
        EXPECT_EQ(statOf(target()).st_mode & 07777, 0600u) << "umask " << umaskValue;
    }
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        mode_t oldMode;
        bool foreignOwner; // planted by another user (needs root to stage)
        mode_t expected;
    };
    const Case cases[] = {
        {"own, group may read", 0640, false, 0640}, {"own, open to all", 0666, false, 0660},
        {"own, every bit", 07777, false, 0660},     {"own, owner only", 0600, false, 0600},
        {"planted, open to all", 0666, true, 0600}, {"planted, setuid and setgid", 06777, true, 0600},
    };
    for (const Case& c : cases) {
        if (c.foreignOwner && !root)
            continue;
        SCOPED_TRACE(c.name);
        WriteFileBytes(target(), "old");
        if (c.foreignOwner) {
            ASSERT_EQ(::chown(target().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(target().c_str(), c.oldMode), 0);
        save(folder(), "T.txt", "newer");
        const struct stat replaced = statOf(target());
        EXPECT_EQ(replaced.st_mode & 07777, c.expected);
        EXPECT_EQ(replaced.st_uid, ::geteuid());
        EXPECT_EQ(replaced.st_gid, c.foreignOwner ? ::getegid() : statOf(folder()).st_gid);
        EXPECT_EQ(ReadFileBytes(target()), "newer");
    }
}

// FAT and other file systems without modes refuse a mode change (ENOSYS through FUSE, EPERM where
// the mount refuses chmod): the just-created file is saved all the same.
TEST_F(DurableSave, ARefusedModeChangeOfTheNewFileIsNoFailure)
{
    for (const int error : {ENOSYS, EPERM, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        WriteFileBytes(target(), "old");
        const ChildOutcome outcome = RunInChild([&] {
            FailSystemCall(SYS_fchmod, error);
            save(folder(), "T.txt", "new");
            return std::string("saved");
        });
        EXPECT_EQ(outcome.text, "saved");
        EXPECT_EQ(ReadFileBytes(target()), "new");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
    }
}

// The folder of a run is held from its first file to its last: renamed meanwhile, with a link to
// another folder put at its old path, it still receives every file.
TEST_F(DurableSave, AFolderRenamedDuringARunStillReceivesItsFiles)
{
    fs::create_directory(dir.path() / "out");
    fs::create_directory(dir.path() / "elsewhere");
    platform::Folder held((dir.path() / "out").string());
    DurableFile first(held, "A.txt");
    first.append("a");
    first.commit();
    fs::rename(dir.path() / "out", dir.path() / "moved");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "out");
    DurableFile second(held, "B.txt");
    second.append("b");
    second.commit();
    EXPECT_EQ(namesIn(dir.path() / "moved"), (std::set<std::string>{"A.txt", "B.txt"}));
    EXPECT_TRUE(namesIn(dir.path() / "elsewhere").empty());
    EXPECT_EQ(second.path(), dir.file("out/B.txt"));
}

// A file kept off (the open year database) is refused under its own name and under any other
// name that reaches it (a hard link), before anything is written.
TEST_F(DurableSave, AFileKeptOffIsNeverReplaced)
{
    const std::string database = dir.file("FW2019.abs");
    WriteFileBytes(database, "database");
    fs::create_hard_link(database, dir.path() / "100_2019_1095C_DC.txt");
    platform::Folder held(folder());
    held.keepOff(*platform::IdentityOf(database));
    for (const char* name : {"FW2019.abs", "100_2019_1095C_DC.txt"}) {
        SCOPED_TRACE(name);
        try {
            DurableFile file(held, name);
            ADD_FAILURE() << "no refusal";
        } catch (const KorvaError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write " + dir.file(name) +
                                                 ": it is the year database that is open; choose another folder");
        }
    }
    EXPECT_EQ(ReadFileBytes(database), "database");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"FW2019.abs", "100_2019_1095C_DC.txt"}));
}

// A drop folder that its user may write but not list (0300) takes files; a name as long as the
// file system allows is saved, since the temporary file's name is short whatever the target's.
TEST_F(DurableSave, AWriteOnlyFolderAndTheLongestNameAreSaved)
{
    const fs::path drop = dir.path() / "drop";
    fs::create_directory(drop);
    const std::string longest = std::string(251, 'n') + ".txt";
    fs::permissions(dir.path(), fs::perms(0755)); // the other user must reach the folder
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(drop.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(drop.c_str(), 0300), 0);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        const ChildOutcome outcome = RunInChild([&] {
            if (!unnamed)
                RefuseUnnamedTemporaryFiles();
            if (::geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                return std::string("cannot drop root");
            save(drop.string(), "T.txt", "dropped");
            save(drop.string(), longest, "long");
            return std::string("saved");
        });
        EXPECT_EQ(outcome.text, "saved");
    }
    ASSERT_EQ(::chmod(drop.c_str(), 0700), 0);
    EXPECT_EQ(namesIn(drop), (std::set<std::string>{"T.txt", longest}));
    EXPECT_EQ(ReadFileBytes((drop / longest).string()), "long");
}

// Past the file size limit (ulimit -f) the save fails with the system's reason instead of the
// program being ended by SIGXFSZ, and no temporary file is left.
TEST_F(DurableSave, AFileSizeLimitIsAFailedSaveNotAnEndedProgram)
{
    WriteFileBytes(target(), "old");
    const ChildOutcome outcome = RunInChild([&] {
        RefuseUnnamedTemporaryFiles();
        const rlimit limit{8192, 8192};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("cannot limit the file size");
        save(folder(), "T.txt", std::string(1 << 20, 'n'));
        return std::string("saved");
    });
    EXPECT_TRUE(WIFEXITED(outcome.status)) << outcome.status;
    EXPECT_EQ(outcome.text, "Cannot write " + target() + ": File too large");
    EXPECT_EQ(ReadFileBytes(target()), "old");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"T.txt"});
}

// What a run ended by force (SIGKILL, a power cut) left in the folder goes at the next run: only
// our own temporary names, regular files of this user, older than the run and held by no save.
TEST_F(DurableSave, StaleTemporaryFilesOfAnEndedRunAreRemovedAndNothingElse)
{
    const auto plant = [&](const std::string& name, bool old) {
        WriteFileBytes(dir.file(name), "x");
        // An hour before or after now, clear of the second in which the run begins.
        const time_t when = old ? 1000000000 : ::time(nullptr) + 3600;
        const timespec times[2] = {{when, 0}, {when, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    plant(".korva-a1b2c3.tmp", true);                                                    // stale: removed
    plant(".korva-zzzzzz.tmp", true);                                                    // stale: removed
    plant(".korva-new000.tmp", false);                                                   // newer than the run
    plant(".korva-a1b2c.tmp", true);                                                     // not our pattern
    plant(".korva-A1B2C3.tmp", true);                                                    // not our pattern (upper case)
    plant(".T.txt.a1b2c3", true);                                                        // not our pattern
    plant(".korva-held00.tmp", true);                                                    // a running save holds it
    fs::create_symlink(dir.file(".korva-a1b2c3.tmp"), dir.path() / ".korva-link00.tmp"); // not a file
    if (::geteuid() == 0) {
        plant(".korva-other0.tmp", true); // another user's
        ASSERT_EQ(::chown(dir.file(".korva-other0.tmp").c_str(), 65534, 65534), 0);
    }
    const int held = ::open(dir.file(".korva-held00.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::set<std::string> before = namesIn(dir.path());

    platform::Folder folder(this->folder());
    const std::vector<std::string> removed = folder.removeStaleTemporaries();
    ::close(held);

    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
              (std::set<std::string>{dir.file(".korva-a1b2c3.tmp"), dir.file(".korva-zzzzzz.tmp")}));
    before.erase(".korva-a1b2c3.tmp");
    before.erase(".korva-zzzzzz.tmp");
    EXPECT_EQ(namesIn(dir.path()), before);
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

// An interrupted run (Ctrl+C, Ctrl+\\, kill, a closed terminal) removes the named temporary file and then
// ends with the signal's usual status; the old file stays.
TEST_F(DurableSave, AnInterruptRemovesTheNamedTemporaryFileAndEndsWithTheSignal)
{
    for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        WriteFileBytes(target(), "old");
        const ChildOutcome outcome = RunInChild([&] {
            const rlimit noCore{0, 0}; // SIGQUIT would dump a core
            setrlimit(RLIMIT_CORE, &noCore);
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
