// SPDX-License-Identifier: MIT
// Start-up, the year database box, the remembered path and closing.

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "platform/Platform.h"
#include "ui/BlinkingLabel.h"
#include "ui/FindingsWindow.h"
#include "ui/ScriptedDialogs.h"
#include "ui/TfmKORVAStartup.h"
#include "ui/WindowTestSupport.h"
#include "util/Errors.h"

namespace korva::test {
namespace {

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestApp();
        s_db = new FixtureDb();
        BuildClients(*s_db);
        s_other = new FixtureDb();
        BuildClients(*s_other);
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_other;
    }
    void SetUp() override { ForgetRemembered(); }
    void TearDown() override { ForgetRemembered(); }

    static std::string shownPath(const TfmKORVAMain& w) { return w.edDatabase->text().toStdString(); }

    static FixtureDb* s_db;
    static FixtureDb* s_other;
    ScriptedDialogs dialogs;
};
FixtureDb* WindowTest::s_db = nullptr;
FixtureDb* WindowTest::s_other = nullptr;

TEST_F(WindowTest, StartsWithoutRememberedPathQuietlyAndWritesNoSettings)
{
    TfmKORVAMain w(dialogs);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(shownPath(w), "");
    EXPECT_FALSE(w.edDatabaseRestore->isVisible());
    EXPECT_EQ(w.ListView->rowCount(), 0);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btCancel->isEnabled());
    EXPECT_TRUE(w.bSelect->blinking());
    EXPECT_TRUE(w.Idle());
    EXPECT_TRUE(w.Loading());
    EXPECT_TRUE(w.Meter->isHidden());
    EXPECT_TRUE(w.pnMessage->isHidden());
    EXPECT_FALSE(w.b1095b->isChecked() || w.b1095c->isChecked());
    EXPECT_EQ(w.windowTitle().toStdString(), kApplicationTitle);
    EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), std::string(kApplicationTitle) + " (2019)");
    EXPECT_EQ(w.size(), QSize(490, 348));
    EXPECT_EQ(w.minimumSize(), w.size());
    // Reading the remembered path never creates the key or its file.
    EXPECT_FALSE(RememberedSettingsExist());

    // With no database, a family only records its prefix.
    w.b1095c->click();
    EXPECT_EQ(w.MasterPrefix(), "T5CM");
    EXPECT_TRUE(w.Loading());
    EXPECT_TRUE(w.bSelect->blinking());
}

TEST_F(WindowTest, TheWindowCarriesTheApplicationIconDrawnAtEachSize)
{
    TfmKORVAMain w(dialogs);
    for (const int size : {16, 32, 256}) {
        SCOPED_TRACE(size);
        const QImage image = w.windowIcon().pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // A page on a transparent ground: the corner outside it clear, the page itself white.
        EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0);
        EXPECT_EQ(image.pixelColor(size / 5, size / 4), QColor(Qt::white));
    }
}

TEST_F(WindowTest, ControlsSitWhereTheProductPutsThem)
{
    TfmKORVAMain w(dialogs);
    struct Case {
        const char* name;
        const QWidget* control;
        QRect at;
    };
    const Case cases[] = {
        {"edDatabase", w.edDatabase, {10, 30, 470, 21}}, {"RzPanel1", w.RzPanel1, {10, 57, 470, 234}},
        {"b1095b", w.b1095b, {13, 303, 58, 17}},         {"b1095c", w.b1095c, {78, 303, 58, 17}},
        {"Meter", w.Meter, {220, 298, 101, 25}},         {"btOK", w.btOK, {329, 298, 71, 25}},
        {"btCancel", w.btCancel, {407, 298, 71, 25}},    {"StatusBar", w.StatusBar, {0, 329, 490, 19}},
        {"btCheck", w.btCheck, {250, 298, 71, 25}}, // where the meter shows during a run
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.control->geometry(), c.at) << c.name;
    EXPECT_EQ(w.lbDatabase->pos(), QPoint(10, 10));
    EXPECT_EQ(w.bSelect->pos(), QPoint(143, 304));
    EXPECT_EQ(w.pnMessage->geometry().topLeft(), QPoint(171, 6));
    EXPECT_EQ(w.pnMessage->width(), 145);
    const QHeaderView& header = *w.ListView->horizontalHeader();
    EXPECT_EQ(header.sectionSize(0), 100);
    EXPECT_EQ(header.sectionSize(1), 250);
    EXPECT_EQ(header.sectionSize(2), 93);

    // The laid-out size is the smallest; the window can grow.
    EXPECT_EQ(w.size(), QSize(490, 348));
    EXPECT_EQ(w.minimumSize(), QSize(490, 348));
    EXPECT_GT(w.maximumWidth(), 490);
}

