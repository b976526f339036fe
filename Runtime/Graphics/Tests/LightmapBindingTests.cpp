// The lightmap settings' binding records (built from the list, the black
// texture for missing references, rebuilt on every change but an append that
// adds nothing), the real-time records, retain and release, the probe
// queries through the settings, the GI scene mapping's lookups with their
// invalid records, and the global list of light probe groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Looks each class up before registering it, so every test can call this first, in whatever order
// the tests run and however many share one process.
void RegisterLightingClasses()
{
    if (Object::ClassIDToRTTI(CLASS_LightmapSettings) == nullptr)
        LightmapSettings::RegisterClass();
    if (Object::ClassIDToRTTI(CLASS_LightProbes) == nullptr)
        LightProbes::RegisterClass();
    if (Object::ClassIDToRTTI(CLASS_LightProbeGroup) == nullptr)
        LightProbeGroup::RegisterClass();
}

// Takes raw instance IDs rather than pointers, so a test can build entries that name nothing (0),
// an ID no object holds, or an object of the wrong class.
LightmapData Entry(int lightmap, int indirect)
{
    LightmapData entry;
    entry.m_Lightmap.SetInstanceID(lightmap);
    entry.m_IndirectLightmap.SetInstanceID(indirect);
    return entry;
}

// Generating the built-in textures is once per process: the binding checks
// run in a forked child.
std::string CheckBindingRecords()
{
    // Failures are collected as text because the parent process does the asserting; an empty text
    // means that every check passed.
    ChildReport report;
    TextureDeviceScope scope;
    InitializeBuiltinShaderParamNames();
    builtintex::GenerateBuiltinTextures();
    RegisterLightingClasses();
    // Kept as the reference value for missing textures. It has to be a valid ID, or a missing
    // reference inside the list could not be told from the null record past its end.
    const TextureID black = builtintex::GetBlackTextureID();
    report.Check(black.IsValid(), "no black texture");
    Texture2D* a = NewTexture<Texture2D>("A");
    Texture2D* b = NewTexture<Texture2D>("B");
    LightmapSettings* settings = ProduceObject<LightmapSettings>();
    const int idA = a->GetTextureID().m_ID, idB = b->GetTextureID().m_ID;

    // Entries: both set; no lightmap but an indirect one; a reference that
    // resolves to nothing; one that names an object of another class.
    LightmapSettings::Lightmaps list(kMemTempAlloc);
    list.assign({Entry(a->GetInstanceID(), b->GetInstanceID()), Entry(0, b->GetInstanceID()), Entry(987654, 0),
                 Entry(settings->GetInstanceID(), a->GetInstanceID())});
    settings->SetLightmaps(list);
    report.Equal(settings->GetLightmapIDCount(), 4, "records after SetLightmaps");
    // Row 3's lightmap names the settings object, which exists but is not a texture, so it reads
    // as black just like the unresolved 987654 in row 2. Row 4 is one past the four records and
    // must give zeros, not black: the black texture stands in for a missing reference, never for a
    // missing record.
    const int expected[5][2] = {{idA, idB}, {black.m_ID, idB}, {black.m_ID, black.m_ID}, {black.m_ID, idA}, {0, 0}};
    for (int i = 0; i < 5; ++i)
    {
        const LightmapIDData& ids = settings->GetLightmapIDs(i);
        report.Equal(ids.m_Lightmap.m_ID, expected[i][0], "lightmap of record " + std::to_string(i));
        report.Equal(ids.m_IndirectLightmap.m_ID, expected[i][1], "indirect of record " + std::to_string(i));
    }

    // A renderer's static index binds its record; past the count, the null record.
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Index 1 is the entry with only an indirect map, so black and idB get bound. Index 9 lies
    // past the four records, so both texture slots must drop to 0 instead of keeping what the pass
    // before it bound.
    for (int index : {1, 9})
    {
        LightmapIndices indices;
        indices.staticIndex = static_cast<UInt16>(index);
        SetupObjectLightmaps(*settings, indices);
        report.Equal(values.GetTexEnvParam(kShaderTexEnvLightmap).GetTextureID().m_ID, index == 1 ? black.m_ID : 0,
                     "bound lightmap of index " + std::to_string(index));
        report.Equal(values.GetTexEnvParam(kShaderTexEnvLightmapInd).GetTextureID().m_ID, index == 1 ? idB : 0,
                     "bound indirect of index " + std::to_string(index));
    }

    // Appending rebuilds; appending nothing past the limit does not.
    LightmapSettings::Lightmaps more(kMemTempAlloc);
    // The 4 records already there plus 250 make 254, exactly the limit, so this first append fits
    // whole and record 253 is the last one.
    more.resize_initialized(250, Entry(b->GetInstanceID(), 0));
    settings->AppendLightmaps(more);
    report.Equal(settings->GetLightmapIDCount(), 254, "records after appending to the limit");
    report.Equal(settings->GetLightmapIDs(253).m_Lightmap.m_ID, idB, "an appended record");
    // Written straight into the list, past the setters, so record 0 still holds idA while the list
    // already names b. That mismatch shows whether a later call rebuilds the records.
    settings->m_Lightmaps[0] = Entry(b->GetInstanceID(), b->GetInstanceID());
    {
        // The list is full, so this append adds nothing and must log exactly one error; the
        // capture is scoped to that single call.
        LogCapture log;
        settings->AppendLightmaps(more);
        report.Equal(log.Errors().size(), size_t(1), "the limit's message");
    }
    // Still idA: an append that adds nothing leaves the records stale. The explicit Rebuild that
    // follows is what picks up the direct edit and turns the record into idB.
    report.Equal(settings->GetLightmapIDs(0).m_Lightmap.m_ID, idA, "a record after an append of nothing");
    settings->Rebuild();
    report.Equal(settings->GetLightmapIDs(0).m_Lightmap.m_ID, idB, "a record after Rebuild");

    // Real-time records are copied; clearing empties both arrays.
    const RealtimeLightmapIDData records[2] = {{TextureID(5), TextureID(6), TextureID(7)}, {TextureID(8), TextureID(9), TextureID(10)}};
    // Two records are valid, at indices 0 and 1. Index 1 gives the third ID of the second record,
    // 10, and index 2 gives the null record with ID 0.
    settings->SetDynamicGILightmapTextures(records, 2);
    report.Equal(settings->GetRealtimeLightmapIDs(1).m_Normal.m_ID, 10, "a real-time record");
    report.Equal(settings->GetRealtimeLightmapIDs(2).m_Lightmap.m_ID, 0, "the real-time null record");
    settings->ClearLightmaps();
    report.Equal(settings->GetLightmapIDCount(), 0, "records after clearing");
    report.Equal(settings->GetRealtimeLightmapIDCount(), 0, "real-time records after clearing");
    report.Equal(GetTextureIDOrBlackFallback(nullptr).m_ID, black.m_ID, "the fallback of null");
    report.Equal(GetTextureIDOrBlackFallback(a).m_ID, idA, "the fallback of a texture");

    // Retain and release: releasing the last use destroys the texture.
    const int instanceA = a->GetInstanceID();
    LightmapData retained = Entry(instanceA, 0);
    // Two retains against one release leave one use, so the texture must survive the first release
    // and go with the second.
    RetainLightmaps(retained);
    RetainLightmaps(retained);
    ReleaseLightmaps(retained);
    report.Check(Object::IDToPointer(instanceA) != nullptr, "destroyed while still retained");
    ReleaseLightmaps(retained);
    report.Check(Object::IDToPointer(instanceA) == nullptr, "not destroyed at the last release");

    // The first texture is not destroyed here, since the last release above already did that.
    DestroySingleObject(settings);
    DestroySingleObject(b);
    return report.Text();
}

