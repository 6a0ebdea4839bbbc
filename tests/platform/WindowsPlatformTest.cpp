// SPDX-License-Identifier: MIT
// The Windows side of the platform layer, run under Wine: the durable save through the wide API,
// its refusals, what an abandoned save leaves, and file identity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <windows.h>

#include <aclapi.h>

#include "platform/Platform.h"
#include "support/TempDir.h"
#include "util/Errors.h"

using namespace korva;
using korva::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 bytes in KORVA; the tests reach the files through the wide API as well.
fs::path native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string save(const std::string& folder, const std::string& name, const std::string& bytes)
{
    platform::DurableFile file(folder, name);
    file.append(bytes);
    file.commit();
    return file.path();
}

const std::string kBytes = std::string("T|2019|J\xC9R\xD4ME \x80|\r\nI|1|\t\"x\"|\r\n\0|\n\r", 32);

} // namespace

// The bytes go out exactly as given (CR LF kept, no text-mode translation, bytes above 127 and NUL
// untouched), in folders whose names the ANSI code page cannot carry, and replace an older file.
TEST(WindowsDurableFile, WritesTheExactBytesUnderAnyFolderName)
{
    TempDir dir;
    for (const std::string& folderName :
         std::vector<std::string>{"plain", "Jos\xC3\xA9", "\xC5\x81ukasz", "\xE5\x8F\xB0\xE5\x8C\x97"}) {
        const fs::path folder = dir.path() / native(folderName);
        fs::create_directory(folder);
        const std::string folderText = utf8(folder) + "\\";
        EXPECT_EQ(save(folderText, "100_2019_1095C_DC.txt", "old"), folderText + "100_2019_1095C_DC.txt");
        EXPECT_EQ(save(utf8(folder), "100_2019_1095C_DC.txt", kBytes), folderText + "100_2019_1095C_DC.txt");
        EXPECT_EQ(readBytes(folder / "100_2019_1095C_DC.txt"), kBytes) << folderName;
        EXPECT_EQ(names(folder), std::vector<std::string>{"100_2019_1095C_DC.txt"}) << "no temporary file left";
    }
}

// A big file goes out in pieces; every piece is written in full.
TEST(WindowsDurableFile, StreamsLargeFilesInPieces)
{
    TempDir dir;
    std::string expected;
    platform::DurableFile file(utf8(dir.path()), "big.txt");
    for (int i = 0; i < 40000; ++i) {
        const std::string line =
            "I|" + std::to_string(i) + "|" + std::string(static_cast<std::size_t>(i % 97), 'x') + "|\r\n";
        file.append(line);
        expected += line;
    }
    const std::string piece(std::size_t{600} * 1024, 'y'); // larger than the buffer: it goes straight out
    file.append(piece);
    expected += piece;
    file.commit();
    EXPECT_EQ(readBytes(dir.path() / "big.txt"), expected);
}

// Names that Windows would turn into a device, a stream or another name, and targets that are not
// regular files: refused before anything is written, with the full path in the message.
TEST(WindowsDurableFile, RefusesNamesAndTargetsItCannotKeep)
{
    TempDir dir;
    const std::string folder = utf8(dir.path());
    fs::create_directory(dir.path() / "sub_2019_1095C_DC.txt");
    for (const std::string& name :
         std::vector<std::string>{"a:b_2019_1095C_DC.txt", "CON", "nul.txt", "COM1.txt", "lpt9", "x.", "x ", "a|b.txt",
                                  "a?.txt", "a*.txt", "a<b>.txt", "a\"b.txt", "a\x01.txt", "sub_2019_1095C_DC.txt"}) {
        try {
            save(folder, name, "bytes");
            ADD_FAILURE() << "saved under " << name;
        } catch (const KorvaError& e) {
            std::string expected = "Cannot write ";
            expected.append(folder).append("\\").append(name).append(": ");
            EXPECT_TRUE(std::string_view(e.what()).starts_with(expected)) << e.what();
        }
    }
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"sub_2019_1095C_DC.txt"});
    EXPECT_THROW(save(folder + "\\missing", "x.txt", "bytes"), KorvaError);
}

// A link (reparse point) at the name would lead the file elsewhere: it is refused and left as it is.
TEST(WindowsDurableFile, RefusesALinkAtTheName)
{
    TempDir dir;
    writeBytes(dir.path() / "elsewhere.txt", "theirs");
    const fs::path link = dir.path() / "100_2019_1095C_DC.txt";
    if (!CreateSymbolicLinkW(link.c_str(), (dir.path() / "elsewhere.txt").c_str(), 0))
        GTEST_SKIP() << "this system makes no symbolic links";
    // Wine 8 reports success for CreateSymbolicLinkW without making a link.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "this system makes no links that show as reparse points";
    EXPECT_THROW(save(utf8(dir.path()), "100_2019_1095C_DC.txt", "ours"), KorvaError);
    EXPECT_EQ(readBytes(dir.path() / "elsewhere.txt"), "theirs");
}

