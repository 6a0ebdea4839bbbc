// SPDX-License-Identifier: MIT
// A remembered or chosen database path that names no year database file: a folder, a device, a
// FIFO (opening one for reading blocks until a writer comes), a huge file of zeros. Each is a
// clear error naming the path, and none may hang.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "reliability/ReliabilitySupport.h"
#include "support/TempDir.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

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
        const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' timeout 20 " KORVA_CLI
                                    " list --family 1095-C 2>&1; echo \"status $?\"";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
        EXPECT_TRUE(Contains(output, c.reason)) << output;
        EXPECT_TRUE(output.ends_with("status 1\n")) << output << " (124 is a hang)";
    }
}

} // namespace
} // namespace korva::test
