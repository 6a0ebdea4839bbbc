// SPDX-License-Identifier: MIT
// The main window: its controls, its state and setters, creation, closing and tear-down, and the
// run host. The handlers of the database box, the client list and Begin live beside this file.
#include "ui/TfmKORVAMain.h"

#include <type_traits>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include "platform/Platform.h"
#include "ui/Accessibility.h"
#include "ui/AppIcon.h"
#include "ui/BlinkingLabel.h"
#include "ui/CheckMenu.h"
#include "ui/ClientListView.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
#include "ui/MainWindowGeometry.h"
#include "ui/MeterBar.h"
#include "ui/RunInputGuard.h"
#include "util/Escape.h"
#include "util/Text.h"

namespace korva {

namespace {
constexpr int kHintMs = 7500;

// Begin and Close get their access keys only where the platform's style shows them.
QString withAccessKey(const QWidget& widget, const char* caption)
{
    const bool shown = widget.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &widget) != 0;
    return shown ? QLatin1Char('&') + QLatin1String(caption) : QLatin1String(caption);
}

// An icon-only button of the path box: its hint is also its name for assistive technology.
QAction* addBoxButton(QLineEdit& box, const QIcon& icon, const char* hint)
{
    QAction* action = box.addAction(icon, QLineEdit::TrailingPosition);
    action->setText(QLatin1String(hint));
    action->setToolTip(QLatin1String(hint));
    return action;
}
} // namespace

