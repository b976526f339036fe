// Assets loaded into the navigation manager as layers: numbering, refused
// assets and tiles with their messages, unloading what a layer added (also
// when its asset is destroyed, and the tiles of a load that failed halfway),
// the carving services, creation failures and big-endian assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Every test starts from an emptied manager, so layer numbers can be written as plain constants.
// The fixture owns each asset made through Asset() and destroys it at the end, loaded or not;
// destroying a loaded asset also unloads its layer, so tests need no unload of their own.
class NavMeshLoading : public ::testing::Test
{
protected:
    void SetUp() override { GetNavMeshManager().Cleanup(); }
    void TearDown() override
    {
        // Assets go while their layers may still be loaded, which runs the unload-on-destroy path
        // after each test; the Cleanup that follows then clears whatever the manager still holds.
        for (NavMeshData* asset : m_Assets)
            DestroySingleObject(asset);
        GetNavMeshManager().Cleanup();
    }

    // The reference is to the asset itself, not to the vector's slot, so it stays valid when later
    // calls grow m_Assets. It ends with Destroy() or TearDown.
    NavMeshData& Asset(const NavMeshFixture& fixture, bool bigEndian = false)
    {
        m_Assets.push_back(MakeNavMeshData(fixture, bigEndian));
        return *m_Assets.back();
    }
    // For a test that needs the asset gone early. The pointer leaves m_Assets first, otherwise
    // TearDown would destroy the asset a second time. Pass only assets that came from Asset() and
    // are still listed, because erasing the end iterator is undefined.
    void Destroy(NavMeshData& asset)
    {
        m_Assets.erase(std::find(m_Assets.begin(), m_Assets.end(), &asset));
        DestroySingleObject(&asset);
    }

    NavMeshManager& manager = GetNavMeshManager();
    std::vector<NavMeshData*> m_Assets;
};

// One single-quad tile per entry, all in row 0. A tile is 4 units wide, so cell 1 covers x from 4
// to 8. Entries are taken as given: a repeated cell yields two tiles in the same place, and an
// empty list yields an asset without tiles.
NavMeshFixture TilesAt(std::vector<int> cells)
{
    NavMeshFixture fixture;
    fixture.params = NavMeshFixtureParams();
    for (int x : cells)
        fixture.tiles.push_back(OneQuadTile(x, 0));
    return fixture;
}

// Overwrites one 32-bit word of a written tile; index counts words, so 2 replaces bytes 8 to 11.
// The blob is taken by value, leaving the caller's copy unchanged, and must be at least 4 * index
// + 4 bytes long.
std::vector<uint8_t> WithWord(std::vector<uint8_t> blob, int index, int32_t value)
{
    std::memcpy(blob.data() + 4 * index, &value, 4);
    return blob;
}

void* FailingAlloc(size_t)
{
    return nullptr;
}
} // namespace

TEST_F(NavMeshLoading, LayersCountFromOneAfterACleanupAndNumbersAreNotReused)
{
    NavMeshData& first = Asset(TilesAt({0}));
    NavMeshData& second = Asset(TilesAt({1}));
    NavMeshData& third = Asset(TilesAt({2}));
    EXPECT_EQ(manager.LoadData(first), 1);
    EXPECT_EQ(manager.LoadData(second), 2);
    manager.UnloadData(1);
    // Number 1 is free again but is not handed out: the third asset gets 3, and the layers left
    // are 2 and 3.
    EXPECT_EQ(manager.LoadData(third), 3);
    EXPECT_EQ(manager.GetLayers().size(), 2u);
    manager.Cleanup();
    EXPECT_EQ(manager.LoadData(third), 1);
}

