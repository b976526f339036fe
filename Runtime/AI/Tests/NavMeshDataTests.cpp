// The navigation data asset's stored form: the fixture writer's bytes read
// by the three readers, the engine's own bytes equal to the writer's in both
// orders, the one alignment after tile bytes, and tiles that do not convert
// from the other order logged, read past, and refused when loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Fills the name, tiles, heightmaps, height meshes and links of the asset. ExpectFixtureFields
// compares partly with literals that repeat the values set here, so a change here needs one there.
NavMeshFixture FullFixture()
{
    NavMeshFixture fixture = TwoTileFixture();
    fixture.name = "Ground";
    // The two tiles carry different optional parts, so that the byte order conversion meets detail
    // vertices as well as a BV tree.
    fixture.tiles[0].detailVertices = true;
    fixture.tiles[0].slopeX = 0.1f;
    fixture.tiles[1].bvTree = true;
    // References travel as instance IDs here (no file to translate them).
    NavMeshFixtureHeightmap terrain;
    terrain.position[0] = 1.0f;
    terrain.position[1] = -2.0f;
    terrain.position[2] = 3.5f;
    terrain.fileID = 1234;
    fixture.heightmaps = {terrain};
    // One triangle and one leaf over it. One component of the centre and one of the extent are
    // set; the check expects 0 in the others.
    NavMeshFixtureHeightMesh mesh;
    mesh.vertices = {0, 0, 0, 4, 0.5f, 0, 0, 0.25f, 4};
    mesh.indices = {0, 1, 2};
    mesh.boundsCenter[0] = 2.0f;
    mesh.boundsExtent[1] = 0.25f;
    mesh.nodes = {{{0, 0, 0}, {4, 0.5f, 4}, 0, 1}};
    fixture.heightMeshes = {mesh};
    // After the two end points come radius, type, area and direction. The second link has area 7
    // and direction 0, the first has type 3.
    fixture.links = {{{1, 0, 1}, {5, 0, 1}, 0.5f, 3, 2, 1}, {{2, 0, 2}, {6, 0.5f, 2}, 0.25f, 0, 7, 0}};
    return fixture;
}

dynamic_array<UInt8> ToArray(const std::vector<uint8_t>& bytes)
{
    return dynamic_array<UInt8>(bytes.begin(), bytes.end(), kMemTempAlloc);
}

