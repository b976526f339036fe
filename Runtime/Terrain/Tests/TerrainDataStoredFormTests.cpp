// The terrain asset's stored form: the independent golden read through the
// streamed, byte-swapping and checked readers and written back byte for byte,
// the three alignments, the old detail prototype's mesh flag, a missing tint,
// arrays taking exactly the stored count, the reference visitor's order, and
// stored counts the heightmap and splats cannot use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The data files are read from the source tree, not from a build folder, so the test needs
// ORVIK_SOURCE_DIR to lead there.
std::string TerrainTestDataPath(const char* name)
{
    return GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Terrain/Tests/Data/" + name;
}

// The length comes from the string's size and not from a terminator, so zero bytes inside the
// binary file survive the copy.
dynamic_array<UInt8> ReadBytes(const std::string& path)
{
    const std::string text = ReadFileContent(path);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(text.data()), reinterpret_cast<const UInt8*>(text.data()) + text.size());
    return bytes;
}

// Looks through direct children only and returns the first match. A missing name gives a null
// iterator, which callers test with IsNull before they use the node.
TypeTreeIterator FindChild(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator it = parent.Children(); !it.IsNull(); it = it.Next())
        if (std::strcmp(it.Name(), name) == 0)
            return it;
    return TypeTreeIterator();
}