TfmKORVAMain::TfmKORVAMain(WindowDialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_queries(m_year)
{
    InstallWindowRoles();
    buildControls();
    connectHandlers();
    buildKeys();
    CheckAction = InstallCheckMenu(*this, dialogs);
    btCheck->setToolTip(CheckAction->toolTip() + QStringLiteral(" (Ctrl+K)"));
    connect(btCheck, &QPushButton::clicked, CheckAction, &QAction::trigger);
    guarded([this] { FormCreate(); });
}

TfmKORVAMain::~TfmKORVAMain() { FormDestroy(); }

namespace {

// The handler takes the signal's arguments when it wants them. The choice is made in a template of
// its own: inside connectGuarded's lambda, clang would compile the branch not taken as well.
template <class Handler, class... Args>
void callHandler(const Handler& handler, const Args&... args)
{
    if constexpr (std::is_invocable_v<const Handler&, const Args&...>)
        handler(args...);
    else
        handler();
}

} // namespace

template <class Handler>
void TfmKORVAMain::guarded(Handler&& handler)
{
    Guarded(m_dialogs, kApplicationTitle, std::forward<Handler>(handler));
}

template <class Sender, class Signal, class Handler>
void TfmKORVAMain::connectGuarded(Sender* sender, Signal signal, Handler handler)
{
    // `self` rather than `this`: clang 14 sees the use only through the inner lambda and would call
    // a capture of `this` unused.
    connect(sender, signal, this,
            [self = this, handler](auto... args) { self->guarded([&] { callHandler(handler, args...); }); });
}

void TfmKORVAMain::buildControls()
{
    // The window's laid-out size is its smallest: it grows, and the list takes the room.
    setWindowFlags(Qt::Window);
    setMinimumSize(geometry::kClientArea);
    resize(geometry::kClientArea);
    setWindowIcon(ApplicationIcon());
    setAcceptDrops(true); // a year database dropped on the window opens as with the find button
    // The system's interface font (Segoe UI on Windows) at the laid-out size; a sans-serif face
    // wherever the system names none that is installed.
    QFont windowFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The system may name a face it lacks (Wine names Tahoma without shipping it everywhere):
    // common sans-serif faces follow, the first one installed is used.
    windowFont.setFamilies({windowFont.family(), QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"),
                            QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(geometry::kFontPixels);
    setFont(windowFont);
    buildDatabaseBox();
    buildClientList();
    buildBottomRow();
    // Every hint of the window stays up for the same time.
    for (QWidget* child : findChildren<QWidget*>())
        child->setToolTipDuration(kHintMs);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmKORVAMain::buildDatabaseBox()
{
    lbDatabase = new QLabel(this);
    lbDatabase->move(geometry::kDatabaseLabel);
    lbSource = new QLabel(this);
    lbSource->setObjectName(QStringLiteral("lbSource"));
    lbSource->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbSource->setTextFormat(Qt::PlainText);
    edDatabase = new QLineEdit(this);
    edDatabase->setGeometry(geometry::kDatabaseBox);
    lbDatabase->setBuddy(edDatabase); // the box's name for assistive technology
    edDatabase->setReadOnly(true);
    edDatabaseRestore =
        addBoxButton(*edDatabase, style()->standardIcon(QStyle::SP_BrowserReload), "Restore the default database");
    edDatabaseRestore->setVisible(false);
    edDatabaseFind =
        addBoxButton(*edDatabase, style()->standardIcon(QStyle::SP_DirOpenIcon), "Locate database to be used");

    pnMessage = new QLabel(this);
    pnMessage->setGeometry(geometry::kStatusPane);
    pnMessage->setAlignment(Qt::AlignCenter);
    pnMessage->setAutoFillBackground(true);
    QPalette yellow = pnMessage->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    pnMessage->setPalette(yellow);
    pnMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnMessage->hide();
}

void TfmKORVAMain::buildClientList()
{
    using namespace geometry;
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setGeometry(kListPanel);
    RzPanel1->setStyleSheet(
        QStringLiteral("#RzPanel1 { border: %1px solid palette(highlight); }").arg(kListPanelBorder));

    ListView = new ClientListView(RzPanel1);
    // The window's face also in the rows (Windows gives item views a font of their own).
    ListView->setFont(font());
#if QT_CONFIG(accessibility) // the Windows toolchain's Qt is built without it
    ListView->setAccessibleName(QStringLiteral("Clients"));
#endif
    ListView->setGeometry(QRect(QPoint(0, 0), kListPanel.size())
                              .adjusted(kListPanelBorder, kListPanelBorder, -kListPanelBorder, -kListPanelBorder));
    ListView->setColumnCount(3);
    ListView->setHorizontalHeaderLabels(
        {QStringLiteral("Client ID"), QStringLiteral("Client Name"), QStringLiteral("Total Forms")});
    ListView->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignCenter);
    // The window's face also in the header (Windows gives headers a font of their own).
    ListView->horizontalHeader()->setFont(font());
    ListView->setColumnWidth(0, kClientIdWidth);
    ListView->setColumnWidth(1, kClientNameWidth);
    ListView->setColumnWidth(2, kTotalFormsWidth);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setDefaultSectionSize(ListView->fontMetrics().height() + 6);
    ListView->setShowGrid(true);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setFocusPolicy(Qt::ClickFocus);
    ListView->setFrameShape(QFrame::NoFrame);
    ListView->setWordWrap(false);
    // The selection stays visible while the list is not focused.
    QPalette colours = ListView->palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    ListView->setPalette(colours);
}

void TfmKORVAMain::buildBottomRow()
{
    using namespace geometry;
    b1095b = new QRadioButton(FromWindows1252(NamesOf(Family::B1095).label), this);
    b1095b->setGeometry(k1095B);
    b1095c = new QRadioButton(FromWindows1252(NamesOf(Family::C1095).label), this);
    b1095c->setGeometry(k1095C);
    bSelect = new BlinkingLabel(QStringLiteral("<-- SELECT"), this);
    bSelect->move(kSelectLabel);
    bSelect->adjustSize();
    Meter = new MeterBar(this);
    Meter->setGeometry(kMeter);
    Meter->setTextVisible(true);
    btCheck = new QPushButton(QStringLiteral("Check..."), this);
    btCheck->setGeometry(kCheck);
    btOK = new QPushButton(withAccessKey(*this, "Begin"), this);
    btOK->setGeometry(kBegin);
    btCancel = new QPushButton(withAccessKey(*this, "Close"), this);
    btCancel->setGeometry(kClose);
    StatusBar = new QStatusBar(this);
    StatusBar->setGeometry(0, kClientArea.height() - kStatusBarHeight, kClientArea.width(), kStatusBarHeight);
    StatusBar->setSizeGripEnabled(false);
}

void TfmKORVAMain::connectHandlers()
{
    connectGuarded(edDatabaseFind, &QAction::triggered, [this] { edDatabaseButtonClick(); });
    connectGuarded(edDatabaseRestore, &QAction::triggered, [this] { edDatabaseAltBtnClick(); });
    connectGuarded(edDatabase, &QLineEdit::textChanged, [this] { edDatabaseChange(); });
    // A family's click comes only when its button becomes checked.
    connectGuarded(b1095b, &QRadioButton::toggled, [this](bool on) {
        if (on)
            b1095bClick();
    });
    connectGuarded(b1095c, &QRadioButton::toggled, [this](bool on) {
        if (on)
            b1095cClick();
    });
    connectGuarded(ListView, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) {
        if (item->column() == ClientListView::kTickColumn)
            ListViewTicksChanged();
    });
    ListView->onRowDoubleClick = [this](int row) { guarded([this, row] { ListViewDblClick(row); }); };
    connectGuarded(btOK, &QPushButton::clicked, [this] { btOKClick(); });
    connectGuarded(btCancel, &QPushButton::clicked, [this] { btCancelClick(); });
}

void TfmKORVAMain::FormCreate()
{
    Meter->hide();
    clearClientList();
    SetLoading(true);
    m_masterPrefix.clear();
    SetControlsEnabled(true);
    btOK->setEnabled(false);
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    StatusBar->showMessage(applicationStatus());
    TableNames.clear();
    m_defaultDatabase.clear();
    lbDatabase->setText(QStringLiteral("2019 Database:"));
    lbDatabase->adjustSize();
    placeSourceLine();

    // A remembered value that cannot be read is reported only once the window is set up with
    // an empty path, so that the window opens either way.
    std::exception_ptr unreadable;
    try {
        // Settings that cannot be read (not a regular file, too large) count as no remembered path.
        const platform::RememberedPath remembered = platform::ReadRememberedPath();
        m_defaultDatabase = remembered.path;
        if (!remembered.unreadable.empty())
            m_rememberedNote = "Remembered database not read from " + platform::RememberedPathLocation() + ": " +
                               remembered.unreadable;
    } catch (const std::exception&) {
        unreadable = std::current_exception();
    }
    // The start stays quiet: a remembered database that does not open is named beside the path
    // box with the reason, not in a message.
    if (!OpenDatabase(m_defaultDatabase)) {
        if (!m_defaultDatabase.empty())
            m_rememberedNote = "Remembered database not opened: " + m_openFailure;
        m_defaultDatabase.clear();
    }
    setDatabaseText(m_defaultDatabase);
    updateDatabaseNotes();
    if (unreadable)
        std::rethrow_exception(unreadable);
}

namespace {
// KORVA's own settings: $XDG_CONFIG_HOME/KORVA/korva.conf, or HKEY_CURRENT_USER\Software\KORVA\korva.
QSettings windowSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), QStringLiteral("korva"));
}
constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kFamilyKey = "window/family";
} // namespace

