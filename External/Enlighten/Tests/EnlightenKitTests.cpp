// The kit's readers over streams of bytes the fixture writer built: framing
// checks, optional blocks loaded or stepped over, lengths beyond the stream
// refused before anything is allocated, the queries on loaded records.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/Enlighten/EnlightenKit.h"
#include "External/Enlighten/EnlightenSystems.h"
#include "Testing/EnlightenKitTestSupport.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
using enlightentest::BytesStream;
using enlightentest::CountingAllocator;

// Installs a counting allocator around each test, so a test has to delete every record it reads.
// An ASSERT that ends a test early can leave a record live, and TearDown then reports a second
// failure that only follows from the first.
class EnlightenKitTest : public ::testing::Test
{
protected:
    void SetUp() override { Geo::SetMemoryAllocator(&allocator); }
    void TearDown() override
    {
        // Checked while the allocator is still installed and after the test body has ended, so any
        // block still counted here was never given back.
        EXPECT_EQ(allocator.live, 0);
        Geo::SetMemoryAllocator(nullptr);
    }
    // A member rather than a local of the test, because the kit holds its address from SetUp until
    // TearDown takes it back.
    CountingAllocator allocator;
};

// Tests the low four bits, that is 16-byte alignment: 0x1010 passes, 0x1008 leaves 8 and fails.
// Null passes too, so callers need a null check of their own.
bool Aligned(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

// Reads the kind with the mask the player uses; whether a record came back.
bool ReadsBack(GIDataKind kind, const std::string& bytes)
{
    BytesStream stream(bytes);
    switch (kind)
    {
    case kGIDataInputWorkspace:
    {
        Enlighten::InputWorkspace* r = Enlighten::ReadInputWorkspace(stream, 4);
        // Noted before the delete, which sets the pointer to null. When the read was refused, the
        // delete call receives null.
        const bool loaded = r != nullptr;
        Enlighten::DeleteInputWorkspace(r);
        return loaded;
    }
    case kGIDataSystemCore:
    {
        Enlighten::RadSystemCore* r = Enlighten::ReadRadSystemCore(stream, 0);
        const bool loaded = r != nullptr;
        Enlighten::DeleteRadSystemCore(r);
        return loaded;
    }
    case kGIDataProbeSetCore:
    {
        Enlighten::RadProbeSetCore* r = Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllSections);
        const bool loaded = r != nullptr;
        Enlighten::DeleteRadProbeSetCore(r);
        return loaded;
    }
    case kGIDataCubeMapCore:
    {
        Enlighten::RadCubeMapCore* r = Enlighten::ReadRadCubeMapCore(stream, 1);
        const bool loaded = r != nullptr;
        Enlighten::DeleteRadCubeMapCore(r);
        return loaded;
    }
    case kGIDataAlbedoWorkspace:
    {
        Enlighten::TextureAlbedoWorkspaceMaterialData* r = Enlighten::ReadTextureAlbedoWorkspaceMaterialData(stream, 1);
        const bool loaded = r != nullptr;
        Enlighten::DeleteTextureAlbedoWorkspaceMaterialData(r);
        return loaded;
    }
    default:
        // A kind without a case of its own counts as not loaded, so adding one to the kinds of the
        // framing test without a reader here fails its valid row.
        return false;
    }
}
} // namespace

TEST_F(EnlightenKitTest, EveryKitKindReadsOnlyWhenItsFramingHolds)
{
    const GIDataKind kinds[] = {kGIDataInputWorkspace, kGIDataSystemCore, kGIDataProbeSetCore, kGIDataCubeMapCore, kGIDataAlbedoWorkspace};
    // One row per way of writing the file. The valid row shows that kind and mask do load, so a
    // refusal in the other rows comes from the damaged framing alone.
    struct Case
    {
        GIDataFault fault;
        bool loads;
    } cases[] = {{kGIDataValid, true},
                 {kGIDataWrongMagic, false},
                 {kGIDataWrongVersion, false},
                 {kGIDataTruncated, false},
                 {kGIDataOneShort, false}};
    GIDataDescription description;
    for (GIDataKind kind : kinds)
        for (const Case& c : cases)
            EXPECT_EQ(ReadsBack(kind, BuildGIDataFile(kind, description, c.fault)), c.loads) << "kind " << kind << " fault " << c.fault;
}

