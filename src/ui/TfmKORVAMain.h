// SPDX-License-Identifier: MIT
#pragma once

// The main window: the year database box, the client list with its check boxes, the form family,
// Begin and Close. It owns the connection ABSCYear and the seven query components, and hosts the
// transmittal run (status pane, meter, inputs, cursor, dialogs).

#include <string>
#include <vector>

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
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;

namespace korva {

class BlinkingLabel;

inline constexpr const char* kApplicationTitle = "KORVA - ACA EFILE for District of Columbia";
// The caption of the message that names each saved transmittal file.
inline constexpr const char* kSuccessCaption = "Transmittal successfully written to...";

// The folder the folder dialog of Begin starts from: the database's own folder, or the sibling
// "AIR" folder when the path holds "2019DATA" past its first character and that folder exists.
std::string BeginBaseFolder(const std::string& databasePath);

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

    // The client list.
    void LoadClientList();
    void b1095bClick();
    void b1095cClick();
    void ListViewDblClick(int row);
    void ListViewTicksChanged();

    // Begin and Close.
    void btOKClick();
    void btCancelClick();

    // State, read by the handlers and by tests.
    const std::string& DefaultDatabase() const { return m_defaultDatabase; }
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

    // Controls, named as the product names them.
    QLabel* lbDatabase = nullptr;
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
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QStatusBar* StatusBar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildDatabaseBox();
    void buildClientList();
    void buildBottomRow();
    void connectHandlers();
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

    WindowDialogs& m_dialogs;
    YearDatabase m_year;
    YearQueries m_queries;
    std::vector<std::string> TableNames;
    std::string m_defaultDatabase;
    std::string m_masterPrefix;
    std::string m_openFolder;      // the open-file dialog's initial folder
    std::string m_confirmedFolder; // the folder confirmed at the previous Begin
    int m_recordTotal = 0;
    bool m_idle = true;
    bool m_loading = true;
    int m_meterTotal = 1;
    int m_meterDone = 0;
};

} // namespace korva
