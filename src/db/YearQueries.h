// SPDX-License-Identifier: MIT
#pragma once

// The seven query components of a session on the year database, named after their tables as
// the product's users know them.

#include "db/Query.h"
#include "db/Schema.h"

namespace korva {

class YearDatabase;

struct YearQueries {
    explicit YearQueries(YearDatabase& db)
        : ABSQuery1(db)
        , ClientSQL(db, kClientSql)
        , T94CSQL(db, kT94CSql)
        , ALEGroupSQL(db, kALEGroupSql)
        , MasterSQL(db, kMasterSql)
        , DetailSQL(db, kDetailSql)
        , SponsorSQL(db, kSponsorSql)
    {
        // Each row an index gives is read from the table and checked against the query's own
        // condition; rows an index fails to give are caught by counts taken without it.
        MasterSQL.checkRows({"LASTNAME", "", ""});
        DetailSQL.checkRows({"LASTNAME", "RGUID", "RGUID"});
        // A 1095-B form that names a sponsor opens SponsorSQL: SPONSOR is read once per read
        // transaction (a client), not once per form.
        SponsorSQL.readKeyedOnce({"ID", "ID"});
        // The client's row is read by id and then counted: both from one read of CLIENT.
        ClientSQL.readKeyedOnce({"ID", "ID"});
    }

    // Closes each query that is open: before the read transaction ends (session rule 2,
    // db/YearDatabase.h).
    void closeAll() noexcept
    {
        ABSQuery1.close();
        ClientSQL.close();
        T94CSQL.close();
        ALEGroupSQL.close();
        MasterSQL.close();
        DetailSQL.close();
        SponsorSQL.close();
    }

    Query ABSQuery1;
    Query ClientSQL;
    Query T94CSQL;
    Query ALEGroupSQL;
    Query MasterSQL;
    Query DetailSQL;
    Query SponsorSQL;
};

} // namespace korva
