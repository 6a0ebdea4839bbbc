// SPDX-License-Identifier: MIT
#pragma once

// The findings of a pre-filing check in a window of their own: the totals in its title, a
// sortable table (client, record, position, field, severity, message, value, person, form), a
// filter for errors only, "Save as CSV..." for what the table shows, and "Untick clients with
// errors" for the main window's list. Double-click or Enter on a finding shows the whole line it
// concerns, value by value; Escape closes the window.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "check/CheckRun.h"

class QCheckBox;
class QKeyEvent;
class QPushButton;
class QTableWidget;

namespace korva {

class WindowDialogs;

class FindingsWindow : public QWidget {
public:
    FindingsWindow(CheckResult result, std::string familyLabel, WindowDialogs& dialogs, QWidget* parent = nullptr);

    // "Check 1095-C: 3 errors, 1 warning in 2 clients"
    static std::string TitleText(const CheckResult& result, const std::string& familyLabel);

    // Shows the findings of another check in this window.
    void showResult(CheckResult result, std::string familyLabel);
    // The findings the table shows (all, or the errors only), in the table's current order.
    CheckResult shown() const;
    // Asks for a file and saves the findings shown as CSV there.
    void saveAsCsv();
    // The whole line of the finding at a table row, as a labelled list in a dialog of its own
    // (returned; it deletes itself when closed). Nothing for a row without a line.
    QWidget* showLine(int row);

    // Called with the clients that have an error, by "Untick clients with errors".
    std::function<void(const std::vector<std::string>& clientIds)> onUntickClients;

    QTableWidget* table = nullptr;
    QCheckBox* errorsOnly = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btUntick = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override; // Escape closes the window

private:
    void fill();
    void applyFilter();
    // The finding a table row shows; nothing for the row that says there are none.
    const Finding* findingAt(int row) const;

    CheckResult m_result;
    std::string m_familyLabel;
    WindowDialogs& m_dialogs;
};

} // namespace korva
