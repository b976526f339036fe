// The identity of a network view on every peer: scene IDs (numbered per
// scene, qualified by a level prefix) and allocated IDs (handed out in
// batches by the server), with their compact wire form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream;
}

struct NetworkViewID
{
    enum
    {
        kAllocatedType = 0,
        kSceneType = 1,
    };
    // The largest numbers the compact form carries.
    static const uint32_t kMaxAllocatedID = (1u << 29) - 1;
    static const uint32_t kMaxSceneID = (1u << 14) - 1;
    static const uint32_t kMaxLevelPrefix = (1u << 15) - 1;

    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocatedType;

    void SetSceneID(uint32_t id)
    {
        m_Type = kSceneType;
        m_LevelPrefix = 0;
        m_ID = id;
    }
    void SetAllocatedID(uint32_t id)
    {
        m_Type = kAllocatedType;
        m_LevelPrefix = 0;
        m_ID = id;
    }
    void ReplaceLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    bool IsSceneID() const { return m_Type == kSceneType; }

    bool operator==(const NetworkViewID& o) const { return m_LevelPrefix == o.m_LevelPrefix && m_ID == o.m_ID && m_Type == o.m_Type; }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
    bool operator<(const NetworkViewID& o) const
    {
        if (m_ID != o.m_ID)
            return m_ID < o.m_ID;
        if (m_LevelPrefix != o.m_LevelPrefix)
            return m_LevelPrefix < o.m_LevelPrefix;
        return m_Type < o.m_Type;
    }

    std::string ToString() const;

    // Stored as "NetworkViewID" holding "m_ID" and "m_Type"; the level prefix is not stored.
    static const char* GetTypeString() { return "NetworkViewID"; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }

    // 16 bits when the number (and a scene ID's prefix) is small, else 32.
    // An ID outside the ranges above is logged and written as the 16-bit
    // all-zero ID, which names no view.
    void Write(RakNet::BitStream& stream) const;
    // False, with a zero ID, when the stream is too short.
    bool Read(RakNet::BitStream& stream);

    static NetworkViewID GetUnassignedViewID() { return NetworkViewID(); }
};

class NetworkViewIDAllocator
{
public:
    struct AvailableBatch
    {
        uint32_t first;
        uint32_t count;
    };

    // Sets the four values and forgets every batch.
    void Clear(int batchSize, int minimumViewIDs, int serverPlayerID, int clientPlayerID);
    // Server: records `player` as the owner of a new batch; its number.
    uint32_t AllocateBatch(int player);
    void FeedAvailableBatchOnServer(uint32_t batch);
    void FeedAvailableBatchOnClient(uint32_t batch);
    // The next free allocated ID, or the zero ID when none is in hand.
    NetworkViewID AllocateViewID();
    // The player index of the owner of an ID (-1: a batch the server never gave).
    int FindOwner(const NetworkViewID& id) const;
    // The batches to request to bring the IDs in hand up to the minimum.
    int ShouldRequestMoreBatches() const;

    int GetBatchSize() const { return m_BatchSize; }
    // The number the server's next batch gets, and whether all of a batch's
    // IDs are allocatable ones.
    uint32_t GetNextBatch() const { return uint32_t(m_AllocatedViewIDBatches.size()); }
    bool IsBatchInRange(uint32_t batch) const
    {
        return m_BatchSize > 0 && (uint64_t(batch) + 1) * uint64_t(m_BatchSize) - 1 <= NetworkViewID::kMaxAllocatedID;
    }
    void SetMinAvailableViewIDs(int count) { m_MinAvailableViewIDs = count; }
    // Never below none outstanding.
    void AddRequestedBatches(int count) { m_RequestedBatches = std::max(m_RequestedBatches + count, 0); }
    int GetRequestedBatches() const { return m_RequestedBatches; }
    const std::vector<AvailableBatch>& GetAvailableBatches() const { return m_AvailableBatches; }

private:
    std::vector<int32_t> m_AllocatedViewIDBatches;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<AvailableBatch> m_AvailableBatches;
    int m_BatchSize = 50;
    int m_MinAvailableViewIDs = 100;
    int m_RequestedBatches = 0;
    int m_ClientPlayerID = -1;
    int m_ServerPlayerID = 0;
};
