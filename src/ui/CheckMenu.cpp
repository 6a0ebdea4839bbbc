// SPDX-License-Identifier: MIT
#include "ui/CheckMenu.h"

#include <optional>
#include <set>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableWidget>

#include "check/CheckRun.h"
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
    // A second check shows its findings in the window already open.
    FindingsWindow* findings = openFindings(window);
    if (findings) {
        findings->showResult(std::move(result), std::string(NamesOf(family).label));
    } else {
        findings = new FindingsWindow(std::move(result), std::string(NamesOf(family).label), dialogs, &window);
        findings->onUntickClients = [&window](const std::vector<std::string>& errors) { untick(window, errors); };
    }
    findings->show();
    findings->raise();
    findings->activateWindow();
    return findings;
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
    window.ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(window.ListView, &QWidget::customContextMenuRequested, &window,
                     [&window, check](const QPoint& at) {
                         check->setEnabled(window.Idle() && !tickedIds(window).empty());
                         QMenu menu(&window);
                         window.AddListMenuActions(menu, check);
                         menu.exec(window.ListView->viewport()->mapToGlobal(at));
                         check->setEnabled(true);
                     });
    return check;
}

} // namespace korva