// Everything make_terrain_golden.py writes.
void ExpectGolden(TerrainData& data)
{
    EXPECT_STREQ("GoldenTerrain", data.GetName());
    const SplatDatabase& splats = data.GetSplatDatabase();
    // The ASSERT lines guard the indexing after them. A failed one leaves only this helper, so the
    // calling test carries on with its next reader.
    ASSERT_EQ(2u, splats.GetSplatPrototypes().size());
    const SplatPrototype& first = splats.GetSplatPrototypes()[0];
    EXPECT_EQ(11, first.texture.GetInstanceID());
    EXPECT_EQ(0, first.normalMap.GetInstanceID());
    EXPECT_EQ(Vector2f(10.0f, 12.0f), first.tileSize);
    EXPECT_EQ(Vector2f(1.0f, 2.0f), first.tileOffset);
    EXPECT_EQ(0.4f, first.specularMetallic.w);
    EXPECT_EQ(14, splats.GetSplatPrototypes()[1].normalMap.GetInstanceID());
    ASSERT_EQ(1, splats.GetAlphaTextureCount());
    EXPECT_EQ(21, splats.GetAlphaTextureReferences()[0].GetInstanceID());
    EXPECT_EQ(64, splats.GetAlphamapResolution());
    EXPECT_EQ(128, splats.GetBaseMapResolution());

    DetailDatabase& details = data.GetDetailDatabase();
    ASSERT_EQ(2u, details.m_Patches.size());
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), details.m_Patches[0].bounds.GetExtent());
    // Five and three bytes are not multiples of four, so both arrays are followed by padding. If a
    // reader failed to skip it, the second patch and everything after it would come out wrong.
    EXPECT_EQ((std::vector<UInt8>{0, 1, 2, 3, 4}),
              std::vector<UInt8>(details.m_Patches[0].layerIndices.begin(), details.m_Patches[0].layerIndices.end()));
    EXPECT_EQ((std::vector<UInt8>{7, 8, 9}),
              std::vector<UInt8>(details.m_Patches[0].numberOfObjects.begin(), details.m_Patches[0].numberOfObjects.end()));
    EXPECT_EQ((std::vector<UInt8>{1, 2, 3, 4, 5, 6}),
              std::vector<UInt8>(details.m_Patches[1].numberOfObjects.begin(), details.m_Patches[1].numberOfObjects.end()));
    ASSERT_EQ(1u, details.m_DetailPrototypes.size());
    const DetailPrototype& grass = details.m_DetailPrototypes[0];
    EXPECT_EQ(31, grass.prototype.GetInstanceID());
    EXPECT_EQ(32, grass.prototypeTexture.GetInstanceID());
    EXPECT_EQ(3.0f, grass.maxHeight);
    EXPECT_EQ(0.25f, grass.bendFactor);
    EXPECT_EQ(0.9f, grass.healthyColor.g);
    EXPECT_EQ(0.7f, grass.dryColor.g);
    EXPECT_EQ(0.75f, grass.lightmapFactor);
    EXPECT_EQ(1, grass.renderMode);
    EXPECT_EQ(1, grass.usePrototypeMesh);
    EXPECT_EQ(2, details.m_PatchCount);
    EXPECT_EQ(16, details.m_PatchSamples);
    ASSERT_EQ(2u, details.m_RandomRotations.size());
    EXPECT_EQ(Vector3f(0.4f, 0.5f, 0.6f), details.m_RandomRotations[1]);
    EXPECT_EQ(0.6f, details.m_WavingGrassTint.a);
    EXPECT_EQ(0.125f, details.m_WavingGrassSpeed);
    ASSERT_EQ(1u, details.m_PreloadTextureAtlasData.size());
    EXPECT_EQ(51, details.m_PreloadTextureAtlasData[0].GetInstanceID());

    TreeDatabase& trees = data.GetTreeDatabase();
    ASSERT_EQ(2u, trees.GetInstances().size());
    const TreeInstance& tree = trees.GetInstances()[0];
    EXPECT_EQ(Vector3f(0.25f, 0.5f, 0.75f), tree.position);
    EXPECT_EQ(1.5f, tree.widthScale);
    EXPECT_EQ(2.5f, tree.heightScale);
    EXPECT_EQ(0.5f, tree.rotation);
    // Four different channel values reveal a reader that swaps the colour as one 32-bit number,
    // which would reverse the channels.
    EXPECT_EQ(10, tree.color.r);
    EXPECT_EQ(20, tree.color.g);
    EXPECT_EQ(30, tree.color.b);
    EXPECT_EQ(40, tree.color.a);
    EXPECT_EQ(50, tree.lightmapColor.r);
    EXPECT_EQ(80, tree.lightmapColor.a);
    EXPECT_EQ(1, tree.index);
    EXPECT_EQ(255, trees.GetInstances()[1].color.r);
    ASSERT_EQ(2u, trees.GetTreePrototypes().size());
    EXPECT_EQ(42, trees.GetTreePrototypes()[1].prefab.GetInstanceID());
    EXPECT_EQ(1.25f, trees.GetTreePrototypes()[1].bendFactor);

    const Heightmap& heightmap = data.GetHeightmap();
    EXPECT_EQ(33, heightmap.GetWidth());
    EXPECT_EQ(33, heightmap.GetHeight());
    EXPECT_EQ(1, heightmap.GetLevels());
    EXPECT_EQ(1.5f, heightmap.GetThickness());
    EXPECT_EQ(Vector3f(2.0f, 40.0f, 3.0f), heightmap.GetScale());
    ASSERT_EQ(33u * 33u, heightmap.GetHeights().size());
    // The golden's heights follow 700 * x + 13 * y, so sample (5, 7) is 3500 + 91 = 3591. The
    // unequal factors also reveal swapped axes.
    EXPECT_EQ(5 * 700 + 7 * 13, heightmap.GetRawHeight(5, 7));
    // One level over 33 samples has five patches, four and their root, so index 4 is the last
    // error. Minimum and maximum are stored in pairs, which makes index 9 the root's maximum.
    EXPECT_EQ(0.5f, heightmap.GetPrecomputedErrors()[4]);
    EXPECT_EQ(0.75f, heightmap.GetMinMaxPatchHeights()[9]);
}

// Reads `bytes` by name against `stored`, swapped when `swap`.
void SafeRead(TerrainData& data, const TypeTree& stored, const dynamic_array<UInt8>& bytes, bool swap)
{
    // The stored tree must be handed over in Init before the reader is attached to the memory, and
    // End closes the read once the transfer is done. The bytes have to outlive the call, as the
    // memory reader works on them.
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader =
        read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), swap ? kByteSwap : kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    data.VirtualRedirectTransfer(read);
    reader.End();
}

// Notes each instance ID in the order it is visited and returns it unchanged, so the visit leaves
// the references as they were.
class RecordingFunctor : public InstanceIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> ids;
};
} // namespace