TEST_F(EnlightenKitTest, OnlyTheBlocksOfTheMaskAreLoadedAlignedTheOthersSteppedOver)
{
    GIDataDescription description;
    // Two points make 1 the last index and 2 the first one out of range; both are asked for below.
    description.samplePoints = 2;
    BytesStream stream(BuildGIDataFile(kGIDataInputWorkspace, description));
    // The mask holds one bit per optional block: 4 is bit 2, so only optional[2] may come back
    // with data.
    Enlighten::InputWorkspace* workspace = Enlighten::ReadInputWorkspace(stream, 4);
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(workspace->mandatory.data, nullptr);
    EXPECT_TRUE(Aligned(workspace->mandatory.data));
    // Compares two truth values, so a missing block 2 and a wrongly loaded neighbour both fail,
    // with the index printed.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(workspace->optional[i].data != nullptr, i == 2) << i;
    EXPECT_TRUE(Aligned(workspace->optional[2].data));
    // The stepped-over blocks keep their lengths, and every byte was passed.
    EXPECT_EQ(workspace->optional[0].length, 5);
    EXPECT_EQ(workspace->optional[4].length, 7);
    // The file is built a second time just for its size, which relies on the writer giving the
    // same length for the same description.
    EXPECT_EQ(stream.GetPosition(), BuildGIDataFile(kGIDataInputWorkspace, description).size());
    ASSERT_EQ(Enlighten::GetInputSamplePointCount(workspace), 2);
    Enlighten::InputSamplePoint point;
    ASSERT_TRUE(Enlighten::GetInputSamplePoint(workspace, 1, point));
    EXPECT_EQ(point.position[0], 1.0f);
    EXPECT_EQ(point.position[2], -1.0f);
    EXPECT_EQ(point.normal[1], 1.0f);
    EXPECT_EQ(point.tag, 1u);
    // An index equal to the count is refused, not only those beyond it.
    EXPECT_FALSE(Enlighten::GetInputSamplePoint(workspace, 2, point));
    Enlighten::DeleteInputWorkspace(workspace);
    EXPECT_EQ(workspace, nullptr);

    // Every block of a probe set with all bits; none of a system core with none.
    BytesStream probes(BuildGIDataFile(kGIDataProbeSetCore, description));
    Enlighten::RadProbeSetCore* probeSet = Enlighten::ReadRadProbeSetCore(probes, Enlighten::kAllSections);
    ASSERT_NE(probeSet, nullptr);
    // With every bit set, data is present exactly where the length is above zero: an empty block
    // stays null even though it was asked for.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(probeSet->optional[i].data != nullptr, probeSet->optional[i].length > 0) << i;
    Enlighten::DeleteRadProbeSetCore(probeSet);
    BytesStream core(BuildGIDataFile(kGIDataSystemCore, description));
    Enlighten::RadSystemCore* system = Enlighten::ReadRadSystemCore(core, 0);
    ASSERT_NE(system, nullptr);
    // A mask of 0 still gives a record; only its optional blocks stay null, while their lengths
    // may be set.
    EXPECT_EQ(system->optional[0].data, nullptr);
    EXPECT_EQ(system->optional[1].data, nullptr);
    Enlighten::DeleteRadSystemCore(system);
}

