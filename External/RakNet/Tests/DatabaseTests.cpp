// The table encoding with its checks, and the table service's requests as
// another peer receives them.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/PeerInterface.h"
#include "External/RakNet/StringCompressor.h"
#include "External/RakNet/TableSerializer.h"

namespace database_tests
{
using RakNet::BitStream;
using RakNet::DataStructures::Table;

Table HostTable()
{
    Table t;
    t.columns = {{"Game name", Table::STRING}, {"Port", Table::NUMERIC}, {"IP address", Table::BINARY}};
    Table::Row a;
    a.rowID = 7;
    a.cells.resize(3);
    a.cells[0].Set("Arena");
    a.cells[1].Set(25000.0);
    a.cells[2].Set(std::string("10.0.0.2\0\0\0\0\0\0\0\0", 16));
    Table::Row b;
    b.rowID = 9;
    b.cells.resize(3); // all unset
    t.rows = {a, b};
    return t;
}

std::vector<unsigned char> Encoded(const Table& t)
{
    BitStream out;
    RakNet::TableSerializer::SerializeTable(t, out);
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

TEST(TableSerializer, TablesRoundTripWithEveryCellKindAndUnsetCells)
{
    const Table t = HostTable();
    std::vector<unsigned char> bytes = Encoded(t);
    BitStream in(bytes.data(), unsigned(bytes.size()));
    Table back;
    ASSERT_TRUE(RakNet::TableSerializer::DeserializeTable(in, back));
    ASSERT_EQ(back.columns.size(), 3u);
    EXPECT_EQ(back.columns[2].columnName, "IP address");
    EXPECT_EQ(back.columns[2].columnType, Table::BINARY);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].rowID, 7u);
    EXPECT_TRUE(back.rows[0].cells == t.rows[0].cells);
    EXPECT_TRUE(back.rows[1].cells[0].isEmpty);
    EXPECT_TRUE(back.rows[1].cells[1].isEmpty);
}

TEST(TableSerializer, EveryCutShortEncodingFailsAndLeavesNoRows)
{
    std::vector<unsigned char> bytes = Encoded(HostTable());
    // The last byte holds only the unset cells' bits, so any shorter cut fails.
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut)
    {
        BitStream in(bytes.data(), unsigned(cut));
        Table back;
        back.rows.resize(1);
        EXPECT_FALSE(RakNet::TableSerializer::DeserializeTable(in, back)) << cut;
        EXPECT_TRUE(back.rows.empty() && back.columns.empty()) << cut;
    }
}

TEST(TableSerializer, CountsAndLengthsPastTheBytesAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(BitStream&)> write;
    };
    const Case cases[] = {
        {"columns", [](BitStream& s) { s.Write(uint16_t(0xFFFF)); }},
        {"rows",
         [](BitStream& s)
         {
             s.Write(uint16_t(0));
             s.Write(uint32_t(0xFFFFFFFFu));
         }},
        {"cell length",
         [](BitStream& s)
         {
             s.Write(uint16_t(1));
             RakNet::StringCompressor::EncodeString("Comment", 64, &s);
             s.Write(uint8_t(Table::STRING));
             s.Write(uint32_t(1));
             s.Write(uint32_t(1));
             s.Write(true);
             s.Write(uint32_t(0xFFFFFFF0u));
             s.Write("abc", 3);
         }},
        {"column type",
         [](BitStream& s)
         {
             s.Write(uint16_t(1));
             RakNet::StringCompressor::EncodeString("Odd", 64, &s);
             s.Write(uint8_t(9));
             s.Write(uint32_t(0));
         }},
    };
    for (const Case& c : cases)
    {
        BitStream out;
        c.write(out);
        BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
        Table back;
        EXPECT_FALSE(RakNet::TableSerializer::DeserializeTable(in, back)) << c.name;
        EXPECT_TRUE(back.rows.empty()) << c.name;
    }
}