TEST_F(NavMeshLoading, RefusedTilesAndAssetsLogWhyAndLeaveNothingBehind)
{
    NavMeshFixture wrongMagic = TilesAt({1});
    // The broken tile is put in front of the good one, at index 0. Only its first word differs
    // from a properly written tile.
    wrongMagic.tiles.insert(wrongMagic.tiles.begin(), OneQuadTile(0, 0));
    wrongMagic.tiles[0].rawBytes = WithWord(WriteNavMeshTile(OneQuadTile(0, 0), NavMeshFixtureParams()), 0, 0x12345678);
    NavMeshFixture duplicate = TilesAt({0, 0});
    NavMeshFixture malformedSecond = TilesAt({5, 6});
    // The first word stays intact here, so the load reports a failed tile with its status instead
    // of the format message. Tile 0, at cell 5, is a good one.
    malformedSecond.tiles[1].rawBytes = WithWord(WriteNavMeshTile(OneQuadTile(6, 0), NavMeshFixtureParams()), 2, 1 << 25);
    const struct
    {
        const char* what;
        NavMeshFixture fixture;
        // Tiles are numbered from zero, so #1 is the second. The code is the Detour status in hex:
        // 80000000 is the failure bit alone, and 80000008 adds bit 3, the invalid parameter
        // detail.
        const char* error;
    } cases[] = {
        {"a wrong magic", wrongMagic, "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"a tile twice", duplicate, "Loading NavMesh tile #1 failed. Error code: 80000000"},
        {"a malformed second tile", malformedSecond, "Loading NavMesh tile #1 failed. Error code: 80000008"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NavMeshData& asset = Asset(c.fixture);
        LogCapture log;
        EXPECT_EQ(manager.LoadData(asset), 0);
        // Comparing the whole list also proves that the load stops at one message and that nothing
        // was logged for the good tile before it.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
        // In the last two cases tile 0 had nothing wrong with it, yet no mesh remains: a failed
        // first load gives up the mesh along with its tiles.
        EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    }

    // An asset without tiles is ignored without a word.
    NavMeshData& empty = Asset(TilesAt({}));
    LogCapture log;
    EXPECT_EQ(manager.LoadData(empty), 0);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshLoading, AnAdditionalAssetOfOtherBakeSettingsIsRefusedAndTheLayersStay)
{
    NavMeshFixture other = TilesAt({1});
    // The new tile lies on the free cell 1, so the changed radius is the only ground for refusing
    // it.
    other.params.walkableRadius += 0.25f;
    ASSERT_EQ(manager.LoadData(Asset(TilesAt({0}))), 1);
    LogCapture log;
    EXPECT_EQ(manager.LoadData(Asset(other)), 0);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings."});
    EXPECT_EQ(manager.GetLayers().size(), 1u);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileCount(), 1);
}

// The tiles added before the failing one refer to the asset's bytes: they go
// with the failed load, so that none outlives the asset.
TEST_F(NavMeshLoading, AFailedAdditionalLoadTakesItsTilesOutBeforeItsAssetGoes)
{
    // Cells 5 and 6 are clear of the first layer's 0 and 1, so the tile at 5 can be added before
    // the one at 6 fails.
    NavMeshFixture second = TilesAt({5, 6});
    second.tiles[1].rawBytes = WithWord(WriteNavMeshTile(OneQuadTile(6, 0), NavMeshFixtureParams()), 2, 1 << 25);
    ASSERT_EQ(manager.LoadData(Asset(TilesAt({0, 1}))), 1);
    NavMeshData& failing = Asset(second);
    {
        LogCapture log;
        EXPECT_EQ(manager.LoadData(failing), 0);
    }
    const dtNavMesh& mesh = *manager.GetInternalNavMesh();
    EXPECT_EQ(mesh.getTileCount(), 2);
    // From here on a leftover tile would point into freed bytes, and the searches below would read
    // them.
    Destroy(failing);

    // Extents are half sizes: the search around x = 22 spans 21 to 23, inside the 20 to 24 that
    // cell 5 would cover.
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    const float onFailed[3] = {22.0f, 0.0f, 2.0f};
    const float onFirst[3] = {6.0f, 0.0f, 2.0f};
    EXPECT_EQ(mesh.findNearestPoly(onFailed, extents, nullptr), 0u);
    // A tile reference carries polygon index 0, so it equals the reference of a one-quad tile's
    // only polygon.
    EXPECT_EQ(mesh.findNearestPoly(onFirst, extents, nullptr), mesh.getTileRefAt(1, 0, 1));
}

TEST_F(NavMeshLoading, DestroyingALoadedAssetTakesOutEverythingItsLayerAdded)
{
    NavMeshFixture withExtras = TilesAt({2});
    // The link runs from x = 9 to x = 10, within tile 2, and the height mesh is a triangle over
    // half of the same tile. The layer thus owns a tile, a connection and height data.
    withExtras.links = {{{9, 0, 2}, {10, 0, 2}, 0.5f, 0, 2, 1}};
    NavMeshFixtureHeightMesh mesh;
    mesh.vertices = {8, 0, 0, 12, 0, 0, 8, 0, 4};
    mesh.indices = {0, 1, 2};
    withExtras.heightMeshes = {mesh};
    ASSERT_EQ(manager.LoadData(Asset(TilesAt({0, 1}))), 1);
    NavMeshData& extras = Asset(withExtras);
    ASSERT_EQ(manager.LoadData(extras), 2);
    // Copied by value, since the layer and its list are gone after the asset is destroyed.
    const PolyRef connection = manager.GetLayers().at(2).offMeshConnections[0];
    ASSERT_TRUE(manager.GetInternalNavMesh()->isValidPolyRef(connection));
    // Both checks have to hold before the destruction, or the negative results after it would
    // prove nothing.
    ASSERT_TRUE(manager.GetHeightMeshQuery()->HasHeightData(2));

    Destroy(extras);
    EXPECT_EQ(manager.GetLayers().count(2), 0u);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileCount(), 2);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileAt(2, 0, 2), nullptr);
    EXPECT_FALSE(manager.GetInternalNavMesh()->isValidPolyRef(connection));
    EXPECT_FALSE(manager.GetHeightMeshQuery()->HasHeightData(2));
}

