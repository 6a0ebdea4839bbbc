// SPDX-License-Identifier: MIT
// The window by keyboard alone, and a run of many clients: "OK to all", the summary, and a stop
// asked for between clients.

#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "platform/Platform.h"
#include "ui/QtDialogs.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

// Five 1095-C clients, "C1" to "C5", client n with n forms.
constexpr int kClients = 5;

std::string clientId(int n) { return "C" + std::to_string(n); }

class KeyboardRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestApp();
        s_db = new FixtureDb();
        for (int n = 1; n <= kClients; ++n) {
            s_db->addClient(clientId(n));
            s_db->addFormTables(Family::C1095, clientId(n));
            for (int form = 0; form < n; ++form)
                s_db->writer().insert("T5CM" + clientId(n), FormRow("NAME" + std::to_string(form),
                                                                    "{" + clientId(n) + std::to_string(form) + "}"));
        }
        s_db->finish();
    }
    static void TearDownTestSuite() { delete s_db; }
    void SetUp() override { ForgetRemembered(); }

    // The window on the remembered database with the 1095-C clients listed and all ticked.
    std::unique_ptr<TfmKORVAMain> allTicked()
    {
        RememberPath(s_db->path());
        auto w = std::make_unique<TfmKORVAMain>(dialogs);
        w->show();
        w->b1095c->click();
        w->TickAll(true);
        dialogs.folderAnswers.push_back(m_out.path().string());
        dialogs.confirmAnswers.push_back(true);
        return w;
    }
    std::string fileOf(int n) const { return m_out.file(clientId(n) + "_2019_1095C_DC.txt"); }
    std::vector<std::string> writtenFiles() const
    {
        std::vector<std::string> files;
        for (int n = 1; n <= kClients; ++n)
            if (std::filesystem::exists(fileOf(n)))
                files.push_back(clientId(n));
        return files;
    }
    std::string folderText() const { return m_out.path().string() + platform::FolderSeparator(); }

    static FixtureDb* s_db;
    TempDir m_out;
    ScriptedDialogs dialogs;
};
FixtureDb* KeyboardRunTest::s_db = nullptr;

// Sends a key to whatever has the keyboard focus, as the keyboard would.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
}

QToolButton* boxButton(const TfmKORVAMain& w, const QAction* action)
{
    for (QToolButton* button : w.edDatabase->findChildren<QToolButton*>())
        if (button->defaultAction() == action)
            return button;
    return nullptr;
}

TEST_F(KeyboardRunTest, TabVisitsEveryControlInReadingOrder)
{
    RememberPath(s_db->path());
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TempDir other;
    std::filesystem::copy_file(s_db->path(), other.file("FW2019.abs"));
    dialogs.fileAnswers.push_back(other.file("FW2019.abs"));
    w.edDatabase->setFocus();
    press(Qt::Key_O, Qt::ControlModifier); // the find button's shortcut: the restore button shows
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    w.b1095c->click();
    w.TickAll(true);
    w.edDatabase->setFocus();

    const std::vector<QWidget*> expected{boxButton(w, w.edDatabaseFind),
                                         boxButton(w, w.edDatabaseRestore),
                                         w.b1095c,
                                         w.ListView,
                                         w.btCheck,
                                         w.btOK,
                                         w.btCancel,
                                         w.edDatabase};
    std::vector<QWidget*> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, expected);
    // Back again with Shift+Tab.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.btCancel);
}

