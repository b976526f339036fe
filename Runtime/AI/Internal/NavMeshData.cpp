/*
 * Reads and writes the baked navigation asset, converting its tile blobs between byte orders on
 * the way, and registers its class. The asset's transfer visits the tile array, and the tile
 * transfer leaves each converted blob in native order before the manager gives its address to the
 * nav mesh. Writing for the other byte order works on a temporary copy, while reading converts in
 * place. Cleanup goes through the manager while the tile bytes still exist.
 */
#include "Runtime/AI/Internal/NavMeshData.h"

#include <climits>
#include <cmath>

#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

bool CompareNavMeshParams(const NavMeshParams& a, const NavMeshParams& b)
{
    // The tolerance is absolute. From 128 upwards neighbouring floats lie further apart than this,
    // so large tile sizes must be identical to match.
    const float kTolerance = 0.00001f;
    // A NaN on either side makes its comparison false, so such parameters do not even match
    // themselves.
    return std::fabs(a.tileSize - b.tileSize) <= kTolerance && std::fabs(a.walkableHeight - b.walkableHeight) <= kTolerance &&
           std::fabs(a.walkableRadius - b.walkableRadius) <= kTolerance && std::fabs(a.walkableClimb - b.walkableClimb) <= kTolerance;
}

template <class TransferFunction> void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferWriterSwapsBytes<TransferFunction>())
    {
        // Written in the other byte order: a copy, its sections first, then
        // its header.
        dynamic_array<UInt8, 16> swapped(m_MeshData.begin(), m_MeshData.end(), kMemTempAlloc);
        // The swap functions take an int, so a blob too large for one is passed with size 0
        // instead of a wrapped value.
        const int size = swapped.size() <= static_cast<size_t>(INT_MAX) ? static_cast<int>(swapped.size()) : 0;
        if (!swapped.empty())
        {
            // The sections are found through the counts in the header, which must therefore still
            // be in native order here.
            dtNavMeshDataSwapEndian(&swapped[0], size);
            dtNavMeshHeaderSwapEndian(&swapped[0], size);
        }
        transfer.Transfer(swapped, "m_MeshData");
        transfer.Align();
        return;
    }
    transfer.Transfer(m_MeshData, "m_MeshData");
    bool read = TransferFunction::IsReading();
    // A safe read may not find the property. The bytes are then not freshly read, and swapping
    // them would spoil them.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        read = transfer.DidReadLastProperty();
    transfer.Align();
    // A tile stored in the other byte order: the header first (so that its
    // counts can be read), then the sections. A tile that does not convert
    // stays as it is and is refused when the manager adds it.
    if (read && TransferReaderSwapsBytes(transfer) && !m_MeshData.empty())
    {
        const int size = m_MeshData.size() <= static_cast<size_t>(INT_MAX) ? static_cast<int>(m_MeshData.size()) : 0;
        if (!dtNavMeshHeaderSwapEndian(&m_MeshData[0], size))
            ErrorString("!dtNavMeshHeaderSwapEndian (&data[0])");
        else if (!dtNavMeshDataSwapEndian(&m_MeshData[0], size))
            ErrorString("!dtNavMeshDataSwapEndian (&data[0], data.size ())");
    }
}

// The template body is in this source file, so a transfer type used with tiles elsewhere needs its
// instantiation here to link.
template void NavMeshTileData::Transfer(StreamedBinaryRead<false>&);
template void NavMeshTileData::Transfer(StreamedBinaryRead<true>&);
template void NavMeshTileData::Transfer(SafeBinaryRead&);
template void NavMeshTileData::Transfer(StreamedBinaryWrite<false>&);
template void NavMeshTileData::Transfer(StreamedBinaryWrite<true>&);
template void NavMeshTileData::Transfer(ProxyTransfer&);
template void NavMeshTileData::Transfer(RemapPPtrTransfer&);

NavMeshData::NavMeshData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_NavMeshTiles(kMemAI), m_Heightmaps(kMemAI), m_HeightMeshes(kMemAI), m_OffMeshLinks(kMemAI)
{
}

NavMeshData::~NavMeshData() = default;

void NavMeshData::MainThreadCleanup()
{
    // The manager may not exist, hence the pointer form and the test.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->PurgeData(*this);
    // The base cleanup comes last because the manager's layers point to this asset and the mesh
    // reads its tile bytes.
    NamedObject::MainThreadCleanup();
}

template <class TransferFunction> void NavMeshData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The terrain references are the asset's only references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Heightmaps, "m_Heightmaps");
        return;
    }
    // This order is the stored layout and has to stay the same for reading and writing.
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Transfer(m_NavMeshParams, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)

Object* NavMeshData::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NavMeshData, label)(label, mode);
}

void NavMeshData::RegisterClass()
{
    // The base class has to be registered before a class that names it as parent. The test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_NavMeshData, CLASS_NamedObject, "NavMeshData", sizeof(NavMeshData), PRODUCE, false, false);
}

void RegisterClass_NavMeshData()
{
    RegisterInitializeClassCallback(CLASS_NavMeshData, NavMeshData::RegisterClass, nullptr, nullptr, nullptr);
}