template <class T> bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field of the asset against the fixture it was written from.
void ExpectFixtureFields(const NavMeshData& asset, const NavMeshFixture& fixture)
{
    EXPECT_STREQ(asset.GetName(), fixture.name.c_str());
    const NavMeshParams& p = asset.GetNavMeshParams();
    EXPECT_EQ(p.tileSize, fixture.params.tileSize);
    EXPECT_EQ(p.walkableHeight, fixture.params.walkableHeight);
    EXPECT_EQ(p.walkableRadius, fixture.params.walkableRadius);
    EXPECT_EQ(p.walkableClimb, fixture.params.walkableClimb);
    EXPECT_EQ(p.cellSize, fixture.params.cellSize);
    // A fatal assertion leaves this function and not the calling test, which goes on with its next
    // reader.
    ASSERT_EQ(asset.GetNavMeshTiles().size(), fixture.tiles.size());
    for (size_t i = 0; i < fixture.tiles.size(); ++i)
    {
        const dynamic_array<UInt8, 16>& bytes = asset.GetNavMeshTiles()[i].m_MeshData;
        // Compared with the tile in native order whichever reader was used: bytes read from the
        // other order have to be converted by then.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), WriteNavMeshTile(fixture.tiles[i], fixture.params)) << i;
    }
    ASSERT_EQ(asset.GetHeightmaps().size(), 1u);
    const HeightmapData& heightmap = asset.GetHeightmaps()[0];
    EXPECT_EQ(heightmap.position, Vector3f(1.0f, -2.0f, 3.5f));
    EXPECT_EQ(heightmap.terrainData.GetInstanceID(), 1234);
    ASSERT_EQ(asset.GetHeightMeshes().size(), 1u);
    const HeightMeshData& mesh = asset.GetHeightMeshes()[0];
    ASSERT_EQ(mesh.m_Vertices.size(), 3u);
    EXPECT_EQ(mesh.m_Vertices[1], Vector3f(4.0f, 0.5f, 0.0f));
    EXPECT_EQ(std::vector<int>(mesh.m_Indices.begin(), mesh.m_Indices.end()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh.m_Bounds.m_Center, Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(mesh.m_Bounds.m_Extent, Vector3f(0.0f, 0.25f, 0.0f));
    ASSERT_EQ(mesh.m_Nodes.size(), 1u);
    EXPECT_EQ(mesh.m_Nodes[0].max, Vector3f(4.0f, 0.5f, 4.0f));
    EXPECT_EQ(mesh.m_Nodes[0].n, 1);
    ASSERT_EQ(asset.GetOffMeshLinks().size(), 2u);
    const AutoOffMeshLinkData& link = asset.GetOffMeshLinks()[1];
    EXPECT_EQ(link.m_End, Vector3f(6.0f, 0.5f, 2.0f));
    EXPECT_EQ(link.m_Radius, 0.25f);
    EXPECT_EQ(link.m_Area, 7);
    EXPECT_EQ(link.m_LinkDirection, 0);
    EXPECT_EQ(asset.GetOffMeshLinks()[0].m_LinkType, 3);
}

// The asset is registered with the object system, and the caller has to end it with
// DestroySingleObject.
NavMeshData& NewAsset()
{
    return *static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
}
} // namespace

TEST(NavMeshDataStoredForm, TheWritersBytesReadAlikeThroughEveryReader)
{
    const NavMeshFixture fixture = FullFixture();
    const dynamic_array<UInt8> little = ToArray(WriteNavMeshDataObject(fixture, false));
    const dynamic_array<UInt8> big = ToArray(WriteNavMeshDataObject(fixture, true));
    // Made by the test support and not generated from the class, so the check at the end compares
    // two separate descriptions of the layout.
    const TypeTree stored = MakeNavMeshDataTypeTree();

    NavMeshData& native = NewAsset();
    EXPECT_EQ(ReadObjectFromBytes<false>(native, little), little.size());
    ExpectFixtureFields(native, fixture);
    NavMeshData& swapped = NewAsset();
    EXPECT_EQ(ReadObjectFromBytes<true>(swapped, big), big.size());
    ExpectFixtureFields(swapped, fixture);
    NavMeshData& byTree = NewAsset();
    SafeReadObjectFromBytes(byTree, stored, little);
    ExpectFixtureFields(byTree, fixture);
    NavMeshData& byTreeSwapped = NewAsset();
    {
        // The reader is set up by hand here, to combine the type tree with swapped bytes. The
        // memory reader supplies the bytes, so it must live until End.
        MemoryCacheReader memory(big);
        SafeBinaryRead read;
        CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(big.size()), kByteSwap, kMemTempAlloc);
        reader.InitRead(memory, 0, big.size());
        byTreeSwapped.VirtualRedirectTransfer(read);
        reader.End();
    }
    ExpectFixtureFields(byTreeSwapped, fixture);

    // The engine writes the writer's bytes in both orders, and its layout is
    // the writer's type tree.
    EXPECT_TRUE(WriteObjectToBytes<false>(native) == little);
    // The tile bytes have to be turned back too, or the tiles would differ from those in the
    // big-endian original.
    EXPECT_TRUE(WriteObjectToBytes<true>(native) == big);
    TypeTree generated;
    GenerateObjectTree(native, generated);
    EXPECT_TRUE(IsStreamedBinaryCompatible(generated.Root(), stored.Root()));
    for (NavMeshData* asset : {&native, &swapped, &byTree, &byTreeSwapped})
        DestroySingleObject(asset);
}

