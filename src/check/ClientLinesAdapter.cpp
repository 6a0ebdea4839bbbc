// SPDX-License-Identifier: MIT
#include "check/ClientLinesAdapter.h"

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/RecordLine.h"
#include "transmittal/Records1095B.h"
#include "transmittal/Records1095C.h"
#include "util/Errors.h"

namespace korva {

void BuildClientLines(YearDatabase& db, YearQueries& q, Family family, const std::string& id,
                      const std::function<void(int)>& forms, const std::function<void(std::string_view)>& line)
{
    struct Closer {
        YearQueries& q;
        ~Closer() { q.closeAll(); }
    } closer{q};
    ReadTransaction reading(db);
    q.ClientSQL.close();
    q.ClientSQL.setParam("ID", id);
    q.ClientSQL.open();
    if (q.ClientSQL.recordCount() != 1)
        throw KorvaError("Client " + id + " not found");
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
    forms(q.MasterSQL.recordCount());

    Fields fields;
    if (c1095)
        Build1095CTLine(q, fields);
    else
        Build1095BTLine(q, fields);
    line(RecordLine(fields));
    for (q.MasterSQL.first(); !q.MasterSQL.eof(); q.MasterSQL.next()) {
        fields.clear();
        if (c1095)
            Build1095CILine(q, id, fields);
        else
            Build1095BILine(q, id, fields);
        line(RecordLine(fields));
    }
}

} // namespace korva
