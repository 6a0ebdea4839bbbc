// SPDX-License-Identifier: MIT
#include "ui/CheckMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRadioButton>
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
    const Family family = window.b1095c->isChecked() ? Family::C1095 : Family::B1095;
    CheckResult result;
    {
        WaitCursor wait;
        YearQueries queries(window.ABSCYear());
        NoProgress progress;
        result = CheckClients(window.ABSCYear(), queries, family, ids, dialogs, progress);
    }
    auto* findings = new FindingsWindow(std::move(result), std::string(NamesOf(family).label), dialogs, &window);
    findings->show();
    return findings;
}

void InstallCheckMenu(TfmKORVAMain& window, WindowDialogs& dialogs)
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
                         menu.addAction(check);
                         menu.exec(window.ListView->viewport()->mapToGlobal(at));
                         check->setEnabled(true);
                     });
}

} // namespace korva