// A requests' receiver: the client's peer connects to it.
class DatabaseRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        RakNet::SocketDescriptor socket(0, "");
        ASSERT_EQ(m_Service.Startup(2, 1, &socket, 1), RakNet::kStarted);
        m_Service.SetMaximumIncomingConnections(2);
        ASSERT_EQ(m_Client.Startup(2, 1, &socket, 1), RakNet::kStarted);
        m_Client.AttachPlugin(&m_Database);
        m_To = RakNet::SystemAddress("127.0.0.1", m_Service.GetInternalID().port);
        ASSERT_EQ(m_Client.Connect("127.0.0.1", m_To.port, nullptr, 0), RakNet::kConnectionAttemptStarted);
        ASSERT_TRUE(Next(RakNet::kIdConnectionRequestAccepted, m_Client).size() == 1);
    }
    void TearDown() override { m_Client.DetachPlugin(&m_Database); }
    // The bytes of the next packet of `id` on `peer` (empty after five seconds).
    static std::vector<unsigned char> Next(uint8_t id, RakNet::PeerInterface& peer)
    {
        const RakNet::Time end = RakNet::GetTime() + 5000;
        while (RakNet::GetTime() < end)
        {
            RakNet::Packet* p = peer.Receive();
            if (p == nullptr)
            {
                RakNet::RakSleep(1);
                continue;
            }
            std::vector<unsigned char> bytes(p->data, p->data + p->length);
            peer.DeallocatePacket(p);
            if (bytes[0] == id)
                return bytes;
        }
        return {};
    }
    static std::string Text(BitStream& in, int limit)
    {
        char text[128] = {};
        EXPECT_TRUE(RakNet::StringCompressor::DecodeString(text, limit, &in));
        return text;
    }

    RakNet::PeerInterface m_Service;
    RakNet::PeerInterface m_Client;
    RakNet::LightweightDatabaseClient m_Database;
    RakNet::SystemAddress m_To;
};

TEST_F(DatabaseRequestTest, UpdateQueryAndRemoveGoOutInTheirLayouts)
{
    const unsigned char version[3] = {2, 0, 0};
    RakNet::DatabaseCellUpdate cells[2];
    cells[0].SetColumnName("Game name");
    cells[0].columnType = Table::STRING;
    cells[0].cellValue.Set("Arena");
    cells[1].SetColumnName("Port");
    cells[1].cellValue.Set(25000.0);
    ASSERT_TRUE(m_Database.UpdateRow("Shooter", version, nullptr, RakNet::RUM_UPDATE_OR_ADD_ROW, true, 42, cells, 2, m_To, false));
    ASSERT_TRUE(m_Database.QueryTable("Shooter", version, nullptr, m_To, false));
    ASSERT_TRUE(m_Database.RemoveRow("Shooter", nullptr, 42, m_To, false));

    std::vector<unsigned char> update = Next(RakNet::kIdDatabaseUpdateRow, m_Service);
    ASSERT_FALSE(update.empty());
    BitStream in(update.data() + 1, unsigned(update.size() - 1));
    uint8_t v[3];
    for (uint8_t& b : v)
        in.Read(b);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1] | v[2], 0);
    EXPECT_EQ(Text(in, 32), "Shooter");
    bool password = true, hasRow = false;
    uint8_t mode = 0, count = 0;
    uint32_t row = 0;
    in.Read(password);
    in.Read(mode);
    in.Read(hasRow);
    in.Read(row);
    in.Read(count);
    EXPECT_FALSE(password);
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(hasRow);
    EXPECT_EQ(row, 42u);
    ASSERT_EQ(count, 2);
    RakNet::DatabaseCellUpdate back[2];
    ASSERT_TRUE(back[0].Deserialize(in));
    ASSERT_TRUE(back[1].Deserialize(in));
    EXPECT_STREQ(back[0].columnName, "Game name");
    EXPECT_EQ(back[0].cellValue.c, "Arena");
    EXPECT_EQ(back[1].cellValue.i, 25000.0);

    std::vector<unsigned char> query = Next(RakNet::kIdDatabaseQueryRequest, m_Service);
    ASSERT_FALSE(query.empty());
    BitStream q(query.data() + 1, unsigned(query.size() - 1));
    for (uint8_t& b : v)
        q.Read(b);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(Text(q, 32), "Shooter");
    uint8_t counts[3] = {9, 9, 9};
    q.Read(password);
    for (uint8_t& c : counts)
        EXPECT_TRUE(q.Read(c));
    EXPECT_EQ(counts[0] | counts[1] | counts[2], 0);

    std::vector<unsigned char> removal = Next(RakNet::kIdDatabaseRemoveRow, m_Service);
    ASSERT_FALSE(removal.empty());
    BitStream r(removal.data() + 1, unsigned(removal.size() - 1));
    EXPECT_EQ(Text(r, 32), "Shooter");
    r.Read(password);
    EXPECT_TRUE(r.Read(row));
    EXPECT_EQ(row, 42u);
    EXPECT_LT(r.GetNumberOfUnreadBits(), 8u);
}
} // namespace database_tests
