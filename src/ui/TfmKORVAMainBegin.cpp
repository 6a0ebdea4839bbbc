// SPDX-License-Identifier: MIT
// Begin: choosing and confirming the folder, setting up the display, and handing the ticked
// clients to the transmittal run.
#include "ui/TfmKORVAMain.h"

#include <algorithm>

#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>

#include "platform/Platform.h"
#include "transmittal/TransmittalFile.h"
#include "ui/DisplayText.h"
#include "util/Dialogs.h"

namespace korva {

namespace {
constexpr std::string_view kYearFolder = "2019DATA";

bool folderExists(const std::string& path) { return QFileInfo(PathText(path)).isDir(); }

} // namespace

std::string BeginBaseFolder(const std::string& databasePath)
{
    std::string base = platform::FolderPart(databasePath);
    // The product keeps its year data in a "2019DATA" folder; the filings belong in the "AIR"
    // folder beside it when there is one.
    const std::size_t year = databasePath.find(kYearFolder);
    if (year != std::string::npos && year >= 1) {
        const std::string air = databasePath.substr(0, year) + "AIR";
        if (folderExists(air))
            base = air;
    }
    return base;
}

void TfmKORVAMain::btOKClick()
{
    // The family of the listed clients is the one the list was built for.
    const std::optional<Family> family = FamilyOfMasterPrefix(m_masterPrefix);
    if (!family)
        return; // no family chosen: no client is listed, nothing to write
    // The files are those of the listed clients: their database decides the folder offered.
    const std::string base = BeginBaseFolder(m_listSource.empty() ? databaseText() : m_listSource);
    const std::optional<std::string> folder =
        m_dialogs.selectFolder({"Confirm Folder for Transmittal ...", base, m_confirmedFolder});
    if (!folder)
        return;
    m_confirmedFolder = *folder;
    const std::string folderText = FolderText(*folder);
    if (!ConfirmProceed(m_dialogs, "Transmittal will be written to \r\n\r\n" + folderText))
        return;

    beginRunRecord(folderText);
    SetRecordTotal(0);
    SetStatus("INITIALIZING");
    setMeter(m_recordTotal, 0);
    Meter->show();
    // The hourglass over the window for the whole run; the success messages, windows of their
    // own, keep the arrow for their OK button.
    setCursor(Qt::WaitCursor);

    WriteTransmittals(m_year, m_queries, *this, *family, clientItems(), folderText);
    // Files whose success message was left out are named in one summary.
    if (m_runEnd == RunEnd::Stopped || m_okToAll || m_stopRequested)
        showRunSummary();
}

void TfmKORVAMain::beginRunRecord(const std::string& folderText)
{
    m_runClients.clear();
    const std::vector<ClientItem> items = clientItems();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row].checked) {
            const QTableWidgetItem* name = ListView->item(static_cast<int>(row), 1);
            m_runClients.push_back({items[row].id, name ? name->text() : QString()});
        }
    }
    m_runPosition = 0;
    m_savedFiles.clear();
    m_savedForms = 0;
    m_clientForms = 0;
    m_runFolder = folderText;
    m_runEnd = RunEnd::Completed;
    m_okToAll = false;
    m_stopRequested = false;
}

namespace {
std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}
} // namespace

std::string TfmKORVAMain::runSummaryText() const
{
    constexpr std::size_t kNamedClients = 20;
    std::string text =
        counted(static_cast<std::int64_t>(m_savedFiles.size()), "transmittal file", "transmittal files") +
        " written (" + counted(m_savedForms, "form", "forms") + ") to\r\n\r\n" + m_runFolder;
    if (m_runEnd != RunEnd::Stopped)
        return text;
    // A stop comes between clients: the clients begun are the clients saved.
    text = "Stopped after " + counted(static_cast<std::int64_t>(m_runPosition), "client", "clients") + " of " +
           std::to_string(m_runClients.size()) + ".\r\n\r\n" + text;
    const std::size_t left = m_runClients.size() - std::min(m_runPosition, m_runClients.size());
    if (left == 0)
        return text;
    text += "\r\n\r\nNot written: " + counted(static_cast<std::int64_t>(left), "client", "clients") + " (";
    for (std::size_t i = m_runPosition; i < m_runClients.size() && i < m_runPosition + kNamedClients; ++i)
        text += (i == m_runPosition ? "" : ", ") + m_runClients[i].id;
    if (left > kNamedClients)
        text += ", and " + std::to_string(left - kNamedClients) + " more";
    return text + ")";
}

void TfmKORVAMain::showRunSummary()
{
    const bool stopped = m_runEnd == RunEnd::Stopped;
    ShowMessageBox(m_dialogs, runSummaryText(), stopped ? "Transmittal run stopped" : "Transmittals written", 1, 0,
                   stopped ? 3 : 2);
}

} // namespace korva