// Four readers go through the same checks: streamed and by name, each in native and swapped byte
// order. Writing back then shows that nothing was lost, including padding and values ExpectGolden
// does not look at.
TEST(TerrainDataStoredForm, TheGoldenReadsAlikeThroughEveryReaderAndIsWrittenBack)
{
    TerrainScope scope;
    const dynamic_array<UInt8> little = ReadBytes(TerrainTestDataPath("golden_terrain_le.bin"));
    const dynamic_array<UInt8> big = ReadBytes(TerrainTestDataPath("golden_terrain_be.bin"));
    ASSERT_EQ(little.size(), big.size());
    // The height samples alone take 33 * 33 * 2 = 2178 bytes. The limit keeps two empty or cut
    // files of equal size from passing as golden data.
    ASSERT_GT(little.size(), 2000u);
    LogCapture log;

    TerrainData& native = scope.MakeData();
    // The returned count of consumed bytes must equal the file's size, which catches a reader that
    // stops early even if the values it read are right.
    EXPECT_EQ(little.size(), ReadObjectFromBytes<false>(native, little));
    ExpectGolden(native);
    TerrainData& swapped = scope.MakeData();
    EXPECT_EQ(big.size(), ReadObjectFromBytes<true>(swapped, big));
    ExpectGolden(swapped);
    TypeTree stored;
    GenerateObjectTree(native, stored);
    TerrainData& byName = scope.MakeData();
    SafeRead(byName, stored, little, false);
    ExpectGolden(byName);
    TerrainData& byNameSwapped = scope.MakeData();
    // One tree serves both files, as it describes fields and not byte order. Only the swap flag
    // differs.
    SafeRead(byNameSwapped, stored, big, true);
    ExpectGolden(byNameSwapped);
    EXPECT_TRUE(log.Errors().empty());

    EXPECT_TRUE(WriteObjectToBytes<false>(native) == little);
    EXPECT_TRUE(WriteObjectToBytes<true>(swapped) == big);
}

// Runs the generator again into a scratch folder and compares the results byte for byte, so the
// script and the stored files can't drift apart. It needs python3 on the path.
TEST(TerrainDataStoredForm, TheGoldenScriptStillWritesTheCheckedInFiles)
{
    const std::string folder = GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Terrain/Tests/Data";
    const std::string out = ScratchFolder("terrain_golden");
    const std::string command = "python3 " + folder + "/make_terrain_golden.py " + out;
    // An ASSERT, because without the script's output there is nothing meaningful to compare.
    ASSERT_EQ(0, std::system(command.c_str()));
    for (const char* name : {"golden_terrain_le.bin", "golden_terrain_be.bin"})
        EXPECT_TRUE(ReadBytes(out + "/" + name) == ReadBytes(folder + "/" + name)) << name;
}

// Looks at the layout through the tree instead of the bytes. Field order is checked by asking for
// the sibling after a known name.
TEST(TerrainDataStoredForm, TheTypeTreeNamesTheRecordsAndMarksTheThreeAlignments)
{
    TerrainScope scope;
    TypeTree tree;
    GenerateObjectTree(scope.MakeData(), tree);
    EXPECT_STREQ("TerrainData", tree.Root().Type());
    const TypeTreeIterator heightmap = FindChild(tree.Root(), "m_Heightmap");
    ASSERT_FALSE(heightmap.IsNull());
    EXPECT_EQ(kHideInEditorMask, heightmap.GetNode()->m_MetaFlag & kHideInEditorMask);
    const TypeTreeIterator heights = FindChild(heightmap, "m_Heights");
    ASSERT_FALSE(heights.IsNull());
    EXPECT_NE(0u, heights.GetNode()->m_MetaFlag & kMetaAlignAfter);
    // The errors are four-byte floats, so the array ends aligned by itself and must not carry the
    // flag.
    EXPECT_EQ(0u, FindChild(heightmap, "m_PrecomputedError").GetNode()->m_MetaFlag & kMetaAlignAfter);
    // The thickness before the levels.
    EXPECT_STREQ("m_Levels", FindChild(heightmap, "m_Thickness").Next().Name());
    const TypeTreeIterator detail = FindChild(tree.Root(), "m_DetailDatabase");
    EXPECT_STREQ("ColorRGBA", FindChild(detail, "WavingGrassTint").Type());
    // The trees are reached through their own database in memory but are stored inside the detail
    // record, between the grass speed and the preloaded atlas. Moving them to a record of their
    // own would break existing data.
    EXPECT_STREQ("m_TreeInstances", FindChild(detail, "m_WavingGrassSpeed").Next().Name());
    EXPECT_STREQ("m_PreloadTextureAtlasData", FindChild(detail, "m_TreePrototypes").Next().Name());
}