TEST(LightmapBinding, RecordsFollowTheListWithTheBlackTextureForMissingReferences)
{
    const ChildResult child = RunInChild([] { return CheckBindingRecords(); });
    // Checked apart from the report, so a child that crashes before it can return any text still
    // fails the test, with its signal shown.
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    EXPECT_EQ("", child.report);
}

TEST(LightmapBinding, ProbeQueriesGoThroughTheSettingsProbeAsset)
{
    RegisterLightingClasses();
    LightmapSettings* settings = ProduceObject<LightmapSettings>();
    LightProbes* probes = ProduceObject<LightProbes>();
    EXPECT_EQ(nullptr, settings->GetLightProbes());
    EXPECT_FALSE(settings->AreLightProbesBaked());
    EXPECT_FALSE(settings->HasLightProbeTetrahedra());
    SphericalHarmonicsL2 out;
    // Start values that differ from the expected results, so the query is shown to write both
    // outputs: without a probe asset the cell becomes -1 and the coefficient 0, rather than being
    // left as they were.
    out.sh[0] = 5.0f;
    int cell = 4;
    settings->GetInterpolatedLightProbe(Vector3f(0, 0, 0), cell, out);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(0.0f, out.sh[0]);

    // A reference to an object of another class resolves to nothing.
    settings->m_LightProbes.SetInstanceID(settings->GetInstanceID());
    EXPECT_EQ(nullptr, settings->GetLightProbes());

    settings->SetLightProbes(probes);
    EXPECT_EQ(probes, settings->GetLightProbes());
    // Having an asset is not enough: this one has no positions or coefficients yet, so it does not
    // count as baked.
    EXPECT_FALSE(settings->AreLightProbesBaked());
    LightProbes::LightProbeData data;
    data.m_Positions.assign({Vector3f(1, 2, 3)});
    probes->SetLightProbeData(data);
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    baked.sh[0] = 2.0f;
    // One coefficient set for the one position stored above. That makes the probes baked, yet
    // there are still no tetrahedra, so the two queries below must differ.
    probes->SetBakedCoefficients(&baked, 1);
    EXPECT_TRUE(settings->AreLightProbesBaked());
    EXPECT_FALSE(settings->HasLightProbeTetrahedra());
    {
        // The coefficient is expected back exactly as stored, 2, and that expectation is tied to
        // linear color space.
        ScopedColorSpace linear(kLinearColorSpace);
        EXPECT_TRUE(settings->GetNonInterpolatedLightProbe(0, out));
        EXPECT_EQ(2.0f, out.sh[0]);
    }

    // Passing null resets the stored reference to ID 0. It is done before the asset is destroyed,
    // so the settings are not left naming a dead object.
    settings->SetLightProbes(nullptr);
    EXPECT_EQ(0, settings->m_LightProbes.GetInstanceID());
    DestroySingleObject(probes);
    DestroySingleObject(settings);
}

