// SPDX-License-Identifier: MIT
#include "transmittal/ClientList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/Query.h"
#include "db/YearDatabase.h"
#include "run/RunFixture.h"
#include "support/TempDir.h"

namespace korva {

bool operator==(const ClientListEntry& a, const ClientListEntry& b)
{
    return a.id == b.id && a.name == b.name && a.count == b.count;
}

void PrintTo(const ClientListEntry& e, std::ostream* os)
{
    *os << "{" << e.id << ", " << e.name << ", " << e.count << "}";
}

namespace {

class ClientListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempDir;
        test::WriteRunFixture(s_folder->file("FW2019.abs"));
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override { m_db.setFileName(s_folder->file("FW2019.abs")); }

    static test::TempDir* s_folder;
    YearDatabase m_db;
    Query m_scratch{m_db};
};

test::TempDir* ClientListTest::s_folder = nullptr;

// The family's client tables only (exact prefix, not the bare prefix), ordered without regard
// to case and "10" before "2"; connecting is part of the job.
TEST_F(ClientListTest, ClientTablesOfFamilyInCaseInsensitiveOrder)
{
    std::vector<std::string> names{"left over"};
    ClientTables(m_db, "T5CM", names);
    EXPECT_TRUE(m_db.connected());
    EXPECT_EQ(names, (std::vector<std::string>{"T5CM10", "T5CM2", "T5CMb5", "T5CMC3", "T5CMDUP", "T5CMNOCL", "T5CMO'B",
                                               "T5CMOLD", "T5CMVOID"}));
    ClientTables(m_db, "", names);
    EXPECT_TRUE(names.empty()) << "no family chosen: no client";
}

// Listed: clients with forms to file and one CLIENT row of 2019, the name upper-cased a to z
// only (other bytes kept), the id bound as a value (a quote in it is just a character).
TEST_F(ClientListTest, ListsClientsWithFormsToFile)
{
    EXPECT_EQ(ListClients(m_db, m_scratch, "T5CM"), test::FixtureList1095C());
    EXPECT_EQ(ListClients(m_db, m_scratch, "T5BM"), (std::vector<ClientListEntry>{{"10", "CAF\xe9 TEN", 1}}));
    EXPECT_FALSE(m_scratch.isOpen());
}

// Blanks and control characters around a table name are not part of it.
TEST_F(ClientListTest, TableNameIsTrimmed)
{
    const auto entry = QualifyingClient(m_scratch, " T5CM10\t\r\n", "T5CM");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(*entry, (ClientListEntry{"10", "CAF\xe9 TEN", 2}));
    EXPECT_FALSE(QualifyingClient(m_scratch, "T5CMVOID", "T5CM").has_value());
}

} // namespace
} // namespace korva
