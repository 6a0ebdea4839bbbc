// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalRun.h"

#include <optional>
#include <string_view>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "transmittal/ClientLines.h"
#include "transmittal/ClientList.h"
#include "transmittal/RunHost.h"
#include "transmittal/TransmittalFile.h"
#include "util/Dialogs.h"
#include "util/Escape.h"

namespace korva {

namespace {

// The run's consumer of a client's lines: once the client's forms are open, its file is begun in
// the chosen folder and each line goes into it as soon as it is built; the host hears of the
// client and of each form. The file is published (commit) only after the reading has ended.
class FileLines : public LineConsumer {
public:
    FileLines(RunHost& host, Family family, platform::Folder& folder)
        : m_host(host)
        , m_family(family)
        , m_folder(folder)
    {}

    void clientOpened(const std::string& clientId, int forms) override
    {
        m_host.clientStarted(clientId, forms);
        m_file.emplace(m_folder, clientId, NamesOf(m_family).formText);
    }
    void lineBuilt(BuiltLine& built) override
    {
        m_file->addLine(built.line);
        m_host.fileBytes(built.line);
        m_host.fileBytes("\r\n");
        if (built.recordNumber > 0)
            m_host.formWritten();
    }
    // Publishes the file and tells the host.
    void save() { m_host.fileSaved(m_file->commit()); }

private:
    RunHost& m_host;
    Family m_family;
    platform::Folder& m_folder;
    std::optional<TransmittalFileWriter> m_file;
};

// One client's file. Its lines are read inside one read transaction that ends before the file is
// published (session rule 1, db/YearDatabase.h).
void writeClient(YearDatabase& db, YearQueries& q, RunHost& host, Family family, const std::string& id,
                 platform::Folder& folder)
{
    if (const std::string refusal = ClientIdRefusal(id, NamesOf(family).formText); !refusal.empty())
        ErrorAbort(host.dialogs(), "Client " + Echoed(id) + " cannot be written: " + refusal);
    FileLines file(host, family, folder);
    BuildClientLines(db, q, family, id, host.dialogs(), file);
    file.save();
}

// The listed client of one client table, and its lines into the file, inside one read
// transaction. Returns false when the table's client is not listed.
bool readListedClient(YearDatabase& db, YearQueries& q, RunHost& host, Family family, const std::string& tableName,
                      FileLines& file)
{
    ReadTransaction reading(db);
    // The count decrypts every page of the client's forms: with room for them all, the walk in
    // last-name order that follows finds them decrypted already.
    db.sizePageCache(YearDatabase::kMaxPageCacheKiB);
    const std::optional<ClientListEntry> entry = QualifyingClient(q.ABSQuery1, tableName, NamesOf(family).masterPrefix);
    if (!entry)
        return false;
    if (const std::string refusal = ClientIdRefusal(entry->id, NamesOf(family).formText); !refusal.empty()) {
        reading.end(); // session rule 1 (db/YearDatabase.h)
        ErrorAbort(host.dialogs(), "Client " + Echoed(entry->id) + " cannot be written: " + refusal);
    }
    BuildListedClientLines(db, reading, q, family, entry->id, static_cast<int>(entry->count), host.dialogs(), file);
    return true;
}

// The chosen folder is held open from the first file to the last, and never takes the open year
// database's place; temporary files that an earlier run, ended by force, left there go first.
// writeClients returns false when the host asked to stop before a client.
template <typename WriteClients>
void run(YearDatabase& db, YearQueries& queries, RunHost& host, const std::string& folderText,
         WriteClients writeClients)
{
    host.runStarted();
    bool completed = false;
    try {
        platform::Folder folder(folderText);
        if (const auto database = platform::IdentityOf(db.fileName()))
            folder.keepOff(*database);
        for (const std::string& path : folder.removeStaleTemporaries())
            host.notice("removed " + EscapeControlBytes(path) +
                        ", a temporary file left by an earlier run that was ended");
        completed = writeClients(folder);
    } catch (...) {
        queries.closeAll();
        host.runEnded(RunEnd::Failed);
        throw;
    }
    queries.closeAll();
    host.runEnded(completed ? RunEnd::Completed : RunEnd::Stopped);
}

} // namespace

void WriteTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                       const std::vector<ClientItem>& items, const std::string& folderText)
{
    run(db, queries, host, folderText, [&](platform::Folder& folder) {
        for (const ClientItem& item : items) {
            if (!item.checked)
                continue;
            if (host.stopRequested())
                return false;
            writeClient(db, queries, host, family, item.id, folder);
        }
        return true;
    });
}

void WriteAllTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                          const std::string& folderText)
{
    run(db, queries, host, folderText, [&](platform::Folder& folder) {
        std::vector<std::string> tableNames;
        std::vector<std::string> skipped;
        ClientTables(db, NamesOf(family).masterPrefix, tableNames, &skipped);
        for (const std::string& why : skipped)
            host.notice(why);
        for (const std::string& tableName : tableNames) {
            if (host.stopRequested())
                return false;
            FileLines file(host, family, folder);
            if (readListedClient(db, queries, host, family, tableName, file))
                file.save();
        }
        return true;
    });
}

} // namespace korva