TEST(TerrainDataStoredForm, SamplesAndPatchBytesArePaddedToFourBytesEach)
{
    // An odd sample count: two padding bytes; an even one: none.
    Heightmap odd(nullptr);
    odd.SetResolution(33);
    const dynamic_array<UInt8> oddBytes = WriteToBytes(odd);
    // In order: sample count, samples, padding, five errors with their count, ten minimum and
    // maximum values with theirs, four single values and the scale. That makes 2280 bytes.
    EXPECT_EQ(4u + 33u * 33u * 2u + 2u + 4u + 5u * 4u + 4u + 10u * 4u + 4u * 4u + 12u, oddBytes.size());
    // The padding is written as zeros, which keeps the output the same from run to run.
    EXPECT_EQ(0, oddBytes[4 + 33 * 33 * 2]);
    EXPECT_EQ(0, oddBytes[4 + 33 * 33 * 2 + 1]);

    // Built by hand with two samples, which fill exactly four bytes, then two empty arrays. A
    // reader that always skipped padding would take the width from the wrong place.
    dynamic_array<UInt8> even(kMemTempAlloc);
    AppendRaw(even, 2);
    AppendRaw(even, SInt16(7));
    AppendRaw(even, SInt16(9));
    AppendRaw(even, 0);
    AppendRaw(even, 0);
    for (int v : {1, 2})
        AppendRaw(even, v);
    AppendRaw(even, 0.5f);
    AppendRaw(even, 3);
    for (float v : {1.0f, 2.0f, 3.0f})
        AppendRaw(even, v);
    Heightmap read(nullptr);
    EXPECT_EQ(even.size(), ReadFromBytes(read, even));
    EXPECT_EQ(9, read.GetHeights()[1]);
    // A width of 1 with three levels is no usable heightmap, yet it is read back as stored.
    // Reading the record alone does not judge the values; reading it as part of the terrain data
    // does.
    EXPECT_EQ(1, read.GetWidth());
    EXPECT_EQ(3, read.GetLevels());
    EXPECT_EQ(0.5f, read.GetThickness());

    struct Case
    {
        size_t layers, counts, size;
    };
    // The 24 bytes are the bounds' two vectors, and each array adds a four-byte count. Five layers
    // take 4 + 8 and three counts 4 + 4, so 44 in all. An empty array takes its count alone, with
    // no padding.
    for (const Case& c : {Case{5, 3, 24 + 12 + 8}, Case{4, 4, 24 + 8 + 8}, Case{0, 1, 24 + 4 + 8}})
    {
        DetailPatch patch;
        patch.layerIndices.resize_initialized(c.layers, 1);
        patch.numberOfObjects.resize_initialized(c.counts, 2);
        const dynamic_array<UInt8> bytes = WriteToBytes(patch);
        EXPECT_EQ(c.size, bytes.size()) << c.layers << ", " << c.counts;
        DetailPatch back;
        // Reading must consume the padding too, or the sizes would differ here even though both
        // arrays look right.
        EXPECT_EQ(bytes.size(), ReadFromBytes(back, bytes));
        EXPECT_EQ(c.counts, back.numberOfObjects.size());
    }
}

