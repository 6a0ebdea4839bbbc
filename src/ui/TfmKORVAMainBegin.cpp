// SPDX-License-Identifier: MIT
// Begin: choosing and confirming the folder, setting up the display, and handing the ticked
// clients to the transmittal run.
#include "ui/TfmKORVAMain.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include "platform/Platform.h"
#include "transmittal/TransmittalFile.h"
#include "ui/DisplayText.h"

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
    const std::string base = BeginBaseFolder(databaseText());
    const std::optional<std::string> folder =
        m_dialogs.selectFolder({"Confirm Folder for Transmittal ...", base, m_confirmedFolder});
    if (!folder)
        return;
    m_confirmedFolder = *folder;
    const std::string folderText = FolderText(*folder);
    if (!ConfirmProceed(m_dialogs, "Transmittal will be written to \r\n\r\n" + folderText))
        return;

    SetRecordTotal(0);
    SetStatus("INITIALIZING");
    setMeter(m_recordTotal, 0);
    Meter->show();
    // The hourglass over the window for the whole run; the success messages, windows of their
    // own, keep the arrow for their OK button.
    setCursor(Qt::WaitCursor);

    WriteTransmittals(m_year, m_queries, *this, *family, clientItems(), folderText);
}

} // namespace korva
