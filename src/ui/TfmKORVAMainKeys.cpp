// SPDX-License-Identifier: MIT
// The window by keyboard: the tab order in reading order, the path box's buttons as tab stops,
// Enter on a focused button, tick all and untick all, and the list's context menu.
#include "ui/TfmKORVAMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "db/EngineVersion.h"
#include "platform/Platform.h"
#include "ui/ClientListView.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
#include "ui/RunInputGuard.h"

namespace korva {

void TfmKORVAMain::buildKeys()
{
    auto* buttonKeys = new ButtonKeys(this);
    // The path box's buttons, in their order on screen: find, then restore when it shows.
    QToolButton* find = nullptr;
    QToolButton* restore = nullptr;
    for (QToolButton* button : edDatabase->findChildren<QToolButton*>()) {
        if (button->defaultAction() == edDatabaseFind)
            find = button;
        else if (button->defaultAction() == edDatabaseRestore)
            restore = button;
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(buttonKeys);
    }
    edDatabaseFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    edDatabaseFind->setShortcutContext(Qt::WindowShortcut);
    btOK->installEventFilter(buttonKeys);
    btCheck->installEventFilter(buttonKeys);
    btCancel->installEventFilter(buttonKeys);

    // Tab leaves the family at its chosen button and the list as a whole (arrows move inside).
    b1095b->installEventFilter(buttonKeys);
    b1095c->installEventFilter(buttonKeys);
    ListView->setFocusPolicy(Qt::StrongFocus);
    ListView->setTabKeyNavigation(false);
    QList<QWidget*> order{edDatabase, find, restore, b1095b, b1095c, ListView, btCheck, btOK, btCancel};
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    TickAllAction = new QAction(QStringLiteral("Tick all"), this);
    TickAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    UntickAllAction = new QAction(QStringLiteral("Untick all"), this);
    UntickAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    for (QAction* action : {TickAllAction, UntickAllAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    AboutAction = new QAction(QStringLiteral("About KORVA..."), this);
    AboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    AboutAction->setShortcutContext(Qt::WindowShortcut);
    addAction(AboutAction);
    connect(AboutAction, &QAction::triggered, this,
            [this] { Guarded(m_dialogs, kApplicationTitle, [this] { ShowAbout(); }); });
    for (const bool on : {true, false}) {
        connect(on ? TickAllAction : UntickAllAction, &QAction::triggered, this,
                [this, on] { Guarded(m_dialogs, kApplicationTitle, [this, on] { TickAll(on); }); });
    }
}

void TfmKORVAMain::TickAll(bool on)
{
    if (!m_idle || ListView->rowCount() == 0) {
        m_dialogs.beep(BeepKind::Default);
        return;
    }
    {
        // One Begin update for the whole list rather than one per row.
        const QSignalBlocker quiet(ListView);
        for (int row = 0; row < ListView->rowCount(); ++row) {
            if (QTableWidgetItem* caption = ListView->item(row, ClientListView::kTickColumn))
                caption->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    ListViewTicksChanged();
}

void TfmKORVAMain::AddListMenuActions(QMenu& menu, QAction* check)
{
    menu.setToolTipsVisible(true);
    const bool listed = m_idle && ListView->rowCount() > 0;
    TickAllAction->setEnabled(listed);
    UntickAllAction->setEnabled(listed);
    menu.addAction(TickAllAction);
    menu.addAction(UntickAllAction);
    if (check != nullptr) {
        menu.addSeparator();
        menu.addAction(check);
    }
    menu.addSeparator();
    menu.addAction(AboutAction);
    // The shortcuts stay live after the menu: they check the state themselves.
    connect(&menu, &QMenu::aboutToHide, this, [this] {
        TickAllAction->setEnabled(true);
        UntickAllAction->setEnabled(true);
    });
}

void TfmKORVAMain::ShowAbout() { m_dialogs.messageBox(AboutText(), "About KORVA", MessageBoxStyle(1, 0, 2)); }

std::string TfmKORVAMain::AboutText() const
{
    return "KORVA " KORVA_VERSION "\r\n"
           "Writes the District of Columbia's 1095-B and 1095-C transmittal files from the 2019 year "
           "database.\r\n\r\n"
           "Database engine: " +
           EngineVersionText() +
           "\r\n\r\n"
           "License: MIT. This is free software: you are free to change and redistribute it. There is NO "
           "WARRANTY, to the extent permitted by law.\r\n\r\n"
           "The remembered database is read from " +
           platform::RememberedPathLocation() + "\r\nThe window's own settings are kept in " +
           PathBytes(WindowSettingsLocation());
}

} // namespace korva