// In version 1 data the mesh flag is worked out from whether the prefab reference loads, and the
// stored flag is ignored. Version 2 data takes the flag as stored.
TEST(TerrainDataStoredForm, AnOldDetailPrototypeDrawsItsMeshWhenItsPrefabLoads)
{
    TerrainScope scope;
    Orvik::GameObject& prefab = scope.MakeUser("Grass", false, false);
    struct Case
    {
        int prototype;
        int stored;
        int expected;
    };
    // Each stored flag is the opposite of the expected one, so keeping it would fail. The cases
    // are no prefab, one that exists, and an ID no object was made for: a reference that is set
    // but does not load counts as none.
    for (const Case& c : {Case{0, 1, 0}, Case{prefab.GetInstanceID(), 0, 1}, Case{987654, 1, 0}})
    {
        TerrainData& source = scope.MakeData();
        source.GetHeightmap().SetResolution(33);
        DetailPrototype grass;
        grass.prototype.SetInstanceID(c.prototype);
        grass.usePrototypeMesh = c.stored;
        source.GetDetailDatabase().m_DetailPrototypes.push_back(grass);
        const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
        TypeTree stored;
        GenerateObjectTree(source, stored);
        // The version belongs to the element record, so the path goes through the array node to
        // its data child. Changing the version on m_DetailPrototypes itself would not mark the
        // prototypes as old.
        TypeTreeIterator element = FindChild(FindChild(FindChild(stored.Root(), "m_DetailDatabase"), "m_DetailPrototypes"), "Array");
        ASSERT_FALSE(element.IsNull());
        element = FindChild(element, "data");
        ASSERT_FALSE(element.IsNull());
        stored.GetNodeMutable(element).m_Version = 1;
        TerrainData& read = scope.MakeData();
        SafeRead(read, stored, bytes, false);
        ASSERT_EQ(1u, read.GetDetailDatabase().m_DetailPrototypes.size());
        EXPECT_EQ(c.expected, read.GetDetailDatabase().m_DetailPrototypes[0].usePrototypeMesh) << c.prototype;

        // The current version keeps the stored value.
        stored.GetNodeMutable(element).m_Version = 2;
        // Same bytes and same tree as above with only the version changed, so the difference in
        // the result comes from the version alone.
        TerrainData& current = scope.MakeData();
        SafeRead(current, stored, bytes, false);
        EXPECT_EQ(c.stored, current.GetDetailDatabase().m_DetailPrototypes[0].usePrototypeMesh);
    }
}

// A field the stored tree does not name must leave the member's default in place and must not
// disturb the fields around it.
TEST(TerrainDataStoredForm, ATintMissingFromTheDataKeepsItsDefault)
{
    TerrainScope scope;
    const dynamic_array<UInt8> little = ReadBytes(TerrainTestDataPath("golden_terrain_le.bin"));
    TypeTree stored;
    GenerateObjectTree(scope.MakeData(), stored);
    // The node is renamed and not removed, so the tree still describes the bytes correctly. The
    // reader finds no match for the tint and has to step over the unknown field.
    stored.AssignNameString(FindChild(FindChild(stored.Root(), "m_DetailDatabase"), "WavingGrassTint"), "m_SomethingElse");
    TerrainData& read = scope.MakeData();
    SafeRead(read, stored, little, false);
    const ColorRGBAf& tint = read.GetDetailDatabase().m_WavingGrassTint;
    // The golden stores an alpha of 0.6 and the default is 0, so a tint taken from the file after
    // all would be noticed.
    EXPECT_EQ(ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f), tint);
    // The fields after it still read.
    EXPECT_EQ(0.125f, read.GetDetailDatabase().m_WavingGrassSpeed);
    EXPECT_EQ(2u, read.GetTreeDatabase().GetInstances().size());
}

