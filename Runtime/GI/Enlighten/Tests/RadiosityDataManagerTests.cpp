// The radiosity data manager over data files in the memory file system:
// which records and hash lists each sequence of loads leaves, the texel
// buffers, the probe set and purge lists, and nothing left in the kit
// allocator after a clear.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/GI/Enlighten/Tests/GIDataTestSupport.h"
#include "Testing/LogCapture.h"

using namespace gitest;

namespace
{
class RadiosityDataTest : public ::testing::Test
{
protected:
    // Installed before the first load, so that what the kit allocates in a test goes through the
    // counter.
    void SetUp() override { Geo::SetMemoryAllocator(&allocator); }
    // The order matters: the manager has to free its data while the counting allocator is still
    // installed, and only then can the live count be expected to be 0.
    void TearDown() override
    {
        manager.Clear();
        RemoveMemoryFolder();
        EXPECT_EQ(allocator.live, 0);
        Geo::SetMemoryAllocator(nullptr);
    }
    // Writes the system's files of the kinds of `kinds` (bits of GIDataKind).
    void PutSystem(const Hash128& hash, unsigned kinds, const GIDataDescription& description = GIDataDescription())
    {
        for (int k = 0; k < kGIDataKindCount; ++k)
        {
            if (kinds & (1u << k))
            {
                // A failed `ASSERT` leaves only this helper, not the test that called it; the test
                // goes on and its own checks fail as well.
                ASSERT_TRUE(PutGIFile(hash, static_cast<GIDataKind>(k), BuildGIDataFile(static_cast<GIDataKind>(k), description)));
            }
        }
    }
    // Asks the hash list and not the records: a system can have a record without being listed, and
    // the tests tell the two apart.
    bool Listed(const Hash128& hash) const
    {
        for (const Hash128& listed : manager.GetSystemHashes())
            if (listed == hash)
                return true;
        return false;
    }

    // Declared before the manager, so it is destroyed after it.
    CountingAllocator allocator;
    RadiosityDataManager manager;
};

// The files that make up one system. Probe sets and cube maps are left out, as they have hashes
// and load calls of their own.
const unsigned kAllSystemKinds = (1u << kGIDataInputWorkspace) | (1u << kGIDataVisibility) | (1u << kGIDataSystemCore) |
                                 (1u << kGIDataAlbedoWorkspace) | (1u << kGIDataChartMask) | (1u << kGIDataNormalTexture);

enum Step
{
    kAddInput,
    kAddVisibility,
    kAddRadiosity,
    kAddAlbedo
};

// Which fields a record holds, as bits of GIDataKind; -1 for no record.
int Fields(const SystemCoreData* record)
{
    // -1 keeps "no record" apart from a record with no field set, which would give 0.
    if (record == nullptr)
        return -1;
    // The bits are the ones `PutSystem` takes, so a fully loaded record compares equal to
    // `kAllSystemKinds`.
    return (HasDataInStruct<Enlighten::InputWorkspace>(*record) ? 1 << kGIDataInputWorkspace : 0) |
           (HasDataInStruct<Enlighten::PrecomputedVisibilityData>(*record) ? 1 << kGIDataVisibility : 0) |
           (HasDataInStruct<Enlighten::RadSystemCore>(*record) ? 1 << kGIDataSystemCore : 0) |
           (HasDataInStruct<Enlighten::TextureAlbedoWorkspaceMaterialData>(*record) ? 1 << kGIDataAlbedoWorkspace : 0) |
           (HasDataInStruct<ChartMask>(*record) ? 1 << kGIDataChartMask : 0) |
           (HasDataInStruct<RadiosityNormalTexture>(*record) ? 1 << kGIDataNormalTexture : 0);
}
} // namespace

