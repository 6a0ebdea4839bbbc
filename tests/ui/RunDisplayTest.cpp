// SPDX-License-Identifier: MIT
// The window while a run holds its thread: the disabled inputs are painted before the first client
// is read, pending repaints get through at each whole percent, and the meter is set and painted
// once per whole percent, rounded down.

#include <gtest/gtest.h>

#include <functional>

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "ui/MeterBar.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

constexpr int kForms = 250;

// The window with a look-out at the run's events, each called before the window's own handling.
class WatchedWindow : public TfmKORVAMain {
public:
    using TfmKORVAMain::TfmKORVAMain;
    std::function<void()> atClientStart;
    std::function<void()> atForm;
    std::function<void()> atFileSaved;

    void clientStarted(const std::string& clientId, int forms) override
    {
        if (atClientStart)
            atClientStart();
        TfmKORVAMain::clientStarted(clientId, forms);
    }
    void formWritten() override
    {
        if (atForm)
            atForm();
        TfmKORVAMain::formWritten();
    }
    void fileSaved(const std::string& path) override
    {
        if (atFileSaved)
            atFileSaved();
        TfmKORVAMain::fileSaved(path);
    }
};

// Counts the paint events a widget receives, and those while it is disabled.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget)
        : m_widget(widget)
    {
        widget.installEventFilter(this);
    }
    int paints = 0;
    int disabledPaints = 0;
    QString lastText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Paint) {
            ++paints;
            disabledPaints += m_widget.isEnabled() ? 0 : 1;
            if (const auto* bar = qobject_cast<const QProgressBar*>(&m_widget))
                lastText = bar->text(); // what this paint shows
        }
        return false;
    }

private:
    QWidget& m_widget;
};

// Stands for the window system: the event it queues asks for a repaint of part of the window.
class UpdateOnEvent : public QObject {
public:
    explicit UpdateOnEvent(QWidget& widget)
        : m_widget(widget)
    {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_widget.update();
        return true;
    }

private:
    QWidget& m_widget;
};

class RunDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestApp();
        // One client with enough forms that a form is less than a percent.
        s_db = new FixtureDb();
        s_db->addClient("500");
        s_db->addFormTables(Family::C1095, "500");
        for (int form = 0; form < kForms; ++form)
            s_db->writer().insert("T5CM500",
                                  FormRow("FORM" + std::to_string(1000 + form), "{R" + std::to_string(form) + "}"));
        s_db->finish();
    }
    static void TearDownTestSuite() { delete s_db; }
    void SetUp() override
    {
        RememberPath(s_db->path());
        m_window = std::make_unique<WatchedWindow>(dialogs);
        m_window->show();
        m_window->b1095c->click();
        ASSERT_EQ(ShownRows(*m_window), std::vector<std::string>{"500|CLIENT 500 INC|250|"});
        Tick(*m_window, 0);
        dialogs.folderAnswers.push_back(m_out.path().string());
        dialogs.confirmAnswers.push_back(true);
    }
    void TearDown() override { ForgetRemembered(); }

    static FixtureDb* s_db;
    TempDir m_out;
    ScriptedDialogs dialogs;
    std::unique_ptr<WatchedWindow> m_window;
};
FixtureDb* RunDisplayTest::s_db = nullptr;

TEST_F(RunDisplayTest, TheDisabledInputsArePaintedBeforeTheFirstClientIsRead)
{
    WatchedWindow& w = *m_window;
    PaintCounter begin(*w.btOK);
    PaintCounter close(*w.btCancel);
    int beginDisabledPaints = -1;
    int closeDisabledPaints = -1;
    w.atClientStart = [&] {
        beginDisabledPaints = begin.disabledPaints;
        closeDisabledPaints = close.disabledPaints;
    };
    w.btOK->click();
    EXPECT_GE(beginDisabledPaints, 1);
    EXPECT_GE(closeDisabledPaints, 1);
    EXPECT_EQ(dialogs.textsOf("message").size(), 1u);
}

TEST_F(RunDisplayTest, PendingRepaintsGetThroughWhileTheRunHoldsTheThread)
{
    WatchedWindow& w = *m_window;
    PaintCounter label(*w.lbDatabase);
    UpdateOnEvent uncover(*w.lbDatabase);
    int forms = 0;
    int paintsBeforeSave = -1;
    w.atForm = [&] {
        // Half-way through, part of the window is uncovered: its repaint waits in the queue.
        if (++forms == kForms / 2) {
            label.paints = 0;
            QCoreApplication::postEvent(&uncover, new QEvent(QEvent::User));
        }
    };
    w.atFileSaved = [&] { paintsBeforeSave = label.paints; };
    w.btOK->click();
    EXPECT_EQ(forms, kForms);
    EXPECT_EQ(paintsBeforeSave, 1);
}

TEST_F(RunDisplayTest, TheMeterTakesEachWholePercentRoundedDownAndPaintsAtMostThat)
{
    WatchedWindow& w = *m_window;
    PaintCounter meter(*w.Meter);
    int settings = 0;
    QObject::connect(w.Meter, &QProgressBar::valueChanged, [&] { ++settings; });
    std::vector<QString> shown; // what the meter shows as each form begins
    w.atClientStart = [&] {
        meter.paints = 0;
        settings = 0;
    };
    w.atForm = [&] { shown.push_back(w.Meter->text()); };
    int paintsAtSave = -1;
    int settingsAtSave = -1;
    QString paintedAtSave;
    w.atFileSaved = [&] {
        paintsAtSave = meter.paints;
        paintedAtSave = meter.lastText;
        settingsAtSave = settings;
        shown.push_back(w.Meter->text());
    };
    w.btOK->click();

    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kForms + 1));
    EXPECT_EQ(shown[0], QStringLiteral("0%"));
    EXPECT_EQ(shown[2], QStringLiteral("0%"));    // 2 of 250: 0.8 %
    EXPECT_EQ(shown[3], QStringLiteral("1%"));    // 3 of 250: 1.2 %
    EXPECT_EQ(shown[249], QStringLiteral("99%")); // 249 of 250: 99.6 %
    EXPECT_EQ(shown[250], QStringLiteral("100%"));
    // From 0 to 100 %: one setting per whole percent; paints only as often as the run lets them
    // through (how often is a matter of time, measured in bench/window), 100 % always among them.
    EXPECT_EQ(settingsAtSave, 100);
    EXPECT_GE(paintsAtSave, 1);
    EXPECT_LE(paintsAtSave, 102);
    EXPECT_EQ(paintedAtSave, QStringLiteral("100%"));
}

TEST(MeterBar, FillsItsWholePercentWithTheHighlightAndWritesIt)
{
    TestApp();
    MeterBar meter;
    meter.setRange(0, 100);
    meter.setGeometry(0, 0, 101, 25);
    meter.setTextVisible(true);
    for (const int percent : {0, 50, 100}) {
        SCOPED_TRACE(percent);
        meter.setValue(percent);
        EXPECT_EQ(meter.text(), QStringLiteral("%1%").arg(percent));
        const QImage image = meter.grab().toImage();
        const QColor highlight = meter.palette().color(QPalette::Highlight);
        const QColor base = meter.palette().color(QPalette::Base);
        // Sampled near the ends, away from the text in the middle.
        EXPECT_EQ(image.pixelColor(4, 12), percent > 0 ? highlight : base);
        EXPECT_EQ(image.pixelColor(96, 12), percent == 100 ? highlight : base);
        EXPECT_EQ(image.pixelColor(30, 12), percent >= 50 ? highlight : base);
    }
}

} // namespace
} // namespace korva::test
