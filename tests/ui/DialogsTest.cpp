// SPDX-License-Identifier: MIT
// The handler guard and its default report, the Qt message boxes, and text for display.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "db/DbError.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
#include "ui/QtDialogs.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

TEST(DefaultReport, APeriodFollowsALastCharacterThatSortsAfterIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"no such table: T5CD100", "no such table: T5CD100."},
        {"disk full 9", "disk full 9."},
        {"cannot write /out/", "cannot write /out/."}, // "/" sorts after "."
        {"Caf\xE9", "Caf\xE9."},                       // so does every byte above 127
        {"already ends.", "already ends."},
        {"Bang!", "Bang!"},
        {"(closed)", "(closed)"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(DefaultReportText(text), shown) << text;
}

TEST(DefaultReport, GuardedHandlersReportErrorsAndSwallowTheSilentAbort)
{
    ScriptedDialogs dialogs;
    Guarded(dialogs, kApplicationTitle, [] { throw SilentAbort(); });
    EXPECT_TRUE(dialogs.shown.empty());

    Guarded(dialogs, kApplicationTitle, [] { throw DbError("file is encrypted or is not a database", 26); });
    Guarded(dialogs, kApplicationTitle, [] { throw 42; });
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "file is encrypted or is not a database.");
    EXPECT_EQ(dialogs.shown[0].title, kApplicationTitle);
    EXPECT_EQ(dialogs.shown[0].style, 0x10u);
    EXPECT_FALSE(dialogs.shown[1].text.empty());
}

TEST(QtMessageBox, StyleCodesDecodeToIconButtonsAndDefault)
{
    using B = QMessageBox;
    struct Case {
        unsigned buttonSet, defaultButton, icon;
        QMessageBox::Icon shownIcon;
        std::vector<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton byDefault;
    };
    const Case cases[] = {
        {1, 0, 2, B::Information, {B::Ok}, B::Ok}, // the success message, 0x50040
        {4, 2, 4, B::Question, {B::Yes, B::No}, B::No},
        {0, 3, 3, B::Warning, {B::Abort, B::Retry, B::Ignore}, B::Ignore},
        {5, 1, 0, B::Critical, {B::Yes, B::No, B::Cancel}, B::Yes},
        {3, 0, 5, B::Warning, {B::Retry, B::Cancel}, B::Retry},
        {2, 4, 1, B::Critical, {B::Ok, B::Cancel}, B::Ok}, // a fourth button it does not have
    };
    for (const Case& c : cases) {
        const MessageBoxLayout layout = DecodeMessageBoxStyle(MessageBoxStyle(c.buttonSet, c.defaultButton, c.icon));
        std::vector<QMessageBox::StandardButton> buttons;
        for (const auto& entry : layout.buttons)
            buttons.push_back(entry.first);
        EXPECT_EQ(layout.icon, c.shownIcon) << c.buttonSet << c.defaultButton << c.icon;
        EXPECT_EQ(buttons, c.buttons) << c.buttonSet << c.defaultButton << c.icon;
        EXPECT_EQ(layout.defaultButton, c.byDefault) << c.buttonSet << c.defaultButton << c.icon;
    }
}

TEST(QtMessageBox, ARealBoxAnswersWithTheWindowsResultCode)
{
    TestApp();
    QtDialogs dialogs;
    QString seenText;
    QString seenDefault;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenDefault = box->defaultButton()->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialogs.messageBox("Line one\r\nline two", "Title", MessageBoxStyle(5, 3, 4)), IdYes);
    EXPECT_EQ(seenText, QStringLiteral("Line one\nline two"));
    EXPECT_EQ(seenDefault, QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Cancel).buttons().at(0)->text());
}

// Begin's folder dialog refuses a folder outside its base folder and says which one is allowed.
TEST(FolderRefusal, OnlyTheBaseFolderAndFoldersBelowIt)
{
    const std::string base = "/srv/AIR/";
    const std::pair<std::string, bool> cases[] = {
        {"/srv/AIR", true}, {"/srv/AIR/", true},         {"/srv/AIR/2019/DC", true}, {"/srv/AIR2", false},
        {"/srv/", false},   {"/srv/AIR/../DATA", false}, {"/home/u", false},         {"/srv/AIR/./x/..", true},
    };
    for (const auto& [chosen, allowed] : cases) {
        const std::string refusal = FolderRefusal(chosen, base);
        EXPECT_EQ(refusal.empty(), allowed) << chosen;
        if (!allowed) {
            EXPECT_NE(refusal.find("\r\n" + base + "\r\n"), std::string::npos) << refusal;
            EXPECT_EQ(refusal.substr(refusal.size() - chosen.size()), chosen) << refusal;
        }
    }
    EXPECT_EQ(FolderRefusal("/anywhere", ""), ""); // no base: the whole file system
}

TEST(DisplayText, NamesAreWindows1252AndMessagesPreferUtf8)
{
    EXPECT_EQ(FromWindows1252("\x80 \x9F \xE9 \x8A"), QStringLiteral(u"\u20AC \u0178 \u00E9 \u0160"));
    EXPECT_EQ(DisplayText("/home/j\xC3\xB8rn/FW2019.abs"), QStringLiteral(u"/home/j\u00F8rn/FW2019.abs"));
    EXPECT_EQ(DisplayText("Client M\xDCLLER not found."), QStringLiteral(u"Client M\u00DCLLER not found."));
    EXPECT_EQ(DisplayText("a\r\nb"), QStringLiteral("a\nb"));
}

} // namespace
} // namespace korva::test
