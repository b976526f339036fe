#include "Runtime/Network/NetworkViewID.h"

#include <algorithm>
#include <cstdio>

#include "External/RakNet/BitStream.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void WriteNumber(RakNet::BitStream& stream, uint32_t value, unsigned bits)
{
    // The value's little-endian bytes, as the compact form lays them out.
    unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.WriteBits(bytes, bits, true);
}

uint32_t ReadNumber(RakNet::BitStream& stream, unsigned bits)
{
    unsigned char bytes[4] = {};
    stream.ReadBits(bytes, bits, true);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
} // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (m_Type == kSceneType)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}

void NetworkViewID::Write(RakNet::BitStream& stream) const
{
    bool allocated = m_Type != kSceneType;
    if (allocated && m_ID <= 16383)
    {
        stream.Write0();
        stream.Write1();
        WriteNumber(stream, m_ID, 14);
    }
    else if (allocated && m_ID <= kMaxAllocatedID)
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteNumber(stream, m_ID, 29);
    }
    else if (!allocated && m_ID <= 1023 && m_LevelPrefix <= 15)
    {
        stream.Write0();
        stream.Write0();
        WriteNumber(stream, m_LevelPrefix, 4);
        WriteNumber(stream, m_ID, 10);
    }
    else if (!allocated && m_ID <= kMaxSceneID && m_LevelPrefix <= kMaxLevelPrefix)
    {
        stream.Write1();
        stream.Write0();
        stream.Write0();
        WriteNumber(stream, m_LevelPrefix, 15);
        WriteNumber(stream, m_ID, 14);
    }
    else
    {
        // The reserved long form keeps the rest of the message readable.
        ErrorString(Format("Network view ID out of range (%s); it is sent as no ID", ToString().c_str()));
        stream.Write1();
        stream.Write1();
        stream.Write(allocated);
        WriteNumber(stream, 0, 29);
        WriteNumber(stream, 0, 32);
    }
}

bool NetworkViewID::Read(RakNet::BitStream& stream)
{
    m_LevelPrefix = 0;
    m_ID = 0;
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    RakNet::BitSize_t start = stream.GetReadOffset();
    bool longer = false;
    stream.Read(longer);
    unsigned length = 16;
    if (longer)
    {
        bool longest = false;
        stream.Read(longest);
        length = longest ? 64 : 32;
        if (stream.GetNumberOfUnreadBits() < length - 2)
        {
            stream.SetReadOffset(start);
            return false;
        }
    }
    bool allocated = false;
    stream.Read(allocated);
    m_Type = allocated ? kAllocatedType : kSceneType;
    if (length == 64)
    {
        // Nothing is carried in the reserved form; its bits are passed over.
        stream.IgnoreBits(61);
        return true;
    }
    if (allocated)
        m_ID = ReadNumber(stream, length == 16 ? 14 : 29);
    else
    {
        m_LevelPrefix = ReadNumber(stream, length == 16 ? 4 : 15);
        m_ID = ReadNumber(stream, length == 16 ? 10 : 14);
    }
    return true;
}

void NetworkViewIDAllocator::Clear(int batchSize, int minimumViewIDs, int serverPlayerID, int clientPlayerID)
{
    // A batch size of at least one keeps the batch arithmetic defined.
    m_BatchSize = std::max(batchSize, 1);
    m_MinAvailableViewIDs = minimumViewIDs;
    m_ServerPlayerID = serverPlayerID;
    m_ClientPlayerID = clientPlayerID;
    m_AllocatedViewIDBatches.clear();
    m_ReceivedBatches.clear();
    m_AvailableBatches.clear();
    m_RequestedBatches = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int player)
{
    m_AllocatedViewIDBatches.push_back(player);
    return uint32_t(m_AllocatedViewIDBatches.size() - 1);
}

void NetworkViewIDAllocator::FeedAvailableBatchOnServer(uint32_t batch)
{
    if (batch == 0)
        m_AvailableBatches.push_back({1, uint32_t(m_BatchSize - 1)});
    else
        m_AvailableBatches.push_back({batch * uint32_t(m_BatchSize), uint32_t(m_BatchSize)});
}

void NetworkViewIDAllocator::FeedAvailableBatchOnClient(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    m_AvailableBatches.push_back({batch * uint32_t(m_BatchSize), uint32_t(m_BatchSize)});
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    NetworkViewID id;
    // An empty batch (a batch size of one fed as batch 0) gives nothing.
    while (!m_AvailableBatches.empty() && m_AvailableBatches.front().count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    if (m_AvailableBatches.empty())
        return id;
    AvailableBatch& batch = m_AvailableBatches.front();
    id.SetAllocatedID(batch.first);
    batch.first++;
    if (--batch.count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    return id;
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.m_Type == NetworkViewID::kSceneType)
        return m_ServerPlayerID;
    uint32_t batch = id.m_ID / uint32_t(m_BatchSize);
    if (m_ReceivedBatches.empty())
        return batch < m_AllocatedViewIDBatches.size() ? m_AllocatedViewIDBatches[batch] : -1;
    return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end() ? m_ClientPlayerID
                                                                                                           : m_ServerPlayerID;
}

int NetworkViewIDAllocator::ShouldRequestMoreBatches() const
{
    int64_t inHand = int64_t(m_BatchSize) * m_RequestedBatches;
    for (const AvailableBatch& b : m_AvailableBatches)
        inHand += b.count;
    if (inHand >= m_MinAvailableViewIDs)
        return 0;
    return int((m_MinAvailableViewIDs - inHand + m_BatchSize - 1) / m_BatchSize);
}