// Open a database, choose the family, tick two clients, Begin, every dialog: keys only.
TEST_F(KeyboardRunTest, AWholeRunByKeysAlone)
{
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(QApplication::focusWidget(), w.edDatabase);

    dialogs.fileAnswers.push_back(s_db->path());
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), boxButton(w, w.edDatabaseFind));
    press(Qt::Key_Return); // Enter presses the focused button
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(w.edDatabase->text().toStdString(), s_db->path());

    // The family: Tab enters it, the arrows move between its buttons, Space chooses.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.b1095b);
    press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), w.b1095c);
    press(Qt::Key_Space);
    ASSERT_TRUE(w.b1095c->isChecked());
    ASSERT_EQ(w.ListView->rowCount(), kClients);

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.ListView);
    EXPECT_EQ(w.ListView->currentRow(), 0); // the list shows where Space ticks
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(ShownRows(w)[0].back(), 'x');
    EXPECT_EQ(ShownRows(w)[2].back(), 'x');
    EXPECT_TRUE(w.btOK->isEnabled());

    dialogs.folderAnswers.push_back(m_out.path().string());
    dialogs.confirmAnswers.push_back(true);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.btCheck);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.btOK);
    press(Qt::Key_Enter);

    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"C1", "C3"}));
    // The first success message offers "OK to all"; the last one, with no client after it, does not.
    ASSERT_EQ(dialogs.textsOf("message"), (std::vector<std::string>{fileOf(1), fileOf(3)}));
    EXPECT_EQ(dialogs.shown[1].extraButton, kOkToAll);
    EXPECT_EQ(dialogs.shown[2].extraButton, "");
    EXPECT_TRUE(w.Idle());
    EXPECT_EQ(QApplication::focusWidget(), w.btOK); // the focus comes back where the run began

    // Untick all and tick all, from the keys and from the list's menu.
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_EQ(ShownRows(w)[2].back(), '|');
    press(Qt::Key_A, Qt::ControlModifier);
    for (const std::string& row : ShownRows(w))
        EXPECT_EQ(row.back(), 'x') << row;
    EXPECT_TRUE(w.btOK->isEnabled());
    QMenu menu;
    w.AddListMenuActions(menu, nullptr);
    QStringList items;
    for (const QAction* action : menu.actions())
        items.push_back(action->text());
    ASSERT_EQ(items, (QStringList{"Tick all", "Untick all", "", "About KORVA..."}));
    menu.actions()[1]->trigger();
    EXPECT_FALSE(w.btOK->isEnabled());

    // Escape on the idle window does nothing; Close by Enter closes.
    press(Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    for (int tabs = 0; tabs < 8 && QApplication::focusWidget() != w.btCancel; ++tabs)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.btCancel);
    press(Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(KeyboardRunTest, OkToAllLeavesOneSummaryOfTheWholeRun)
{
    auto w = allTicked();
    dialogs.messageAnswers.push_back(IdOk);
    dialogs.messageAnswers.push_back(kIdExtraButton);
    std::vector<std::string> status;
    dialogs.onMessage = [&](const ShownDialog&) { status.push_back(w->StatusBar->currentMessage().toStdString()); };
    w->btOK->click();

    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5"}));
    ASSERT_EQ(dialogs.textsOf("message"),
              (std::vector<std::string>{fileOf(1), fileOf(2),
                                        "5 transmittal files written (15 forms) to\r\n\r\n" + folderText()}));
    EXPECT_EQ(dialogs.shown.back().title, "Transmittals written");
    EXPECT_EQ(status.front(), "Client 1 of 5: C1  CLIENT C1 INC");
    EXPECT_EQ(status[1], "Client 2 of 5: C2  CLIENT C2 INC");
    EXPECT_EQ(w->StatusBar->currentMessage().toStdString(), std::string(kApplicationTitle) + " (2019)");

    // The next run asks again.
    dialogs.folderAnswers.push_back(m_out.path().string());
    dialogs.confirmAnswers.push_back(true);
    dialogs.shown.clear();
    w->btOK->click();
    EXPECT_EQ(dialogs.textsOf("message").size(), 5u);
}

// A stop asked for by Escape or by closing the window: the client being written is finished,
// no further client is begun, and the summary names what was not written. No keeps the run going.
TEST_F(KeyboardRunTest, EscapeOrCloseDuringARunStopsAfterTheClient)
{
    struct Case {
        const char* how;
        std::vector<bool> answers; // to each "Stop after this client?"
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"escape", {true}, {"C1", "C2"}},
        {"close", {true}, {"C1", "C2"}},
        {"escape", {false, true}, {"C1", "C2", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove_all(m_out.path());
        std::filesystem::create_directory(m_out.path());
        dialogs = ScriptedDialogs();
        auto w = allTicked();
        for (bool answer : c.answers)
            dialogs.confirmAnswers.push_back(answer);
        int boxes = 0;
        dialogs.onMessage = [&](const ShownDialog&) {
            // While the second client's form is written: the request waits in the queue until
            // the run lets events through.
            if (++boxes > static_cast<int>(c.answers.size()))
                return;
            if (std::string(c.how) == "close")
                QTimer::singleShot(0, w.get(), [&w] { w->close(); });
            else
                QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        };
        w->btOK->click();

        EXPECT_EQ(writtenFiles(), c.written);
        EXPECT_EQ(dialogs.textsOf("confirm").size(), c.answers.size() + 1); // with Begin's own
        EXPECT_EQ(dialogs.textsOf("confirm").back().substr(0, 23), kStopQuestion);
        const std::string summary = dialogs.textsOf("message").back();
        const std::size_t written = c.written.size();
        EXPECT_EQ(summary, "Stopped after " + std::to_string(written) + " clients of 5.\r\n\r\n" +
                               std::to_string(written) + " transmittal files written (" +
                               std::to_string(written * (written + 1) / 2) + " forms) to\r\n\r\n" + folderText() +
                               "\r\n\r\nNot written: " + std::to_string(5 - written) + " clients (" +
                               (written == 2 ? "C3, C4, C5)" : "C4, C5)"));
        EXPECT_EQ(dialogs.shown.back().title, "Transmittal run stopped");
        // One success message per client before the stop, then the summary.
        EXPECT_EQ(dialogs.textsOf("message").size(), c.answers.size() + 1);
        EXPECT_TRUE(w->Idle());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->btOK->isEnabled());
    }
}

// The check beside Begin: enabled with a client ticked, its hint shows, it opens the findings; it
// gives its place to the meter during a run.
TEST_F(KeyboardRunTest, TheCheckButtonBesideBeginChecksTheTickedClients)
{
    RememberPath(s_db->path());
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.b1095c->click();
    EXPECT_TRUE(w.btCheck->isVisible());
    EXPECT_FALSE(w.btCheck->isEnabled());
    Tick(w, 1);
    EXPECT_TRUE(w.btCheck->isEnabled());

    QHelpEvent hint(QEvent::ToolTip, QPoint(5, 5), w.btCheck->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(w.btCheck, &hint);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("(Ctrl+K)"))) << QToolTip::text().toStdString();
    QToolTip::hideText();

    w.btCheck->click();
    const QList<QWidget*> windows = w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const auto findings = std::find_if(windows.begin(), windows.end(), [](QWidget* child) {
        return child->isWindow() && child->isVisible() &&
               child->windowTitle().startsWith(QStringLiteral("Check 1095-C"));
    });
    ASSERT_NE(findings, windows.end());
    EXPECT_TRUE((*findings)->windowTitle().contains(QStringLiteral("1 client")))
        << (*findings)->windowTitle().toStdString();
    // Escape closes the findings window.
    QApplication::setActiveWindow(*findings);
    ASSERT_EQ(QApplication::activeWindow(), *findings);
    QTest::keyClick(*findings, Qt::Key_Escape);
    EXPECT_FALSE((*findings)->isVisible());

    dialogs.folderAnswers.push_back(m_out.path().string());
    dialogs.confirmAnswers.push_back(true);
    bool checkShownDuringRun = true;
    dialogs.onMessage = [&](const ShownDialog&) {
        checkShownDuringRun = w.btCheck->isVisible() || !w.Meter->isVisible();
    };
    w.btOK->click();
    EXPECT_FALSE(checkShownDuringRun);
    EXPECT_TRUE(w.btCheck->isVisible());
}

TEST(QtMessageBoxWithExtra, EscapeIsOkAndTheExtraButtonAnswersItsOwnCode)
{
    TestApp();
    QtDialogs dialogs;
    for (const bool extra : {false, true}) {
        QString buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                buttons += button->text() + QLatin1Char(';');
            if (extra) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QLatin1String(kOkToAll))
                        button->click();
            } else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const int answer = dialogs.messageBoxWithExtra("/out/C1_2019_1095C_DC.txt", kSuccessCaption,
                                                       MessageBoxStyle(1, 0, 2), kOkToAll);
        EXPECT_EQ(answer, extra ? kIdExtraButton : IdOk);
        EXPECT_TRUE(buttons.contains(QLatin1String(kOkToAll))) << buttons.toStdString();
    }
}

} // namespace
} // namespace korva::test
