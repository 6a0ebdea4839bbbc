// SPDX-License-Identifier: MIT
#include "ui/CheckMenu.h"

#include <optional>
#include <set>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableWidget>

#include "check/CheckRun.h"
#include "check/FileCheck.h"
#include "db/YearQueries.h"
#include "ui/FindingsWindow.h"
#include "ui/HandlerGuard.h"
#include "ui/TfmKORVAMain.h"
#include "ui/WindowDialogs.h"

namespace korva {

namespace {

class NoProgress : public CheckProgress {
    void clientStarted(const std::string&, int) override {}
    void formChecked() override {}
};

// The hourglass while the check works, the arrow again on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Unticks the listed clients in the main window's list.
void untick(TfmKORVAMain& window, const std::vector<std::string>& ids)
{
    const std::set<std::string> wanted(ids.begin(), ids.end());
    // clientItems() holds the rows that have an item, in row order.
    const std::vector<ClientItem> items = window.clientItems();
    std::size_t k = 0;
    for (int row = 0; row < window.ListView->rowCount() && k < items.size(); ++row) {
        QTableWidgetItem* item = window.ListView->item(row, ClientListView::kTickColumn);
        if (!item)
            continue;
        const ClientItem& client = items[k++];
        if (client.checked && wanted.contains(client.id))
            item->setCheckState(Qt::Unchecked);
    }
}

// The findings window of an earlier check, while it is open (a closed one is on its way out).
FindingsWindow* openFindings(TfmKORVAMain& window)
{
    for (QObject* child : window.children()) {
        if (auto* findings = dynamic_cast<FindingsWindow*>(child); findings && findings->isVisible())
            return findings;
    }
    return nullptr;
}

std::vector<std::string> tickedIds(const TfmKORVAMain& window)
{
    std::vector<std::string> ids;
    for (const ClientItem& item : window.clientItems()) {
        if (item.checked)
            ids.push_back(item.id);
    }
    return ids;
}

// Shows the findings of a check in the findings window; a second check shows its findings in the
// window already open.
FindingsWindow* showFindings(TfmKORVAMain& window, WindowDialogs& dialogs, CheckResult result, std::string family)
{
    FindingsWindow* findings = openFindings(window);
    if (findings) {
        findings->showResult(std::move(result), std::move(family));
    } else {
        findings = new FindingsWindow(std::move(result), std::move(family), dialogs, &window);
        findings->onUntickClients = [&window](const std::vector<std::string>& errors) { untick(window, errors); };
    }
    findings->show();
    findings->raise();
    findings->activateWindow();
    return findings;
}

} // namespace

FindingsWindow* CheckTickedClients(TfmKORVAMain& window, WindowDialogs& dialogs)
{
    const std::vector<std::string> ids = tickedIds(window);
    if (!window.Idle() || ids.empty()) {
        dialogs.beep(BeepKind::Default);
        return nullptr;
    }
    // The ticked clients are those of the open list: its family is the one it was built for, as
    // Begin takes it (not the radio buttons, which may point elsewhere after a failed open).
    const std::optional<Family> listed = FamilyOfMasterPrefix(window.MasterPrefix());
    if (!listed) {
        dialogs.beep(BeepKind::Default);
        return nullptr;
    }
    const Family family = *listed;
    CheckResult result;
    {
        WaitCursor wait;
        YearQueries queries(window.ABSCYear());
        NoProgress progress;
        result = CheckClients(window.ABSCYear(), queries, family, ids, dialogs, progress);
    }
    return showFindings(window, dialogs, std::move(result), std::string(NamesOf(family).label));
}

FindingsWindow* CheckTransmittalFile(TfmKORVAMain& window, WindowDialogs& dialogs)
{
    if (!window.Idle()) {
        dialogs.beep(BeepKind::Default);
        return nullptr;
    }
    const std::optional<std::string> chosen =
        dialogs.openFile({"Check a transmittal file", "Transmittal files", "*.txt", {}});
    if (!chosen)
        return nullptr;
    CheckResult result;
    {
        WaitCursor wait;
        result = CheckTransmittalFiles({*chosen});
    }
    std::string family = result.files.front().familyLabel;
    return showFindings(window, dialogs, std::move(result), std::move(family));
}

QAction* InstallCheckMenu(TfmKORVAMain& window, WindowDialogs& dialogs)
{
    auto* check = new QAction(QStringLiteral("Check ticked clients..."), &window);
    check->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    check->setShortcutContext(Qt::WindowShortcut);
    check->setToolTip(QStringLiteral("Find what the District would reject in the ticked clients' files, "
                                     "without writing them"));
    window.addAction(check);
    QObject::connect(check, &QAction::triggered, &window, [&window, &dialogs] {
        Guarded(dialogs, kApplicationTitle, [&] { CheckTickedClients(window, dialogs); });
    });
    auto* checkFile = new QAction(QStringLiteral("Check a transmittal file..."), &window);
    checkFile->setObjectName(QStringLiteral("CheckFileAction"));
    checkFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    checkFile->setShortcutContext(Qt::WindowShortcut);
    checkFile->setToolTip(QStringLiteral("Find what the District would reject in a transmittal file written "
                                         "before, by KORVA or another program"));
    window.addAction(checkFile);
    QObject::connect(checkFile, &QAction::triggered, &window, [&window, &dialogs] {
        Guarded(dialogs, kApplicationTitle, [&] { CheckTransmittalFile(window, dialogs); });
    });
    window.ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(window.ListView, &QWidget::customContextMenuRequested, &window,
                     [&window, check, checkFile](const QPoint& at) {
                         check->setEnabled(window.Idle() && !tickedIds(window).empty());
                         checkFile->setEnabled(window.Idle());
                         QMenu menu(&window);
                         window.AddListMenuActions(menu, check);
                         // The file check right after the check of the ticked clients.
                         const QList<QAction*> items = menu.actions();
                         const qsizetype place = items.indexOf(check) + 1;
                         menu.insertAction(place < items.size() ? items[place] : nullptr, checkFile);
                         menu.exec(window.ListView->viewport()->mapToGlobal(at));
                         check->setEnabled(true);
                         checkFile->setEnabled(true);
                     });
    return check;
}

} // namespace korva