TEST_F(EnlightenKitTest, ABlockLongerThanTheStreamAllocatesNothing)
{
    // A 2 GB payload announced in a file of about a hundred bytes, in a
    // loaded block and in a stepped-over one.
    std::string bytes = BuildGIDataFile(kGIDataCubeMapCore, GIDataDescription());
    // Byte offset 44 of the length that is overwritten below. It follows the writer's layout, so a
    // change to what precedes that length has to be repeated here, or the test damages some other
    // field.
    const size_t firstLength = 8 + 32 + 4;
    // Mask 1 asks for the block and mask 0 steps over it, so the same length goes through both
    // paths of the reader.
    for (uint32_t mask : {1u, 0u})
    {
        std::string cut = bytes;
        // The largest 32-bit signed value is still positive, so a test for negative lengths does
        // not catch it; the length has to be held against the bytes left in the stream.
        const int32_t huge = 0x7FFFFFFF;
        std::memcpy(&cut[firstLength], &huge, 4);
        allocator.allocations = 0;
        BytesStream stream(cut);
        EXPECT_EQ(Enlighten::ReadRadCubeMapCore(stream, mask), nullptr);
        // Stricter than the live count: a reader that allocated first and freed on failure would
        // end with nothing live and still fail here.
        EXPECT_EQ(allocator.allocations, 0) << "mask " << mask;
        EXPECT_EQ(allocator.live, 0);
    }
}

TEST_F(EnlightenKitTest, TheAlbedoWorkspaceReaderFailsOnAShortBlock)
{
    GIDataDescription description;
    std::string bytes = BuildGIDataFile(kGIDataAlbedoWorkspace, description);
    // The optional block's payload (5 bytes) cut by one.
    bytes.resize(bytes.size() - 1);
    BytesStream stream(bytes);
    // No pointer comes back, so whatever the reader allocated before it reached the short block it
    // has to free itself; the live count in TearDown checks that.
    EXPECT_EQ(Enlighten::ReadTextureAlbedoWorkspaceMaterialData(stream, 1), nullptr);
}

TEST_F(EnlightenKitTest, TheSystemCoreAndAlbedoPayloadsReadBack)
{
    GIDataDescription description;
    description.systemGuid[0] = 0xAB;
    description.albedoWidth = 6;
    description.albedoHeight = 3;
    BytesStream stream(BuildGIDataFile(kGIDataSystemCore, description));
    // No optional block is asked for, so the albedo size and the system's info below have to come
    // from the part that is read under any mask.
    Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(stream, 0);
    ASSERT_NE(core, nullptr);
    Enlighten::ConvertEndian(core);
    // A size is never negative, so -1 shows whether the query wrote its outputs.
    int width = -1, height = -1;
    ASSERT_TRUE(Enlighten::GetTextureAlbedoSize(core, width, height));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 3);
    Enlighten::RadSystemCoreInfo info;
    ASSERT_TRUE(Enlighten::GetRadSystemCoreInfo(core, info));
    // Byte 0 of the written GUID is the low byte of A in little-endian order; the mask leaves out
    // the other bytes, which this test does not set.
    EXPECT_EQ(info.systemGuid.A & 0xFF, 0xABu);
    EXPECT_EQ(info.outputWidth, 8);
    EXPECT_EQ(core->platform, Enlighten::kSolverSse);
    Enlighten::DeleteRadSystemCore(core);
    // Set back because the successful query left 6 and 3 here; the null core must answer false and
    // leave the width alone.
    width = height = -1;
    EXPECT_FALSE(Enlighten::GetTextureAlbedoSize(nullptr, width, height));
    EXPECT_EQ(width, -1);

    BytesStream albedo(BuildGIDataFile(kGIDataAlbedoWorkspace, description));
    Enlighten::TextureAlbedoWorkspaceMaterialData* data = Enlighten::ReadTextureAlbedoWorkspaceMaterialData(albedo, 1);
    ASSERT_NE(data, nullptr);
    // 6 x 3 texels, the size set in the description above.
    EXPECT_EQ(Enlighten::GetAlbedoTexelCount(data), 18);
    Geo::GeoGuid left, right;
    ASSERT_TRUE(Enlighten::GetAlbedoTexelInstance(data, 0, left));
    ASSERT_TRUE(Enlighten::GetAlbedoTexelInstance(data, 5, right));
    EXPECT_NE(left, right);
    Enlighten::DeleteTextureAlbedoWorkspaceMaterialData(data);
}