// Grown, the list takes the room and the buttons keep to the bottom right; the size, place and
// family come back at the next start from KORVA's own settings, and the product's stay untouched.
TEST_F(WindowTest, GrowsWithTheListTakingTheRoomAndRemembersItsPlaceAndFamily)
{
    RememberPath(s_db->path());
#ifndef _WIN32
    const std::string productSettings = ReadFileBytes((RememberedFolder() / "DATABASE.conf").string());
#endif
    {
        TfmKORVAMain w(dialogs);
        w.RestoreWindowSettings();
        w.show();
        w.resize(700, 520);
        struct Case {
            const char* name;
            const QWidget* control;
            QRect at;
        };
        const Case cases[] = {
            {"edDatabase", w.edDatabase, {10, 30, 680, 21}}, {"RzPanel1", w.RzPanel1, {10, 57, 680, 406}},
            {"b1095b", w.b1095b, {13, 475, 58, 17}},         {"btOK", w.btOK, {539, 470, 71, 25}},
            {"btCancel", w.btCancel, {617, 470, 71, 25}},    {"btCheck", w.btCheck, {460, 470, 71, 25}},
            {"StatusBar", w.StatusBar, {0, 501, 700, 19}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.control->geometry(), c.at) << c.name;
        EXPECT_EQ(w.ListView->columnWidth(1), 250 + 210);
        w.b1095c->click();
        EXPECT_TRUE(w.close());
    }
    {
        TfmKORVAMain w(dialogs);
        w.RestoreWindowSettings();
        EXPECT_EQ(w.size(), QSize(700, 520));
        EXPECT_TRUE(w.b1095c->isChecked());
        EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    }
#ifndef _WIN32
    EXPECT_EQ(ReadFileBytes((RememberedFolder() / "DATABASE.conf").string()), productSettings);
    EXPECT_TRUE(WindowSettingsLocation().startsWith(QString::fromStdString((ConfigHome().path() / "KORVA").string())))
        << WindowSettingsLocation().toStdString();
#endif
    // Later windows (and programs started in the same Wine prefix) start afresh.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), QStringLiteral("korva")).clear();
    EXPECT_TRUE(dialogs.shown.empty());
}

#if QT_CONFIG(accessibility) // the Windows toolchain's Qt is built without it
// What assistive technology hears: the path box by its label, the list by its name, the window as
// a window.
TEST_F(WindowTest, ControlsHaveAccessibleNamesAndTheWindowItsRole)
{
    TfmKORVAMain w(dialogs);
    w.show();
    FindingsWindow findings(CheckResult{}, "1095-C", dialogs);
    findings.show();
    struct Case {
        QObject* control;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {&w, QAccessible::Window, w.windowTitle()},
        {w.edDatabase, QAccessible::EditableText, QStringLiteral("2019 Database:")},
        {w.ListView, QAccessible::Table, QStringLiteral("Clients")},
        {w.btOK, QAccessible::Button, w.btOK->text().remove(QLatin1Char('&'))},
        {w.btCheck, QAccessible::Button, QStringLiteral("Check...")},
        {&findings, QAccessible::Window, findings.windowTitle()},
        {findings.table, QAccessible::Table, QStringLiteral("Findings")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(accessible, nullptr) << c.name.toStdString();
        EXPECT_EQ(accessible->role(), c.role) << c.name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name) << c.name.toStdString();
    }
}
#endif

TEST_F(WindowTest, TheAboutBoxNamesVersionEngineLicenseAndWhereSettingsAreRead)
{
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "About KORVA");
    const std::string& text = dialogs.shown[0].text;
    for (const std::string& part :
         {std::string("KORVA "), std::string("Database engine: SQLCipher "), std::string(" (SQLite 3."),
          std::string("License: MIT"), "read from " + platform::RememberedPathLocation()})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

// A file dropped on the window opens as with the find button; not while a run is under way.
TEST_F(WindowTest, ADroppedFileOpensAsWithTheFindButton)
{
    TfmKORVAMain w(dialogs);
    w.show();
    const auto drop = [&w](const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    };
    EXPECT_TRUE(drop(s_db->path()));
    EXPECT_EQ(shownPath(w), s_db->path());
    EXPECT_EQ(w.ListSource(), s_db->path());

    TempDir dir;
    WriteFileBytes(dir.file("FW2019.abs"), "not a database");
    EXPECT_TRUE(drop(dir.file("FW2019.abs")));
    ASSERT_EQ(dialogs.textsOf("error").size(), 1u);
    EXPECT_EQ(dialogs.textsOf("error")[0], "Invalid database: \r\n" + dir.file("FW2019.abs") + ".");
    EXPECT_EQ(shownPath(w), s_db->path());

    w.SetControlsEnabled(false);
    EXPECT_FALSE(drop(s_other->path()));
    EXPECT_EQ(shownPath(w), s_db->path());
    w.SetControlsEnabled(true);
}

TEST_F(WindowTest, IconOnlyButtonsHaveNamesAndHintsAndBeginAndCloseHaveAccessKeys)
{
    RememberPath(s_db->path());
    TfmKORVAMain w(dialogs);
    w.show();
    dialogs.fileAnswers.push_back(s_other->path());
    w.edDatabaseFind->trigger(); // the restore button shows too
#if QT_CONFIG(accessibility)     // the Windows toolchain's Qt is built without it
    std::map<std::string, std::string> hints;
    for (QToolButton* button : w.edDatabase->findChildren<QToolButton*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        hints[accessible->text(QAccessible::Name).toStdString()] = button->toolTip().toStdString();
    }
    EXPECT_EQ(hints,
              (std::map<std::string, std::string>{{"Locate database to be used", "Locate database to be used"},
                                                  {"Restore the default database", "Restore the default database"}}));
#endif

    // Where the style underlines access keys, Alt+C closes and Alt+B is Begin's.
    if (w.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &w)) {
        EXPECT_EQ(w.btOK->text(), QStringLiteral("&Begin"));
        EXPECT_EQ(w.btCancel->text(), QStringLiteral("&Close"));
        EXPECT_EQ(w.btCancel->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    }
}

TEST_F(WindowTest, OpensTheRememberedDatabaseWithAnEmptyListUntilAFamilyIsChosen)
{
    RememberPath(s_db->path());
    TfmKORVAMain w(dialogs);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(w.DefaultDatabase(), s_db->path());
    EXPECT_EQ(shownPath(w), s_db->path());
    EXPECT_EQ(w.edDatabase->toolTip().toStdString(), s_db->path());
    EXPECT_FALSE(w.edDatabaseRestore->isVisible());
    EXPECT_TRUE(w.ABSCYear().connected());
    EXPECT_FALSE(w.Loading());
    EXPECT_EQ(w.ListView->rowCount(), 0);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.bSelect->blinking());

    w.b1095c->click();
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_FALSE(w.bSelect->blinking());
    EXPECT_EQ(w.bSelect->text().toStdString(), "SELECTED");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTest, ARememberedPathThatCannotBeOpenedLeavesTheBoxEmptyWithoutAMessage)
{
    TempDir dir;
    const std::string garbage = dir.file("FW2019.abs");
    WriteFileBytes(garbage, std::string(4096, '\x5a'));
    for (const std::string& path : {garbage, dir.file("missing.abs"), std::string()}) {
        SCOPED_TRACE(path);
        RememberPath(path);
        TfmKORVAMain w(dialogs);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(w.DefaultDatabase(), "");
        EXPECT_EQ(shownPath(w), "");
        EXPECT_FALSE(w.edDatabaseRestore->isVisible());
        EXPECT_FALSE(w.ABSCYear().connected());
        EXPECT_TRUE(w.Loading());
        // Named beside the box, with the reason, instead of a window that looks like a first start.
        const std::string note = w.lbSource->toolTip().toStdString();
        if (path.empty())
            EXPECT_EQ(note, "No database open");
        else
            EXPECT_TRUE(note.starts_with("Remembered database not opened: " + path + " (") && note.back() == ')')
                << note;
    }
    EXPECT_EQ(ReadFileBytes(garbage), std::string(4096, '\x5a'));
}

