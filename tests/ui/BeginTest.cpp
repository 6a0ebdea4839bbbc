// SPDX-License-Identifier: MIT
// Begin: the folder offered, the confirmation, and a whole run from the window.

#include <gtest/gtest.h>

#include <algorithm>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Platform.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

// A path written with "/" in the platform's own separators.
std::string native(std::string path)
{
    std::replace(path.begin(), path.end(), '/', platform::FolderSeparator());
    return path;
}

TEST(BeginBaseFolder, DatabaseFolderOrTheSiblingAirFolder)
{
    TempDir dir;
    const std::string top = dir.path().string();
    std::filesystem::create_directories(top + "/with/2019DATA");
    std::filesystem::create_directories(top + "/with/AIR");
    std::filesystem::create_directories(top + "/without/2019DATA");
    std::filesystem::create_directories(top + "/lower/2019data");
    std::filesystem::create_directories(top + "/lower/AIR");
    struct Case {
        std::string path;
        std::string base;
    };
    const Case cases[] = {
        {top + native("/with/2019DATA/FW2019.abs"), top + native("/with/AIR")},
        {top + native("/with/2019DATA/2019DATA/FW2019.abs"), top + native("/with/AIR")}, // the first occurrence counts
        {top + native("/without/2019DATA/FW2019.abs"), top + native("/without/2019DATA/")},
        {top + native("/lower/2019data/FW2019.abs"), top + native("/lower/2019data/")},
        {top + native("/plain/FW2019.abs"), top + native("/plain/")},
        {native("2019DATA/FW2019.abs"), native("2019DATA/")}, // at the very start: no sibling to look for
        {"FW2019.abs", ""},
        {"", ""},
#ifdef _WIN32
        // The folder part ends at the last "\" or ":".
        {"D:FW2019.abs", "D:"},
        {"D:\\Apps\\2019DATA:FW2019.abs", "D:\\Apps\\2019DATA:"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(BeginBaseFolder(c.path), c.base) << c.path;
}

#ifdef _WIN32
// The product's own layout on a drive of its own: D:\Apps\2019DATA\FW2019.abs gives D:\Apps\AIR once
// that folder exists. Needs a fixed drive D: without an Apps folder (the Wine prefix of the build
// has one).
TEST(BeginBaseFolder, TheAirFolderBesideTheProductsDataOnDriveD)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (GetDriveTypeW(L"D:\\") != DRIVE_FIXED || fs::exists("D:\\Apps", ec))
        GTEST_SKIP() << "no fixed drive D: with room for an Apps folder";
    ASSERT_TRUE(fs::create_directories("D:\\Apps\\2019DATA"));
    const std::string path = "D:\\Apps\\2019DATA\\FW2019.abs";
    EXPECT_EQ(BeginBaseFolder(path), "D:\\Apps\\2019DATA\\");
    fs::create_directory("D:\\Apps\\AIR");
    EXPECT_EQ(BeginBaseFolder(path), "D:\\Apps\\AIR");
    fs::remove_all("D:\\Apps", ec);
}
#endif

class BeginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestApp(); }
    void SetUp() override
    {
        BuildClients(m_db);
        RememberPath(m_db.path());
        m_window = std::make_unique<TfmKORVAMain>(dialogs);
        m_window->show();
        m_window->b1095c->click();
    }
    void TearDown() override { ForgetRemembered(); }

    std::string fileOf(const std::string& id) const { return m_out.file(id + "_2019_1095C_DC.txt"); }

    FixtureDb m_db;
    TempDir m_out;
    ScriptedDialogs dialogs;
    std::unique_ptr<TfmKORVAMain> m_window;
};