QString WindowSettingsLocation() { return windowSettings().fileName(); }

void TfmKORVAMain::RestoreWindowSettings()
{
    m_keepsSettings = true;
    const QSettings settings = windowSettings();
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    const QString family = settings.value(kFamilyKey).toString();
    if (family == b1095b->text())
        b1095b->setChecked(true);
    else if (family == b1095c->text())
        b1095c->setChecked(true);
}

void TfmKORVAMain::saveWindowSettings() const
{
    QSettings settings = windowSettings();
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kFamilyKey, b1095b->isChecked()   ? b1095b->text()
                                  : b1095c->isChecked() ? b1095c->text()
                                                        : QString());
    settings.sync();
}

void TfmKORVAMain::FormDestroy() noexcept
{
    m_queries.closeAll();
    TableNames.clear();
    if (m_year.connected())
        m_year.disconnect();
}

void TfmKORVAMain::closeEvent(QCloseEvent* event)
{
    // Closing is refused while a run is under way; the user is asked whether to stop it after
    // the client being written instead.
    if (FormCloseQuery()) {
        if (m_keepsSettings)
            saveWindowSettings();
        event->accept();
        return;
    }
    event->ignore();
    guarded([this] { AskToStop(); });
}

void TfmKORVAMain::AskToStop()
{
    if (m_idle || m_stopRequested || m_askingToStop)
        return;
    m_askingToStop = true;
    const bool stop = m_dialogs.confirm(std::string(kStopQuestion) +
                                        "\r\n\r\nThe files written so far stay. The file of the client being written "
                                        "is finished; no further client is begun.");
    m_askingToStop = false;
    if (stop) {
        m_stopRequested = true;
        StatusBar->showMessage(StatusBar->currentMessage() + QStringLiteral(" - stopping after this client"));
    }
}

