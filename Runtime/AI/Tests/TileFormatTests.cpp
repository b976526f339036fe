// The tile blob and its two byte-order routines: a blob stored in the other
// order becomes one the nav mesh accepts, the routines refuse what they
// cannot convert and change nothing then (never past the blob's end), and
// the fixture writer's bytes equal the independent Python writer's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// The index counts 4-byte words from the start of the blob, so index 5 reads bytes 20 to 23.
// Nothing checks the range: the caller keeps the index inside the blob. memcpy reads the word
// without asking for an aligned address.
int32_t Word(const std::vector<uint8_t>& blob, int index)
{
    int32_t v;
    std::memcpy(&v, blob.data() + 4 * index, 4);
    return v;
}

void SetWord(std::vector<uint8_t>& blob, int index, int32_t v)
{
    std::memcpy(blob.data() + 4 * index, &v, 4);
}

// The same word stored big-endian.
void SetWordSwapped(std::vector<uint8_t>& blob, int index, int32_t v)
{
    // Reversing the value first and then storing it natively leaves the bytes in the other order:
    // 17 is 0x00000011, goes in as 0x11000000, and lies in memory as 00 00 00 11 on a
    // little-endian machine.
    SetWord(blob, index, static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(v))));
}

NavMeshFixtureTile DetailedTile()
{
    // Detail vertices, a slope and a BV tree are switched on so that the byte-order tests also
    // cover the optional sections, not just vertices and polygons.
    NavMeshFixtureTile tile = MakeGridTile(0, 0, 8, 2);
    tile.detailVertices = true;
    tile.slopeX = 0.25f;
    tile.bvTree = true;
    return tile;
}

// The golden tiles of make_dnav_golden.py, described for the fixture writer.
NavMeshFixtureTile GoldenTileA()
{
    // Two quads side by side that share the edge between vertices 2 and 3, from (2, 4) to (2, 0).
    // There are no detail vertices and no BV tree, so this is the plain form of the format.
    NavMeshFixtureTile tile;
    tile.cellsPerSide = 4;
    tile.vertices = {{0, 0}, {0, 4}, {2, 4}, {2, 0}, {4, 4}, {4, 0}};
    tile.polygons = {{{0, 1, 2, 3}}, {{3, 2, 4, 5}}};
    return tile;
}

NavMeshFixtureTile GoldenTileB()
{
    // One square cut along the diagonal from vertex 0 to vertex 2. The second triangle has an area
    // of its own, so a writer that mixes up the polygons' areas gives different bytes. With x = 1
    // the tile takes another place than tile A, and one mesh can hold both.
    NavMeshFixtureTile tile;
    tile.x = 1;
    tile.cellsPerSide = 4;
    tile.vertices = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    NavMeshFixturePolygon second;
    second.vertices = {0, 2, 3};
    second.area = 2;
    tile.polygons = {{{0, 1, 2}}, second};
    tile.slopeX = 0.25f;
    tile.detailVertices = true;
    tile.bvTree = true;
    return tile;
}

NavMeshFixtureParams GoldenParams()
{
    // The fixture writer and the mesh that loads the golden tiles must both get these parameters;
    // a change here also changes the bytes that the checked-in files have to match.
    NavMeshFixtureParams params = NavMeshFixtureParams();
    params.tileSize = 2.0f;
    return params;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string content = ReadFileContent(path);
    return std::vector<uint8_t>(content.begin(), content.end());
}

std::string GoldenFolder()
{
    return GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/AI/Tests/Data";
}
} // namespace

TEST(NavMeshTileFormat, ABlobOfTheOtherByteOrderBecomesNativeHeaderFirst)
{
    const std::vector<uint8_t> native = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams());
    std::vector<uint8_t> other = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams(), true);
    ASSERT_EQ(other.size(), native.size());
    // Read natively, the first two words of a blob in the other order show the swapped constants,
    // which is how such a blob can be recognised.
    EXPECT_EQ(Word(other, 0), kNavMeshTileMagicSwapped);
    EXPECT_EQ(Word(other, 1), kNavMeshTileVersionSwapped);

    const int size = static_cast<int>(other.size());
    // The header has to go first: the data routine works from a native header and refuses the blob
    // otherwise.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(other.data(), size));
    ASSERT_TRUE(dtNavMeshDataSwapEndian(other.data(), size));
    // Comparing whole blobs catches a field that was left out, swapped twice or swapped with the
    // wrong width.
    EXPECT_EQ(other, native);
    TestNavMesh mesh;
    EXPECT_EQ(mesh.Add(other), kNavSuccess);
}

TEST(NavMeshTileFormat, TheHeaderRoutineTogglesTheOrderOfTheHeaderAlone)
{
    const std::vector<uint8_t> native = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams());
    std::vector<uint8_t> blob = native;
    // The input is native here, so the routine has to accept this order too and turn it into the
    // other one.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), static_cast<int>(blob.size())));
    EXPECT_EQ(Word(blob, 0), kNavMeshTileMagicSwapped);
    EXPECT_TRUE(std::equal(blob.begin() + sizeof(dtTileHeader), blob.end(), native.begin() + sizeof(dtTileHeader)));
    // Swapping is its own inverse, so a second call must bring back the first bytes exactly.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), static_cast<int>(blob.size())));
    EXPECT_EQ(blob, native);
}

