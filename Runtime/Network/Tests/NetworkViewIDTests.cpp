#include <gtest/gtest.h>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Testing/LogCapture.h"

namespace
{
NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID v;
    v.SetSceneID(id);
    v.ReplaceLevelPrefix(prefix);
    return v;
}

NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID v;
    v.SetAllocatedID(id);
    return v;
}
} // namespace

TEST(NetworkViewID, CompactFormTakesSixteenOrThirtyTwoBitsAndRoundTrips)
{
    struct Case
    {
        NetworkViewID id;
        unsigned bits;
    };
    const Case cases[] = {
        {Allocated(0), 16},    {Allocated(16383), 16}, {Allocated(16384), 32}, {Allocated(NetworkViewID::kMaxAllocatedID), 32},
        {Scene(1023, 15), 16}, {Scene(1024, 0), 32},   {Scene(5, 16), 32},     {Scene(16383, 32767), 32},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream stream;
        stream.Write1(); // an odd offset ahead of the ID
        c.id.Write(stream);
        stream.Write(uint8_t(0x5A));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1 + c.bits + 8) << c.id.ToString();
        stream.IgnoreBits(1);
        NetworkViewID back = Allocated(77);
        ASSERT_TRUE(back.Read(stream)) << c.id.ToString();
        EXPECT_EQ(back, c.id);
        uint8_t after = 0;
        ASSERT_TRUE(stream.Read(after));
        EXPECT_EQ(after, 0x5A);
    }
}

TEST(NetworkViewID, WireBytesOfEachForm)
{
    struct Case
    {
        NetworkViewID id;
        std::vector<unsigned char> bytes;
    };
    // Numbers as little-endian bytes, then the remaining low bits of the next byte.
    const Case cases[] = {
        {Allocated(5), {0x41, 0x40}},
        {Allocated(16384), {0xA0, 0x08, 0x00, 0x00}},
        {Scene(5, 3), {0x0C, 0x14}},
        {Scene(1024, 0), {0x80, 0x00, 0x00, 0x04}},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream stream;
        c.id.Write(stream);
        ASSERT_EQ(stream.GetNumberOfBytesUsed(), c.bytes.size()) << c.id.ToString();
        EXPECT_EQ(std::vector<unsigned char>(stream.GetData(), stream.GetData() + c.bytes.size()), c.bytes) << c.id.ToString();
    }
}

TEST(NetworkViewID, ReservedLongFormReadsAsAZeroIDAndAShortStreamFails)
{
    for (bool allocated : {true, false})
    {
        RakNet::BitStream stream;
        stream.Write1();
        stream.Write1();
        stream.Write(allocated);
        for (int i = 0; i < 61; ++i)
            stream.Write1();
        stream.Write(uint16_t(0xCAFE));
        NetworkViewID id = Scene(9, 9);
        ASSERT_TRUE(id.Read(stream));
        EXPECT_EQ(id.m_ID, 0u);
        EXPECT_EQ(id.m_LevelPrefix, 0u);
        EXPECT_EQ(id.m_Type, allocated ? uint32_t(NetworkViewID::kAllocatedType) : uint32_t(NetworkViewID::kSceneType));
        uint16_t after = 0;
        ASSERT_TRUE(stream.Read(after));
        EXPECT_EQ(after, 0xCAFE);
    }

    RakNet::BitStream full;
    Allocated(20000).Write(full);
    for (unsigned bits : {0u, 15u, 31u})
    {
        RakNet::BitStream cut;
        for (unsigned i = 0; i < bits; ++i)
        {
            bool bit = false;
            RakNet::BitStream copy(full.GetData(), full.GetNumberOfBytesUsed());
            copy.IgnoreBits(i);
            copy.Read(bit);
            cut.Write(bit);
        }
        NetworkViewID id = Allocated(5);
        EXPECT_FALSE(id.Read(cut)) << bits;
        EXPECT_EQ(id.m_ID, 0u) << bits;
    }
}