// Reading into arrays that already hold more elements has to shrink both their size and their
// storage, so that loaded data keeps no spare memory.
TEST(TerrainDataStoredForm, ArraysTakeExactlyTheStoredCountAndStorage)
{
    TerrainScope scope;
    const dynamic_array<UInt8> little = ReadBytes(TerrainTestDataPath("golden_terrain_le.bin"));
    TypeTree stored;
    GenerateObjectTree(scope.MakeData(), stored);
    for (int reader = 0; reader < 2; ++reader)
    {
        TerrainData& data = scope.MakeData();
        DetailDatabase& details = data.GetDetailDatabase();
        // 40 rotations and 9 trees stand in the way before a file with two of each. Reusing the
        // larger storage would pass the size checks but fail the capacity ones.
        details.m_RandomRotations.resize_initialized(40, Vector3f(1.0f, 1.0f, 1.0f));
        data.GetTreeDatabase().GetInstances().resize_initialized(9, TreeInstance());
        if (reader == 0)
            ReadObjectFromBytes<false>(data, little);
        else
            SafeRead(data, stored, little, false);
        EXPECT_EQ(2u, details.m_RandomRotations.size()) << reader;
        EXPECT_EQ(2u, details.m_RandomRotations.capacity()) << reader;
        EXPECT_EQ(2u, data.GetTreeDatabase().GetInstances().size()) << reader;
        EXPECT_EQ(2u, data.GetTreeDatabase().GetInstances().capacity()) << reader;
    }
}

// The remapping visitor goes through the same transfer code as the readers. Code that pairs
// references by position depends on this order.
TEST(TerrainDataStoredForm, TheReferenceVisitorSeesTheReferencesInTheirOrder)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    ReadObjectFromBytes<false>(data, ReadBytes(TerrainTestDataPath("golden_terrain_le.bin")));
    RecordingFunctor functor;
    RemapPPtrTransfer remap(kNoTransferInstructionFlags, false);
    remap.SetGenerateIDFunctor(&functor);
    data.VirtualRedirectTransfer(remap);
    // Splat textures with their normal maps come first, then the alpha texture, the detail prefab
    // and texture, the tree prefabs and the atlas. The empty normal map is visited as 0 and not
    // left out.
    EXPECT_EQ((std::vector<int>{11, 0, 13, 14, 21, 31, 32, 41, 42, 51}), functor.ids);
}

