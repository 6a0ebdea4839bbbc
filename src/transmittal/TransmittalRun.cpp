// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalRun.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/ClientLines.h"
#include "transmittal/ClientList.h"
#include "transmittal/RunHost.h"
#include "transmittal/TransmittalFile.h"
#include "util/Dialogs.h"

namespace korva {

namespace {

// The id becomes the first part of a file name inside the chosen folder: it must not name
// another folder, leave the folder, or hold a character that no file name may hold.
bool IsFileNameId(std::string_view id)
{
    if (id.empty() || id == "." || id == "..")
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    });
}

// The run's consumer of a client's lines: they go into the file's lines, and the host hears of
// the client and of each form.
class FileLines : public LineConsumer {
public:
    FileLines(RunHost& host, Lines& lines)
        : m_host(host)
        , m_lines(lines)
    {}

    void clientOpened(const std::string& clientId, int forms) override { m_host.clientStarted(clientId, forms); }
    void lineBuilt(BuiltLine& built) override
    {
        m_lines.push_back(std::move(built.line));
        if (built.recordNumber > 0)
            m_host.formWritten();
    }

private:
    RunHost& m_host;
    Lines& m_lines;
};

// One client's file. Its lines are read inside one read transaction that ends before the file is
// saved, so that no read lock is held while the host waits for the user (the product could not
// save its own data meanwhile).
void WriteClient(YearDatabase& db, YearQueries& q, RunHost& host, Family family, const std::string& id,
                 const std::string& folderText, Lines& lines)
{
    if (!IsFileNameId(id))
        ErrorAbort(host.dialogs(), "Client " + id + " cannot be written: its id is not a valid file name");
    FileLines consumer(host, lines);
    BuildClientLines(db, q, family, id, host.dialogs(), consumer);
    host.fileSaved(SaveTransmittalFile(folderText, id, NamesOf(family).formText, lines));
}

// The listed client of one client table, and its lines, inside one read transaction. Returns the
// client's id, or nothing when the table's client is not listed.
std::optional<std::string> ReadListedClient(YearDatabase& db, YearQueries& q, RunHost& host, Family family,
                                            const std::string& tableName, Lines& lines)
{
    ReadTransaction reading(db);
    // The count decrypts every page of the client's forms: with room for them all, the walk in
    // last-name order that follows finds them decrypted already.
    db.sizePageCache(YearDatabase::kMaxPageCacheKiB);
    const std::optional<ClientListEntry> entry = QualifyingClient(q.ABSQuery1, tableName, NamesOf(family).masterPrefix);
    if (!entry)
        return std::nullopt;
    if (!IsFileNameId(entry->id)) {
        reading.end(); // never hold the product's data across a dialog
        ErrorAbort(host.dialogs(), "Client " + entry->id + " cannot be written: its id is not a valid file name");
    }
    FileLines consumer(host, lines);
    BuildListedClientLines(db, reading, q, family, entry->id, static_cast<int>(entry->count), host.dialogs(), consumer);
    return entry->id;
}

template <typename WriteClients>
void Run(YearQueries& queries, RunHost& host, WriteClients writeClients)
{
    host.runStarted();
    try {
        writeClients();
    } catch (...) {
        queries.closeAll();
        host.runEnded(RunEnd::Failed);
        throw;
    }
    queries.closeAll();
    host.runEnded(RunEnd::Completed);
}

} // namespace

void WriteTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                       const std::vector<ClientItem>& items, const std::string& folderText)
{
    Run(queries, host, [&] {
        Lines lines;
        for (const ClientItem& item : items) {
            if (!item.checked)
                continue;
            lines.clear();
            WriteClient(db, queries, host, family, item.id, folderText, lines);
        }
    });
}

void WriteAllTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                          const std::string& folderText)
{
    Run(queries, host, [&] {
        std::vector<std::string> tableNames;
        ClientTables(db, NamesOf(family).masterPrefix, tableNames);
        Lines lines;
        for (const std::string& tableName : tableNames) {
            lines.clear();
            if (const auto id = ReadListedClient(db, queries, host, family, tableName, lines))
                host.fileSaved(SaveTransmittalFile(folderText, *id, NamesOf(family).formText, lines));
        }
    });
}

} // namespace korva