TEST_F(RadiosityDataTest, EachSequenceOfLoadsLeavesItsRecordAndList)
{
    const struct Case
    {
        const char* name;
        // Bits of the files that are not written for this case.
        unsigned missing;
        // The loads in order, each with the result it must return.
        std::vector<std::pair<Step, bool>> steps;
        // What is left at the end. A radiosity load that lacks its chart mask or normal texture
        // drops the whole record, earlier loads included; one that lacks the system core leaves
        // the record as it was.
        int fields;
        // True only where the radiosity load succeeded: input, visibility and albedo data alone do
        // not list a system.
        bool listed;
    } cases[] = {
        {"every file",
         0,
         {{kAddInput, true}, {kAddVisibility, true}, {kAddRadiosity, true}, {kAddAlbedo, true}},
         static_cast<int>(kAllSystemKinds),
         true},
        {"no chart mask: the input workspace goes too, the albedo makes a fresh record",
         1u << kGIDataChartMask,
         {{kAddInput, true}, {kAddRadiosity, false}, {kAddAlbedo, true}},
         1 << kGIDataAlbedoWorkspace,
         false},
        {"no normal texture", 1u << kGIDataNormalTexture, {{kAddInput, true}, {kAddRadiosity, false}}, -1, false},
        {"no system core: the record stays",
         1u << kGIDataSystemCore,
         {{kAddInput, true}, {kAddVisibility, true}, {kAddRadiosity, false}},
         (1 << kGIDataInputWorkspace) | (1 << kGIDataVisibility),
         false},
        {"no system core and nothing before", 1u << kGIDataSystemCore, {{kAddRadiosity, false}}, -1, false},
        {"no visibility", 1u << kGIDataVisibility, {{kAddVisibility, false}}, -1, false},
    };
    uint8_t index = 0;
    for (const Case& c : cases)
    {
        // Each case gets a hash of its own, because the manager is not cleared between cases and
        // would otherwise find the records of the one before.
        const Hash128 hash = MakeHash(0x80, ++index);
        PutSystem(hash, kAllSystemKinds & ~c.missing);
        LogCapture log;
        for (const auto& step : c.steps)
        {
            bool result = false;
            switch (step.first)
            {
            case kAddInput:
                result = manager.AddInputWorkspace(kMemoryFolder, hash);
                break;
            case kAddVisibility:
                result = manager.AddVisibilityData(kMemoryFolder, hash);
                break;
            case kAddRadiosity:
                result = manager.AddRadiosityData(kMemoryFolder, hash);
                break;
            case kAddAlbedo:
                result = manager.AddAlbedoData(kMemoryFolder, hash);
                break;
            }
            EXPECT_EQ(result, step.second) << c.name << ", step " << step.first;
        }
        EXPECT_EQ(Fields(manager.GetSystemData(hash)), c.fields) << c.name;
        EXPECT_EQ(Listed(hash), c.listed) << c.name;
        SystemCoreData copy;
        // Any record is found, even one holding a single field, so a successful find does not mean
        // that the system is complete.
        EXPECT_EQ(manager.FindSystemCoreData(hash, copy), c.fields >= 0) << c.name;
    }
    // Drops the records and the hash list together.
    manager.ClearSystemData();
    EXPECT_TRUE(manager.GetAllSystemData().empty());
    EXPECT_TRUE(manager.GetSystemHashes().empty());
}

TEST_F(RadiosityDataTest, TexelBuffersComeWithTheCoreZeroedAndAgainAfterARelease)
{
    // Without a core there is no size to allocate for: the getter answers null and the allocation
    // count stays at 0.
    SystemCoreData empty;
    EXPECT_EQ(empty.GetAlbedoTextureData(), nullptr);
    EXPECT_EQ(empty.emissiveTextureData, nullptr);
    EXPECT_EQ(allocator.allocations, 0);
    int width = -1, height = -1;
    // On failure the outputs are left alone, which the -1 shows.
    EXPECT_FALSE(empty.GetAlbedoSize(width, height));
    EXPECT_EQ(width, -1);

    const Hash128 hash = MakeHash(0x90);
    GIDataDescription description;
    // 5 x 3 texels of 4 bytes make 60 bytes, the length used in the checks below.
    description.albedoWidth = 5;
    description.albedoHeight = 3;
    PutSystem(hash, kAllSystemKinds, description);
    ASSERT_TRUE(manager.AddRadiosityData(kMemoryFolder, hash));
    SystemCoreData* record = manager.GetSystemData(hash);
    ASSERT_NE(record, nullptr);
    // The const reference selects the const getter. It has to be asked before the other one, which
    // allocates on first use.
    const SystemCoreData& constRecord = *record;
    EXPECT_EQ(constRecord.GetAlbedoTextureData(), nullptr) << "the const getter never allocates";
    uint8_t* albedo = record->GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    // Read as a plain field, not through its getter: asking for the albedo alone must have made
    // both buffers.
    ASSERT_NE(record->emissiveTextureData, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(albedo) % 16, 0u);
    EXPECT_EQ(std::vector<uint8_t>(albedo, albedo + 60), std::vector<uint8_t>(60, 0));
    ASSERT_TRUE(record->GetAlbedoSize(width, height));
    EXPECT_EQ(width * height * 4, 60);

    FillAlbedoWithColour(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), albedo, 15);
    // The last of the 15 texels starts at byte 14 x 4 = 56. Half of 255 is 127.5, and the fraction
    // is dropped.
    EXPECT_EQ(std::vector<uint8_t>(albedo + 56, albedo + 60), (std::vector<uint8_t>{255, 127, 0, 255}));
    // Filled with a value other than zero, so that the zeros after the release prove the new
    // buffer was cleared even if it gets the same memory.
    std::memset(record->emissiveTextureData, 9, 60);
    // Frees the buffers but keeps the record, so `record` stays valid while `albedo` must not be
    // used any more.
    manager.ReleaseTextureData();
    EXPECT_EQ(record->albedoTextureData, nullptr);
    // This time the emission is asked for first, and it has to bring the albedo buffer back too.
    uint8_t* emission = record->GetEmissiveTextureData();
    ASSERT_NE(emission, nullptr);
    ASSERT_NE(record->albedoTextureData, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(emission, emission + 60), std::vector<uint8_t>(60, 0));
    EXPECT_EQ(std::vector<uint8_t>(record->albedoTextureData, record->albedoTextureData + 60), std::vector<uint8_t>(60, 0));
}

