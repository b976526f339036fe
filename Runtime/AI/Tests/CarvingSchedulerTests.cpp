// The carving scheduler in the manager's frame: which tiles an obstacle
// that comes, moves, rests or leaves makes stale, what a newly loaded layer
// under an obstacle carves, the order of shapes in a tile, an unload while
// carve jobs run, and equal tiles on 0, 1 and 7 workers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Gives one pass of a test the wanted number of worker threads. A job system that already exists
// in the process is left as it is, so a pass has to ask Matches() before it relies on the count.
class Workers
{
public:
    // Zero workers means that no job system is created at all, not one without threads.
    explicit Workers(int count) : m_Own(!HasJobSystem() && count > 0)
    {
        if (m_Own)
            CreateJobSystem(count);
    }
    ~Workers()
    {
        if (m_Own)
            DestroyJobSystem();
    }
    // With a job system present its thread count decides; without one, 0 is the count that
    // matches. In a process that already runs 4 threads, the counts 0, 1 and 7 all give false.
    bool Matches(int count) const { return HasJobSystem() ? GetJobQueueThreadCount() == count : count == 0; }

private:
    bool m_Own;
};

// Owns its game object for the length of a scope. A copy would share `go` and destroy the same
// object twice, so the tests construct it in place.
struct CarvingObstacle
{
    explicit CarvingObstacle(const Vector3f& position, const Vector3f& extents = Vector3f(0.5f, 1.0f, 0.5f))
    {
        go = &MakeNavigationGameObject();
        go->GetComponent<Transform>().SetPosition(position);
        obstacle = &AddNavigationComponent<NavMeshObstacle>(*go);
        obstacle->SetExtents(extents);
        // Carving is switched on last, when the position and extents are already set.
        obstacle->SetCarving(true);
    }
    ~CarvingObstacle()
    {
        if (go != nullptr)
            DestroyObjectHighLevel(go);
    }
    void Remove()
    {
        DestroyObjectHighLevel(go);
        // The null tells the destructor that the object is gone. After this neither transform()
        // nor `obstacle` may be used.
        go = nullptr;
    }
    Transform& transform() { return go->GetComponent<Transform>(); }

    Orvik::GameObject* go;
    NavMeshObstacle* obstacle;
};

// The caller owns the returned asset and destroys it at the end of the test. Layer ids are
// expected to start at 1, which leaves 0 free for LayerOf to mean "not loaded".
NavMeshData* LoadTiles(std::vector<NavMeshFixtureTile> tiles)
{
    NavMeshFixture fixture;
    fixture.tiles = std::move(tiles);
    NavMeshData* asset = MakeNavMeshData(fixture);
    EXPECT_GE(GetNavMeshManager().LoadData(*asset), 1);
    return asset;
}

// One whole manager frame. Tests that look at the queue call the two steps themselves and read
// Queued() between them.
void Frame()
{
    NavMeshManager& manager = GetNavMeshManager();
    manager.UpdatePostScript();
    manager.Update();
}

int LayerOf(const NavMeshData& asset)
{
    for (const auto& layer : GetNavMeshManager().GetLayers())
    {
        if (layer.second.asset == &asset)
            return layer.first;
    }
    return 0;
}

// The live tile at the cell uses the source bytes of its layer.
bool UsesSource(const NavMeshData& asset, int x, int y)
{
    const int layer = LayerOf(asset);
    const dtMeshTile* tile = GetNavMeshManager().GetInternalNavMesh()->getTileAt(x, y, layer);
    const NavMeshTileData* source = GetNavMeshManager().GetSourceTileDataAt(layer, x, y);
    // Compares pointers, not contents: a carved tile with equal bytes would still count as carved.
    // A cell without a live tile gives false too, so a false result alone does not prove that a
    // tile is there.
    return tile != nullptr && source != nullptr && tile->data == source->m_MeshData.data();
}

bool HasTile(const NavMeshData& asset, int x, int y)
{
    return GetNavMeshManager().GetInternalNavMesh()->getTileAt(x, y, LayerOf(asset)) != nullptr;
}

// The cells of the tiles the last preparation queued.
std::vector<std::string> Queued()
{
    std::vector<std::string> cells;
    // An entry reads "x,y:shapes": "0,0:1" is cell (0, 0) with one shape, and ":0" is a tile
    // queued with no shape left on it. The layer is not part of the text.
    for (const CarveDataArrays& entry : GetNavMeshManager().GetCarvingSystem()->GetCarveDataArrays())
        cells.push_back(std::to_string(entry.tileX) + "," + std::to_string(entry.tileY) + ":" + std::to_string(entry.carveData.size()));
    return cells;
}

// A row of tiles along x in row 0. Each is 4 units wide, so tile x covers 4x to 4x + 4, and
// Grid(2, 2) covers 8 to 16.
std::vector<NavMeshFixtureTile> Grid(int x0, int count)
{
    std::vector<NavMeshFixtureTile> tiles;
    for (int x = x0; x < x0 + count; ++x)
        tiles.push_back(MakeGridTile(x, 0, 8, 4));
    return tiles;
}
} // namespace