TEST(NavMeshTileFormat, TheDataRoutineNeedsANativeHeaderAndChangesNothingOtherwise)
{
    std::vector<uint8_t> other = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams(), true);
    const std::vector<uint8_t> before = other;
    // The header is still in the other order, so its counts can't be used yet. The result must be
    // false with the blob left as it was, not a half-converted one.
    EXPECT_FALSE(dtNavMeshDataSwapEndian(other.data(), static_cast<int>(other.size())));
    EXPECT_EQ(other, before);
}

TEST(NavMeshTileFormat, AVersionOtherThan16IsRefusedInEitherOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        std::vector<uint8_t> blob = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams(), bigEndian);
        // One version above 16 and one below it, each stored in the byte order of its blob, so
        // that the refusal comes from the version and not from a word that is unreadable in that
        // order.
        if (bigEndian)
            SetWordSwapped(blob, 1, 17);
        else
            SetWord(blob, 1, 15);
        const std::vector<uint8_t> before = blob;
        const int size = static_cast<int>(blob.size());
        EXPECT_FALSE(dtNavMeshHeaderSwapEndian(blob.data(), size));
        EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), size));
        EXPECT_EQ(blob, before);
        TestNavMesh mesh;
        // Only failure is asked for here, as the loop covers both byte orders; the exact status is
        // checked for the native blob after the loop.
        EXPECT_TRUE(NavStatusFailed(mesh.Add(blob)));
        EXPECT_EQ(mesh->getTileCount(), 0);
    }
    std::vector<uint8_t> native = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams());
    SetWord(native, 1, 15);
    TestNavMesh mesh;
    EXPECT_EQ(mesh.Add(native), kNavFailure | kNavWrongVersion);
}

// Counts larger than the blob: the sections are never swapped past its end
// (the blob is exactly its own size, so the address sanitizer sees any
// overrun).
TEST(NavMeshTileFormat, CountsBeyondTheBlobAreNotSwappedAndChangeNothing)
{
    std::vector<uint8_t> other = WriteNavMeshTile(DetailedTile(), NavMeshFixtureParams(), true);
    // The polygon count, stored big-endian, far beyond the blob.
    SetWordSwapped(other, 5, 100000);
    other.shrink_to_fit();
    const int size = static_cast<int>(other.size());
    // The header routine succeeds in spite of the huge count, since it converts the header alone.
    // The count matters only to the data routine, where 100000 polygons of 32 bytes would need
    // 3200000 bytes.
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(other.data(), size));
    // Taken after the header swap, because that conversion stays; only the refused data swap must
    // leave no trace.
    const std::vector<uint8_t> before = other;
    EXPECT_FALSE(dtNavMeshDataSwapEndian(other.data(), size));
    EXPECT_EQ(other, before);

    // Shorter than a header: neither routine touches it.
    std::vector<uint8_t> stub(before.begin(), before.begin() + 40);
    stub.shrink_to_fit();
    // The 40 bytes come from a header that is already native, so magic and version are in order
    // and the length is what remains to refuse.
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(stub.data(), static_cast<int>(stub.size())));
    EXPECT_FALSE(dtNavMeshDataSwapEndian(stub.data(), static_cast<int>(stub.size())));
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), before.begin()));
}

TEST(NavMeshTileFormat, TheFixtureWriterWritesThePythonGoldenBytes)
{
    const struct
    {
        const char* name;
        NavMeshFixtureTile tile;
    } tiles[] = {{"a", GoldenTileA()}, {"b", GoldenTileB()}};
    for (const auto& golden : tiles)
    {
        for (bool bigEndian : {false, true})
        {
            // Gives names such as golden_tile_a_le.bin, the same four that the script test below
            // lists.
            const std::string file = std::string("golden_tile_") + golden.name + (bigEndian ? "_be.bin" : "_le.bin");
            SCOPED_TRACE(file);
            const std::vector<uint8_t> expected = ReadBytes(GoldenFolder() + "/" + file);
            // Stops at an unreadable or empty file, so that it doesn't show up as a long byte
            // mismatch.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(WriteNavMeshTile(golden.tile, GoldenParams(), bigEndian), expected);
        }
    }
    // Tile B holds detail vertices and a BV tree: the mesh accepts both.
    TestNavMesh mesh(GoldenParams());
    EXPECT_EQ(mesh.Add(ReadBytes(GoldenFolder() + "/golden_tile_a_le.bin")), kNavSuccess);
    EXPECT_EQ(mesh.Add(ReadBytes(GoldenFolder() + "/golden_tile_b_le.bin")), kNavSuccess);
}

TEST(NavMeshTileFormat, TheCheckedInGoldenTilesAreWhatTheScriptWrites)
{
    // Runs an empty program first: without a working interpreter the test is skipped instead of
    // failing.
    if (std::system((std::string(GetTestPython()) + " -c pass > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 is not available; the checked-in tiles are used as they are";
    const std::string folder = ScratchFolder("dnav-golden");
    const std::string source = GetTestPath("ORVIK_SOURCE_DIR");
    ASSERT_FALSE(source.empty());
    // The quotes keep a path with spaces in one argument.
    const std::string command =
        std::string(GetTestPython()) + " '" + source + "/Tools/NavMeshDataWriter/make_dnav_golden.py' '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* file : {"golden_tile_a_le.bin", "golden_tile_a_be.bin", "golden_tile_b_le.bin", "golden_tile_b_be.bin"})
    {
        const std::vector<uint8_t> regenerated = ReadBytes(folder + "/" + file);
        // Two empty reads would compare equal, so a file that the script didn't write has to be
        // caught separately.
        EXPECT_FALSE(regenerated.empty()) << file;
        EXPECT_EQ(regenerated, ReadBytes(GoldenFolder() + "/" + file)) << file;
    }
}
