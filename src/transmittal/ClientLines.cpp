// SPDX-License-Identifier: MIT
#include "transmittal/ClientLines.h"

#include <cstdint>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/Records1095B.h"
#include "transmittal/Records1095C.h"
#include "util/Dialogs.h"

namespace korva {

namespace {

// About what a form takes in the file with its covered individuals and index entries: a client's
// tables then stay in the page cache while its forms are read in last-name order.
constexpr std::int64_t kPageCacheBytesPerForm = 640;

// Closes the client's queries however the reading ends; declared after the read transaction, so
// that no statement is left open when it ends.
class QueriesClosed {
public:
    explicit QueriesClosed(YearQueries& queries)
        : m_queries(queries)
    {}
    ~QueriesClosed() { m_queries.closeAll(); }
    QueriesClosed(const QueriesClosed&) = delete;
    QueriesClosed& operator=(const QueriesClosed&) = delete;

private:
    YearQueries& m_queries;
};

void OpenClientQueries(YearQueries& q, Family family, const std::string& id, ReadTransaction& reading, Dialogs& dialogs)
{
    q.ClientSQL.close();
    q.ClientSQL.setParam("ID", id);
    q.ClientSQL.open();
    if (q.ClientSQL.recordCount() != 1) {
        // Never hold the product's data across a dialog: an open statement keeps its read lock.
        q.ClientSQL.close();
        reading.end();
        ErrorAbort(dialogs, "Client " + id + " not found");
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

// Once the forms are counted, the cache keeps what the client's forms need and frees the rest.
void KeepPagesFor(YearDatabase& db, int forms)
{
    db.sizePageCache(std::int64_t{forms} * kPageCacheBytesPerForm / 1024);
}

// Counting reads every page of the client's forms: with room for them all, the walk in last-name
// order that follows finds them decrypted already.
int CountForms(YearDatabase& db, Query& master)
{
    db.sizePageCache(YearDatabase::kMaxPageCacheKiB);
    const int forms = master.recordCount();
    KeepPagesFor(db, forms);
    return forms;
}

void HandOn(LineConsumer& consumer, const std::string& id, int recordNumber, const Fields& fields)
{
    BuiltLine built{id, recordNumber, fields, RecordLine(fields)};
    consumer.lineBuilt(built);
}

void BuildLines(YearQueries& q, Family family, const std::string& id, LineConsumer& consumer)
{
    const bool c1095 = family == Family::C1095;
    Fields fields;
    if (c1095)
        Build1095CTLine(q, fields);
    else
        Build1095BTLine(q, fields);
    HandOn(consumer, id, 0, fields);

    int recordNumber = 0;
    for (q.MasterSQL.first(); !q.MasterSQL.eof(); q.MasterSQL.next()) {
        fields.clear();
        if (c1095)
            Build1095CILine(q, id, fields);
        else
            Build1095BILine(q, id, fields);
        HandOn(consumer, id, ++recordNumber, fields);
    }
}

// The client's lines inside the read transaction; the forms as the list counted them in it, or
// counted here.
void BuildWithin(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                 const std::string& clientId, const int* listedForms, Dialogs& dialogs, LineConsumer& consumer)
{
    const QueriesClosed closed(queries);
    OpenClientQueries(queries, family, clientId, reading, dialogs);
    int forms;
    if (listedForms) {
        forms = *listedForms;
        queries.MasterSQL.setRecordCount(forms);
        KeepPagesFor(db, forms);
    } else {
        forms = CountForms(db, queries.MasterSQL);
    }
    consumer.clientOpened(clientId, forms);
    BuildLines(queries, family, clientId, consumer);
}

} // namespace

void BuildClientLines(YearDatabase& db, YearQueries& queries, Family family, const std::string& clientId,
                      Dialogs& dialogs, LineConsumer& consumer)
{
    ReadTransaction reading(db);
    BuildWithin(db, reading, queries, family, clientId, nullptr, dialogs, consumer);
}

void BuildListedClientLines(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                            const std::string& clientId, int forms, Dialogs& dialogs, LineConsumer& consumer)
{
    BuildWithin(db, reading, queries, family, clientId, &forms, dialogs, consumer);
}

} // namespace korva
