// SPDX-License-Identifier: MIT
// The run under faults of the target folder and the disk: a clear error naming the path and the
// reason, the files of earlier clients intact, no partial file, an older file of the same name
// intact, and the year database's bytes unchanged.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/Platform.h"
#include "reliability/ReliabilitySupport.h"
#include "support/Fixture.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kClients{"A1", "A2", "A3"};
const std::string kOldFile = "T|OLD|\r\n";

class RunFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<FixtureDb>();
        // A1 and A3 are small; A2's file (about 70 KB) is the one a full disk cuts short.
        WriteClients(*s_db, {{"A1", 3}, {"A2", 300}, {"A3", 2}});
        // The folder faults run as "nobody": the database must be readable by that user.
        fs::permissions(s_db->dir().path(), fs::perms(0755));
        fs::permissions(s_db->path(), fs::perms(0644));
        s_dbBytes = ReadFileBytes(s_db->path());

        TempDir reference;
        RecordingHost host;
        const std::string outcome =
            RunClients(s_db->path(), kClients, Family::C1095, FolderText(reference.path().string()), host);
        ASSERT_EQ(outcome, "ok");
        for (const std::string& id : kClients)
            s_reference[id] = ReadFileBytes(reference.file(FileOf(id)));
    }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override { fs::permissions(m_out.path(), fs::perms(0755)); }
    void TearDown() override
    {
        EXPECT_EQ(ReadFileBytes(s_db->path()), s_dbBytes) << "the year database was changed";
        EXPECT_FALSE(fs::exists(s_db->path() + "-journal"));
    }

    static std::unique_ptr<FixtureDb> s_db;
    static std::string s_dbBytes;
    static std::map<std::string, std::string> s_reference;
    TempDir m_out;
};

std::unique_ptr<FixtureDb> RunFaults::s_db;
std::string RunFaults::s_dbBytes;
std::map<std::string, std::string> RunFaults::s_reference;

struct FolderFault {
    const char* name;
    std::string folder;                                           // below the test's output folder
    std::function<void(const fs::path& folder)> prepare;          // in the test, before the run
    std::function<void(RecordingHost&, const fs::path&)> inChild; // in the child, before the run
    std::string failingId;
    std::string reason;
    std::vector<std::string> written; // clients whose files must be there, byte for byte
};

void withOldFile(const fs::path& folder, const std::string& id)
{
    fs::create_directories(folder);
    WriteFileBytes((folder / FileOf(id)).string(), kOldFile);
    fs::permissions(folder / FileOf(id), fs::perms(0666));
}

void limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