TEST_F(EnlightenKitTest, MemoryGoesThroughTheInstalledAllocator)
{
    void* block = Geo::AlignedMalloc(100, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(allocator.live, 1);
    Geo::AlignedFree(block);
    Geo::AlignedFree(nullptr);
    EXPECT_EQ(Geo::AlignedMalloc(0, 16), nullptr);
    // 24 is not a power of two and is refused, although the size itself is fine; the line before
    // refuses a size of zero with a valid alignment.
    EXPECT_EQ(Geo::AlignedMalloc(16, 24), nullptr);
    Enlighten::PrecomputedVisibilityData* visibility = Enlighten::CreatePrecomputedVisibilityData(10);
    ASSERT_NE(visibility, nullptr);
    // The last of the ten bytes: the new block is zeroed to its end.
    EXPECT_EQ(static_cast<const uint8_t*>(visibility->data)[9], 0);
    Enlighten::DeletePrecomputedVisibilityData(visibility);
    EXPECT_EQ(visibility, nullptr);
    EXPECT_EQ(Enlighten::CreatePrecomputedVisibilityData(-1), nullptr);
}

// The material update writes the texels an instance owns, among owners that
// change texel by texel and come back in several runs, whether it finds them
// through the reader's instance index or by looking at every texel, and
// never past the w x h texels it is given.
TEST_F(EnlightenKitTest, MaterialUpdateWritesExactlyTheInstancesTexels)
{
    GIDataDescription description;
    description.albedoWidth = 8;
    description.albedoHeight = 4;
    const int texels = 32;
    std::string bytes = BuildGIDataFile(kGIDataAlbedoWorkspace, description);
    std::string first(reinterpret_cast<const char*>(description.systemGuid), 16);
    first[15] = 1;
    // The owner table is found by its content: texel 0's GUID is the system GUID with its last
    // byte set to 1. The first match counts, and the check below keeps a failed search from being
    // used as an offset.
    const size_t at = bytes.find(first);
    ASSERT_NE(at, std::string::npos);
    // Owner of texel t: 0 to 3 (instance GUIDs), 4 the invalid GUID.
    std::vector<int> owner(texels);
    Geo::GeoGuid guids[6];
    for (int i = 0; i < 4; ++i)
        guids[i] = {0x1000u + static_cast<uint64_t>(i), i == 2 ? ~uint64_t(0) : 7u};
    guids[4] = Geo::GeoGuid::Invalid;
    // Shares A with instance 0 and differs only in B, 8 against 7, so a lookup that compared A
    // alone would write instance 0's texels for it.
    guids[5] = {0x1000u, 8u}; // owns nothing
    for (int t = 0; t < texels; ++t)
    {
        // The first condition that holds decides: texel 10 goes to 0 although 10 % 7 is 3. Texels
        // 0 to 9 get 0 0 2 1 2 0 0 2 2 2, which gives short runs and returning owners.
        owner[t] = t % 5 < 2 ? 0 : t % 7 == 3 ? 1 : t < 12 ? 2 : t > 25 ? 4 : 3;
        // Each owner takes 16 bytes, A in the first eight and B in the last. Copied bytewise
        // because the table may start at any offset in the string.
        std::memcpy(&bytes[at + static_cast<size_t>(t) * 16], &guids[owner[t]].A, 8);
        std::memcpy(&bytes[at + static_cast<size_t>(t) * 16 + 8], &guids[owner[t]].B, 8);
    }
    // Made only after the owners are patched in, since the reader builds its instance index from
    // the bytes it reads.
    BytesStream stream(bytes);
    Enlighten::TextureAlbedoWorkspaceMaterialData* data = Enlighten::ReadTextureAlbedoWorkspaceMaterialData(stream, 1);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->instances, nullptr);
    // Kept so the loop can set the record's pointer to null, which forces the search over every
    // texel, and put it back afterwards.
    Enlighten::AlbedoInstanceTexels* index = data->instances;
    const Geo::v128 albedo = {0.5f, 1.0f, 0.0f, 1.0f}, emission = {1.0f, 0.25f, 2.0f, -1.0f}, unused;
    const struct
    {
        // Only the product counts: 5 x 3 covers texels 0 to 14 in storage order, not a rectangle
        // cut out of the 8 x 4 texture.
        int width, height;
        bool useIndex;
    } cases[] = {{8, 4, true}, {8, 4, false}, {5, 3, true}, {5, 3, false}, {1, 1, true}};
    for (const auto& c : cases)
    {
        data->instances = c.useIndex ? index : nullptr;
        // Asked after the index has been set or removed, so the size belongs to the record in the
        // state the update sees.
        std::vector<uint8_t> workspace(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data));
        ASSERT_FALSE(workspace.empty());
        // Instance 4 is the invalid GUID, which is matched like any other owner; instance 5 owns
        // nothing, and its update must still succeed and leave every texel alone.
        for (int instance = 0; instance < 6; ++instance)
        {
            // Filled with 9, a byte that neither expected colour contains, so an untouched texel
            // can be told from a written one. The buffers keep all 32 texels in the small cases
            // too, which makes writes past w x h visible.
            std::vector<uint8_t> albedoTexels(texels * 4, 9), emissionTexels(texels * 4, 9);
            ASSERT_TRUE(Enlighten::UpdateMaterialInAlbedoTextures(data, albedoTexels.data(), emissionTexels.data(), unused, c.width,
                                                                  c.height, guids[instance], Geo::GeoGuid::Invalid, Geo::GeoGuid::Invalid,
                                                                  albedo, emission, unused, unused, workspace.data()));
            for (int t = 0; t < texels; ++t)
            {
                const bool written = t < c.width * c.height && owner[t] == instance;
                // Channels are clamped to 0 to 1, scaled by 255 and rounded: 0.5 gives 127.5 and
                // becomes 128, 0.25 gives 63.75 and becomes 64, 2 ends at 255 and -1 at 0.
                const uint8_t wantAlbedo[4] = {128, 255, 0, 255}, wantEmission[4] = {255, 64, 255, 0}, kept[4] = {9, 9, 9, 9};
                EXPECT_EQ(0, std::memcmp(&albedoTexels[t * 4], written ? wantAlbedo : kept, 4))
                    << c.width << "x" << c.height << " index " << c.useIndex << " instance " << instance << " texel " << t;
                EXPECT_EQ(0, std::memcmp(&emissionTexels[t * 4], written ? wantEmission : kept, 4))
                    << c.width << "x" << c.height << " index " << c.useIndex << " instance " << instance << " texel " << t;
            }
        }
    }
    // The last case happens to leave the index in place already; this keeps the record whole for
    // the delete whatever the order of the cases.
    data->instances = index;
    Enlighten::DeleteTextureAlbedoWorkspaceMaterialData(data);
}

