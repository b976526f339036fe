#include "Runtime/Network/NetworkViewID.h"

#include <algorithm>
#include <cstdio>

#include "External/RakNet/BitStream.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A number as the compact form lays it out: its little-endian bytes whole,
// then the remaining low bits of the next byte, as one run of bits.
uint64_t NumberRun(uint32_t value, unsigned bits)
{
    uint64_t run = 0;
    unsigned i = 0;
    for (; i + 8 <= bits; i += 8)
        run = (run << 8) | ((value >> i) & 0xFFu);
    if (i < bits)
        run = (run << (bits - i)) | ((value >> i) & ((1u << (bits - i)) - 1));
    return run;
}

uint32_t NumberFromRun(uint64_t run, unsigned bits)
{
    const unsigned whole = bits / 8, rest = bits % 8;
    uint32_t value = 0;
    if (rest)
    {
        value = uint32_t(run & ((1u << rest) - 1)) << (whole * 8);
        run >>= rest;
    }
    for (unsigned i = whole; i-- > 0; run >>= 8)
        value |= uint32_t(run & 0xFFu) << (i * 8);
    return value;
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
    const bool allocated = m_Type != kSceneType;
    if (allocated && m_ID <= 16383)
        stream.WriteRun((uint64_t(0x1) << 14) | NumberRun(m_ID, 14), 16);
    else if (allocated && m_ID <= kMaxAllocatedID)
        stream.WriteRun((uint64_t(0x5) << 29) | NumberRun(m_ID, 29), 32);
    else if (!allocated && m_ID <= 1023 && m_LevelPrefix <= 15)
        stream.WriteRun((NumberRun(m_LevelPrefix, 4) << 10) | NumberRun(m_ID, 10), 16);
    else if (!allocated && m_ID <= kMaxSceneID && m_LevelPrefix <= kMaxLevelPrefix)
        stream.WriteRun((uint64_t(0x4) << 29) | (NumberRun(m_LevelPrefix, 15) << 14) | NumberRun(m_ID, 14), 32);
    else
    {
        // Sent as the short all-zero ID, which names no view: the rest of the
        // message stays readable and the receiver's lookup fails on its own.
        ErrorString(Format("Network view ID out of range (%s); it is sent as no ID", ToString().c_str()));
        stream.WriteRun(0, 16);
    }
}

bool NetworkViewID::Read(RakNet::BitStream& stream)
{
    m_LevelPrefix = 0;
    m_ID = 0;
    const RakNet::BitSize_t start = stream.GetReadOffset();
    uint64_t run = 0;
    if (!stream.ReadRun(run, 16))
        return false;
    if ((run >> 15) == 0)
    {
        const bool allocated = ((run >> 14) & 1) != 0;
        m_Type = allocated ? kAllocatedType : kSceneType;
        if (allocated)
            m_ID = NumberFromRun(run & 0x3FFF, 14);
        else
        {
            m_LevelPrefix = NumberFromRun((run >> 10) & 0xF, 4);
            m_ID = NumberFromRun(run & 0x3FF, 10);
        }
        return true;
    }
    const bool longest = ((run >> 14) & 1) != 0;
    const unsigned rest = longest ? 48 : 16;
    uint64_t tail = 0;
    if (stream.GetNumberOfUnreadBits() < rest)
    {
        stream.SetReadOffset(start);
        return false;
    }
    const bool allocated = ((run >> 13) & 1) != 0;
    m_Type = allocated ? kAllocatedType : kSceneType;
    if (longest)
    {
        // Nothing is carried in the reserved form; its bits are passed over.
        stream.IgnoreBits(rest);
        return true;
    }
    stream.ReadRun(tail, 16);
    run = (run << 16) | tail;
    if (allocated)
        m_ID = NumberFromRun(run & 0x1FFFFFFF, 29);
    else
    {
        m_LevelPrefix = NumberFromRun((run >> 14) & 0x7FFF, 15);
        m_ID = NumberFromRun(run & 0x3FFF, 14);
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
