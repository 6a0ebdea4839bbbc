// SPDX-License-Identifier: MIT
// The year database box: opening a database, the find button, the restore button.
#include "ui/TfmKORVAMain.h"

#include <optional>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

#include "platform/Platform.h"
#include "ui/DisplayText.h"
#include "ui/HandlerGuard.h"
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
    } catch (const std::exception& e) {
        if (m_year.connected())
            m_year.disconnect();
        opened = false;
        m_openFailure = path + " (" + e.what() + ")";
    }
    SetStatus({});
    if (opened) {
        m_openFailure.clear();
        LoadClientList();
    }
    updateDatabaseNotes();
    return opened;
}

void TfmKORVAMain::edDatabaseButtonClick()
{
    const std::string shown = databaseText();
    if (!Trimmed(shown).empty())
        m_openFolder = platform::FolderPart(shown);
    const std::optional<std::string> chosen =
        m_dialogs.openFile({"Locate the 2019 database to be used:", "2019 Database", "FW2019.abs", m_openFolder});
    if (!chosen)
        return;
    OpenChosenDatabase(*chosen);
}

void TfmKORVAMain::OpenChosenDatabase(const std::string& chosen)
{
    if (!m_idle)
        return;
    const std::string path = Trimmed(chosen);
    if (!path.empty() && !OpenDatabase(path))
        ErrorAbort(m_dialogs, "Invalid database: \r\n" + path);
    setDatabaseText(path);
}

namespace {
// The one local file of a drop, or nothing.
std::optional<QString> droppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return std::nullopt;
    return data->urls().constFirst().toLocalFile();
}
} // namespace

void TfmKORVAMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_idle && droppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfmKORVAMain::dropEvent(QDropEvent* event)
{
    const std::optional<QString> file = droppedFile(event->mimeData());
    if (!m_idle || !file) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Guarded(m_dialogs, kApplicationTitle, [this, &file] { OpenChosenDatabase(PathBytes(*file)); });
}

void TfmKORVAMain::edDatabaseChange()
{
    edDatabase->setToolTip(edDatabase->text());
    updateDatabaseNotes();
}

void TfmKORVAMain::edDatabaseAltBtnClick()
{
    // The first press brings back only the text: the connection and the list stay on the file
    // last opened, and the note beside the box says so. A second press opens the remembered
    // database itself.
    if (databaseText() != m_defaultDatabase) {
        setDatabaseText(m_defaultDatabase);
        return;
    }
    if (!OpenDatabase(m_defaultDatabase))
        ErrorAbort(m_dialogs, "Invalid database: \r\n" + m_defaultDatabase);
    updateDatabaseNotes();
}

void TfmKORVAMain::placeSourceLine()
{
    // On the label's line, from after the label to the box's right edge.
    const int left = lbDatabase->geometry().right() + 12;
    lbSource->setGeometry(left, lbDatabase->y(), edDatabase->geometry().right() + 1 - left, lbDatabase->height());
}

void TfmKORVAMain::updateDatabaseNotes()
{
    const std::string shown = databaseText();
    const bool listedElsewhere = !m_listSource.empty() && m_listSource != shown;
    // The restore button: shown while the remembered path is not in the box, or is in the box
    // while the list comes from another file.
    const bool remembered = !Trimmed(m_defaultDatabase).empty();
    const bool textDiffers = PathText(m_defaultDatabase) != edDatabase->text();
    edDatabaseRestore->setVisible(remembered && (textDiffers || m_listSource != m_defaultDatabase));
    const QString restoreHint = textDiffers ? QStringLiteral("Restore the default database")
                                            : QStringLiteral("Open the default database (the list is from another)");
    edDatabaseRestore->setToolTip(restoreHint);

    std::string note;
    bool warn = true;
    if (!m_openFailure.empty() && !m_listSource.empty())
        note = "Not opened: " + m_openFailure + "; the list is from " + m_listSource;
    else if (listedElsewhere)
        note = "The list is from " + m_listSource;
    else if (!m_listSource.empty()) {
        note = "In use: " + m_listSource;
        warn = !m_skippedTables.empty();
        if (warn)
            note += " (" + std::to_string(m_skippedTables.size()) +
                    (m_skippedTables.size() == 1 ? " table" : " tables") + " left out of the list)";
    } else if (!m_rememberedNote.empty())
        note = m_rememberedNote;
    else {
        note = "No database open";
        warn = false;
    }
    const QString text = DisplayText(note);
    std::string details = note;
    if (!m_listSource.empty())
        for (const std::string& why : m_skippedTables)
            details += "\n" + why;
    lbSource->setToolTip(DisplayText(details));
#if QT_CONFIG(accessibility)
    lbSource->setAccessibleDescription(text);
#endif
    lbSource->setText(lbSource->fontMetrics().elidedText(text, Qt::ElideMiddle, lbSource->width()));
    QPalette colours = palette();
    if (warn)
        colours.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    lbSource->setPalette(colours);
}

} // namespace korva
