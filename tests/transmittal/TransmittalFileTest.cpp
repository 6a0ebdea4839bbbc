// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"
#include "transmittal/TransmittalFile.h"
#include "util/Errors.h"

using namespace korva;
using korva::test::ReadFileBytes;
using korva::test::TempDir;
using korva::test::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs the save in a forked child, so that a lowered limit or a changed user stays there.
// Returns "saved" or the error's text.
std::string saveInChild(const std::function<void()>& setUp, const std::string& folderText, const Lines& lines)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string result = "saved";
        try {
            setUp();
            Lines copy = lines;
            SaveTransmittalFile(folderText, "100", "1095C", copy);
        } catch (const std::exception& e) {
            result = e.what();
        }
        [[maybe_unused]] auto n = write(pipeFds[1], result.data(), result.size());
        _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

class SaveTransmittal : public ::testing::Test {
protected:
    TempDir dir;
    std::string folder() const { return FolderText(dir.path().string()); }
    std::string target() const { return dir.file("100_2019_1095C_DC.txt"); }
};

} // namespace

TEST(TransmittalNames, FileNameAndFolderText)
{
    EXPECT_EQ(TransmittalFileName("100", "1095C"), "100_2019_1095C_DC.txt");
    EXPECT_EQ(TransmittalFileName("ACME 7", "1095B"), "ACME 7_2019_1095B_DC.txt");
    EXPECT_EQ(FolderText("/srv/air"), "/srv/air/");
    EXPECT_EQ(FolderText("/srv/air/"), "/srv/air/");
    EXPECT_EQ(FolderText("/"), "/");
    EXPECT_THROW(FolderText(""), KorvaError);
}

TEST_F(SaveTransmittal, WritesTheBytesHeldWithCrLfAfterEveryLine)
{
    struct Case {
        const char* name;
        Lines lines;
        std::string bytes;
    };
    const Case cases[] = {
        {"one T line", {"T|2019|"}, "T|2019|\r\n"},
        {"bytes above 127 untouched", {"T|CAF\xC9 \x80|", "I|1|\xFF\xFE|"}, "T|CAF\xC9 \x80|\r\nI|1|\xFF\xFE|\r\n"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(target(), std::string(5000, 'x')); // an older, longer file is replaced whole
        Lines lines = c.lines;
        EXPECT_EQ(SaveTransmittalFile(folder(), "100", "1095C", lines), target()) << c.name;
        EXPECT_EQ(ReadFileBytes(target()), c.bytes) << c.name;
        EXPECT_TRUE(lines.empty()) << c.name;
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"100_2019_1095C_DC.txt"}) << c.name;
    }
}

TEST_F(SaveTransmittal, MissingFolderNamesThePathAndKeepsTheLines)
{
    const std::string missing = dir.file("gone") + "/";
    Lines lines{"T|2019|"};
    try {
        SaveTransmittalFile(missing, "100", "1095C", lines);
        FAIL() << "saved into a missing folder";
    } catch (const KorvaError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write " + missing + "100_2019_1095C_DC.txt: No such file or directory");
    }
    EXPECT_EQ(lines, Lines{"T|2019|"});
}