TEST_F(BeginTest, CancelOrNoChangesNothing)
{
    TfmKORVAMain& w = *m_window;
    Tick(w, 0);
    w.btOK->click(); // folder dialog cancelled
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Confirm Folder for Transmittal ...");
    EXPECT_EQ(dialogs.folderRequests[0].baseFolder, m_db.dir().path().string() + platform::FolderSeparator());
    EXPECT_EQ(dialogs.folderRequests[0].selected, "");
    EXPECT_TRUE(dialogs.shown.empty());

    dialogs.folderAnswers.push_back(m_out.path().string());
    dialogs.confirmAnswers.push_back(false);
    w.btOK->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");
    EXPECT_EQ(dialogs.shown[0].text, "Transmittal will be written to \r\n\r\n" + m_out.path().string() +
                                         platform::FolderSeparator() + "\r\n\r\nOkay to proceed?");
    EXPECT_TRUE(std::filesystem::is_empty(m_out.path()));
    EXPECT_TRUE(w.Meter->isHidden());
    EXPECT_TRUE(w.pnMessage->isHidden());
    EXPECT_TRUE(w.Idle());
    // The next Begin opens on the folder confirmed at this one.
    w.btOK->click();
    EXPECT_EQ(dialogs.folderRequests.back().selected, m_out.path().string());
}

TEST_F(BeginTest, WritesTheTickedClientsInListOrderAndRestoresTheWindow)
{
    TfmKORVAMain& w = *m_window;
    Tick(w, 0);
    Tick(w, 1);
    dialogs.folderAnswers.push_back(m_out.path().string());
    dialogs.confirmAnswers.push_back(true);
    std::vector<std::string> during;
    dialogs.onMessage = [&](const ShownDialog&) {
        // While a success message is up the run holds the window: closing is refused.
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.btOK->isEnabled());
        EXPECT_FALSE(w.ListView->isEnabled());
        EXPECT_TRUE(w.Meter->isVisible());
        EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
        during.push_back(w.pnMessage->text().toStdString());
    };
    w.btOK->click();

    EXPECT_EQ(dialogs.textsOf("message"), (std::vector<std::string>{fileOf("10"), fileOf("2")}));
    // Each success message: captioned, information icon and OK, topmost (style 0x50040).
    for (const ShownDialog& shown : dialogs.shown) {
        if (shown.kind == "message") {
            EXPECT_EQ(shown.title, kSuccessCaption);
            EXPECT_EQ(shown.style, 0x50040u);
        }
    }
    EXPECT_EQ(during, (std::vector<std::string>{"WORKING ON 10", "WORKING ON 2"}));
    const std::string written = ReadFileBytes(fileOf("10"));
    EXPECT_EQ(written.substr(0, 2), "T|");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3); // T line and two I lines
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    EXPECT_TRUE(std::filesystem::exists(fileOf("2")));

    EXPECT_TRUE(w.Idle());
    EXPECT_TRUE(w.Meter->isHidden());
    EXPECT_TRUE(w.pnMessage->isHidden());
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_EQ(ShownRows(w), (std::vector<std::string>{"10|ACME \u00e9 CO|2|x", "2|CLIENT 2 INC|1|x"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);

    // The same selection again writes the same bytes.
    dialogs.folderAnswers.push_back(m_out.path().string());
    dialogs.confirmAnswers.push_back(true);
    dialogs.onMessage = nullptr;
    w.btOK->click();
    EXPECT_EQ(ReadFileBytes(fileOf("10")), written);
    EXPECT_TRUE(w.close());
}

TEST_F(BeginTest, AnErrorDuringTheRunIsReportedAndTheWindowComesBack)
{
    TfmKORVAMain& w = *m_window;
    Tick(w, 1);
    // The folder vanishes between the dialog and the save.
    const std::string gone = m_out.file("gone");
    std::filesystem::create_directory(gone);
    dialogs.folderAnswers.push_back(gone);
    dialogs.confirmAnswers.push_back(true);
    dialogs.onMessage = nullptr;
    std::filesystem::remove(gone);
    w.btOK->click();

    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, "message");
    EXPECT_EQ(dialogs.shown[1].title, kApplicationTitle);
    EXPECT_EQ(dialogs.shown[1].style, 0x10u);
    EXPECT_NE(dialogs.shown[1].text.find(gone), std::string::npos);
    EXPECT_TRUE(w.Idle());
    EXPECT_TRUE(w.Meter->isHidden());
    EXPECT_TRUE(w.pnMessage->isHidden());
    EXPECT_TRUE(w.btOK->isEnabled());
}

} // namespace
} // namespace korva::test
