// The baked navigation asset of one scene (class 238): the tiles of its nav
// mesh as byte blobs (NavMesh/NavMeshTileFormat.h), the bake parameters, the
// height data that refines heights on the mesh and the automatic off-mesh
// links. The navigation manager adds the tiles without copying them, so the
// asset's cleanup first takes out of the manager everything made from it.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

// The five bake parameters of all tiles, in their stored order.
struct NavMeshParams
{
    float tileSize = 0.0f;
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;

    static const char* GetTypeString() { return "NavMeshParams"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(walkableHeight, "walkableHeight");
        transfer.Transfer(walkableRadius, "walkableRadius");
        transfer.Transfer(walkableClimb, "walkableClimb");
        transfer.Transfer(cellSize, "cellSize");
    }
};

// Equal when the first four differ by at most 0.00001 each; the cell size
// is not compared.
bool CompareNavMeshParams(const NavMeshParams& a, const NavMeshParams& b);

// One tile blob in the machine's byte order once loaded; empty for a missing
// tile. 16-byte aligned: the nav mesh reads the blob in place.
struct NavMeshTileData
{
    NavMeshTileData() : m_MeshData(kMemAI) {}

    dynamic_array<UInt8, 16> m_MeshData;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A terrain whose heightmap gives heights on the mesh.
struct HeightmapData
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
};

struct HeightMeshBVNode
{
    Vector3f min = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f max = Vector3f(0.0f, 0.0f, 0.0f);
    int i = 0;
    int n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(i, "i");
        transfer.Transfer(n, "n");
    }
};

// A triangle soup of the walkable geometry with its bounding-volume tree.
struct HeightMeshData
{
    HeightMeshData() : m_Vertices(kMemAI), m_Indices(kMemAI), m_Nodes(kMemAI), m_Bounds(AABB::zero) {}

    dynamic_array<Vector3f> m_Vertices;
    // Three per triangle.
    dynamic_array<int> m_Indices;
    dynamic_array<HeightMeshBVNode> m_Nodes;
    AABB m_Bounds;

    static const char* GetTypeString() { return "HeightMeshData"; }
    static constexpr bool MightContainPPtr() { return false; }
    // Stored as vertices, indices, bounds, nodes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_Indices, "m_Indices");
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Nodes, "m_Nodes");
    }
};

// An automatically generated off-mesh link; 32 bytes stored.
struct AutoOffMeshLinkData
{
    Vector3f m_Start = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_End = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Radius = 0.0f;
    UInt16 m_LinkType = 0;
    // An area number 0-31.
    UInt8 m_Area = 0;
    // Bit 0: the link may be crossed both ways.
    UInt8 m_LinkDirection = 0;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_LinkType, "m_LinkType");
        transfer.Transfer(m_Area, "m_Area");
        transfer.Transfer(m_LinkDirection, "m_LinkDirection");
    }
};

class NavMeshData : public NamedObject
{
public:
    typedef dynamic_array<NavMeshTileData> NavMeshTiles;
    typedef dynamic_array<HeightmapData> Heightmaps;
    typedef dynamic_array<HeightMeshData> HeightMeshes;
    typedef dynamic_array<AutoOffMeshLinkData> OffMeshLinks;

    NavMeshData(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshData() override;

    // Unloads every layer the manager made from this asset before its
    // memory goes.
    void MainThreadCleanup() override;

    const NavMeshParams& GetNavMeshParams() const { return m_NavMeshParams; }
    void SetNavMeshParams(const NavMeshParams& params) { m_NavMeshParams = params; }
    const NavMeshTiles& GetNavMeshTiles() const { return m_NavMeshTiles; }
    NavMeshTiles& GetNavMeshTiles() { return m_NavMeshTiles; }
    const Heightmaps& GetHeightmaps() const { return m_Heightmaps; }
    Heightmaps& GetHeightmaps() { return m_Heightmaps; }
    const HeightMeshes& GetHeightMeshes() const { return m_HeightMeshes; }
    HeightMeshes& GetHeightMeshes() { return m_HeightMeshes; }
    const OffMeshLinks& GetOffMeshLinks() const { return m_OffMeshLinks; }
    OffMeshLinks& GetOffMeshLinks() { return m_OffMeshLinks; }

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshData; }
    static int GetClassIDStatic() { return CLASS_NavMeshData; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    NavMeshParams m_NavMeshParams;
    NavMeshTiles m_NavMeshTiles;
    Heightmaps m_Heightmaps;
    HeightMeshes m_HeightMeshes;
    OffMeshLinks m_OffMeshLinks;
};
