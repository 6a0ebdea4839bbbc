// SPDX-License-Identifier: MIT
#include "ui/FindingsWindow.h"

#include <set>

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "check/LabelledLine.h"
#include "check/Report.h"
#include "platform/Platform.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
#include "ui/TfmKORVAMain.h"
#include "ui/WindowDialogs.h"

namespace korva {

namespace {

enum Column {
    ClientCol,
    RecordCol,
    PositionCol,
    FieldCol,
    SeverityCol,
    MessageCol,
    ValueCol,
    PersonCol,
    FormCol,
    Columns
};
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
    , m_dialogs(dialogs)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 420);

    table = new QTableWidget(0, Columns, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Client"), QStringLiteral("Record"), QStringLiteral("Position"),
                                      QStringLiteral("Field"), QStringLiteral("Severity"), QStringLiteral("Message"),
                                      QStringLiteral("Value"), QStringLiteral("Person"), QStringLiteral("Form")});
    table->verticalHeader()->hide();
#if QT_CONFIG(accessibility) // the Windows toolchain's Qt is built without it
    table->setAccessibleName(QStringLiteral("Findings"));
#endif
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setToolTip(QStringLiteral("Record 0 is the T line; the position counts the values of the line from 1. "
                                     "Double-click a finding (or press Enter) to see its whole line"));

    errorsOnly = new QCheckBox(QStringLiteral("Errors only"), this);
    errorsOnly->setToolTip(QStringLiteral("Hide the warnings: show only what the District would reject"));
    btUntick = new QPushButton(QStringLiteral("Untick clients with errors"), this);
    btUntick->setToolTip(
        QStringLiteral("Untick, in the main window's list, every client this check found an error in"));
    btSave = new QPushButton(QStringLiteral("Save as CSV..."), this);
    btSave->setToolTip(QStringLiteral("Save the findings the table shows as a CSV file"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(errorsOnly);
    buttons->addStretch();
    buttons->addWidget(btUntick);
    buttons->addWidget(btSave);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);

    showResult(std::move(result), std::move(familyLabel));
    connect(errorsOnly, &QCheckBox::toggled, this, [this] { applyFilter(); });
    connect(btSave, &QPushButton::clicked, this,
            [this] { Guarded(m_dialogs, kApplicationTitle, [this] { saveAsCsv(); }); });
    connect(btUntick, &QPushButton::clicked, this, [this] {
        Guarded(m_dialogs, kApplicationTitle, [this] {
            std::set<std::string> ids;
            for (const Finding& f : m_result.findings) {
                if (f.severity == Severity::Error && !f.clientId.empty())
                    ids.insert(f.clientId);
            }
            if (onUntickClients)
                onUntickClients({ids.begin(), ids.end()});
        });
    });
    connect(table, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        Guarded(m_dialogs, kApplicationTitle, [this, &index] { showLine(index.row()); });
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void FindingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::string FindingsWindow::TitleText(const CheckResult& result, const std::string& familyLabel)
{
    return "Check " + familyLabel + ": " + TotalsText(result);
}

void FindingsWindow::showResult(CheckResult result, std::string familyLabel)
{
    m_result = std::move(result);
    m_familyLabel = std::move(familyLabel);
    setWindowTitle(DisplayText(TitleText(m_result, m_familyLabel)));
    fill();
    applyFilter();
}

void FindingsWindow::fill()
{
    table->setSortingEnabled(false);
    table->clearSpans();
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
        table->setItem(row, PersonCol, textItem(f.person));
        table->setItem(row, FormCol, textItem(f.formKey));
    }
    if (m_result.findings.empty()) {
        // Said in the table itself, not only in the title.
        table->setRowCount(1);
        table->setItem(0, ClientCol,
                       textItem("No findings: the District would reject nothing in " +
                                std::to_string(m_result.clients.size()) +
                                (m_result.fromFiles() ? " checked file(s)" : " checked client(s)")));
        table->setSpan(0, ClientCol, 1, Columns);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setSectionResizeMode(MessageCol, QHeaderView::Stretch);
    table->setSortingEnabled(!m_result.findings.empty());
    table->sortByColumn(-1, Qt::AscendingOrder); // the check's own order until a header is clicked
    // A file's client need not be in the list: the list is left alone after a file check.
    btUntick->setEnabled(!m_result.fromFiles() && Count(m_result.findings, 0).errors > 0);
}

const Finding* FindingsWindow::findingAt(int row) const
{
    const QTableWidgetItem* item = table->item(row, ClientCol);
    if (!item || !item->data(kFindingRole).isValid())
        return nullptr;
    return &m_result.findings[static_cast<std::size_t>(item->data(kFindingRole).toInt())];
}

void FindingsWindow::applyFilter()
{
    const bool errors = errorsOnly->isChecked();
    for (int row = 0; row < table->rowCount(); ++row) {
        const Finding* f = findingAt(row);
        table->setRowHidden(row, f && errors && f->severity != Severity::Error);
    }
}

CheckResult FindingsWindow::shown() const
{
    CheckResult shown;
    shown.clients = m_result.clients;
    shown.files = m_result.files;
    for (int row = 0; row < table->rowCount(); ++row) {
        const Finding* f = findingAt(row);
        if (f && !table->isRowHidden(row))
            shown.findings.push_back(*f);
    }
    return shown;
}

QWidget* FindingsWindow::showLine(int row)
{
    const Finding* f = findingAt(row);
    const std::optional<Family> family = FamilyOfLabel(m_familyLabel);
    if (!f || f->line.empty() || !family)
        return nullptr;
    const std::vector<LabelledValue> values =
        LabelledLine(*family, f->record == 0 ? LineKind::T : LineKind::I, f->line);
    auto* dialog = new QDialog(this); // Escape closes it
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::string where = f->record == 0 ? "T line" : "record " + std::to_string(f->record);
    dialog->setWindowTitle(DisplayText(f->clientId + ", " + where + ": " + f->field));
    auto* list = new QTableWidget(static_cast<int>(values.size()), 3, dialog);
    list->setHorizontalHeaderLabels({QStringLiteral("Position"), QStringLiteral("Field"), QStringLiteral("Value")});
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int k = 0; k < list->rowCount(); ++k) {
        const LabelledValue& v = values[static_cast<std::size_t>(k)];
        list->setItem(k, 0, numberItem(v.position));
        list->setItem(k, 1, textItem(v.meaning));
        list->setItem(k, 2, textItem(v.value));
        if (v.position == f->position) {
            // The finding's value: marked, and where the list opens.
            for (int column = 0; column < 3; ++column) {
                QFont bold = list->item(k, column)->font();
                bold.setBold(true);
                list->item(k, column)->setFont(bold);
            }
            list->selectRow(k);
        }
    }
    list->resizeColumnsToContents();
    list->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(DisplayText(f->message), dialog));
    layout->addWidget(list);
    dialog->resize(560, 480);
    dialog->show();
    if (list->currentRow() >= 0)
        list->scrollToItem(list->item(list->currentRow(), 0), QAbstractItemView::PositionAtCenter);
    return dialog;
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
