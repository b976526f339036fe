// The lookups of the real-time GI scene mapping. Every index, range and
// count in the records comes from data: a record that points outside its
// list is a miss.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"

// Turns an id from the data into a record, or null when it lies outside the list. The lookups by
// hash and by renderer rely on this check instead of indexing for themselves.
const EnlightenSystemInformation* EnlightenSceneMapping::GetSystem(int systemId) const
{
    if (systemId < 0 || static_cast<size_t>(systemId) >= m_Systems.size())
        return nullptr;
    return &m_Systems[systemId];
}

Hash128 EnlightenSceneMapping::GetInstanceHash(int instanceID) const
{
    // A renderer without a record yields a default Hash128, as do the two lookups below when the
    // record's system is missing.
    const EnlightenRendererInformation* record = GetRendererInformation(instanceID);
    return record != nullptr ? record->instanceHash : Hash128();
}

Hash128 EnlightenSceneMapping::GetInputSystemHash(int instanceID) const
{
    const EnlightenRendererInformation* record = GetRendererInformation(instanceID);
    const EnlightenSystemInformation* system = record != nullptr ? GetSystem(record->systemId) : nullptr;
    return system != nullptr ? system->inputSystemHash : Hash128();
}

Hash128 EnlightenSceneMapping::GetRadiosityHashForRenderer(const Object* renderer) const
{
    // A null renderer is looked up as instance id 0.
    const EnlightenRendererInformation* record = GetRendererInformation(renderer != nullptr ? renderer->GetInstanceID() : 0);
    const EnlightenSystemInformation* system = record != nullptr ? GetSystem(record->systemId) : nullptr;
    return system != nullptr ? system->radiositySystemHash : Hash128();
}

