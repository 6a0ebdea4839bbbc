// SPDX-License-Identifier: MIT
// A remembered or chosen database path that names no year database file: a folder, a device, a
// FIFO (opening one for reading blocks until a writer comes), a huge file of zeros. Each is a
// clear error naming the path, and none may hang.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "reliability/ReliabilitySupport.h"
#include "support/TempDir.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

// `korva-cli list` with its settings (the remembered path) under config: what it printed, both
// streams, then "status N" (124 when it hung).
std::string listWithSettingsIn(const fs::path& config)
{
    const std::string command = "XDG_CONFIG_HOME='" + config.string() +
                                "' timeout 20 " KORVA_CLI " list --family 1095-C 2>&1; echo \"status $?\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "no pipe";
    std::string output;
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

struct OddPath {
    const char* name;
    std::string path;
    std::string reason;
};

class OddPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkfifo(m_dir.file("fifo.abs").c_str(), 0644), 0);
        fs::create_directory(m_dir.path() / "folder.abs");
        fs::create_symlink("/dev/zero", m_dir.path() / "zero.abs");
        WriteFileBytes(m_dir.file("huge.abs"), "");
        fs::resize_file(m_dir.file("huge.abs"), 3ull << 30); // sparse: 3 GB of zeros, no disk used
    }

    std::vector<OddPath> cases() const
    {
        return {
            {"device", "/dev/zero", "/dev/zero: not a regular file"},
            {"link to a device", m_dir.file("zero.abs"), m_dir.file("zero.abs") + ": not a regular file"},
            {"FIFO", m_dir.file("fifo.abs"), m_dir.file("fifo.abs") + ": not a regular file"},
            {"folder", m_dir.file("folder.abs"), m_dir.file("folder.abs") + ": is a folder, not a database file"},
            {"huge file of zeros", m_dir.file("huge.abs"),
             m_dir.file("huge.abs") + ": file is encrypted or is not a database"},
        };
    }

    TempDir m_dir;
};

TEST_F(OddPaths, ConnectGivesAClearErrorWithoutHanging)
{
    for (const OddPath& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string outcome = InChild(
            [&] {
                YearDatabase db;
                db.setFileName(c.path);
                try {
                    db.connect();
                } catch (const DbError& e) {
                    return std::string(e.what()) + (db.connected() ? " (still connected)" : "");
                }
                return std::string("opened");
            },
            20);
        EXPECT_EQ(outcome, c.reason);
    }
}

// korva-cli takes the path FORMWRIGHT remembers when none is given: exit status 1 and the reason.
TEST_F(OddPaths, RememberedPathGivesAClearErrorFromTheCommandLine)
{
    const fs::path config = m_dir.path() / "config";
    fs::create_directories(config / "FORMWRIGHT");
    for (const OddPath& c : cases()) {
        SCOPED_TRACE(c.name);
        WriteFileBytes((config / "FORMWRIGHT" / "DATABASE.conf").string(), "[General]\nFW2019=" + c.path + "\n");
        const std::string output = listWithSettingsIn(config);
        EXPECT_TRUE(Contains(output, c.reason)) << output;
        EXPECT_TRUE(output.ends_with("status 1\n")) << output << " (124 is a hang)";
    }
}

// The remembered-path settings file itself as a FIFO (opened blocking, it hung both programs at
// start-up), a folder, a device or a huge file: korva-cli says so and ends; nothing is read whole.
TEST_F(OddPaths, SettingsFileThatIsNoSmallRegularFileIsNoRememberedPath)
{
    const fs::path config = m_dir.path() / "config";
    const fs::path settings = config / "FORMWRIGHT" / "DATABASE.conf";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0); }, "is not a regular file"},
        {"folder", [&] { fs::create_directory(settings); }, "is not a regular file"},
        {"device", [&] { fs::create_symlink("/dev/zero", settings); }, "is not a regular file"},
        {"huge file", [&] { fs::create_hard_link(m_dir.file("huge.abs"), settings); },
         "is too large to be a settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        fs::create_directories(config / "FORMWRIGHT");
        c.make();
        const std::string output = listWithSettingsIn(config);
        EXPECT_EQ(output, "korva-cli: no year database given (--database FILE), and the settings file " +
                              settings.string() + " " + c.reason + "\nstatus 1\n")
            << "(status 124 is a hang)";
    }
}

// A year database the user may not read, or one in a folder the user may not enter: the engine
// would say "unable to open database file"; the user is told what to fix. As an unprivileged user
// (root reads everything).
TEST_F(OddPaths, AnUnreadableDatabaseSaysPermissionDenied)
{
    const fs::path locked = m_dir.path() / "locked";
    fs::create_directory(locked);
    WriteFileBytes((locked / "FW2019.abs").string(), std::string(4096, 'Z'));
    WriteFileBytes(m_dir.file("private.abs"), std::string(4096, 'Z'));
    fs::permissions(m_dir.file("private.abs"), fs::perms::none);
    fs::permissions(locked, fs::perms::none);
    fs::permissions(m_dir.path(), fs::perms(0755));
    for (const std::string& path : {m_dir.file("private.abs"), (locked / "FW2019.abs").string()}) {
        const std::string outcome = InChild([&] {
            BecomeNobody();
            YearDatabase db;
            db.setFileName(path);
            try {
                db.connect();
            } catch (const DbError& e) {
                return std::string(e.what());
            }
            return std::string("opened");
        });
        EXPECT_EQ(outcome, path + ": permission denied");
    }
    fs::permissions(locked, fs::perms::owner_all);
}

} // namespace
} // namespace korva::test