// A separator would lead the file into another folder, a NUL would cut the path short, and a
// Windows-1252 byte that the file-name encoding cannot carry would give the file another name.
TEST_F(SaveTransmittal, RefusesClientIdsThatWouldMisplaceTheFile)
{
    fs::create_directory(dir.path() / "out");
    for (const std::string& id : std::vector<std::string>{"../100", "a/b", "a\\b", std::string("a\0b", 3), "CAF\xC9"}) {
        Lines lines{"T|2019|"};
        EXPECT_THROW(SaveTransmittalFile(FolderText((dir.path() / "out").string()), id, "1095C", lines), KorvaError);
        EXPECT_EQ(lines.size(), 1u);
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out"});
    EXPECT_TRUE(namesIn(dir.path() / "out").empty());
}

// The longest id whose file name the system keeps is written (its temporary file's name is no
// longer); one byte more is refused by name, before anything is written, and the pre-filing check
// reports the same reason.
TEST_F(SaveTransmittal, TheLongestIdIsWrittenAndOneByteMoreIsRefused)
{
    const std::string longest(237, 'L'); // + "_2019_1095C_DC.txt": 255 bytes
    EXPECT_EQ(ClientIdRefusal(longest, "1095C"), "");
    Lines lines{"T|2019|"};
    const std::string path = SaveTransmittalFile(folder(), longest, "1095C", lines);
    EXPECT_EQ(ReadFileBytes(path), "T|2019|\r\n");
    EXPECT_EQ(ClientIdRefusal(longest + "L", "1095C"),
              "its id is not a valid file name (the name is longer than the 255 bytes a file name may have)");
}

// A file the user may write, in a folder the user may not: an in-place overwrite would succeed,
// an atomic save must fail and leave the old file as it was.
TEST_F(SaveTransmittal, ReadOnlyFolderKeepsTheOldFile)
{
    const fs::path readOnly = dir.path() / "ro";
    fs::create_directory(readOnly);
    const std::string old = "T|OLD|\r\n";
    const std::string path = (readOnly / "100_2019_1095C_DC.txt").string();
    WriteFileBytes(path, old);
    fs::permissions(path, fs::perms(0666));
    fs::permissions(readOnly, fs::perms(0555));
    fs::permissions(dir.path(), fs::perms(0755));

    // Root ignores folder permissions: the save runs as the unprivileged user "nobody".
    const auto dropRoot = [] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            throw std::runtime_error("cannot drop root");
    };
    const std::string result = saveInChild(dropRoot, FolderText(readOnly.string()), Lines{"T|NEW|"});
    fs::permissions(readOnly, fs::perms(0755));

    EXPECT_EQ(result, "Cannot write " + path + ": Permission denied");
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(namesIn(readOnly), std::set<std::string>{"100_2019_1095C_DC.txt"});
}

// A short write (disk full, file size limit) must not publish the first part of the file.
TEST_F(SaveTransmittal, FullDiskKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string old = "T|OLD|\r\n";
    WriteFileBytes(target(), old);
    const auto limitFileSize = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            throw std::runtime_error("cannot limit the file size");
    };
    const Lines lines(1000, std::string(30, 'A'));
    const std::string result = saveInChild(limitFileSize, folder(), lines);

    EXPECT_EQ(result, "Cannot write " + target() + ": File too large");
    EXPECT_EQ(ReadFileBytes(target()), old);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"100_2019_1095C_DC.txt"});
    // The same lines save whole where there is room.
    EXPECT_EQ(saveInChild([] {}, folder(), lines), "saved");
    EXPECT_EQ(ReadFileBytes(target()).size(), 32000u);
}

// A name in the folder that is a link must not send the transmittal (with its SSNs) to where the
// link points; nor may a folder, FIFO, device or socket at the name be written to. The run stops
// before anything is written, and the message says what stands there and what to do.
TEST_F(SaveTransmittal, ATargetThatIsNotARegularFileIsRefusedBeforeAnythingIsWritten)
{
    const fs::path out = dir.path() / "out";
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(out);
    fs::create_directories(elsewhere);
    const std::string theirs = (elsewhere / "theirs.txt").string();
    const std::string path = (out / "100_2019_1095C_DC.txt").string();
    struct Case {
        const char* kind;
        std::function<void()> make;
    };
    std::vector<Case> cases = {
        {"a symbolic link", [&] { fs::create_symlink(theirs, path); }},
        {"a symbolic link", [&] { fs::create_symlink((elsewhere / "new.txt").string(), path); }}, // dangling
        {"a folder", [&] { fs::create_directory(path); }},
        {"a FIFO (named pipe)", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a socket", [&] { ASSERT_EQ(mknod(path.c_str(), S_IFSOCK | 0600, 0), 0); }},
    };
    if (geteuid() == 0) // a node like /dev/null: only root may make one
        cases.push_back({"a device", [&] { ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(path);
        WriteFileBytes(theirs, "theirs");
        c.make();
        Lines lines{"T|2019|"};
        try {
            SaveTransmittalFile(FolderText(out.string()), "100", "1095C", lines);
            ADD_FAILURE() << "saved";
        } catch (const KorvaError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write " + path + ": it is " + c.kind + "; remove it or choose another folder");
        }
        EXPECT_EQ(ReadFileBytes(theirs), "theirs");
        EXPECT_EQ(namesIn(elsewhere), std::set<std::string>{"theirs.txt"});
        EXPECT_EQ(namesIn(out), std::set<std::string>{"100_2019_1095C_DC.txt"});
        EXPECT_EQ(lines.size(), 1u);
    }
}
