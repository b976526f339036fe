// What the navigation tests share: the classes they meet registered once
// (with the navigation manager of the NavMeshSettings class), a nav mesh
// that keeps the blobs it is given, small fixtures of the fixture writer,
// assets read from the writer's bytes, and game objects with the navigation
// components.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

// Once per process: the object model's classes, the module's, the time
// manager, the renderer base class and the two test classes below; the class initialisations (the manager among them), the message
// handlers (class 195 answers transform-changed messages: TransformChangedToAgents
// counts them) and the module's initialisation.
void SetUpNavigationTests();
int& TransformChangedToAgents();

// A component of the tests that records the transform-changed masks its game
// object receives, in order.
class TransformChangeRecorder : public Orvik::Component
{
public:
    enum
    {
        kClassID = 293
    };
    TransformChangeRecorder(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    std::vector<int> masks;
};

// A renderer of the tests whose local bounds are the box it is given (a zero
// extent counts as no bounds).
class BoxBoundsRenderer : public Renderer
{
public:
    enum
    {
        kClassID = 294
    };
    BoxBoundsRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void SetBox(const AABB& box);

protected:
    void UpdateLocalAABB() override;

private:
    AABB m_Box = AABB::zero;
};

// The mesh parameters of a fixture's (by default tiles of 4 world units,
// cells of 0.5: 8 cells a side).
dtNavMeshParams ToMeshParams(const NavMeshFixtureParams& params);
// One quad covering a tile of 8 x 8 cells.
NavMeshFixtureTile OneQuadTile(int x, int y);

// A mesh of the test parameters that keeps every blob added to it alive.
class TestNavMesh
{
public:
    explicit TestNavMesh(const NavMeshFixtureParams& params = NavMeshFixtureParams());
    ~TestNavMesh();
    TestNavMesh(const TestNavMesh&) = delete;
    TestNavMesh& operator=(const TestNavMesh&) = delete;

    dtNavMesh& operator*() { return *m_Mesh; }
    dtNavMesh* operator->() { return m_Mesh; }
    NavStatus Add(const std::vector<uint8_t>& blob, int layer = 1, TileRef* ref = nullptr);
    NavStatus Add(const NavMeshFixtureTile& tile, int layer = 1, TileRef* ref = nullptr);
    // The kept copy of the last blob added.
    std::vector<uint8_t>& LastBlob() { return *m_Blobs.back(); }

private:
    NavMeshFixtureParams m_Params;
    dtNavMesh* m_Mesh;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_Blobs;
};

// A query object over a test mesh, freed with it.
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
typedef std::unique_ptr<dtNavMeshQuery, QueryDeleter> QueryPtr;
inline QueryPtr MakeQuery(dtNavMesh& mesh, int nodes = 4096)
{
    return QueryPtr(dtAllocNavMeshQuery(&mesh, nodes));
}

// The links of a polygon or connection, in list order.
std::vector<const dtLink*> LinksOf(const dtNavMesh& mesh, PolyRef ref);

// A NavMeshData read from the writer's bytes (in the other byte order when
// bigEndian); destroy it with DestroySingleObject.
NavMeshData* MakeNavMeshData(const NavMeshFixture& fixture, bool bigEndian = false);
// A fixture of 2 x 1 one-quad tiles at cells (0, 0) and (1, 0).
NavMeshFixture TwoTileFixture();

// A navigation component of the class on a new active game object (or on
// `go`); the game object is destroyed with DestroyObjectHighLevel.
template <class T> T& AddNavigationComponent(Orvik::GameObject& go)
{
    T* component = ORVIK_NEW(T, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(component);
    go.AddComponentInternal(component);
    if (!go.IsActive())
        go.Activate();
    return *component;
}
Orvik::GameObject& MakeNavigationGameObject();
