// SPDX-License-Identifier: MIT
#pragma once

// The main window: the year database box, the client list with its check boxes, the form family,
// Begin and Close. It owns the connection ABSCYear and the seven query components, and hosts the
// transmittal run (status pane, meter, inputs, cursor, dialogs).

#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/RunHost.h"
#include "transmittal/TransmittalRun.h"
#include "ui/ClientListView.h"
#include "ui/WindowDialogs.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;

namespace korva {

class BlinkingLabel;
class RunInputGuard;

inline constexpr const char* kApplicationTitle = "KORVA - ACA EFILE for District of Columbia";
// The caption of the message that names each saved transmittal file.
inline constexpr const char* kSuccessCaption = "Transmittal successfully written to...";
// The extra button of that message while more clients follow: no further success messages in the run.
inline constexpr const char* kOkToAll = "OK to all";
// Asked on Escape or a close request during a run.
inline constexpr const char* kStopQuestion = "Stop after this client?";

// The folder the folder dialog of Begin starts from: the database's own folder, or the sibling
// "AIR" folder when the path holds "2019DATA" past its first character and that folder exists.
std::string BeginBaseFolder(const std::string& databasePath);

// Where the window keeps its own settings (a file, or a registry key on Windows).
QString WindowSettingsLocation();

class TfmKORVAMain : public QWidget, public RunHost {
public:
    explicit TfmKORVAMain(WindowDialogs& dialogs, QWidget* parent = nullptr);
    ~TfmKORVAMain() override;

    // State setters.
    void SetStatus(const std::string& text);
    void SetRecordTotal(int total);
    void SetControlsEnabled(bool enabled);
    void SetLoading(bool loading);
    void SetMasterPrefix(const std::string& prefix);
    void MarkSelected();

    // The year database box.
    bool OpenDatabase(const std::string& path);
    void edDatabaseButtonClick();
    void edDatabaseAltBtnClick();
    void edDatabaseChange();
    // Opens the chosen file as the find button does (a file named on the command line, a file
    // dropped on the window): an invalid one is reported and leaves the box as it was.
    void OpenChosenDatabase(const std::string& chosen);

    // The client list.
    void LoadClientList();
    void b1095bClick();
    void b1095cClick();
    void ListViewDblClick(int row);
    void ListViewTicksChanged();

    // Begin and Close.
    void btOKClick();
    void btCancelClick();

    // Keys and the list's menu: tick or untick every listed client (Ctrl+A, Ctrl+Shift+A).
    void TickAll(bool on);
    // The list's context menu: the window's own items around the given check item.
    void AddListMenuActions(QMenu& menu, QAction* check);
    // KORVA's own settings (never the product's): restores the window's size, position and
    // family; from then on closing the window saves them.
    void RestoreWindowSettings();

    // During a run (Escape, a close request): asks whether to stop after the client being
    // written; nothing while idle, while the question is up or once the stop is asked for.
    void AskToStop();
    // The About box (F1, the list's menu): version, engine, license, where settings are read.
    void ShowAbout();
    std::string AboutText() const;

    // State, read by the handlers and by tests.
    const std::string& DefaultDatabase() const { return m_defaultDatabase; }
    // The database the listed clients were read from (empty while none was listed).
    const std::string& ListSource() const { return m_listSource; }
    const std::string& MasterPrefix() const { return m_masterPrefix; }
    bool Idle() const { return m_idle; }
    bool Loading() const { return m_loading; }
    int RecordTotal() const { return m_recordTotal; }
    YearDatabase& ABSCYear() { return m_year; }
    // The list's items in list order: each client id (its bytes) and whether it is ticked.
    std::vector<ClientItem> clientItems() const;

    // RunHost: the run's events on the window's state and controls.
    Dialogs& dialogs() override { return m_dialogs; }
    void runStarted() override;
    void clientStarted(const std::string& clientId, int forms) override;
    void formWritten() override;
    void fileSaved(const std::string& path) override;
    void runEnded(RunEnd how) override;
    bool stopRequested() override { return m_stopRequested; }
    void notice(const std::string& text) override { m_runNotices.push_back(text); }