TEST(CarvingScheduler, RemovingAnObstacleRestoresOrRecarvesWhatItTouched)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    time->SetDeltaTimeHack(0.1f);
    NavMeshData* asset = LoadTiles(Grid(0, 3));
    {
        CarvingObstacle a(Vector3f(2, 0, 2));
        // B reaches no further than x = 3.1, short of the border at 4. Both obstacles therefore
        // touch tile 0 alone, and tiles 1 and 2 must keep their source bytes.
        CarvingObstacle b(Vector3f(2.8f, 0, 3), Vector3f(0.3f, 1, 0.3f));
        Frame();
        Frame();
        EXPECT_FALSE(UsesSource(*asset, 0, 0));
        EXPECT_TRUE(UsesSource(*asset, 1, 0));
        EXPECT_TRUE(UsesSource(*asset, 2, 0));
        // A leaves: its tile is carved again with B alone.
        a.Remove();
        GetNavMeshManager().UpdatePostScript();
        EXPECT_EQ(Queued(), std::vector<std::string>{"0,0:1"});
        GetNavMeshManager().Update();
        EXPECT_FALSE(UsesSource(*asset, 0, 0));
        // B leaves: nothing else overlaps, the source comes back.
        b.Remove();
        GetNavMeshManager().UpdatePostScript();
        EXPECT_EQ(Queued(), std::vector<std::string>{"0,0:0"});
        GetNavMeshManager().Update();
        EXPECT_TRUE(UsesSource(*asset, 0, 0));
    }
    DestroySingleObject(asset);
}

TEST(CarvingScheduler, OnlyChangesBeyondTheThresholdAndWithinATilesReachQueueWork)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    time->SetDeltaTimeHack(0.1f);
    NavMeshData* asset = LoadTiles(Grid(0, 2));
    {
        // On the border of the two tiles: both carve, and stay linked.
        CarvingObstacle o(Vector3f(4, 0, 2), Vector3f(0.3f, 1, 0.3f));
        GetNavMeshManager().UpdatePostScript();
        // The extra parentheses are needed: the preprocessor does not group by braces and would
        // split the macro's arguments at the comma in the list.
        EXPECT_EQ(Queued(), (std::vector<std::string>{"0,0:1", "1,0:1"}));
        GetNavMeshManager().Update();
        EXPECT_TRUE(HasTile(*asset, 0, 0));
        EXPECT_TRUE(HasTile(*asset, 1, 0));
        NavMeshPath path;
        dtQueryFilter filter;
        // The path starts in tile 0 and ends in tile 1, so it is complete only if the two carved
        // tiles are still connected across the border at x = 4.
        EXPECT_GT(GetNavMeshManager().CalculatePolygonPath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(7.5f, 0, 3.5f), filter), 1);
        EXPECT_EQ(path.GetStatus(), kPathComplete);

        // Within the move threshold: no tile.
        o.transform().SetPosition(Vector3f(4.05f, 0, 2));
        GetNavMeshManager().UpdatePostScript();
        EXPECT_TRUE(Queued().empty());
        GetNavMeshManager().Update();
    }
    // Wholly below the tiles' lowest point: nothing; within their height
    // reach above: carved; at a position that is not finite: nowhere (and
    // the frame goes on).
    struct Case
    {
        float y;
        size_t queued;
    };
    for (const Case& c : {Case{-5.0f, 0}, Case{1.5f, 1}, Case{std::nanf(""), 0}})
    {
        // Lets the manager handle the previous obstacle's removal first. Otherwise the tiles it
        // had carved would be queued for restoring in this pass and be counted: the border
        // obstacle above would add two to the first case, which expects 0.
        Frame();
        CarvingObstacle o(Vector3f(2, c.y, 2));
        GetNavMeshManager().UpdatePostScript();
        EXPECT_EQ(Queued().size(), c.queued) << c.y;
        GetNavMeshManager().Update();
    }
    // The last obstacle went at the end of its pass; this frame handles that before the asset is
    // destroyed.
    Frame();
    DestroySingleObject(asset);
}