// Runs of one to thirteen texels, each followed by a texel of another
// instance: every run is written to its last texel and not one texel past
// it, also when the texture ends inside a run; the colour's bytes follow the
// clamping and rounding of each channel, NaN and infinities included.
TEST_F(EnlightenKitTest, MaterialUpdateWritesRunsOfEveryLengthToTheirEnd)
{
    GIDataDescription description;
    description.albedoWidth = 13;
    description.albedoHeight = 8;
    // The runs fill the texture exactly: lengths 1 to 13 add up to 91, and one gap texel after
    // each makes 104.
    const int texels = 13 * 8;
    std::string bytes = BuildGIDataFile(kGIDataAlbedoWorkspace, description);
    std::string first(reinterpret_cast<const char*>(description.systemGuid), 16);
    first[15] = 1;
    const size_t at = bytes.find(first);
    ASSERT_NE(at, std::string::npos);
    // The two owners differ only in B, so a run ends correctly only if both halves of the GUID are
    // compared.
    const Geo::GeoGuid runs = {0x2000u, 1u}, gaps = {0x2000u, 2u};
    std::vector<bool> inRun(texels, false);
    // t moves on by the old length plus the gap before length grows, and that order matters. Runs
    // start at 0, 2, 5, 9 and so on; the last covers 90 to 102 and leaves 103 as its gap.
    for (int length = 1, t = 0; length <= 13; t += length + 1, ++length)
        for (int i = 0; i < length; ++i)
            inRun[t + i] = true;
    for (int t = 0; t < texels; ++t)
    {
        const Geo::GeoGuid& owner = inRun[t] ? runs : gaps;
        std::memcpy(&bytes[at + static_cast<size_t>(t) * 16], &owner.A, 8);
        std::memcpy(&bytes[at + static_cast<size_t>(t) * 16 + 8], &owner.B, 8);
    }
    BytesStream stream(bytes);
    Enlighten::TextureAlbedoWorkspaceMaterialData* data = Enlighten::ReadTextureAlbedoWorkspaceMaterialData(stream, 1);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->instances, nullptr);
    // One workspace serves all the cases without being cleared, so an update must not depend on
    // what an earlier one left in it.
    std::vector<uint8_t> workspace(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // 61 texels end inside the run of ten at 54 to 63, so 54 to 60 are written and 61 to 63
        // kept; 11 texels cut the run of four at 9 after two. The width may exceed the record's
        // 13.
        int width, height;
        Geo::v128 albedo, emission;
        // The values sit close to rounding limits: 0.002 gives 0.51 and becomes 1, 0.00195 gives
        // 0.497 and becomes 0, 0.996 gives 253.98 and becomes 254. NaN and minus infinity become
        // 0, plus infinity 255.
        uint8_t wantAlbedo[4], wantEmission[4];
    } cases[] = {
        {13, 8, {0.5f, 0.25f, 0.002f, 0.00195f}, {nan, inf, -inf, -0.0f}, {128, 64, 1, 0}, {0, 255, 0, 0}},
        {61, 1, {1.0f, 0.999f, 0.996f, 2.0f}, {-1.0f, 0.1f, 0.9f, 1e-30f}, {255, 255, 254, 255}, {0, 26, 230, 0}},
        {1, 11, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0, 0, 0, 0}, {255, 255, 255, 255}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> albedoTexels(texels * 4, 9), emissionTexels(texels * 4, 9);
        const Geo::v128 unused;
        ASSERT_TRUE(Enlighten::UpdateMaterialInAlbedoTextures(data, albedoTexels.data(), emissionTexels.data(), unused, c.width, c.height,
                                                              runs, Geo::GeoGuid::Invalid, Geo::GeoGuid::Invalid, c.albedo, c.emission,
                                                              unused, unused, workspace.data()));
        const uint8_t kept[4] = {9, 9, 9, 9};
        // Walks the whole buffer and not just width x height, so the texels after a shortened
        // texture are checked to be still 9.
        for (int t = 0; t < texels; ++t)
        {
            const bool written = t < c.width * c.height && inRun[t];
            EXPECT_EQ(0, std::memcmp(&albedoTexels[t * 4], written ? c.wantAlbedo : kept, 4))
                << c.width << "x" << c.height << " texel " << t;
            EXPECT_EQ(0, std::memcmp(&emissionTexels[t * 4], written ? c.wantEmission : kept, 4))
                << c.width << "x" << c.height << " texel " << t;
        }
    }
    Enlighten::DeleteTextureAlbedoWorkspaceMaterialData(data);
}