TEST_F(RadiosityDataTest, AlbedoSizesOutsideTheTextureLimitsAllocateNothing)
{
    // Both sides must lie between 1 and 16384: 16384 x 1 is accepted, while 16385 on either side,
    // 0 and -1 are refused.
    const struct
    {
        int width, height;
        bool allocates;
    } cases[] = {{1, 1, true}, {16384, 1, true}, {0, 4, false}, {4, -1, false}, {16385, 1, false}, {1, 16385, false}};
    uint8_t index = 0;
    for (const auto& c : cases)
    {
        const Hash128 hash = MakeHash(0xA0, ++index);
        GIDataDescription description;
        description.albedoWidth = c.width;
        description.albedoHeight = c.height;
        PutSystem(hash, kAllSystemKinds, description);
        // The load succeeds even with an unusable size; only the getters refuse, by answering
        // null.
        ASSERT_TRUE(manager.AddRadiosityData(kMemoryFolder, hash));
        SystemCoreData* record = manager.GetSystemData(hash);
        EXPECT_EQ(record->GetAlbedoTextureData() != nullptr, c.allocates) << c.width << " x " << c.height;
        EXPECT_EQ(record->GetEmissiveTextureData() != nullptr, c.allocates) << c.width << " x " << c.height;
    }
}

TEST_F(RadiosityDataTest, ProbeSetsAreListedWhenAppendedAndPurgesDropOnlyHashes)
{
    // `first` is loaded first but sorts after `second`, so the order of the list shows whether it
    // was sorted.
    const Hash128 first = MakeHash(0xB0, 2), second = MakeHash(0xB0, 1), missing = MakeHash(0xB0, 3);
    for (const Hash128& hash : {first, second})
        ASSERT_TRUE(PutGIFile(hash, kGIDataProbeSetCore, BuildGIDataFile(kGIDataProbeSetCore, GIDataDescription())));
    EXPECT_TRUE(manager.AddProbeSetData(kMemoryFolder, first));
    EXPECT_TRUE(manager.AddProbeSetData(kMemoryFolder, second));
    {
        LogCapture log;
        EXPECT_FALSE(manager.AddProbeSetData(kMemoryFolder, missing));
    }
    // Loaded probe sets are only pending; the list changes when they are appended.
    EXPECT_TRUE(manager.GetProbeSetHashes().empty());
    manager.AppendPendingProbeSets();
    ASSERT_EQ(manager.GetProbeSetHashes().size(), 2u);
    EXPECT_EQ(manager.GetProbeSetHashes()[0], second) << "appended sorted";
    EXPECT_TRUE(manager.GetPendingProbeSetHashes().empty());
    // The pending list is empty now, so appending again adds no duplicates.
    manager.AppendPendingProbeSets();
    EXPECT_EQ(manager.GetProbeSetHashes().size(), 2u);
    ASSERT_NE(manager.GetProbeSetData(first), nullptr);
    EXPECT_NE(manager.GetProbeSetData(first)->radProbeSetCore, nullptr);

    RadiosityDataManager::HashList keep;
    keep.push_back(first);
    // Takes the hashes to keep, not those to drop. Only the list shrinks; the record of `second`
    // stays until it is removed by its hash.
    manager.PurgeProbeSets(keep);
    ASSERT_EQ(manager.GetProbeSetHashes().size(), 1u);
    EXPECT_EQ(manager.GetProbeSetHashes()[0], first);
    EXPECT_NE(manager.GetProbeSetData(second), nullptr) << "the record stays";
    manager.RemoveProbeSetData(second);
    // Removing a hash that has no record is allowed and does nothing.
    manager.RemoveProbeSetData(missing);
    EXPECT_EQ(manager.GetProbeSetData(second), nullptr);

    // Systems: an equal keep list removes nothing, an empty one everything.
    const Hash128 a = MakeHash(0xC0, 1), b = MakeHash(0xC0, 2);
    for (const Hash128& hash : {a, b})
    {
        PutSystem(hash, kAllSystemKinds);
        ASSERT_TRUE(manager.AddRadiosityData(kMemoryFolder, hash));
    }
    // The same two hashes in the opposite order: a keep list need not follow the order of loading.
    RadiosityDataManager::HashList same;
    same.push_back(b);
    same.push_back(a);
    manager.PurgeSystems(same);
    EXPECT_EQ(manager.GetSystemHashes().size(), 2u);
    manager.PurgeSystems(RadiosityDataManager::HashList());
    EXPECT_TRUE(manager.GetSystemHashes().empty());
    // Even a purge of everything leaves the records in place; `Clear` frees them in the tear-down.
    EXPECT_NE(manager.GetSystemData(a), nullptr);
    EXPECT_NE(manager.GetSystemData(b), nullptr);
}

