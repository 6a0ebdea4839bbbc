// SPDX-License-Identifier: MIT
#include "ui/FindingsWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "check/Report.h"
#include "platform/Platform.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
#include "ui/TfmKORVAMain.h"
#include "ui/WindowDialogs.h"

namespace korva {

namespace {

enum Column { ClientCol, RecordCol, PositionCol, FieldCol, SeverityCol, MessageCol, ValueCol, Columns };
constexpr int kFindingRole = Qt::UserRole; // the finding's index in the result

QTableWidgetItem* textItem(const std::string& bytes)
{
    auto* item = new QTableWidgetItem(FromWindows1252(bytes));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* numberItem(int number)
{
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, number); // sorts as a number
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

FindingsWindow::FindingsWindow(CheckResult result, std::string familyLabel, WindowDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_result(std::move(result))
    , m_familyLabel(std::move(familyLabel))
    , m_dialogs(dialogs)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(DisplayText(TitleText(m_result, m_familyLabel)));
    resize(900, 420);

    table = new QTableWidget(0, Columns, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Client"), QStringLiteral("Record"), QStringLiteral("Position"),
                                      QStringLiteral("Field"), QStringLiteral("Severity"), QStringLiteral("Message"),
                                      QStringLiteral("Value")});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(MessageCol, QHeaderView::Stretch);
    table->setToolTip(QStringLiteral("Record 0 is the T line; the position counts the values of the line from 1"));

    errorsOnly = new QCheckBox(QStringLiteral("Errors only"), this);
    errorsOnly->setToolTip(QStringLiteral("Hide the warnings: show only what the District would reject"));
    btSave = new QPushButton(QStringLiteral("Save as CSV..."), this);
    btSave->setToolTip(QStringLiteral("Save the findings the table shows as a CSV file"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(errorsOnly);
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);

    fill();
    connect(errorsOnly, &QCheckBox::toggled, this, [this] { applyFilter(); });
    connect(btSave, &QPushButton::clicked, this,
            [this] { Guarded(m_dialogs, kApplicationTitle, [this] { saveAsCsv(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

std::string FindingsWindow::TitleText(const CheckResult& result, const std::string& familyLabel)
{
    return "Check " + familyLabel + ": " + TotalsText(result);
}

void FindingsWindow::fill()
{
    table->setSortingEnabled(false);
    table->setRowCount(static_cast<int>(m_result.findings.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const Finding& f = m_result.findings[static_cast<std::size_t>(row)];
        QTableWidgetItem* client = textItem(f.clientId.empty() ? std::string("(database)") : f.clientId);
        client->setData(kFindingRole, row);
        table->setItem(row, ClientCol, client);
        table->setItem(row, RecordCol, numberItem(f.record));
        table->setItem(row, PositionCol, numberItem(f.position));
        table->setItem(row, FieldCol, textItem(f.field));
        table->setItem(row, SeverityCol, textItem(std::string(SeverityText(f.severity))));
        QTableWidgetItem* message = textItem(f.message);
        message->setToolTip(DisplayText(f.message + " [" + f.ruleId + "]"));
        table->setItem(row, MessageCol, message);
        table->setItem(row, ValueCol, textItem(f.value));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setSectionResizeMode(MessageCol, QHeaderView::Stretch);
    table->setSortingEnabled(true);
    table->sortByColumn(-1, Qt::AscendingOrder); // the check's own order until a header is clicked
}

void FindingsWindow::applyFilter()
{
    const bool errors = errorsOnly->isChecked();
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto index = static_cast<std::size_t>(table->item(row, ClientCol)->data(kFindingRole).toInt());
        table->setRowHidden(row, errors && m_result.findings[index].severity != Severity::Error);
    }
}

CheckResult FindingsWindow::shown() const
{
    CheckResult shown;
    shown.clients = m_result.clients;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            continue;
        const auto index = static_cast<std::size_t>(table->item(row, ClientCol)->data(kFindingRole).toInt());
        shown.findings.push_back(m_result.findings[index]);
    }
    return shown;
}

void FindingsWindow::saveAsCsv()
{
    std::string suggested = "check_2019_" + m_familyLabel + "_DC.csv";
    const std::optional<std::string> path =
        m_dialogs.saveFile({"Save the findings as CSV", "CSV files", "*.csv", suggested});
    if (!path)
        return;
    const std::size_t cut = path->find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string(".") : path->substr(0, cut + 1);
    platform::DurableFile file(folder, cut == std::string::npos ? *path : path->substr(cut + 1));
    file.append(CsvReport(shown()));
    file.commit();
}

} // namespace korva
