// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalRun.h"

#include <algorithm>
#include <string_view>

#include "db/YearQueries.h"
#include "transmittal/ClientLines.h"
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

} // namespace

void WriteTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                       const std::vector<ClientItem>& items, const std::string& folderText)
{
    Lines lines;
    host.runStarted();
    try {
        for (const ClientItem& item : items) {
            if (!item.checked)
                continue;
            lines.clear();
            WriteClient(db, queries, host, family, item.id, folderText, lines);
        }
    } catch (...) {
        queries.closeAll();
        host.runEnded(RunEnd::Failed);
        throw;
    }
    queries.closeAll();
    host.runEnded(RunEnd::Completed);
}

} // namespace korva
