// SPDX-License-Identifier: MIT
#pragma once

// The findings of a pre-filing check in a window of their own: the totals in its title, a
// sortable table (client, record, position, field, severity, message, value), a filter for
// errors only, and "Save as CSV..." for what the table shows.

#include <string>

#include <QWidget>

#include "check/CheckRun.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace korva {

class WindowDialogs;

class FindingsWindow : public QWidget {
public:
    FindingsWindow(CheckResult result, std::string familyLabel, WindowDialogs& dialogs, QWidget* parent = nullptr);

    // "Check 1095-C: 3 errors, 1 warning in 2 clients"
    static std::string TitleText(const CheckResult& result, const std::string& familyLabel);

    // The findings the table shows (all, or the errors only), in the table's current order.
    CheckResult shown() const;
    // Asks for a file and saves the findings shown as CSV there.
    void saveAsCsv();

    QTableWidget* table = nullptr;
    QCheckBox* errorsOnly = nullptr;
    QPushButton* btSave = nullptr;

private:
    void fill();
    void applyFilter();

    CheckResult m_result;
    std::string m_familyLabel;
    WindowDialogs& m_dialogs;
};

} // namespace korva