TEST(CarvingScheduler, ALayerLoadedUnderAnObstacleCarvesOnlyTheTilesItOverlaps)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    time->SetDeltaTimeHack(0.1f);
    NavMeshData* first = LoadTiles(Grid(0, 2));
    {
        // Spans x = 7.9 to 8.5, across the border at 8: it carves tile 1 of the first layer and
        // reaches into tile 2, which comes with the second layer.
        CarvingObstacle o(Vector3f(8.2f, 0, 2), Vector3f(0.3f, 1, 0.3f));
        Frame();
        Frame();
        EXPECT_FALSE(UsesSource(*first, 1, 0));
        NavMeshData* second = LoadTiles(Grid(2, 2));
        GetNavMeshManager().UpdatePostScript();
        // Tile 1 is already carved and must not be queued again. This is an ASSERT because the
        // next check reads entry 0.
        ASSERT_EQ(Queued(), std::vector<std::string>{"2,0:1"});
        EXPECT_EQ(GetNavMeshManager().GetCarvingSystem()->GetCarveDataArrays()[0].layer, LayerOf(*second));
        GetNavMeshManager().Update();
        EXPECT_FALSE(UsesSource(*second, 2, 0));
        EXPECT_TRUE(UsesSource(*second, 3, 0));
        // The layer goes while the obstacle still stands over it. The id has to be looked up
        // before the unload, as LayerOf finds loaded layers only.
        GetNavMeshManager().UnloadData(LayerOf(*second));
        DestroySingleObject(second);
    }
    Frame();
    DestroySingleObject(first);
}

TEST(CarvingScheduler, ShapesOfATileAreOrderedByPositionThenSize)
{
    auto shape = [](float x, float y, float z, float extent)
    {
        NavMeshCarveData d = {};
        d.position = Vector3f(x, y, z);
        d.extents = Vector3f(extent, extent, extent);
        return d;
    };
    struct Case
    {
        NavMeshCarveData a, b;
        bool aFirst;
        const char* what;
    };
    // The first case sets z against x (5 against 0), so it also shows that x outranks z. Equal
    // shapes must give false, or a sort using this comparison would have no consistent order.
    const Case cases[] = {
        {shape(1, 0, 5, 1), shape(2, 0, 0, 1), true, "smaller x"}, {shape(1, 0, 1, 1), shape(1, 0, 2, 1), true, "smaller z"},
        {shape(1, 0, 1, 1), shape(1, 2, 1, 1), true, "lower"},     {shape(1, 2, 1, 1), shape(1, 0, 1, 1), false, "higher"},
        {shape(1, 1, 1, 2), shape(1, 1, 1, 1), true, "larger"},    {shape(1, 1, 1, 1), shape(1, 1, 1, 1), false, "equal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavMeshCarving::CompareCarveData(c.a, c.b), c.aFirst) << c.what;
}

TEST(CarvingScheduler, UnloadingWhileCarveJobsRunJoinsThemAndTilesMatchOnAnyWorkerCount)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    time->SetDeltaTimeHack(1.0f / 30.0f);
    std::vector<std::vector<uint8_t>> reference;
    // The first count that runs supplies the reference bytes, and the later ones are compared with
    // it.
    for (int workers : {0, 1, 7})
    {
        // Declared first in the pass, so the job system outlives the obstacles and is destroyed
        // after the asset.
        Workers scope(workers);
        if (!scope.Matches(workers))
            continue;
        NavMeshData* asset = LoadTiles(Grid(0, 4));
        std::vector<std::vector<uint8_t>> tiles;
        {
            CarvingObstacle moving(Vector3f(1, 0, 1));
            moving.obstacle->SetCarveOnlyStationary(false);
            // Reaches over x = 8, the border of tiles 1 and 2. With the capsule in tile 3 and the
            // moving box in tiles 0 and 1, all four tiles get work.
            CarvingObstacle resting(Vector3f(8, 0, 2), Vector3f(1, 1, 0.3f));
            CarvingObstacle capsule(Vector3f(13, 0, 3));
            capsule.obstacle->SetShape(kObstacleShapeCapsule);
            // The obstacle moves while the frame's carve jobs run.
            for (int frame = 0; frame < 60; ++frame)
            {
                GetNavMeshManager().UpdatePostScript();
                // The position depends on the frame number alone, so every worker count sees the
                // same walk, from (1, 1) to (6.9, 2.77) in x and z. Each move falls between
                // preparation and Update() and must not leak into jobs already prepared.
                moving.transform().SetPosition(Vector3f(1.0f + 0.1f * frame, 0, 1.0f + 0.03f * frame));
                GetNavMeshManager().Update();
            }
            for (int x = 0; x < 4; ++x)
            {
                const dtMeshTile* tile = GetNavMeshManager().GetInternalNavMesh()->getTileAt(x, 0, LayerOf(*asset));
                // The bytes are copied because the live tile goes with the layer below. A dropped
                // tile is stored as an empty entry, so it has to be dropped on every count.
                tiles.push_back(tile != nullptr ? std::vector<uint8_t>(tile->data, tile->data + tile->dataSize) : std::vector<uint8_t>());
            }
            // Jobs of this frame still run when the layer goes.
            moving.transform().SetPosition(Vector3f(2, 0, 3));
            GetNavMeshManager().UpdatePostScript();
            GetNavMeshManager().UnloadData(LayerOf(*asset));
        }
        GetNavMeshManager().UpdatePostScript();
        DestroySingleObject(asset);
        if (reference.empty())
            reference = tiles;
        else
            EXPECT_EQ(tiles, reference) << workers << " workers";
    }
}