TEST(NavMeshDataStoredForm, OnlyTileBytesArePaddedAndHeightMeshesStoreTheirBoundsBeforeTheirNodes)
{
    NavMeshData& asset = NewAsset();
    asset.GetNavMeshTiles().resize_initialized(2);
    // 6 bytes need 2 of padding to reach a multiple of 4, 8 need none. The content is no real
    // tile, which does no harm here because the asset is written and read in native order and the
    // tile bytes need no conversion.
    asset.GetNavMeshTiles()[0].m_MeshData.assign(6, 0xAB);
    asset.GetNavMeshTiles()[1].m_MeshData.assign(8, 0xCD);
    HeightMeshData mesh;
    mesh.m_Vertices.push_back(Vector3f(1, 2, 3));
    mesh.m_Indices.assign(3, 0);
    mesh.m_Bounds = AABB(Vector3f(7, 8, 9), Vector3f(1, 1, 1));
    mesh.m_Nodes.resize_initialized(1);
    asset.GetHeightMeshes().push_back(mesh);
    asset.GetOffMeshLinks().resize_initialized(2);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes<false>(asset);

    auto word = [&](size_t at)
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto real = [&](size_t at)
    {
        float v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // Name (empty), tile count, a 6-byte tile and its 2 zero bytes of padding,
    // then the next tile on a 4-byte boundary.
    EXPECT_EQ(word(4), 2);
    // The name length is at 0, the tile count at 4, the first size at 8, its bytes at 12 to 17,
    // the padding at 18 and 19, and the second size at 20.
    EXPECT_EQ(word(8), 6);
    EXPECT_EQ(bytes[18], 0);
    EXPECT_EQ(bytes[19], 0);
    EXPECT_EQ(word(20), 8);
    // Parameters (20), no heightmaps, one height mesh: vertices, indices,
    // bounds, nodes; then two links of 32 bytes each and nothing after.
    const size_t mesh0 = 24 + 8 + 20 + 4 + 4;
    // mesh0 is 60, where the vertex count stands. One vertex of 12 bytes puts the index count at
    // 76, three indices put the bounds at 92, and their 24 bytes put the node count at 116.
    EXPECT_EQ(word(mesh0), 1);
    EXPECT_EQ(word(mesh0 + 16), 3);
    EXPECT_EQ(real(mesh0 + 32), 7.0f);
    EXPECT_EQ(word(mesh0 + 56), 1);
    // A node takes 32 bytes, two corners and two ints, which puts the link count at 152 and the
    // end at 152 + 4 + 64 = 220.
    const size_t links = mesh0 + 60 + 32;
    EXPECT_EQ(word(links), 2);
    EXPECT_EQ(bytes.size(), links + 4 + 2 * 32);

    NavMeshData& back = NewAsset();
    EXPECT_EQ(ReadObjectFromBytes<false>(back, bytes), bytes.size());
    EXPECT_EQ(back.GetNavMeshTiles()[0].m_MeshData.size(), 6u);
    EXPECT_EQ(back.GetHeightMeshes()[0].m_Bounds.m_Center, Vector3f(7, 8, 9));
    DestroySingleObject(&back);
    DestroySingleObject(&asset);
}

TEST(NavMeshDataStoredForm, ATileThatDoesNotConvertIsLoggedReadPastAndRefusedAtLoad)
{
    std::vector<uint8_t> countsTooLarge = WriteNavMeshTile(OneQuadTile(0, 0), NavMeshFixtureParams(), true);
    // The tile is in the other byte order, so the count is swapped before it is written at byte
    // 20. Converting the header then gives 100000, far more than the tile's bytes can hold.
    const uint32_t polygons = __builtin_bswap32(100000);
    std::memcpy(countsTooLarge.data() + 20, &polygons, 4);
    // 0x11 repeated reads the same in both orders, so the header of the first row matches neither.
    // In the second row the header is recognized and the failure comes later, from the counts.
    const struct
    {
        const char* what;
        std::vector<uint8_t> tile;
        const char* readError;
        const char* loadError;
    } cases[] = {
        {"a header of neither order", std::vector<uint8_t>(80, 0x11), "!dtNavMeshHeaderSwapEndian (&data[0])",
         "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"counts beyond the tile", countsTooLarge, "!dtNavMeshDataSwapEndian (&data[0], data.size ())",
         "Loading NavMesh tile #0 failed. Error code: 80000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NavMeshFixture fixture = FullFixture();
        // The first tile is replaced and the second stays good, so the refusal below is for the
        // asset as a whole.
        fixture.tiles[0].rawBytes = c.tile;
        NavMeshData* asset;
        {
            // Read errors and load errors go to separate captures. Comparing the whole list also
            // rules out further errors.
            LogCapture log;
            asset = MakeNavMeshData(fixture, true);
            EXPECT_EQ(log.Errors(), std::vector<std::string>{c.readError});
        }
        // What follows the tile was read all the same.
        EXPECT_EQ(asset->GetNavMeshTiles().size(), 2u);
        EXPECT_EQ(asset->GetOffMeshLinks().size(), 2u);
        LogCapture log;
        EXPECT_EQ(GetNavMeshManager().LoadData(*asset), 0);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.loadError});
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr);
        DestroySingleObject(asset);
    }
}

TEST(NavMeshDataStoredForm, ParametersCompareWithoutTheCellSize)
{
    const NavMeshParams base = {4.0f, 2.0f, 0.5f, 0.4f, 0.5f};
    const struct
    {
        const char* what;
        float NavMeshParams::*field;
        float delta;
        bool equal;
    } cases[] = {
        {"cell size", &NavMeshParams::cellSize, 0.25f, true},
        {"climb within 0.00001", &NavMeshParams::walkableClimb, 0.000005f, true},
        {"climb by 0.00002", &NavMeshParams::walkableClimb, 0.00002f, false},
        {"tile size", &NavMeshParams::tileSize, 0.00002f, false},
        {"height", &NavMeshParams::walkableHeight, -0.00002f, false},
        {"radius", &NavMeshParams::walkableRadius, 0.00002f, false},
    };
    for (const auto& c : cases)
    {
        NavMeshParams other = base;
        // Steps of 0.00002 are well above the spacing of floats near 4, about 0.0000005, so the
        // difference survives even for the tile size. The row with a negative delta shows that the
        // sign does not matter.
        other.*c.field += c.delta;
        EXPECT_EQ(CompareNavMeshParams(base, other), c.equal) << c.what;
    }
}
