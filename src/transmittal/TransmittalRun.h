// SPDX-License-Identifier: MIT
#pragma once

// The transmittal run: one file per checked client, in list order, written from the year
// database through the family's record layouts.

#include <string>
#include <vector>

#include "db/Schema.h"

namespace korva {

class RunHost;
class YearDatabase;
struct YearQueries;

struct ClientItem {
    std::string id; // the item's caption: the client id
    bool checked = false;
};

// Writes one transmittal file per checked item into the folder text (which ends in the folder
// separator), each client's lines from BuildClientLines, and reports to the host as it goes
// (RunHost). Returns after the last file was saved and the host took note of it; on an error,
// closes the queries, reports the end of the run and passes the error on. A missing client ends
// the run through ErrorAbort.
void WriteTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                       const std::vector<ClientItem>& items, const std::string& folderText);

// Writes the file of every client that the client list shows, in list order (korva-cli write
// --all): the same files and events as WriteTransmittals with the whole list checked. Each client
// table is read once, in one read transaction: the list's count and client check, then, for a
// listed client, its lines. The file is saved and the host told after that transaction ends.
void WriteAllTransmittals(YearDatabase& db, YearQueries& queries, RunHost& host, Family family,
                          const std::string& folderText);

} // namespace korva