TEST(TerrainDataStoredForm, StoredCountsTheHeightmapCannotUseGiveAFlatHeightmap)
{
    TerrainScope scope;
    const dynamic_array<UInt8> golden = ReadBytes(TerrainTestDataPath("golden_terrain_le.bin"));
    // The heightmap record's tail: width, height, thickness, levels, scale.
    const size_t tail = golden.size() - 4 * 4 - 12;
    // Each change is a byte offset into the heightmap's tail and the value to put there: 0 is the
    // width, 4 the height, 8 the thickness and 12 the levels. It works on a copy, so the golden
    // stays intact for the next case.
    auto withInts = [&](std::initializer_list<std::pair<size_t, int>> changes)
    {
        dynamic_array<UInt8> bytes(golden);
        for (const auto& change : changes)
            std::memcpy(bytes.data() + tail + change.first, &change.second, 4);
        return bytes;
    };
    auto withScale = [&](float x, float y, float z)
    {
        dynamic_array<UInt8> bytes(golden);
        const float scale[3] = {x, y, z};
        // The scale is the last thing in the file, so its place is counted back from the end. A
        // field stored after the heightmap would invalidate this and the tail offset.
        std::memcpy(bytes.data() + golden.size() - 12, scale, 12);
        return bytes;
    };
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        dynamic_array<UInt8> bytes;
        // Bad dimensions or levels cost the heights, and the result is flat. A bad scale costs
        // only the scale, and the heights survive.
        bool flat;
        bool scaleReset;
    };
    std::vector<Case> cases;
    cases.push_back({"width", withInts({{0, 65}}), true, false});
    cases.push_back({"levels 0", withInts({{0, 17}, {4, 17}, {12, 0}}), true, false});
    cases.push_back({"levels 12", withInts({{12, 12}}), true, false});
    // Two levels do go with 65 samples a side, but that needs 4225 samples and the file holds
    // 1089, so the count has to be checked as well as the levels.
    cases.push_back({"levels 2 for 33 samples", withInts({{0, 65}, {4, 65}, {12, 2}}), true, false});
    // The product of -1 and -1089 is 1089, the true sample count. Comparing the product alone
    // would accept it, so the signs matter.
    cases.push_back({"negative", withInts({{0, -1}, {4, -1089}}), true, false});
    cases.push_back({"scale x 0", withScale(0.0f, 1.0f, 1.0f), false, true});
    cases.push_back({"scale y inf", withScale(1.0f, inf, 1.0f), false, true});
    cases.push_back({"scale z NaN", withScale(1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()), false, true});
    // A negative scale is finite and not zero, so it is kept without an error.
    cases.push_back({"negative scale", withScale(-2.0f, -1.0f, -3.0f), false, false});
    for (const Case& c : cases)
    {
        LogCapture log;
        TerrainData& data = scope.MakeData("Broken");
        ReadObjectFromBytes<false>(data, c.bytes);
        const Heightmap& heightmap = data.GetHeightmap();
        const std::vector<std::string> errors = log.Errors();
        // Exactly one error for each rejected file, and none for the negative scale.
        EXPECT_EQ(c.flat || c.scaleReset ? 1u : 0u, errors.size()) << c.name;
        if (!errors.empty())
        {
            // The message carries the name stored in the file and not "Broken", so the name has
            // already been read when the heightmap is checked.
            EXPECT_NE(std::string::npos, errors[0].find("GoldenTerrain")) << c.name;
        }
        EXPECT_EQ(33, heightmap.GetWidth()) << c.name;
        // Each case ends with 33 by 33 samples: the rejected ones through the flat replacement,
        // the others because they keep their own.
        EXPECT_EQ(33u * 33u, heightmap.GetHeights().size()) << c.name;
        EXPECT_EQ(static_cast<size_t>(heightmap.GetPatchCount()), heightmap.GetPrecomputedErrors().size()) << c.name;
        EXPECT_EQ(c.flat ? 0 : 5 * 700 + 7 * 13, heightmap.GetRawHeight(5, 7)) << c.name;
        if (c.scaleReset)
        {
            EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), heightmap.GetScale()) << c.name;
        }
        // Every query stays inside the samples.
        heightmap.GetInterpolatedNormal(0.5f, 0.5f);
        heightmap.GetBounds();
    }

    // Patch arrays of the wrong length are kept and computed again, with a
    // warning: the golden's surface is a plane, so every error becomes 0.
    const size_t heightmapAt = golden.size() - (4 + 33 * 33 * 2 + 2 + 4 + 5 * 4 + 4 + 10 * 4 + 4 * 4 + 12);
    // Skips the sample count, 2178 bytes of samples and two of padding, which leads to the error
    // array's count.
    const size_t errorsAt = heightmapAt + 4 + 33 * 33 * 2 + 2;
    dynamic_array<UInt8> shortErrors(golden.begin(), golden.begin() + errorsAt, kMemTempAlloc);
    // The count is lowered to 4, the first four errors are copied, and the fifth is left out. The
    // file stays well formed, four bytes shorter, and only the length is wrong for the heightmap.
    AppendRaw(shortErrors, 4);
    shortErrors.insert(shortErrors.end(), golden.begin() + errorsAt + 4, golden.begin() + errorsAt + 4 + 16);
    shortErrors.insert(shortErrors.end(), golden.begin() + errorsAt + 4 + 20, golden.end());
    LogCapture log;
    TerrainData& data = scope.MakeData("ShortErrors");
    EXPECT_EQ(shortErrors.size(), ReadObjectFromBytes<false>(data, shortErrors));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(1, log.Count("GoldenTerrain", LogType_Warning));
    const Heightmap& heightmap = data.GetHeightmap();
    // The samples are untouched, unlike in the flat cases, because the patch arrays can be derived
    // from them again.
    EXPECT_EQ(5 * 700 + 7 * 13, heightmap.GetRawHeight(5, 7));
    ASSERT_EQ(5u, heightmap.GetPrecomputedErrors().size());
    for (float error : heightmap.GetPrecomputedErrors())
        EXPECT_NEAR(0.0f, error, 1e-4);
    // The root's range is the whole grid's.
    EXPECT_FLOAT_EQ(0.0f, heightmap.GetMinMaxPatchHeights()[8]);
    // The far corner's raw height is 22400 + 416 = 22816, and dividing by 32766 gives about 0.696.
    // The file stores 0.75 here, so the value must have been computed and not read.
    EXPECT_FLOAT_EQ((32 * 700 + 32 * 13) / 32766.0f, heightmap.GetMinMaxPatchHeights()[9]);
}
