// SPDX-License-Identifier: MIT
// The year database box: opening a database, the find button, the restore button.
#include "ui/TfmKORVAMain.h"

#include <QAction>
#include <QLineEdit>

#include "platform/Platform.h"
#include "ui/DisplayText.h"
#include "util/Text.h"

namespace korva {

std::string TfmKORVAMain::databaseText() const { return PathBytes(edDatabase->text()); }

void TfmKORVAMain::setDatabaseText(const std::string& path) { edDatabase->setText(PathText(path)); }

bool TfmKORVAMain::OpenDatabase(const std::string& path)
{
    if (m_year.connected())
        m_year.disconnect();
    if (path.empty()) {
        SetStatus({});
        return false;
    }
    SetStatus("ALLOCATING");
    bool opened = true;
    try {
        // A trial connection: the file name stays on the path, also when it fails.
        m_year.setFileName(path);
        m_year.setPassword(YearDatabase::kPassword);
        m_year.connect();
        m_year.close();
    } catch (const std::exception&) {
        if (m_year.connected())
            m_year.disconnect();
        opened = false;
    }
    SetStatus({});
    if (opened)
        LoadClientList();
    return opened;
}

void TfmKORVAMain::edDatabaseButtonClick()
{
    const std::string shown = databaseText();
    if (!Trimmed(shown).empty())
        m_openFolder = platform::FolderPart(shown);
    const std::optional<std::string> chosen = m_dialogs.openDatabaseFile(
        {"Locate the 2019 database to be used:", "2019 Database", "FW2019.abs", m_openFolder});
    if (!chosen)
        return;
    const std::string path = Trimmed(*chosen);
    if (!path.empty() && !OpenDatabase(path))
        ErrorAbort(m_dialogs, "Invalid database: \r\n" + path);
    setDatabaseText(path);
}

void TfmKORVAMain::edDatabaseChange()
{
    const QString text = edDatabase->text();
    edDatabase->setToolTip(text);
    const QString remembered = PathText(m_defaultDatabase);
    edDatabaseRestore->setVisible(!Trimmed(m_defaultDatabase).empty() && remembered != text);
}

void TfmKORVAMain::edDatabaseAltBtnClick()
{
    // Only the text comes back: the connection and the list stay on the file last opened.
    setDatabaseText(m_defaultDatabase);
}

} // namespace korva
