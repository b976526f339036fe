/*
 * Checks how the wind asset is stored, described and hashed. Golden files in both byte orders go
 * through the streamed, the byte-swapped and the by-name reader, and the two binary writers must
 * give the same bytes back. The type tree is searched by name and its leaves are counted. The hash
 * tests matter to the wind manager, which uses ComputeHash as the key of its shared records.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Terrain/Wind/Tests/WindTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The length comes from the string's size, so zero bytes within the file do not cut it short.
dynamic_array<UInt8> ReadGolden(const char* name)
{
    const std::string text = ReadFileContent(WindTestDataPath(name));
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(text.data()), reinterpret_cast<const UInt8*>(text.data()) + text.size());
    return bytes;
}

// The settings the golden script writes (see make_wind_golden.py).
void ExpectGoldenSettings(const SpeedTreeWindAsset& asset)
{
    EXPECT_STREQ("GoldenWind", asset.GetName());
    // Views the parameters as a flat run of 333 floats, which holds only while the structure has
    // nothing but floats and no padding.
    const float* params = reinterpret_cast<const float*>(&asset.m_Wind.GetParams());
    // The values run from -39.75 to 43.25 in steps of 0.25, which a float holds exactly, so plain
    // equality works. No two are alike, so a shifted or swapped field shows. A failed ASSERT
    // leaves this helper only, not the calling test.
    for (int i = 0; i < 333; ++i)
        ASSERT_EQ((i + 1) * 0.25f - 40.0f, params[i]) << "parameter float " << i;
    EXPECT_EQ(Vector3f(1.5f, -2.0f, 3.25f), asset.m_Wind.GetBranchAnchor());
    EXPECT_EQ(7.5f, asset.m_Wind.GetMaxBranchLength());
    for (int i = 0; i < SpeedTreeWind::NUM_WIND_OPTIONS; ++i)
        EXPECT_EQ(i % 3 == 0, asset.m_Wind.IsOptionEnabled(static_cast<SpeedTreeWind::EOptions>(i))) << i;
    // Spot checks of the layout's named places.
    EXPECT_EQ(0.25f - 40.0f, asset.m_Wind.GetParams().m_fStrengthResponse);
    // The 104th float is index 103: four floats come before the curves, then 9 × 10 + 9 = 99
    // within them. Its value is 26 - 40 = -14.
    EXPECT_EQ(104 * 0.25f - 40.0f, asset.m_Wind.GetParams().m_afOscillation[9][9]);
    EXPECT_EQ(333 * 0.25f - 40.0f, asset.m_Wind.GetParams().m_fGustFallScalar);
}

// The settings are compared as one run of kSettingsSize bytes that starts at the parameters.
const UInt8* SettingsBytes(const SpeedTreeWindAsset& asset)
{
    return reinterpret_cast<const UInt8*>(&asset.m_Wind.m_sParams);
}

// Looks at direct children only, so deeper names need one call per level. A name that is absent
// gives a null iterator.
TypeTreeIterator FindChild(TypeTreeIterator parent, const char* name)
{
    for (TypeTreeIterator it = parent.Children(); !it.IsNull(); it = it.Next())
    {
        if (std::strcmp(it.Name(), name) == 0)
            return it;
    }
    return TypeTreeIterator();
}

// Every float is a 4-byte "float", every option a 1-byte "bool", nothing
// carries meta flags; counts the leaves.
void CheckLeaves(TypeTreeIterator node, int& floats, int& bools)
{
    EXPECT_EQ(0u, node.GetNode()->m_MetaFlag) << node.Name();
    // A node without children counts as a leaf. The counters are added to across the recursion, so
    // the caller must start them at 0.
    TypeTreeIterator child = node.Children();
    if (child.IsNull())
    {
        if (std::strcmp(node.Type(), "float") == 0)
        {
            EXPECT_EQ(4, node.GetNode()->m_ByteSize) << node.Name();
            ++floats;
        }
        else
        {
            EXPECT_STREQ("bool", node.Type()) << node.Name();
            EXPECT_EQ(1, node.GetNode()->m_ByteSize) << node.Name();
            ++bools;
        }
        return;
    }
    for (; !child.IsNull(); child = child.Next())
        CheckLeaves(child, floats, bools);
}
} // namespace

TEST(SpeedTreeWindAsset, GoldenAssetReadsAlikeThroughEveryReader)
{
    const dynamic_array<UInt8> little = ReadGolden("golden_wind_asset_le.bin");
    const dynamic_array<UInt8> big = ReadGolden("golden_wind_asset_be.bin");
    // The settings are the last kSettingsSize bytes; the name lies in the 16 before them. Swapping
    // the byte order changes no length, so both files must be equally long.
    ASSERT_EQ(16u + SpeedTreeWind::kSettingsSize, little.size());
    ASSERT_EQ(little.size(), big.size());

    SpeedTreeWindAsset* streamed = ProduceObject<SpeedTreeWindAsset>();
    // The reader returns how much it consumed; equality with the size shows that nothing was left
    // over or read twice.
    EXPECT_EQ(little.size(), ReadObjectFromBytes(*streamed, little));
    ExpectGoldenSettings(*streamed);

    SpeedTreeWindAsset* swapped = ProduceObject<SpeedTreeWindAsset>();
    EXPECT_EQ(big.size(), ReadObjectFromBytes<true>(*swapped, big));
    ExpectGoldenSettings(*swapped);

    // Reads by matching names against a tree, generated here from the object itself, so each
    // stored field finds its counterpart.
    SpeedTreeWindAsset* byName = ProduceObject<SpeedTreeWindAsset>();
    TypeTree tree;
    GenerateObjectTree(*byName, tree);
    SafeReadObjectFromBytes(*byName, tree, little);
    ExpectGoldenSettings(*byName);

    // Written back, each binary writer gives the golden's bytes exactly.
    const dynamic_array<UInt8> written = WriteObjectToBytes(*streamed);
    // Sizes are asserted first because memcmp reads little.size() bytes from both buffers.
    ASSERT_EQ(little.size(), written.size());
    EXPECT_EQ(0, std::memcmp(little.begin(), written.begin(), little.size()));
    const dynamic_array<UInt8> writtenSwapped = WriteObjectToBytes<true>(*swapped);
    ASSERT_EQ(big.size(), writtenSwapped.size());
    EXPECT_EQ(0, std::memcmp(big.begin(), writtenSwapped.begin(), big.size()));
    // The stored settings are the settings' bytes in memory.
    EXPECT_EQ(0, std::memcmp(little.end() - SpeedTreeWind::kSettingsSize, SettingsBytes(*streamed), SpeedTreeWind::kSettingsSize));

    DestroySingleObject(streamed);
    DestroySingleObject(swapped);
    DestroySingleObject(byName);
}

TEST(SpeedTreeWindAsset, TypeTreeNamesTheStructuresAndTheLeaves)
{
    SpeedTreeWindAsset* asset = ProduceObject<SpeedTreeWindAsset>();
    TypeTree tree;
    GenerateObjectTree(*asset, tree);
    EXPECT_STREQ("SpeedTreeWindAsset", tree.Root().Type());
    const TypeTreeIterator wind = FindChild(tree.Root(), "m_Wind");
    // Asserted rather than expected, since the lines below dereference the node.
    ASSERT_FALSE(wind.IsNull());
    EXPECT_STREQ("SpeedTreeWind", wind.Type());
    EXPECT_EQ(SpeedTreeWind::kSettingsSize, wind.GetNode()->m_ByteSize);
    const TypeTreeIterator params = FindChild(wind, "m_sParams");
    ASSERT_FALSE(params.IsNull());
    EXPECT_STREQ("SParams", params.Type());
    // 333 floats of 4 bytes each.
    EXPECT_EQ(1332, params.GetNode()->m_ByteSize);
    for (const char* level : {"BranchLevel1", "BranchLevel2"})
        EXPECT_STREQ("SBranchWindLevel", FindChild(params, level).Type());
    for (const char* group : {"LeafGroup1", "LeafGroup2"})
        EXPECT_STREQ("SWindGroup", FindChild(params, group).Type());
    // Array elements are stored as separate fields with the index in the name, two indexes for the
    // oscillation curves. The names tried include the first and last element of that table.
    for (const char* name : {"Oscillation0_0", "Oscillation9_9", "m_afGlobalDistance_0", "m_afGlobalDirectionAdherence_9",
                             "m_afFrondRippleDistance_5", "m_fGustFallScalar"})
        EXPECT_FALSE(FindChild(params, name).IsNull()) << name;
    for (const char* name : {"BranchWindAnchor0", "BranchWindAnchor2", "m_fMaxBranchLevel1Length", "GLOBAL_WIND", "ROLLING"})
        EXPECT_FALSE(FindChild(wind, name).IsNull()) << name;
    EXPECT_FALSE(FindChild(FindChild(params, "LeafGroup2"), "m_afTwitchThrow_9").IsNull());
    int floats = 0;
    int bools = 0;
    CheckLeaves(wind, floats, bools);
    // The four floats beyond the parameters are the three of the branch anchor and the maximum
    // branch length.
    EXPECT_EQ(333 + 4, floats);
    EXPECT_EQ(28, bools);
    DestroySingleObject(asset);
}

// One asset differs from the defaults in ROLLING, one in GLOBAL_WIND, and two in their names
// alone. The full hash must notice both options but not the name; the global hash must notice
// GLOBAL_WIND and ignore ROLLING.
TEST(SpeedTreeWindAsset, HashesIgnoreTheNameAndFollowWhatEachCovers)
{
    SpeedTreeWindAsset* a = ProduceObject<SpeedTreeWindAsset>();
    SpeedTreeWindAsset* b = ProduceObject<SpeedTreeWindAsset>();
    SpeedTreeWindAsset* rolling = ProduceObject<SpeedTreeWindAsset>();
    SpeedTreeWindAsset* global = ProduceObject<SpeedTreeWindAsset>();
    a->SetName("Oak");
    b->SetName("Birch");
    rolling->m_Wind.SetOption(SpeedTreeWind::ROLLING, true);
    global->m_Wind.SetOption(SpeedTreeWind::GLOBAL_WIND, true);
    EXPECT_EQ(a->ComputeHash(), b->ComputeHash());
    EXPECT_EQ(a->ComputeGlobalWindHash(), b->ComputeGlobalWindHash());
    EXPECT_EQ(a->m_Wind.ComputeHash(), a->ComputeHash());
    EXPECT_NE(a->ComputeHash(), rolling->ComputeHash());
    EXPECT_EQ(a->ComputeGlobalWindHash(), rolling->ComputeGlobalWindHash());
    EXPECT_NE(a->ComputeHash(), global->ComputeHash());
    EXPECT_NE(a->ComputeGlobalWindHash(), global->ComputeGlobalWindHash());
    for (SpeedTreeWindAsset* asset : {a, b, rolling, global})
        DestroySingleObject(asset);
}

TEST(SpeedTreeWindAsset, ReadersMarkTheCachedHashesDirtyAsTheyShould)
{
    SpeedTreeWindAsset* source = ProduceObject<SpeedTreeWindAsset>();
    // Must differ from the default of 50, or a reader that stored nothing would pass unnoticed.
    source->m_Wind.GetParamsMutable().m_fGlobalHeight = 12.0f;
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*source);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*source);
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    // The same data stored without an "m_Wind" entry.
    TypeTree without;
    GenerateObjectTree(*source, without);
    // Only the name in the tree changes, not the bytes, so the by-name reader meets an entry it
    // cannot match and has no "m_Wind" to read.
    without.AssignNameString(FindChild(without.Root(), "m_Wind"), "m_Breeze");

    for (int reader = 0; reader < 4; ++reader)
    {
        SCOPED_TRACE(reader);
        SpeedTreeWindAsset* asset = ProduceObject<SpeedTreeWindAsset>();
        // Computing the hash before the read fills the cache. Without this call a reader that
        // forgot to mark it dirty would still pass, as the first computation would come after the
        // read.
        const uint32_t defaults = asset->ComputeHash();
        if (reader == 0)
            ReadObjectFromBytes(*asset, bytes);
        else if (reader == 1)
            ReadObjectFromBytes<true>(*asset, swapped);
        else if (reader == 2)
            SafeReadObjectFromBytes(*asset, tree, bytes);
        else
            SafeReadObjectFromBytes(*asset, without, bytes);
        if (reader < 3)
        {
            EXPECT_EQ(12.0f, asset->m_Wind.GetParams().m_fGlobalHeight);
            EXPECT_EQ(source->ComputeHash(), asset->ComputeHash());
            EXPECT_EQ(source->ComputeGlobalWindHash(), asset->ComputeGlobalWindHash());
        }
        else
        {
            EXPECT_EQ(50.0f, asset->m_Wind.GetParams().m_fGlobalHeight) << "the defaults stay";
            EXPECT_EQ(defaults, asset->ComputeHash());
        }
        DestroySingleObject(asset);
    }
    DestroySingleObject(source);
}
