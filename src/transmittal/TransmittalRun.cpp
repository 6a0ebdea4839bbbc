// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalRun.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/RecordLine.h"
#include "transmittal/Records1095B.h"
#include "transmittal/Records1095C.h"
#include "transmittal/RunHost.h"
#include "transmittal/TransmittalFile.h"
#include "util/Dialogs.h"

namespace korva {

namespace {

// About what a form takes in the file with its covered individuals and index entries: a client's
// tables then stay in the page cache while its forms are read in last-name order.
constexpr std::int64_t kPageCacheBytesPerForm = 640;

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

void OpenClientQueries(YearQueries& q, RunHost& host, Family family, const std::string& id, ReadTransaction& reading)
{
    q.ClientSQL.close();
    q.ClientSQL.setParam("ID", id);
    q.ClientSQL.open();
    if (q.ClientSQL.recordCount() != 1) {
        // Never hold the product's data across a dialog: an open statement keeps its read lock.
        q.ClientSQL.close();
        reading.end();
        ErrorAbort(host.dialogs(), "Client " + id + " not found");
    }
    const bool c1095 = family == Family::C1095;
    q.T94CSQL.close();
    q.T94CSQL.setParam("ID", id);
    if (c1095)
        q.T94CSQL.open();
    q.ALEGroupSQL.close();
    q.ALEGroupSQL.setParam("ID", id);
    if (c1095)
        q.ALEGroupSQL.open();
    q.MasterSQL.close();
    q.MasterSQL.setParam("REPORTINGSTATE", std::string(kReportingState));
    q.MasterSQL.setParam("FILESPEC", std::string(NamesOf(family).masterPrefix) + id);
    q.MasterSQL.open();
}

void BuildLines(YearQueries& q, RunHost& host, Family family, const std::string& id, Lines& lines)
{
    const bool c1095 = family == Family::C1095;
    Fields fields;
    if (c1095)
        Build1095CTLine(q, fields);
    else
        Build1095BTLine(q, fields);
    lines.push_back(RecordLine(fields));

    const int total = q.MasterSQL.recordCount();
    host.setMeter(total, 0);
    for (q.MasterSQL.first(); !q.MasterSQL.eof(); q.MasterSQL.next()) {
        fields.clear();
        if (c1095)
            Build1095CILine(q, id, fields);
        else
            Build1095BILine(q, id, fields);
        lines.push_back(RecordLine(fields));
        host.stepMeter();
    }
}

// One client's file: every line is read inside one read transaction, so the file shows one
// consistent state of the product's data. The queries are closed and the transaction ends
// before the file is saved, so that no read lock is held while the success message waits for
// the user (the product could not save its own data meanwhile).
void WriteClient(YearDatabase& db, YearQueries& q, RunHost& host, Family family, const std::string& id,
                 const std::string& folderText, Lines& lines)
{
    if (!IsFileNameId(id))
        ErrorAbort(host.dialogs(), "Client " + id + " cannot be written: its id is not a valid file name");
    {
        ReadTransaction reading(db);
        OpenClientQueries(q, host, family, id, reading);
        // Counting reads every page of the client's forms: with room for them all, the walk in
        // last-name order that follows finds them decrypted already. Then the cache keeps what
        // the client's forms need, and frees the rest.
        db.sizePageCache(YearDatabase::kMaxPageCacheKiB);
        const int forms = q.MasterSQL.recordCount();
        db.sizePageCache(std::int64_t{forms} * kPageCacheBytesPerForm / 1024);
        host.setRecordTotal(forms);
        host.setStatus("WORKING ON " + id);
        BuildLines(q, host, family, id, lines);
        q.closeAll();
    }
    SaveTransmittalFile(folderText, id, NamesOf(family).formText, lines, host.dialogs());
}

void CleanUp(YearQueries& q, RunHost& host)
{
    q.closeAll();
    host.showMeter(false);
    host.setStatus(std::string());
    host.setControlsEnabled(true);
    host.restoreCursor();
}

} // namespace

void WriteTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                       const std::vector<ClientItem>& items, const std::string& folderText)
{
    Lines lines;
    host.processEvents();
    host.setControlsEnabled(false);
    try {
        for (const ClientItem& item : items) {
            if (!item.checked)
                continue;
            lines.clear();
            WriteClient(db, queries, host, family, item.id, folderText, lines);
        }
    } catch (...) {
        CleanUp(queries, host);
        throw;
    }
    CleanUp(queries, host);
}

} // namespace korva