TEST_F(WindowTest, ARememberedValueThatIsNotOneTextIsReportedOnceTheWindowIsUp)
{
#ifdef _WIN32
    RememberRegistryValue(REG_BINARY, L"not a text");
#else
    Remember("FW2019=@ByteArray(" + s_db->path() + ")");
#endif
    EXPECT_THROW(platform::ReadRememberedPath(), KorvaError);
    TfmKORVAMain w(dialogs);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "message");
    EXPECT_EQ(dialogs.shown[0].title, kApplicationTitle);
    EXPECT_EQ(dialogs.shown[0].style, 0x10u); // stop icon, OK
    EXPECT_NE(dialogs.shown[0].text.find("FW2019"), std::string::npos);
    EXPECT_EQ(shownPath(w), "");
    EXPECT_FALSE(w.ABSCYear().connected());
}

#ifndef _WIN32 // the settings file is a POSIX matter; Windows reads the registry
// A FIFO at the settings file's name hung the window at start-up: it now opens as with no
// remembered database.
TEST_F(WindowTest, ASettingsFileThatIsAFifoIsNoRememberedDatabase)
{
    ForgetRemembered();
    std::filesystem::create_directories(RememberedFolder());
    ASSERT_EQ(mkfifo((RememberedFolder() / "DATABASE.conf").c_str(), 0600), 0);
    {
        TfmKORVAMain w(dialogs);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(w.DefaultDatabase(), "");
        EXPECT_EQ(shownPath(w), "");
        EXPECT_FALSE(w.ABSCYear().connected());
        EXPECT_TRUE(w.lbSource->toolTip().startsWith(
            QString::fromStdString("Remembered database not read from " + platform::RememberedPathLocation() + ": ")))
            << w.lbSource->toolTip().toStdString();
    }
    ForgetRemembered();
}
#endif