// A mapping built by hand: renderer records, systems, atlases and chunks.
struct MappingBuilder
{
    EnlightenSceneMapping mapping;
    // Puts the value in the second half of the hash and leaves the rest at its default, so
    // distinct values give distinct hashes and H(0) equals a default Hash128.
    static Hash128 H(uint64_t value)
    {
        Hash128 hash;
        hash.hashData.u64[1] = value;
        return hash;
    }
    void Renderer(int instanceID, int systemId, uint64_t instanceHash)
    {
        EnlightenRendererInformation record;
        record.renderer.SetInstanceID(instanceID);
        record.systemId = systemId;
        record.instanceHash = H(instanceHash);
        // Powers of two and zero are exact in floating point, so the value can later be compared
        // for equality.
        record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.0f);
        mapping.m_Renderers.push_back(record);
    }
    void System(unsigned rendererIndex, unsigned rendererSize, int atlasIndex, uint64_t input, uint64_t radiosity)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = rendererIndex;
        system.rendererSize = rendererSize;
        system.atlasIndex = atlasIndex;
        system.inputSystemHash = H(input);
        system.radiositySystemHash = H(radiosity);
        mapping.m_Systems.push_back(system);
    }
    void Chunks(int first, int x, int y)
    {
        EnlightenTerrainChunksInformation chunk;
        chunk.firstSystemId = first;
        chunk.numChunksInX = x;
        chunk.numChunksInY = y;
        mapping.m_TerrainChunks.push_back(chunk);
    }
};

