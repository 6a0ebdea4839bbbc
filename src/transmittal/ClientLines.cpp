// SPDX-License-Identifier: MIT
#include "transmittal/ClientLines.h"

#include <cstdint>
#include <new>
#include <string>

#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/FieldNames.h"
#include "transmittal/Records1095B.h"
#include "transmittal/Records1095C.h"
#include "util/Dialogs.h"
#include "util/Errors.h"
#include "util/Escape.h"
#include "util/ScopeExit.h"

namespace korva {

namespace {

// About what a form takes in the file with its covered individuals and index entries: a client's
// tables then stay in the page cache while its forms are read in last-name order.
constexpr std::int64_t kPageCacheBytesPerForm = 640;

// The engine finds a table without regard to case, but client ids compare exactly: the forms of
// client "abc" (T5CMabc) must never follow the T line of client "ABC".
void checkFormsTable(YearDatabase& db, Family family, const std::string& id)
{
    const FamilyNames names = NamesOf(family);
    const std::string wanted = std::string(names.masterPrefix) + id;
    const std::string stored = db.storedTableName(wanted);
    if (stored.size() != wanted.size() || stored.compare(names.masterPrefix.size(), std::string::npos, id) != 0)
        throw KorvaError("Client " + Echoed(id) + " has no " + std::string(names.label) + " forms table (" +
                         Echoed(wanted) + ")");
}

void openClientQueries(YearDatabase& db, YearQueries& q, Family family, const std::string& id, ReadTransaction& reading,
                       Dialogs& dialogs)
{
    q.ClientSQL.close();
    q.ClientSQL.setParam("ID", id);
    q.ClientSQL.open();
    if (const auto rows = q.ClientSQL.recordCount(); rows != 1) {
        // Session rule 1 (db/YearDatabase.h): no statement open, no transaction, while it is up.
        q.ClientSQL.close();
        reading.end();
        // Doubled rows leave the client out of the list; asked for by its id, it is told why.
        ErrorAbort(dialogs,
                   "Client " + Echoed(id) +
                       (rows == 0 ? std::string(" not found")
                                  : " has " + std::to_string(rows) + " CLIENT rows for " + std::string(kTaxYear)));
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
    checkFormsTable(db, family, id);
    q.MasterSQL.close();
    q.MasterSQL.setParam("REPORTINGSTATE", std::string(kReportingState));
    q.MasterSQL.setParam("FILESPEC", std::string(NamesOf(family).masterPrefix) + id);
    q.MasterSQL.open();
}

// Once the forms are counted, the cache keeps what the client's forms need and frees the rest.
void keepPagesFor(YearDatabase& db, int forms)
{
    db.sizePageCache(std::int64_t{forms} * kPageCacheBytesPerForm / 1024);
}

// Counting reads every page of the client's forms: with room for them all, the walk in last-name
// order that follows finds them decrypted already.
int countForms(YearDatabase& db, Query& master)
{
    db.sizePageCache(YearDatabase::kMaxPageCacheKiB);
    const int forms = master.recordCount();
    keepPagesFor(db, forms);
    return forms;
}

// The finished lines of a client, built one after the other into the same memory: the values
// (the builders write over the strings of the line before) and the line itself (taken back from
// the consumer unless it moved the line away).
class LineBuffers {
public:
    Fields fields;

    void handOn(LineConsumer& consumer, const std::string& id, int recordNumber, const Query* master)
    {
        RecordLineInto(fields, m_line);
        m_formKey.clear();
        if (master)
            m_formKey = master->textView(field::kRGuid);
        BuiltLine built{id, recordNumber, fields, std::move(m_line), std::move(m_formKey)};
        consumer.lineBuilt(built);
        m_line = std::move(built.line);
        m_formKey = std::move(built.formKey);
    }

private:
    std::string m_line;
    std::string m_formKey;
};

// Returns the number of I lines built.
int buildLines(YearQueries& q, Family family, const std::string& id, LineConsumer& consumer)
{
    const bool c1095 = family == Family::C1095;
    LineBuffers buffers;
    if (c1095)
        Build1095CTLine(q, buffers.fields);
    else
        Build1095BTLine(q, buffers.fields);
    buffers.handOn(consumer, id, 0, nullptr);

    int recordNumber = 0;
    for (q.MasterSQL.first(); !q.MasterSQL.eof(); q.MasterSQL.next()) {
        if (c1095)
            Build1095CILine(q, id, buffers.fields);
        else
            Build1095BILine(q, id, buffers.fields);
        buffers.handOn(consumer, id, ++recordNumber, &q.MasterSQL);
    }
    return recordNumber;
}

// The T line carries the count of the client's forms, and the walk in last-name order gives the
// I lines: they take different roads through the file (the table, the LastName index), and a
// damaged index makes them differ. A file whose count is not its I lines is never filed.
void checkFormCount(const std::string& id, int counted, int built)
{
    if (counted != built)
        throw KorvaError("Client " + Echoed(id) + ": the year database counts " + std::to_string(counted) +
                         " forms to file but gives " + std::to_string(built) +
                         " when read in order; it looks damaged, and the product's repair may help");
}

// The client's lines inside the read transaction; the forms as the list counted them in it, or
// counted here.
void buildWithin(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                 const std::string& clientId, const int* listedForms, Dialogs& dialogs, LineConsumer& consumer)
{
    // Declared after the read transaction (session rule 2, db/YearDatabase.h).
    const ScopeExit closed([&queries]() noexcept { queries.closeAll(); });
    openClientQueries(db, queries, family, clientId, reading, dialogs);
    int forms;
    if (listedForms) {
        forms = *listedForms;
        queries.MasterSQL.setRecordCount(forms);
        keepPagesFor(db, forms);
    } else {
        forms = countForms(db, queries.MasterSQL);
    }
    consumer.clientOpened(clientId, forms);
    checkFormCount(clientId, forms, buildLines(queries, family, clientId, consumer));
}

KorvaError outOfMemory(const std::string& clientId)
{
    return KorvaError("out of memory while reading client " + Echoed(clientId));
}

} // namespace

void BuildClientLines(YearDatabase& db, YearQueries& queries, Family family, const std::string& clientId,
                      Dialogs& dialogs, LineConsumer& consumer)
{
    try {
        ReadTransaction reading(db);
        buildWithin(db, reading, queries, family, clientId, nullptr, dialogs, consumer);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(clientId);
    }
}

void BuildClientLines(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                      const std::string& clientId, Dialogs& dialogs, LineConsumer& consumer)
{
    try {
        buildWithin(db, reading, queries, family, clientId, nullptr, dialogs, consumer);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(clientId);
    }
}

void BuildListedClientLines(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                            const std::string& clientId, int forms, Dialogs& dialogs, LineConsumer& consumer)
{
    try {
        buildWithin(db, reading, queries, family, clientId, &forms, dialogs, consumer);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(clientId);
    }
}

std::vector<std::string> SharedTablesOf(Family family)
{
    // The tables of ClientSQL, T94CSQL and ALEGroupSQL (1095-C) or SponsorSQL (1095-B).
    if (family == Family::C1095)
        return {YearDatabase::kSchemaTable, "CLIENT", "T94C", "ALEGROUP"};
    return {YearDatabase::kSchemaTable, "CLIENT", "SPONSOR"};
}

std::vector<std::string> ClientTablesOf(Family family, const std::string& clientId)
{
    const FamilyNames names = NamesOf(family);
    return {std::string(names.masterPrefix) + clientId, std::string(names.detailPrefix) + clientId};
}

} // namespace korva
