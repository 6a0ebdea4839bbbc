// SPDX-License-Identifier: MIT
// The remembered path: read exactly as written, and never a hang on what stands at the settings
// file's name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>

#include "platform/Platform.h"
#include "support/Child.h"
#include "support/TempDir.h"
#include "util/Errors.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

class RememberedPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        fs::create_directories(home.path() / "FORMWRIGHT");
    }
    std::string settings() const { return (home.path() / "FORMWRIGHT" / "DATABASE.conf").string(); }
    TempDir home;
};

TEST_F(RememberedPath, IsReadExactlyAsWritten)
{
    struct Case {
        const char* name;
        std::string file;
        std::string path;
    };
    const Case cases[] = {
        {"plain", "[General]\nFW2019=/srv/FW2019.abs\n", "/srv/FW2019.abs"},
        {"comma", "[General]\nFW2019=/srv/a,b/FW2019.abs\n", "/srv/a,b/FW2019.abs"},
        {"semicolon", "[General]\nFW2019=/srv/a;b/FW2019.abs\n", "/srv/a;b/FW2019.abs"},
        {"backslash of the path", "[General]\nFW2019=/srv/a\\d\\q:\\/FW2019.abs\n", "/srv/a\\d\\q:\\/FW2019.abs"},
        {"Qt's escapes", "[General]\nFW2019=/srv/a\\\\b\\tc\\x1b\\x41/@x\n", "/srv/a\\b\tc\x1b\x41/@x"},
        {"Qt's doubled @", "[General]\nFW2019=@@home/FW2019.abs\n", "@home/FW2019.abs"},
        {"blanks around the value", "[General]\nFW2019 =  /srv/x y.abs \t\r\n", "/srv/x y.abs"},
        {"quoted with escapes", "[General]\nFW2019=\" /q \\\"x\\\" \\\\y \"\n", " /q \"x\" \\y "},
        {"quoted up to a NUL", "[General]\nFW2019=\"/a.abs\\0tail\"\n", "/a.abs"},
        {"before any section", "FW2019=/top.abs\n[Other]\nFW2019=/other.abs\n", "/top.abs"},
        {"only the general section", "[Other]\nFW2019=/other.abs\n", ""},
        {"comment lines", "; FW2019=/no.abs\n[General]\n# x\nFW2019=/yes.abs\n", "/yes.abs"},
        {"other keys", "[General]\nFW2018=/old.abs\nFW20190=/no.abs\n", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        WriteFileBytes(settings(), c.file);
        const platform::RememberedPath read = platform::ReadRememberedPath();
        EXPECT_EQ(read.path, c.path) << c.name;
        EXPECT_EQ(read.unreadable, "") << c.name;
    }
    fs::remove(settings());
    EXPECT_EQ(platform::ReadRememberedPath().path, "");
    EXPECT_EQ(platform::ReadRememberedPath().unreadable, "");
    EXPECT_EQ(platform::RememberedPathLocation(), settings());
}

// What Qt's own settings writer makes of a path is read back as that path.
TEST_F(RememberedPath, PathsWrittenByQtAreReadBack)
{
    const std::string paths[] = {
        "/srv/FW2019.abs",
        "/srv/a\\b\\\\c/FW2019.abs",
        "@home/FW2019.abs",
        "/srv/a,b;c=d/FW2019.abs",
        " /blanks around/ ",
        "/srv/caf\xc3\xa9/FW2019.abs",
        "/srv/\"q\"/\tx.abs",
        std::string("/srv/\x1b[2J\x7f\x01") + "9/x.abs", // a control byte before a digit
        "/srv/x\\x41\\0/FW2019.abs",
    };
    for (const std::string& path : paths) {
        {
            QSettings qt(QString::fromStdString(settings()), QSettings::IniFormat);
            qt.clear();
            qt.setValue("FW2019", QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
            qt.sync();
            ASSERT_EQ(qt.status(), QSettings::NoError);
        }
        EXPECT_EQ(platform::ReadRememberedPath().path, path) << ReadFileBytes(settings());
    }
}

TEST_F(RememberedPath, AValueThatIsNotOneTextIsAnError)
{
    WriteFileBytes(settings(), "[General]\nFW2019=@Variant(\\0\\0\\0\\x7f)\n");
    EXPECT_THROW(platform::ReadRememberedPath(), KorvaError);
}

// A FIFO at the settings file's name hung both programs at start-up; a device or a huge file would
// be read without end. Each counts as no remembered path, with the reason. The read runs in a child
// with an alarm, so that a hang fails the test instead of stopping the suite.
TEST_F(RememberedPath, AnythingButASmallRegularFileIsNoRememberedPath)
{
    struct Case {
        const char* name;
        void (*make)(const std::string&);
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "is not a regular file"},
        {"device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
        {"huge file", [](const std::string& p) { WriteFileBytes(p, ""), fs::resize_file(p, 1ull << 32); },
         "is too large to be a settings file"},
    };
    for (const Case& c : cases) {
        fs::remove_all(settings());
        c.make(settings());
        const ChildOutcome outcome = RunInChild([] {
            ::alarm(10);
            const platform::RememberedPath read = platform::ReadRememberedPath();
            return read.path + "|" + read.unreadable;
        });
        EXPECT_EQ(outcome.text, "|the settings file " + settings() + " " + c.reason) << c.name;
    }
}

} // namespace
} // namespace korva::test