TEST(EnlightenSceneMappingLookups, RenderersSystemsAndHashes)
{
    MappingBuilder b;
    // Records 0..2 name 7, 3, 7; record 3 names a system past the list.
    b.Renderer(7, 1, 70);
    b.Renderer(3, 0, 30);
    b.Renderer(7, 0, 71);
    b.Renderer(9, 40, 90);
    b.System(0, 1, 0, 100, 200);
    // Atlas index 5 is out of range because only one atlas is added below, and the input hash 0 is
    // shared with the next system.
    b.System(1, 2, 5, 0, 201);
    b.System(2, 9, 0, 0, 202);             // a range past the records
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, which would pass a plain "end within 4 records" test;
    // the range must still be refused.
    b.System(0xFFFFFFFFu, 2, 0, 103, 203); // an index whose sum wraps in 32 bits
    b.mapping.m_SystemAtlases.resize(1);
    b.mapping.m_SystemAtlases[0].atlasSize = 512;
    b.mapping.BuildRemapTables();
    const EnlightenSceneMapping& m = b.mapping;

    EXPECT_EQ(&m.GetRenderers()[1], m.GetRendererInformation(3));
    // ID 7 occurs in records 0 and 2, and the first one wins. The hash lookups below depend on
    // this: record 0 leads to hash 70 and to system 1 with input hash 0, whereas record 2 would
    // give 71 and 100.
    EXPECT_EQ(&m.GetRenderers()[0], m.GetRendererInformation(7));
    EXPECT_EQ(nullptr, m.GetRendererInformation(8));
    EXPECT_EQ(MappingBuilder::H(70), m.GetInstanceHash(7));
    EXPECT_EQ(Hash128(), m.GetInstanceHash(8));
    EXPECT_EQ(MappingBuilder::H(0), m.GetInputSystemHash(7));
    EXPECT_EQ(MappingBuilder::H(100), m.GetInputSystemHash(3));
    // Renderer 9 is found, but it names system 40 of only 4, so the result is the zero hash, the
    // same as for an unknown renderer.
    EXPECT_EQ(Hash128(), m.GetInputSystemHash(9));
    EXPECT_EQ(Hash128(), m.GetRadiosityHashForRenderer(nullptr));

    // Systems -1 and 4 lie outside the list, while 2 and 3 exist but hold bad ranges; all four
    // must yield a null begin together with size 0, so that a loop over the range does nothing.
    // System 1 covers records 1 and 2.
    const struct
    {
        int system;
        const EnlightenRendererInformation* begin;
        int size;
    } ranges[] = {{-1, nullptr, 0}, {4, nullptr, 0}, {0, &m.GetRenderers()[0], 1}, {1, &m.GetRenderers()[1], 2},
                  {2, nullptr, 0},  {3, nullptr, 0}};
    for (const auto& r : ranges)
    {
        EXPECT_EQ(r.begin, m.GetRenderersBegin(r.system)) << r.system;
        EXPECT_EQ(r.size, m.GetRenderersSize(r.system)) << r.system;
    }
    EXPECT_EQ(&m.GetSystemAtlases()[0], m.GetSystemAtlas(&m.GetSystems()[0]));
    EXPECT_EQ(nullptr, m.GetSystemAtlas(&m.GetSystems()[1]));
    EXPECT_EQ(nullptr, m.GetSystemAtlas(nullptr));

    // Hash scans: the first match wins; the zero hash finds the first system holding it.
    EXPECT_EQ(1, m.GetSystemIdFromInputSystemHash(Hash128()));
    EXPECT_EQ(3, m.GetSystemIdFromInputSystemHash(MappingBuilder::H(103)));
    EXPECT_EQ(-1, m.GetSystemIdFromInputSystemHash(MappingBuilder::H(555)));
    EXPECT_EQ(&m.GetSystems()[0], m.GetEnlightenSystemForInputSystemHash(MappingBuilder::H(100)));
    EXPECT_EQ(&m.GetSystemAtlases()[0], m.GetSystemAtlasForInputSystemHash(MappingBuilder::H(100)));
    EXPECT_EQ(nullptr, m.GetSystemAtlasForInputSystemHash(MappingBuilder::H(555)));
    EXPECT_TRUE(m.RadiositySystemExists(MappingBuilder::H(202)));
    // 100 is an input hash of system 0, so finding it here would mean the wrong hash field is
    // being searched.
    EXPECT_FALSE(m.RadiositySystemExists(MappingBuilder::H(100)));
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    m.GetRadiositySystemHashes(hashes);
    // Stops the test on a wrong size, since element 3 is read next. The output has one hash per
    // system, in system order.
    ASSERT_EQ(4u, hashes.size());
    EXPECT_EQ(MappingBuilder::H(203), hashes[3]);

    // A renderer that is not statically batched keeps its record's scale-offset.
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.125f, 0.0f), EnlightenSceneMapping::GetDynamicLightmapSTInSystem(nullptr, m.GetRenderers()[0]));
}