// Each fault in a child process, so that a lowered limit or a changed user stays there.
TEST_F(RunFaults, FolderAndDiskFaultsStopTheRunCleanly)
{
    const FolderFault faults[] = {
        {"missing folder",
         "missing",
         [](const fs::path&) {},
         [](RecordingHost&, const fs::path&) {},
         "A1",
         "No such file or directory",
         {}},
        {"read-only folder",
         "ro",
         [](const fs::path& folder) {
             withOldFile(folder, "A1");
             fs::permissions(folder, fs::perms(0555));
         },
         [](RecordingHost&, const fs::path&) { BecomeNobody(); },
         "A1",
         "Permission denied",
         {}},
        {"folder removed while a message is up",
         "gone",
         [](const fs::path& folder) { fs::create_directory(folder); },
         [](RecordingHost& host, const fs::path& folder) {
             host.onEvent = [folder](const std::string& event) {
                 if (event.starts_with(kSavedEvent))
                     fs::remove_all(folder);
             };
         },
         "A2",
         "No such file or directory",
         {}},
        {"file size limit reached",
         "full",
         [](const fs::path& folder) { withOldFile(folder, "A2"); },
         [](RecordingHost&, const fs::path&) { limitFileSize(rlim_t{32} * 1024); },
         "A2",
         "File too large",
         {"A1"}},
    };
    for (const FolderFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const fs::path folder = m_out.path() / fault.folder;
        fault.prepare(folder);
        const bool hadOldFile = fs::exists(folder / FileOf(fault.failingId));
        const std::string dbPath = s_db->path();
        const std::string outcome = InChild([&] {
            RecordingHost host;
            fault.inChild(host, folder);
            return RunClients(dbPath, kClients, Family::C1095, FolderText(folder.string()), host);
        });
        if (fs::exists(folder))
            fs::permissions(folder, fs::perms(0755));

        const std::string path = FolderText(folder.string()) + FileOf(fault.failingId);
        EXPECT_EQ(outcome, "error: Cannot write " + path + ": " + fault.reason);
        std::vector<std::string> expected;
        for (const std::string& id : fault.written) {
            expected.push_back(FileOf(id));
            EXPECT_EQ(ReadFileBytes((folder / FileOf(id)).string()), s_reference[id]) << id;
        }
        if (hadOldFile) {
            expected.push_back(FileOf(fault.failingId));
            EXPECT_EQ(ReadFileBytes(path), kOldFile) << "an older file of the same name must stay as it was";
        }
        std::sort(expected.begin(), expected.end());
        if (fs::exists(folder)) {
            EXPECT_EQ(TreeEntries(folder), expected) << "no partial or temporary file";
        }
    }
}

// What the host is told of each saved file (korva-cli's size and SHA-256) comes from the bytes as
// they went into it, never from a file reached again by its name: a FIFO put at the name once
// the file is in place (it would block a reader for ever) changes nothing, and the run goes on.
void plantFifoAtTheName(const std::string& path)
{
    fs::rename(path, path + ".moved");
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
}

TEST_F(RunFaults, AFifoPlantedAfterTheRenameChangesNothingTheHostHears)
{
    const fs::path folder = m_out.path() / "fifo";
    fs::create_directory(folder);
    const std::string dbPath = s_db->path();
    const std::string outcome = InChild(
        [&] {
            platform::DurableFile::afterReplaceForTests = plantFifoAtTheName;
            RecordingHost host;
            const std::string run = RunClients(dbPath, kClients, Family::C1095, FolderText(folder.string()), host);
            std::string heard;
            for (std::size_t i = 0; i < host.savedBytes.size(); ++i)
                heard += host.savedBytes[i] == s_reference[kClients[i]] ? "same " : "other ";
            return run + ": " + heard;
        },
        30);
    EXPECT_EQ(outcome, "ok: same same same ");
    for (const std::string& id : kClients)
        EXPECT_EQ(ReadFileBytes((folder / (FileOf(id) + ".moved")).string()), s_reference[id]) << id;
}

// With root, a small tmpfs gives a real "No space left on device" in the middle of a file.
TEST_F(RunFaults, FullFileSystemKeepsEarlierFilesAndTheOldFile)
{
    const fs::path folder = m_out.path() / "tmpfs";
    fs::create_directory(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=48k") != 0)
        GTEST_SKIP() << "a tmpfs can only be mounted by root (the file size limit covers the short write)";
    withOldFile(folder, "A2");
    RecordingHost host;
    const std::string outcome = RunClients(s_db->path(), kClients, Family::C1095, FolderText(folder.string()), host);
    const std::string a1 = ReadFileBytes((folder / FileOf("A1")).string());
    const std::string a2 = ReadFileBytes((folder / FileOf("A2")).string());
    const auto entries = TreeEntries(folder);
    umount(folder.c_str());

    EXPECT_EQ(outcome, "error: Cannot write " + (folder / FileOf("A2")).string() + ": No space left on device");
    EXPECT_EQ(a1, s_reference["A1"]);
    EXPECT_EQ(a2, kOldFile);
    EXPECT_EQ(entries, (std::vector<std::string>{FileOf("A1"), FileOf("A2")}));
}

} // namespace
} // namespace korva::test