TEST_F(NavMeshLoading, UnloadingTheLastLayerResetsTheScriptsSettings)
{
    ASSERT_EQ(manager.LoadData(Asset(TilesAt({0}))), 1);
    manager.SetAvoidancePredictionTime(5.0f);
    manager.SetPathfindingIterationsPerFrame(7);
    // The crowd system has its own copy of this setting, and the setter has to reach it while a
    // mesh is loaded.
    EXPECT_EQ(manager.GetCrowdSystem()->GetAvoidanceTimeHorizon(), 5.0f);
    manager.UnloadData(1);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    // Back at the defaults, 2.0 and 100, instead of the 5.0 and 7 set above.
    EXPECT_EQ(manager.GetAvoidancePredictionTime(), 2.0f);
    EXPECT_EQ(manager.GetPathfindingIterationsPerFrame(), 100);
}

TEST_F(NavMeshLoading, RestoringATileThatUsesItsSourceBytesChangesNothing)
{
    ASSERT_EQ(manager.LoadData(Asset(TilesAt({0, 1}))), 1);
    const dtNavMesh& mesh = *manager.GetInternalNavMesh();
    // The reference includes the tile's salt, which changes when a tile is removed. An equal value
    // after the restore means that the tile was left in place, not taken out and added again.
    const TileRef before = mesh.getTileRefAt(1, 0, 1);
    // The manager takes layer, x, y while the mesh takes x, y, layer: (1, 1, 0) here and (1, 0, 1)
    // below name the same tile.
    manager.RestoreTileAt(1, 1, 0);
    EXPECT_EQ(mesh.getTileRefAt(1, 0, 1), before);
    // A carved tile in its place is put back by the source bytes.
    manager.RemoveTileAt(1, 1, 0);
    EXPECT_EQ(mesh.getTileRefAt(1, 0, 1), 0u);
    manager.RestoreTileAt(1, 1, 0);
    ASSERT_NE(mesh.getTileByRef(mesh.getTileRefAt(1, 0, 1)), nullptr);
    // The pointers are equal, so the tile works directly on the asset's bytes without a copy. This
    // is why a layer's tiles have to go before its asset.
    EXPECT_EQ(mesh.getTileByRef(mesh.getTileRefAt(1, 0, 1))->data, manager.GetSourceTileDataAt(1, 1, 0)->m_MeshData.data());

    dynamic_array<TileLocation> locations(kMemTempAlloc);
    manager.GetSourceTileDataBounds(locations);
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(locations[1].x, 1);
    EXPECT_EQ(locations[1].layer, 1);
    // Tile 1 covers x from 4 to 8.
    EXPECT_EQ(locations[1].bounds.m_Max.x, 8.0f);
}