TEST(EnlightenSceneMappingLookups, TerrainChunks)
{
    MappingBuilder b;
    // Terrain 50: the main chunk system 2 names record 0.
    b.Renderer(50, 2, 500);
    b.Renderer(60, 0, 600);
    b.Renderer(70, 0, 700);
    // System i gets input hash 1000 + i, so a hash in the checks below tells its system directly.
    // Only system 2 points at record 0 (terrain 50); the others point at record 1 (terrain 60),
    // and none at record 2.
    for (int i = 0; i < 12; ++i)
        b.System(i == 2 ? 0 : 1, 1, 0, 1000 + i, 0);
    // A record of width 0 first, then the real one; then one whose chunk
    // systems leave the list and one whose count overflows 32 bits.
    b.Chunks(2, 0, 2);
    // Covers systems 2 to 9, four across and two down. The next record would need systems 10 to 13
    // while the list ends at 11, and 65536 * 65536 is 2^32, which becomes 0 in 32 bits.
    b.Chunks(2, 4, 2);
    b.Chunks(10, 2, 2);
    b.Chunks(2, 65536, 65536);
    b.Chunks(40, 1, 1); // a main system past the list
    b.mapping.BuildRemapTables();
    const EnlightenSceneMapping& m = b.mapping;

    Vector4f st(-1, -1, -1, -1);
    // Hash 1007 is system 7, chunk 7 - 2 = 5 of the 4 by 2 grid: column 5 % 4 = 1, row 5 / 4 = 1.
    // The scale is (1/4, 1/2) and the offset (1 * 1/4, 1 * 1/2). Getting this far means the
    // width-0 record was passed over without a division by zero.
    EXPECT_TRUE(m.GetTerrainChunkUVST(st, 50, MappingBuilder::H(1007)));
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.25f, 0.5f), st);
    st = Vector4f(-1, -1, -1, -1);
    // System 11 would be chunk 9, past the 8 chunks of the grid. The oversized record, which also
    // starts at system 2, must not accept it.
    EXPECT_FALSE(m.GetTerrainChunkUVST(st, 50, MappingBuilder::H(1011)));
    EXPECT_FALSE(m.GetTerrainChunkUVST(st, 60, MappingBuilder::H(1002)));
    // Failed lookups leave the output as it was, so the caller's value survives both calls above.
    EXPECT_EQ(Vector4f(-1, -1, -1, -1), st);

    // The width-0 record is still the main chunk.
    int system = -1, x = -1, y = -1;
    // The size outputs are optional, hence the null for y. This lookup takes the first record
    // whose main system names the terrain, so the width is 0 and not 4, unlike the scale-offset
    // lookup, which skips that record.
    EXPECT_TRUE(m.GetTerrainMainChunkSystemId(system, 50, &x, nullptr));
    EXPECT_EQ(2, system);
    EXPECT_EQ(0, x);
    // Terrain 60's record is its main chunk though its chunk systems leave the list.
    EXPECT_TRUE(m.GetTerrainMainChunkSystemId(system, 60, &x, &y));
    EXPECT_EQ(10, system);
    // Renderer 70 has a record, but no chunk record's first system points at it, so it has no main
    // chunk.
    EXPECT_FALSE(m.GetTerrainMainChunkSystemId(system, 70, &x, &y));
    EXPECT_TRUE(m.GetTerrainNumChunks(x, y, MappingBuilder::H(1002)));
    EXPECT_EQ(0, x);
    EXPECT_EQ(2, y);
    // System 3 is a chunk inside the grid, not the first system of a record; only a main chunk's
    // hash gives the chunk counts.
    EXPECT_FALSE(m.GetTerrainNumChunks(x, y, MappingBuilder::H(1003)));

    EXPECT_EQ(MappingBuilder::H(500), m.GetTerrainInstanceHash(50));
    // No chunk record: the renderer's own instance hash.
    EXPECT_EQ(MappingBuilder::H(700), m.GetTerrainInstanceHash(70));
    EXPECT_EQ(Hash128(), m.GetTerrainInstanceHash(71));
}