TEST_F(RadiosityDataTest, CubeMapsKeepTheirIdAndTransformAndPurgeByHash)
{
    const Hash128 a = MakeHash(0xD0, 1), b = MakeHash(0xD0, 2);
    Matrix4x4f transform;
    transform.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    for (const Hash128& hash : {a, b})
    {
        ASSERT_TRUE(PutGIFile(hash, kGIDataCubeMapCore, BuildGIDataFile(kGIDataCubeMapCore, GIDataDescription())));
        // Different ids, 7 and 8, so that a mix-up between the two entries would show.
        ASSERT_TRUE(manager.AddCubeMapData(kMemoryFolder, hash, hash == a ? 7 : 8, transform));
    }
    const CubeMapCoreData* record = manager.GetCubeMapData(a);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->radCubeMapCore, nullptr);
    // The first optional block is filled from the file and the second is not there, so code using
    // these blocks has to check each pointer.
    EXPECT_EQ(record->radCubeMapCore->optional[0].data != nullptr, true);
    EXPECT_EQ(record->radCubeMapCore->optional[1].data, nullptr);
    EXPECT_EQ(record->transform.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));

    RadiosityDataManager::HashList keep;
    keep.push_back(b);
    manager.PurgeCubeMaps(keep);
    ASSERT_EQ(manager.GetCubeMapHashes().size(), 1u);
    // A list entry pairs the hash with its id. The purge compares hashes alone, and the entry it
    // keeps must still carry its own id.
    EXPECT_EQ(manager.GetCubeMapHashes()[0].hash, b);
    EXPECT_EQ(manager.GetCubeMapHashes()[0].id, 8);
    // `a` is off the list already, but its record is still held and goes only here; `b` must not
    // be affected.
    manager.RemoveCubeMapData(a);
    EXPECT_EQ(manager.GetCubeMapData(a), nullptr);
    EXPECT_NE(manager.GetCubeMapData(b), nullptr);
}

TEST(RadiosityData, FillAlbedoWithColour)
{
    // Each channel is multiplied by 255, cut to a whole number and limited to 0 to 255. So 0.999
    // gives 254.745 and becomes 254, 0.004 gives 1.02 and becomes 1, 2.0 ends at 255 and -1.0 at
    // 0. A NaN becomes 0.
    const struct
    {
        ColorRGBAf colour;
        std::vector<uint8_t> bytes;
    } cases[] = {{ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), {255, 127, 0, 255}},
                 {ColorRGBAf(0.999f, 0.004f, 2.0f, -1.0f), {254, 1, 255, 0}},
                 {ColorRGBAf(NAN, 0.25f, 0.75f, 0.1f), {0, 63, 191, 25}}};
    for (const auto& c : cases)
    {
        // Room for exactly three texels, each of which must get the same four bytes.
        uint8_t texels[12] = {};
        FillAlbedoWithColour(c.colour, texels, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::vector<uint8_t>(texels + i * 4, texels + i * 4 + 4), c.bytes) << i;
    }
    uint8_t untouched[4] = {7, 7, 7, 7};
    FillAlbedoWithColour(ColorRGBAf(1, 1, 1, 1), untouched, 0);
    // A negative count must write nothing, just like 0; read as an unsigned number it would run
    // far past the buffer.
    FillAlbedoWithColour(ColorRGBAf(1, 1, 1, 1), untouched, -3);
    EXPECT_EQ(untouched[0], 7);
}