    // Controls, named as the product names them.
    QLabel* lbDatabase = nullptr;
    QLabel* lbSource = nullptr; // which database the list comes from, and what failed to open
    QLineEdit* edDatabase = nullptr;
    QAction* edDatabaseFind = nullptr;
    QAction* edDatabaseRestore = nullptr;
    QLabel* pnMessage = nullptr;
    QFrame* RzPanel1 = nullptr;
    ClientListView* ListView = nullptr;
    QRadioButton* b1095b = nullptr;
    QRadioButton* b1095c = nullptr;
    BlinkingLabel* bSelect = nullptr;
    QProgressBar* Meter = nullptr;
    QPushButton* btCheck = nullptr; // the check of the ticked clients, beside Begin
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QStatusBar* StatusBar = nullptr;
    QAction* CheckAction = nullptr; // "Check ticked clients...", Ctrl+K
    QAction* AboutAction = nullptr;
    QAction* TickAllAction = nullptr;
    QAction* UntickAllAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildDatabaseBox();
    void buildClientList();
    void buildBottomRow();
    void connectHandlers();
    void buildKeys();
    void layoutControls();
    void saveWindowSettings() const;
    void FormCreate();
    void FormDestroy() noexcept;
    bool FormCloseQuery() const { return m_idle; }
    template <class Handler>
    void guarded(Handler&& handler);
    template <class Sender, class Signal, class Handler>
    void connectGuarded(Sender* sender, Signal signal, Handler handler);

    void clearClientList();
    void addClientItem(const std::string& id, const std::string& name, std::int64_t count);
    int tickedCount() const;
    void updateBegin();
    void setDatabaseText(const std::string& path);
    void setMeter(int total, int completed);
    int meterPercent() const;
    void letPaintsThrough();
    void restoreCursor();
    std::string databaseText() const;
    void updateDatabaseNotes();
    void placeSourceLine();
    void beginRunRecord(const std::string& folderText);
    void showRunSummary();
    std::string runSummaryText() const;
    QString applicationStatus() const;

    WindowDialogs& m_dialogs;
    YearDatabase m_year;
    YearQueries m_queries; // after m_year: session rule 2 (db/YearDatabase.h)
    std::vector<std::string> TableNames;
    std::string m_defaultDatabase;
    std::string m_masterPrefix;
    std::string m_listSource;
    std::vector<std::string> m_skippedTables; // tables of the list's file left out, and why
    std::vector<std::string> m_runNotices;    // what the run wanted the user to know
    std::string m_openFailure;                // the last failed open: its path and the engine's reason
    std::string m_rememberedNote;             // at start-up: why the remembered database is not open
    std::string m_openFolder;                 // the open-file dialog's initial folder
    std::string m_confirmedFolder;            // the folder confirmed at the previous Begin
    int m_recordTotal = 0;
    bool m_idle = true;
    bool m_loading = true;
    int m_meterTotal = 1;
    int m_meterDone = 0;
    static constexpr qint64 kMeterPaintMs = 40; // 25 paints a second at most while forms are written
    QElapsedTimer m_sincePaints;                // since the run last let the window paint

    // The run under way or just ended: its ticked clients (id, name) in order, how far it got,
    // what it saved, and the user's answers (OK to all, stop).
    struct RunClient {
        std::string id;
        QString name;
    };
    std::vector<RunClient> m_runClients;
    std::size_t m_runPosition = 0;
    std::vector<std::string> m_savedFiles;
    std::int64_t m_savedForms = 0;
    int m_clientForms = 0;
    std::string m_runFolder;
    RunEnd m_runEnd = RunEnd::Completed;
    bool m_okToAll = false;
    bool m_stopRequested = false;
    bool m_askingToStop = false;
    std::unique_ptr<RunInputGuard> m_inputGuard;
    QPointer<QWidget> m_focusBeforeRun;
    bool m_keepsSettings = false;
};

} // namespace korva