TEST(LightmapBinding, SetEnlightenSceneMappingCopiesTheListsAndTheTable)
{
    RegisterLightingClasses();
    MappingBuilder b;
    b.Renderer(11, 0, 1);
    b.System(0, 1, 0, 5, 6);
    b.mapping.BuildRemapTables();
    LightmapSettings* settings = ProduceObject<LightmapSettings>();
    settings->SetEnlightenSceneMapping(b.mapping);
    // Emptying the source proves that the settings hold their own records. The lookup below goes
    // from renderer 11 to record 0, then to system 0 and its input hash 5, without the test
    // building the tables again on the settings' side.
    b.mapping.m_Renderers.clear();
    EXPECT_EQ(MappingBuilder::H(5), settings->GetEnlightenSceneMapping().GetInputSystemHash(11));
    DestroySingleObject(settings);
}

TEST(LightProbeGroups, EnabledGroupsAreListedLatestFirst)
{
    RegisterLightingClasses();
    LightProbeGroup* a = ProduceObject<LightProbeGroup>();
    LightProbeGroup* b = ProduceObject<LightProbeGroup>();
    LightProbeGroup* c = ProduceObject<LightProbeGroup>();
    // Walks the global list from front to back. The list is shared by the whole process, so the
    // exact comparisons below hold only if no other group is listed when the test starts.
    auto listed = []
    {
        std::vector<LightProbeGroup*> groups;
        for (auto& node : GetLightProbeGroups())
            groups.push_back(node.GetData());
        return groups;
    };
    EXPECT_FALSE(a->IsInList());
    a->AddToManager();
    b->AddToManager();
    c->AddToManager();
    EXPECT_EQ((std::vector<LightProbeGroup*>{c, b, a}), listed());
    b->RemoveFromManager();
    // The second removal finds the group already unlisted and must change nothing.
    b->RemoveFromManager();
    EXPECT_EQ((std::vector<LightProbeGroup*>{c, a}), listed());
    // This group is still listed, so adding it again moves it to the front instead of listing it
    // twice: {c, a} becomes {a, c}.
    a->AddToManager();
    EXPECT_EQ((std::vector<LightProbeGroup*>{a, c}), listed());
    // Destruction leaves the list.
    DestroySingleObject(a);
    EXPECT_EQ((std::vector<LightProbeGroup*>{c}), listed());
    // This group was removed earlier, so destroying it covers the unlisted case, while the other
    // two are destroyed while listed.
    DestroySingleObject(b);
    DestroySingleObject(c);
    EXPECT_TRUE(GetLightProbeGroups().empty());
}
} // namespace