// Without commit the old file stays and no temporary file remains: on an error (destruction) and
// when the process ends in the middle of a save (Ctrl+C, a closed console, a killed program).
TEST(WindowsDurableFile, AnAbandonedSaveLeavesTheOldFileAndNoTemporary)
{
    TempDir dir;
    const std::string folder = utf8(dir.path());
    save(folder, "100_2019_1095C_DC.txt", "old");
    {
        platform::DurableFile file(folder, "100_2019_1095C_DC.txt");
        file.append(kBytes);
    }
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"100_2019_1095C_DC.txt"});
    EXPECT_EXIT(
        {
            platform::DurableFile file(folder, "100_2019_1095C_DC.txt");
            file.append(std::string(1 << 20, 'x'));
            ExitProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            platform::DurableFile file(folder, "100_2019_1095C_DC.txt");
            file.append(std::string(1 << 20, 'x'));
            TerminateProcess(GetCurrentProcess(), 4);
        },
        ::testing::ExitedWithCode(4), "");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"100_2019_1095C_DC.txt"});
    EXPECT_EQ(readBytes(dir.path() / "100_2019_1095C_DC.txt"), "old");
}

// One folder held for a run: the longest name a file system keeps is saved (the temporary file's
// name is short whatever the target's), and a file kept off (the open year database) is refused
// under any name that reaches it, before anything is written.
TEST(WindowsDurableFile, HeldFolderSavesTheLongestNameAndNeverReplacesAFileKeptOff)
{
    TempDir dir;
    platform::Folder held(utf8(dir.path()));
    const std::string longest = std::string(251, 'n') + ".txt";
    platform::DurableFile file(held, longest);
    file.append(kBytes);
    file.commit();
    EXPECT_EQ(readBytes(dir.path() / longest), kBytes);

    writeBytes(dir.path() / "FW2019.abs", "database");
    ASSERT_TRUE(
        CreateHardLinkW((dir.path() / "100_2019_1095C_DC.txt").c_str(), (dir.path() / "FW2019.abs").c_str(), nullptr));
    held.keepOff(*platform::IdentityOf(utf8(dir.path() / "FW2019.abs")));
    for (const char* name : {"FW2019.abs", "100_2019_1095C_DC.txt"}) {
        SCOPED_TRACE(name);
        try {
            platform::DurableFile refused(held, name);
            ADD_FAILURE() << "no refusal";
        } catch (const KorvaError& e) {
            EXPECT_NE(std::string(e.what()).find("it is the year database that is open"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(readBytes(dir.path() / "FW2019.abs"), "database");
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"100_2019_1095C_DC.txt", "FW2019.abs", longest}));
}

// What the file's access list allows Everyone (0: nothing).
ACCESS_MASK everyoneAccess(const fs::path& path)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return 0;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    ACCESS_MASK allowed = 0;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, everyone))
            allowed |= static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
    }
    FreeSid(everyone);
    LocalFree(descriptor);
    return allowed;
}

// A file planted at the name with an access list that gives everyone full access lends the new file
// nothing: the new file is made afresh in the folder and takes the folder's access, not the
// planted file's.
TEST(WindowsDurableFile, APlantedFileLendsItsAccessToNothing)
{
    TempDir dir;
    const fs::path target = dir.path() / "100_2019_1095C_DC.txt";
    writeBytes(target, "planted");
    EXPLICIT_ACCESS_W grant{};
    wchar_t everyone[] = L"EVERYONE";
    BuildExplicitAccessWithNameW(&grant, everyone, GENERIC_ALL, SET_ACCESS, NO_INHERITANCE);
    PACL open = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &grant, nullptr, &open), static_cast<DWORD>(ERROR_SUCCESS));
    std::wstring name = target.wstring();
    ASSERT_EQ(
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, open, nullptr),
        static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(open);
    // What the folder gives a file made in it (Wine derives it from the file's Unix mode).
    save(utf8(dir.path()), "fresh.txt", kBytes);
    const ACCESS_MASK folderGives = everyoneAccess(dir.path() / "fresh.txt");
    ASSERT_NE(everyoneAccess(target), folderGives) << "the planted file's access list was not kept";

    save(utf8(dir.path()), "100_2019_1095C_DC.txt", kBytes);
    EXPECT_EQ(readBytes(target), kBytes);
    EXPECT_EQ(everyoneAccess(target), folderGives);
}

// Volume serial number and file index: two names of one file agree, a file put in its place does not.
TEST(WindowsFileIdentity, TellsFilesApartByVolumeAndIndex)
{
    TempDir dir;
    const fs::path first = dir.path() / native("Jos\xC3\xA9.abs");
    writeBytes(first, "one");
    const auto identity = platform::IdentityOf(utf8(first));
    ASSERT_TRUE(identity);
    const fs::path second = dir.path() / "second.abs";
    if (CreateHardLinkW(second.c_str(), first.c_str(), nullptr)) {
        EXPECT_EQ(platform::IdentityOf(utf8(second)), identity);
    }
    writeBytes(dir.path() / "new.abs", "two");
    ASSERT_TRUE(MoveFileExW((dir.path() / "new.abs").c_str(), first.c_str(), MOVEFILE_REPLACE_EXISTING));
    const auto replaced = platform::IdentityOf(utf8(first));
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, *identity);
    EXPECT_FALSE(platform::IdentityOf(utf8(dir.path() / "missing.abs")));
}