TEST_F(NavMeshLoading, AnAllocationFailureAtCreationIsLoggedWithItsReason)
{
    // Made before the allocator is swapped, so that the failure can only come from the load.
    NavMeshData& asset = Asset(TilesAt({0}));
    // Only the lasting allocation fails; freeing, temporary and resizing functions stay the
    // working ones. The hooks are global to the process.
    dtAllocSetCustom(&FailingAlloc, &OrvikDetourFree, &OrvikDetourAllocTemp, &OrvikDetourFreeTemp, &OrvikDetourRealloc);
    LogCapture log;
    const int layer = manager.LoadData(asset);
    // Put back before the checks and before TearDown, as everything after this needs a working
    // allocator.
    dtAllocSetCustom(&OrvikDetourAlloc, &OrvikDetourFree, &OrvikDetourAllocTemp, &OrvikDetourFreeTemp, &OrvikDetourRealloc);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Creating NavMesh failed: 'Out of memory'"});
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshLoading, ABigEndianAssetLoadsTheSameTilesAsALittleEndianOne)
{
    NavMeshFixture fixture = TilesAt({0, 1});
    // Each tile carries a different optional section, detail vertices or a bounding volume tree,
    // so the byte swapping of both is covered.
    fixture.tiles[0].detailVertices = true;
    fixture.tiles[1].bvTree = true;
    ASSERT_EQ(manager.LoadData(Asset(fixture, true)), 1);
    const dtNavMesh& mesh = *manager.GetInternalNavMesh();
    for (int x : {0, 1})
    {
        const dtMeshTile* tile = mesh.getTileAt(x, 0, 1);
        ASSERT_NE(tile, nullptr);
        // Written again from the same fixture without the big-endian flag. The loaded tile must
        // match it byte for byte, so one unswapped or doubly swapped field fails the test.
        const std::vector<uint8_t> expected = WriteNavMeshTile(fixture.tiles[x], fixture.params);
        EXPECT_EQ(std::vector<uint8_t>(tile->data, tile->data + tile->dataSize), expected) << x;
    }
}

TEST_F(NavMeshLoading, LinksFromDataOrCallsWithAnAreaOutsideTheFiltersAreSkipped)
{
    NavMeshFixture fixture = TilesAt({0, 1});
    // Of the two links only the areas matter: 40 is out of range and is dropped without failing
    // the load, 3 is kept.
    fixture.links = {{{1, 0, 1}, {5, 0, 1}, 0.5f, 0, 40, 1}, {{1, 0, 3}, {5, 0, 3}, 0.5f, 0, 3, 1}};
    ASSERT_EQ(manager.LoadData(Asset(fixture)), 1);
    const dynamic_array<PolyRef>& connections = manager.GetLayers().at(1).offMeshConnections;
    ASSERT_EQ(connections.size(), 1u);
    // A connection's flags are a single bit, 1 << area, here 8. Area 31 is the last with a bit in
    // a 32-bit word, hence the 32 and 31 tried below.
    EXPECT_EQ(manager.GetInternalNavMesh()->getPolyFlags(connections[0]), 1u << 3);
    EXPECT_EQ(manager.AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(5, 0, 1), 0, true, 32), 0u);
    EXPECT_NE(manager.AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(5, 0, 1), 0, true, 31), 0u);
}