void TfmKORVAMain::btCancelClick() { close(); }

void TfmKORVAMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TfmKORVAMain::layoutControls()
{
    using namespace geometry;
    // The laid-out places at the smallest size; the extra room goes to the path box's and the
    // list's width and to the list's height. Begin, Close, the check button and the meter keep
    // to the bottom right, the family to the bottom left.
    const int dx = std::max(0, width() - kClientArea.width());
    const int dy = std::max(0, height() - kClientArea.height());
    edDatabase->setGeometry(kDatabaseBox.adjusted(0, 0, dx, 0));
    RzPanel1->setGeometry(kListPanel.adjusted(0, 0, dx, dy));
    ListView->setGeometry(QRect(QPoint(0, 0), RzPanel1->size())
                              .adjusted(kListPanelBorder, kListPanelBorder, -kListPanelBorder, -kListPanelBorder));
    ListView->setColumnWidth(1, kClientNameWidth + dx);
    b1095b->setGeometry(k1095B.translated(0, dy));
    b1095c->setGeometry(k1095C.translated(0, dy));
    bSelect->move(kSelectLabel + QPoint(0, dy));
    Meter->setGeometry(kMeter.translated(dx, dy));
    btCheck->setGeometry(kCheck.translated(dx, dy));
    btOK->setGeometry(kBegin.translated(dx, dy));
    btCancel->setGeometry(kClose.translated(dx, dy));
    StatusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    placeSourceLine();
    updateDatabaseNotes();
}

void TfmKORVAMain::SetStatus(const std::string& text)
{
    const QString shown = DisplayText(text);
    pnMessage->setText(shown);
    pnMessage->setVisible(!Trimmed(text).empty());
    if (pnMessage->isVisible())
        pnMessage->repaint();
}

void TfmKORVAMain::SetRecordTotal(int total) { m_recordTotal = total; }

void TfmKORVAMain::SetControlsEnabled(bool enabled)
{
    m_idle = enabled;
    edDatabase->setEnabled(enabled);
    ListView->setEnabled(enabled);
    // Begin comes back only with a client ticked: a run with nothing ticked would write nothing.
    btOK->setEnabled(enabled && tickedCount() > 0);
    btCheck->setEnabled(enabled && tickedCount() > 0);
    btCancel->setEnabled(enabled);
    b1095b->setEnabled(enabled);
    b1095c->setEnabled(enabled);
}

void TfmKORVAMain::SetLoading(bool loading) { m_loading = loading; }

void TfmKORVAMain::SetMasterPrefix(const std::string& prefix) { m_masterPrefix = prefix; }

void TfmKORVAMain::MarkSelected()
{
    bSelect->setBlinking(false);
    bSelect->setText(QStringLiteral("SELECTED"));
    bSelect->adjustSize();
    btOK->setEnabled(false);
    btCheck->setEnabled(tickedCount() > 0);
}

void TfmKORVAMain::runStarted()
{
    // From here to the end of the run the window's input is dropped, and Escape asks to stop.
    m_inputGuard = std::make_unique<RunInputGuard>([this] { guarded([this] { AskToStop(); }); });
    m_focusBeforeRun = QApplication::focusWidget();
    btCheck->hide();
    TableNames.clear();
    m_runNotices.clear();
    // Pending repaints (the status pane and the meter that Begin showed) happen here, before the
    // inputs go off.
    QCoreApplication::processEvents();
    SetControlsEnabled(false);
    // The inputs are seen disabled before the first client is read.
    repaint();
}