TEST_F(WindowTest, RememberedPathIsReadUpToItsFirstNul)
{
#ifdef _WIN32
    const std::string path = s_db->path();
    RememberRegistryValue(REG_SZ, std::filesystem::path(std::u8string(path.begin(), path.end())).wstring() +
                                      std::wstring(L"\0tail", 5));
#else
    Remember("FW2019=\"" + s_db->path() + "\\0tail\"");
#endif
    EXPECT_EQ(platform::ReadRememberedPath().path, s_db->path());
}

TEST_F(WindowTest, PickingAnotherDatabaseRebuildsAndTheRestoreButtonBringsBackOnlyTheText)
{
    RememberPath(s_db->path());
    TfmKORVAMain w(dialogs);
    w.b1095c->click();
    Tick(w, 0);

    dialogs.fileAnswers.push_back("  " + s_other->path() + " \t");
    w.edDatabaseFind->trigger();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const OpenFileRequest& asked = dialogs.fileRequests[0];
    EXPECT_EQ(asked.title, "Locate the 2019 database to be used:");
    EXPECT_EQ(asked.filterName, "2019 Database");
    EXPECT_EQ(asked.filterPattern, "FW2019.abs");
    EXPECT_EQ(asked.initialFolder, s_db->dir().path().string() + platform::FolderSeparator());

    EXPECT_EQ(shownPath(w), s_other->path());
    EXPECT_EQ(w.ABSCYear().fileName(), s_other->path());
    EXPECT_EQ(ShownRows(w), kClientsOf1095C); // rebuilt: no ticks
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.edDatabaseRestore->isVisible());

    w.edDatabaseRestore->trigger();
    EXPECT_EQ(shownPath(w), s_db->path());
    EXPECT_EQ(w.ABSCYear().fileName(), s_other->path());
    EXPECT_TRUE(w.ABSCYear().connected());
    EXPECT_EQ(w.DefaultDatabase(), s_db->path());
    EXPECT_TRUE(dialogs.shown.empty());
    // The box and the list now differ: the note beside the box says so, and the restore button
    // stays to open the remembered database itself.
    EXPECT_EQ(w.lbSource->toolTip().toStdString(), "The list is from " + s_other->path());
    EXPECT_TRUE(w.edDatabaseRestore->isVisible());
    EXPECT_EQ(w.edDatabaseRestore->toolTip(), "Open the default database (the list is from another)");
    dialogs.folderAnswers.push_back(std::nullopt);
    Tick(w, 0);
    w.btOK->click(); // Begin offers the folder of the listed clients' database
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].baseFolder, s_other->dir().path().string() + platform::FolderSeparator());

    w.edDatabaseRestore->trigger();
    EXPECT_EQ(w.ABSCYear().fileName(), s_db->path());
    EXPECT_EQ(w.ListSource(), s_db->path());
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_FALSE(w.edDatabaseRestore->isVisible());
    EXPECT_EQ(w.lbSource->toolTip().toStdString(), "In use: " + s_db->path());
    EXPECT_TRUE(dialogs.shown.empty());

    // Cancelling the dialog changes nothing.
    w.edDatabaseFind->trigger();
    EXPECT_EQ(shownPath(w), s_db->path());
    EXPECT_EQ(w.ABSCYear().fileName(), s_db->path());
}

