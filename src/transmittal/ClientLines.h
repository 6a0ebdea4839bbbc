// SPDX-License-Identifier: MIT
#pragma once

// One client's record lines, built exactly as the transmittal run builds them: the T line, then
// one I line per form to file in last-name order. The run is one consumer (it collects the lines
// into the client's file); the pre-filing check is another (it looks at the values). A new
// consumer implements LineConsumer and calls BuildClientLines: it then sees the very lines the
// file would hold, without a second copy of the run's reading order.

#include <string>
#include <vector>

#include "db/Schema.h"
#include "transmittal/RecordLine.h"

namespace korva {

class Dialogs;
class ReadTransaction;
class YearDatabase;
struct YearQueries;

// One finished line and where it stands.
struct BuiltLine {
    const std::string& clientId;
    int recordNumber;     // 0 for the T line; k for the k-th I line (its record number)
    const Fields& fields; // the values as the layout gave them, before the line rules
    std::string line;     // the finished line, without its line end; a consumer may move it away
    std::string formKey;  // an I line's form in the year database: the master row's RGuid; empty on the T line
    // The values as the file holds them (WrittenValues of the line), one per entry of fields. Only the
    // tests ask; the check splits the line once itself.
    Fields writtenValues() const { return WrittenValues(line); }
};

class LineConsumer {
public:
    virtual ~LineConsumer() = default;
    // The client's forms are open: forms I lines will follow the T line.
    virtual void clientOpened(const std::string& clientId, int forms) = 0;
    // Each line as soon as it is finished, the T line first.
    virtual void lineBuilt(BuiltLine& built) = 0;
};

// Reads the client inside one read transaction (one consistent state of the product's data):
// sets up ClientSQL, T94CSQL, ALEGroupSQL (opened for 1095-C only) and MasterSQL, then hands each
// finished line to the consumer. A client without exactly one CLIENT row ends in ErrorAbort
// ("Client <id> not found") on the dialogs, with no lock held while its message is up (the
// session rules, db/YearDatabase.h). Every query is closed and the transaction ended when this
// returns or throws.
void BuildClientLines(YearDatabase& db, YearQueries& queries, Family family, const std::string& clientId,
                      Dialogs& dialogs, LineConsumer& consumer);

// The same inside the caller's read transaction, which the client's lines then share with what
// the caller read in it before (the pre-filing check's structural check of the client's tables).
void BuildClientLines(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                      const std::string& clientId, Dialogs& dialogs, LineConsumer& consumer);

// The same inside the caller's read transaction, for a client that the caller has just listed in
// it (ClientTables, QualifyingClient): `forms` is the list's count of the client's forms, which
// the master query then takes as its own instead of counting again. Writing every listed client
// so reads each client table once. The caller sized the page cache before the list's count.
void BuildListedClientLines(YearDatabase& db, ReadTransaction& reading, YearQueries& queries, Family family,
                            const std::string& clientId, int forms, Dialogs& dialogs, LineConsumer& consumer);

// The tables that building lines of the family reads: those every client's lines read (the
// schema first, as YearDatabase::kSchemaTable, then CLIENT and the family's own tables of all
// clients), and those of one client (its forms and their covered individuals).
std::vector<std::string> SharedTablesOf(Family family);
std::vector<std::string> ClientTablesOf(Family family, const std::string& clientId);

} // namespace korva