void TfmKORVAMain::clientStarted(const std::string& clientId, int forms)
{
    ++m_runPosition;
    m_clientForms = forms;
    QString name;
    if (m_runPosition <= m_runClients.size() && m_runClients[m_runPosition - 1].id == clientId)
        name = m_runClients[m_runPosition - 1].name;
    StatusBar->showMessage(QStringLiteral("Client %1 of %2: %3  %4")
                               .arg(m_runPosition)
                               .arg(m_runClients.size())
                               .arg(FromWindows1252(EscapeControlBytes(clientId)), name));
    SetRecordTotal(forms);
    SetStatus("WORKING ON " + EscapeControlBytes(clientId));
    setMeter(m_recordTotal, 0);
    letPaintsThrough();
}

void TfmKORVAMain::formWritten()
{
    if (m_meterDone >= m_meterTotal)
        return;
    ++m_meterDone;
    // The meter takes each whole percent as it comes, but is painted (and the window hears a close
    // request or Escape) at most every kMeterPaintMs, and at 100 %: a client of a thousand forms
    // passes its hundred percents in a few milliseconds, and a paint for each cost the run about a
    // tenth of its time.
    const int percent = meterPercent();
    if (percent == Meter->value())
        return;
    // Without updates, the bar does not paint itself at once; allowed again, it asks to be
    // painted at the next pass of the events.
    Meter->setUpdatesEnabled(false);
    Meter->setValue(percent);
    Meter->setUpdatesEnabled(true);
    if (percent == 100 || !m_sincePaints.isValid() || m_sincePaints.hasExpired(kMeterPaintMs))
        letPaintsThrough();
}

void TfmKORVAMain::fileSaved(const std::string& path)
{
    m_savedFiles.push_back(path);
    m_savedForms += m_clientForms;
    // After "OK to all", or once a stop is asked for, the summary at the end names the files.
    if (m_okToAll || m_stopRequested)
        return;
    if (m_runPosition >= m_runClients.size()) {
        ShowMessageBox(m_dialogs, path, kSuccessCaption, 1, 0, 2);
        return;
    }
    m_dialogs.beep(BeepKind::Default);
    if (m_dialogs.messageBoxWithExtra(path, kSuccessCaption, MessageBoxStyle(1, 0, 2), kOkToAll) == kIdExtraButton)
        m_okToAll = true;
}

void TfmKORVAMain::runEnded(RunEnd how)
{
    m_runEnd = how;
    m_inputGuard.reset();
    // A notice of the run (a temporary file of a run ended by force, removed) stays in the
    // status bar until the next message there.
    std::string notices;
    for (const std::string& text : m_runNotices)
        notices += (notices.empty() ? "" : "; ") + text;
    StatusBar->showMessage(notices.empty() ? applicationStatus() : DisplayText(notices));
    Meter->hide();
    btCheck->show();
    SetStatus({});
    SetControlsEnabled(true);
    TableNames.clear();
    restoreCursor();
    // The inputs went off under the focus: it comes back where the run began.
    if (m_focusBeforeRun && m_focusBeforeRun->window() == this && m_focusBeforeRun->isEnabled())
        m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
}

void TfmKORVAMain::setMeter(int total, int completed)
{
    m_meterTotal = total > 0 ? total : 1; // a total of zero counts as one
    m_meterDone = std::clamp(completed, 0, m_meterTotal);
    // The bar counts whole percents, rounded down, whatever the total; a change of its value
    // repaints it at once.
    Meter->setRange(0, 100);
    Meter->setValue(meterPercent());
}

int TfmKORVAMain::meterPercent() const
{
    return static_cast<int>(static_cast<std::int64_t>(m_meterDone) * 100 / m_meterTotal);
}

void TfmKORVAMain::letPaintsThrough()
{
    // The run holds the window's thread: at its fixed points the window repaints (uncovered,
    // restored) and hears a close request or Escape; other input is dropped (RunInputGuard).
    QCoreApplication::processEvents();
    m_sincePaints.start();
}

QString TfmKORVAMain::applicationStatus() const
{
    return QString::fromLatin1(kApplicationTitle) + QStringLiteral(" (2019)");
}

void TfmKORVAMain::restoreCursor()
{
    unsetCursor();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace korva