TEST_F(WindowTest, PickingAFileThatIsNoDatabaseKeepsTheBoxAndReportsThePath)
{
    RememberPath(s_db->path());
    TfmKORVAMain w(dialogs);
    w.b1095c->click();
    TempDir dir;
    const std::string bad = dir.file("FW2019.abs");
    WriteFileBytes(bad, "SQLite format 3 but not really");
    dialogs.fileAnswers.push_back(bad);
    w.edDatabaseFind->trigger();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error");
    EXPECT_EQ(dialogs.shown[0].text, "Invalid database: \r\n" + bad + ".");
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(shownPath(w), s_db->path());
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_FALSE(w.ABSCYear().connected());
    EXPECT_EQ(w.ABSCYear().fileName(), bad);
    EXPECT_TRUE(w.pnMessage->isHidden());

    // The next rebuild tries that file again: the engine's error reaches the default report,
    // the list keeps its items and ticks (MarkSelected does not run) and the window stays usable.
    Tick(w, 0);
    w.b1095b->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, "message");
    EXPECT_EQ(dialogs.shown[1].title, kApplicationTitle);
    EXPECT_EQ(dialogs.shown[1].text.back(), '.');
    EXPECT_EQ(ShownRows(w)[0], "10|ACME \u00e9 CO|2|x");
    EXPECT_EQ(w.ListView->rowCount(), 2);
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.Loading());
    EXPECT_TRUE(w.Idle());
}

TEST_F(WindowTest, CloseIsRefusedWhileARunIsUnderWayAndAsksToStopInstead)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.SetControlsEnabled(false);
    EXPECT_FALSE(w.btCancel->isEnabled());
    EXPECT_FALSE(w.edDatabase->isEnabled());
    dialogs.confirmAnswers.push_back(false);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs.textsOf("confirm").size(), 1u);
    EXPECT_EQ(dialogs.textsOf("confirm")[0].substr(0, 23), kStopQuestion);
    EXPECT_FALSE(w.stopRequested());
    // Yes asks the run to stop; the window still stays until the run is over, and asks no more.
    dialogs.confirmAnswers.push_back(true);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.stopRequested());
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs.textsOf("confirm").size(), 2u);
    EXPECT_TRUE(w.isVisible());

    w.SetControlsEnabled(true);
    w.btCancel->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowTest, StatusPaneShowsOnlyWithText)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.SetStatus("WORKING ON 10");
    EXPECT_TRUE(w.pnMessage->isVisible());
    EXPECT_EQ(w.pnMessage->text().toStdString(), "WORKING ON 10");
    w.SetStatus(" \t\r\n ");
    EXPECT_FALSE(w.pnMessage->isVisible());
    w.SetStatus("");
    EXPECT_FALSE(w.pnMessage->isVisible());
}

// The run's events on the window: a client sets the record total, the status and the meter; each
// form moves the meter, which never passes its total; the end restores the window.
TEST_F(WindowTest, RunEventsDriveStatusMeterAndInputs)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.runStarted();
    EXPECT_FALSE(w.Idle());
    w.Meter->show();
    w.clientStarted("10", 2);
    EXPECT_EQ(w.RecordTotal(), 2);
    EXPECT_EQ(w.pnMessage->text().toStdString(), "WORKING ON 10");
    // The meter shows whole percents of the client's forms.
    EXPECT_EQ(w.Meter->maximum(), 100);
    EXPECT_EQ(w.Meter->value(), 0);
    w.formWritten();
    EXPECT_EQ(w.Meter->value(), 50);
    w.formWritten();
    w.formWritten();
    EXPECT_EQ(w.Meter->value(), 100);
    w.clientStarted("VOID", 0);
    EXPECT_EQ(w.RecordTotal(), 0);
    EXPECT_EQ(w.Meter->value(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    w.runEnded(RunEnd::Failed);
    EXPECT_TRUE(w.Idle());
    EXPECT_TRUE(w.Meter->isHidden());
    EXPECT_FALSE(w.pnMessage->isVisible());
    EXPECT_TRUE(w.btCancel->isEnabled());
}

TEST_F(WindowTest, TheSplashWindowFreesItselfWhenClosed)
{
    TfmKORVAStartup* splash = ShowStartup();
    ASSERT_EQ(fmKORVAStartup, splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(250, 43));
    splash->hide();
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmKORVAStartup, nullptr);
}

} // namespace
} // namespace korva::test
