// SPDX-License-Identifier: MIT
// The client list: rebuilding it for the chosen form family, the ticks, and the Begin rule.
#include "ui/TfmKORVAMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include "transmittal/ClientList.h"
#include "ui/BlinkingLabel.h"
#include "ui/ClientListView.h"
#include "ui/DisplayText.h"
#include "util/Escape.h"

namespace korva {

namespace {
constexpr int kIdRole = Qt::UserRole; // the client id's bytes, as read from the database

// Hourglass while the list is rebuilt; at the end, in every case, the arrow again, one pass of
// pending events and Loading false.
class RebuildScope {
public:
    explicit RebuildScope(TfmKORVAMain& window)
        : m_window(window)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RebuildScope()
    {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
        m_window.SetLoading(false);
    }
    RebuildScope(const RebuildScope&) = delete;
    RebuildScope& operator=(const RebuildScope&) = delete;

private:
    TfmKORVAMain& m_window;
};
} // namespace

void TfmKORVAMain::LoadClientList()
{
    QCoreApplication::processEvents();
    RebuildScope scope(*this);
    SetStatus({});
    // Until the table names are in, a failure keeps the former items; after, the items so far.
    struct Items : ClientListConsumer {
        TfmKORVAMain& window;
        explicit Items(TfmKORVAMain& w)
            : window(w)
        {}
        std::vector<std::string> skipped;
        void tableSkipped(const std::string& why) override { skipped.push_back(why); }
        void tablesRead() override
        {
            window.clearClientList();
            window.m_listSource = window.m_year.fileName();
            window.m_skippedTables = std::move(skipped);
        }
        void clientListed(ClientListEntry entry) override { window.addClientItem(entry.id, entry.name, entry.count); }
    } items(*this);
    ListClients(m_year, m_queries.ABSQuery1, m_masterPrefix, TableNames, items);
}

void TfmKORVAMain::clearClientList()
{
    ListView->setRowCount(0);
    updateBegin();
}

void TfmKORVAMain::addClientItem(const std::string& id, const std::string& name, std::int64_t count)
{
    // Each item is complete before it enters the list, so that adding it is no tick change.
    // A control byte in an id or a name would break the row: it shows escaped, as korva-cli lists it.
    auto* caption = new QTableWidgetItem(FromWindows1252(EscapeControlBytes(id)));
    caption->setData(kIdRole, QByteArray(id.data(), static_cast<qsizetype>(id.size())));
    caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    caption->setCheckState(Qt::Unchecked);
    auto* clientName = new QTableWidgetItem(FromWindows1252(EscapeControlBytes(name)));
    clientName->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    auto* total = new QTableWidgetItem(QString::number(count));
    total->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    total->setTextAlignment(Qt::AlignCenter);

    const QSignalBlocker quiet(ListView);
    const int row = ListView->rowCount();
    ListView->insertRow(row);
    ListView->setItem(row, ClientListView::kTickColumn, caption);
    ListView->setItem(row, ClientListView::kNameColumn, clientName);
    ListView->setItem(row, ClientListView::kCountColumn, total);
}

int TfmKORVAMain::tickedCount() const
{
    int ticked = 0;
    for (int row = 0; row < ListView->rowCount(); ++row) {
        const QTableWidgetItem* item = ListView->item(row, ClientListView::kTickColumn);
        if (item && item->checkState() == Qt::Checked)
            ++ticked;
    }
    return ticked;
}

void TfmKORVAMain::updateBegin()
{
    const bool ticked = m_idle && tickedCount() > 0;
    btOK->setEnabled(ticked);
    btCheck->setEnabled(ticked);
}

std::vector<ClientItem> TfmKORVAMain::clientItems() const
{
    std::vector<ClientItem> items;
    for (int row = 0; row < ListView->rowCount(); ++row) {
        const QTableWidgetItem* item = ListView->item(row, ClientListView::kTickColumn);
        if (!item)
            continue;
        const QByteArray id = item->data(kIdRole).toByteArray();
        items.push_back({id.toStdString(), item->checkState() == Qt::Checked});
    }
    return items;
}

void TfmKORVAMain::b1095bClick()
{
    SetMasterPrefix(std::string(NamesOf(Family::B1095).masterPrefix));
    if (!m_loading) {
        LoadClientList();
        MarkSelected();
    }
}

void TfmKORVAMain::b1095cClick()
{
    SetMasterPrefix(std::string(NamesOf(Family::C1095).masterPrefix));
    if (!m_loading) {
        LoadClientList();
        MarkSelected();
    }
}

void TfmKORVAMain::ListViewDblClick(int row)
{
    // The row under the pointer, not the selected one: a click on a check box leaves the
    // selection where it was.
    QTableWidgetItem* caption = ListView->item(row, ClientListView::kTickColumn);
    if (caption)
        caption->setCheckState(caption->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TfmKORVAMain::ListViewTicksChanged()
{
    // Every change of a tick counts (mouse, keyboard, double click), not only a mouse release.
    updateBegin();
}

} // namespace korva