// First renderer record of a system. Walk it together with GetRenderersSize: a system with no
// renderers can still get a non-null pointer here.
const EnlightenRendererInformation* EnlightenSceneMapping::GetRenderersBegin(int systemIndex) const
{
    const EnlightenSystemInformation* system = GetSystem(systemIndex);
    // The sum is taken in 64 bits so it cannot wrap. The second test catches an empty range at the
    // very end: index 5, size 0 in a list of 5 passes the first, yet there is no element 5 to
    // point to.
    if (system == nullptr || static_cast<UInt64>(system->rendererIndex) + system->rendererSize > m_Renderers.size() ||
        system->rendererIndex >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[system->rendererIndex];
}

int EnlightenSceneMapping::GetRenderersSize(int systemIndex) const
{
    const EnlightenSystemInformation* system = GetSystem(systemIndex);
    // A range reaching past the list counts as empty rather than being cut short, in step with the
    // null from GetRenderersBegin.
    if (system == nullptr || static_cast<UInt64>(system->rendererIndex) + system->rendererSize > m_Renderers.size())
        return 0;
    return static_cast<int>(system->rendererSize);
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[system->atlasIndex];
}

// A linear search; if several systems share the hash, the lowest index wins. -1 means none.
int EnlightenSceneMapping::GetSystemIdFromInputSystemHash(const Hash128& hash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == hash)
            return static_cast<int>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::GetEnlightenSystemForInputSystemHash(const Hash128& hash) const
{
    // A miss needs no test of its own: -1 goes into GetSystem, which returns null, and
    // GetSystemAtlas passes that null on.
    return GetSystem(GetSystemIdFromInputSystemHash(hash));
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlasForInputSystemHash(const Hash128& hash) const
{
    return GetSystemAtlas(GetEnlightenSystemForInputSystemHash(hash));
}

bool EnlightenSceneMapping::RadiositySystemExists(const Hash128& hash) const
{
    for (const EnlightenSystemInformation& system : m_Systems)
        if (system.radiositySystemHash == hash)
            return true;
    return false;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    // One hash per system in list order, duplicates included, so out[i] belongs to system i.
    // Former contents are overwritten.
    out.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

// A chunk record names no terrain itself; it belongs to the terrain that is the first renderer of
// its first system.
bool EnlightenSceneMapping::ChunkBelongsToTerrain(const EnlightenTerrainChunksInformation& chunk, int terrainInstanceID) const
{
    const EnlightenSystemInformation* main = GetSystem(chunk.firstSystemId);
    if (main == nullptr || main->rendererIndex >= m_Renderers.size())
        return false;
    return m_Renderers[main->rendererIndex].renderer.GetInstanceID() == terrainInstanceID;
}

// The first matching record wins. The chunk counts are optional, and on false no output has been
// written.
bool EnlightenSceneMapping::GetTerrainMainChunkSystemId(int& systemId, int terrainInstanceID, int* numChunksInX, int* numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunk : m_TerrainChunks)
    {
        if (!ChunkBelongsToTerrain(chunk, terrainInstanceID))
            continue;
        systemId = chunk.firstSystemId;
        if (numChunksInX != nullptr)
            *numChunksInX = chunk.numChunksInX;
        if (numChunksInY != nullptr)
            *numChunksInY = chunk.numChunksInY;
        return true;
    }
    return false;
}

Hash128 EnlightenSceneMapping::GetTerrainInstanceHash(int terrainInstanceID) const
{
    // ChunkBelongsToTerrain has checked both indices used here, so they need no second test. A
    // terrain without chunks falls back to its ordinary renderer record.
    for (const EnlightenTerrainChunksInformation& chunk : m_TerrainChunks)
        if (ChunkBelongsToTerrain(chunk, terrainInstanceID))
            return m_Renderers[m_Systems[chunk.firstSystemId].rendererIndex].instanceHash;
    return GetInstanceHash(terrainInstanceID);
}

// Matches only the first system of each record; the hash of any other chunk is a miss.
bool EnlightenSceneMapping::GetTerrainNumChunks(int& numChunksInX, int& numChunksInY, const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunk : m_TerrainChunks)
    {
        const EnlightenSystemInformation* main = GetSystem(chunk.firstSystemId);
        if (main != nullptr && main->inputSystemHash == inputSystemHash)
        {
            numChunksInX = chunk.numChunksInX;
            numChunksInY = chunk.numChunksInY;
            return true;
        }
    }
    return false;
}

// Scale and offset of one chunk within the whole terrain, found by the chunk's position in its
// record. Chunks lie row by row, x running fastest.
bool EnlightenSceneMapping::GetTerrainChunkUVST(Vector4f& out, int terrainInstanceID, const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunk : m_TerrainChunks)
    {
        if (!ChunkBelongsToTerrain(chunk, terrainInstanceID))
            continue;
        // In 64 bits: the counts come from data.
        const SInt64 chunks = static_cast<SInt64>(chunk.numChunksInX) * chunk.numChunksInY;
        // Two negative counts have a positive product, -2 x -3 = 6, so the x count is tested as
        // well.
        if (chunks < 1 || chunk.numChunksInX < 1)
            continue;
        // The chunk systems must all lie in the list.
        if (chunk.firstSystemId < 0 || chunk.firstSystemId + chunks > static_cast<SInt64>(m_Systems.size()))
            continue;
        for (SInt64 j = 0; j < chunks; ++j)
        {
            if (m_Systems[chunk.firstSystemId + j].inputSystemHash != inputSystemHash)
                continue;
            const float scaleX = 1.0f / static_cast<float>(chunk.numChunksInX);
            const float scaleY = 1.0f / static_cast<float>(chunk.numChunksInY);
            // In a 4 x 2 grid starting at system 10, system 16 is j = 6: column 2, row 1. The
            // result is (0.25, 0.5, 0.5, 0.5).
            out = Vector4f(scaleX, scaleY, static_cast<float>(j % chunk.numChunksInX) * scaleX,
                           static_cast<float>(j / chunk.numChunksInX) * scaleY);
            return true;
        }
    }
    return false;
}

Vector4f EnlightenSceneMapping::GetDynamicLightmapSTInSystem(const BaseRenderer* renderer, const EnlightenRendererInformation& record)
{
    const Vector4f& system = record.dynamicLightmapSTInSystem;
    // Without static batching, the record's value is used unchanged.
    if (renderer == nullptr || renderer->GetStaticBatchIndex() == 0)
        return system;
    // The system's scale-offset composed with the inverse of the renderer's own.
    const Vector4f& own = renderer->GetLightmapST(kDynamicLightmap);
    // The result is meant for coordinates that already went through the renderer's own transform.
    // In x, own scale 0.5 and offset 0.25 with system 0.25 and 0.5 give scale 0.5 and offset 0.5 -
    // 0.5 x 0.25 = 0.375; applied to 0.5u + 0.25, that is 0.25u + 0.5, the system's mapping.
    return Vector4f(system.x / own.x, system.y / own.y, system.z - (own.z / own.x) * system.x, system.w - (own.w / own.y) * system.y);
}