TEST(NetworkViewID, OutOfRangeIDsAreLoggedAndKeepTheMessageReadable)
{
    for (NetworkViewID id : {Allocated(NetworkViewID::kMaxAllocatedID + 1), Scene(16384, 0), Scene(1, 32768)})
    {
        LogCapture log;
        RakNet::BitStream stream;
        id.Write(stream);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 16u) << id.ToString();
        stream.Write(uint32_t(123456));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(id.ToString()), std::string::npos) << log.Errors()[0];
        NetworkViewID back = Allocated(1);
        ASSERT_TRUE(back.Read(stream));
        EXPECT_TRUE(back == Scene(0, 0)) << back.ToString();
        uint32_t after = 0;
        ASSERT_TRUE(stream.Read(after));
        EXPECT_EQ(after, 123456u);
    }
}

TEST(NetworkViewID, TextAndOrdering)
{
    EXPECT_EQ(Scene(12, 3).ToString(), "SceneID: 12 Level Prefix: 3");
    EXPECT_EQ(Allocated(4000000000u).ToString(), "AllocatedID: 4000000000");
    EXPECT_LT(Scene(1, 9), Allocated(2));
    EXPECT_LT(Scene(1, 1), Scene(1, 2));
    EXPECT_LT(Allocated(1), Scene(1, 0));
    EXPECT_NE(Scene(1, 0), Allocated(1));
    EXPECT_EQ(NetworkViewID(), Allocated(0));
}

TEST(NetworkViewIDAllocator, BatchesHandOutTheirIDsOldestFirst)
{
    NetworkViewIDAllocator server;
    server.Clear(50, 100, 0, -1);
    server.FeedAvailableBatchOnServer(server.AllocateBatch(0));
    for (uint32_t expected = 1; expected <= 49; ++expected)
        EXPECT_EQ(server.AllocateViewID(), Allocated(expected));
    EXPECT_EQ(server.AllocateViewID(), NetworkViewID());

    NetworkViewIDAllocator client;
    client.Clear(50, 100, 0, 7);
    client.FeedAvailableBatchOnClient(3);
    client.FeedAvailableBatchOnClient(5);
    for (uint32_t expected = 150; expected <= 199; ++expected)
        EXPECT_EQ(client.AllocateViewID(), Allocated(expected));
    EXPECT_EQ(client.AllocateViewID(), Allocated(250));
}

TEST(NetworkViewIDAllocator, OwnersOnServerAndClient)
{
    NetworkViewIDAllocator server;
    server.Clear(50, 100, 0, -1);
    server.AllocateBatch(0);
    server.AllocateBatch(4);
    EXPECT_EQ(server.FindOwner(Allocated(60)), 4);
    EXPECT_EQ(server.FindOwner(Allocated(10)), 0);
    EXPECT_EQ(server.FindOwner(Allocated(100)), -1);
    EXPECT_EQ(server.FindOwner(Scene(3, 0)), 0);

    NetworkViewIDAllocator client;
    client.Clear(50, 100, 2, 7);
    client.FeedAvailableBatchOnClient(3);
    EXPECT_EQ(client.FindOwner(Allocated(175)), 7);
    EXPECT_EQ(client.FindOwner(Allocated(60)), 2);
    EXPECT_EQ(client.FindOwner(Scene(175, 0)), 2);
}

TEST(NetworkViewIDAllocator, RequestsTheBatchesThatMakeUpTheMinimum)
{
    struct Case
    {
        int inBatch;
        int requested;
        int expected;
    };
    // Batch size 50, minimum 100; the IDs in a batch are used up from its front.
    const Case cases[] = {{30, 1, 1}, {50, 1, 0}, {0, 0, 2}, {1, 0, 2}, {49, 0, 2}, {20, 0, 2}};
    for (const Case& c : cases)
    {
        NetworkViewIDAllocator a;
        a.Clear(50, 100, 0, 1);
        if (c.inBatch > 0)
        {
            a.FeedAvailableBatchOnClient(2);
            for (int i = 0; i < 50 - c.inBatch; ++i)
                a.AllocateViewID();
        }
        a.AddRequestedBatches(c.requested);
        EXPECT_EQ(a.ShouldRequestMoreBatches(), c.expected) << c.inBatch << " in hand, " << c.requested << " requested";
    }
    NetworkViewIDAllocator hundred;
    hundred.Clear(50, 100, 0, 1);
    hundred.FeedAvailableBatchOnClient(1);
    hundred.FeedAvailableBatchOnClient(2);
    EXPECT_EQ(hundred.ShouldRequestMoreBatches(), 0);
}
