// Real-time GI and its debug overlay seen from the C# probes of GIProbes.cs,
// with and without the runtime GI manager and the overlay manager, over
// lightmap and render settings of the test's own. The mapped cases use real
// renderers and a real terrain that the probes make, and one system's baked
// data written by the GI data writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// Arguments are added by kind and not in the order of the call: objects first, then floats, then
// ints. The C# probe must declare its parameters in that order, as UpdateTerrain does with a
// terrain followed by four floats.
MonoObject* CallGIProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {},
                        std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "GIProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (float value : floats)
        invocation.Arguments().AddFloat(value);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

// The components the probes' factories made, destroyed with their game
// objects after each test.
std::vector<uint32_t> s_GIProbeObjects;

// A new object of a probe's factory ("NewRenderer", "NewTerrain") by name.
MonoObject* NewGIProbeObject(const char* factory, const char* name)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "GIProbes", factory);
    invocation.Arguments().AddString(name);
    MonoObject* made = invocation.InvokeChecked();
    // The collector does not look into this native vector, so the handle, not the returned
    // pointer, is what keeps the object alive until TearDown destroys it and frees the handle.
    s_GIProbeObjects.push_back(scripting_gchandle_new(made));
    return made;
}

std::string GIProbeText(const char* method)
{
    return MonoStringToCppChecked(CallGIProbe(method));
}

int NativeID(MonoObject* wrapper)
{
    // The instance ID ties a managed object to the native side: the mapping's records are made
    // from it, and the overlay's selection is compared with it.
    return Scripting::GetInstanceIDFromScriptingWrapper(wrapper);
}

Hash128 MakeGIHash(uint32_t a, uint32_t b)
{
    Hash128 hash;
    // The tests use a as the system's number and b as the kind of name: 1 for the input system and
    // 2 for its radiosity data. Keeping the kinds apart means that a lookup with the wrong one
    // finds nothing.
    hash.hashData.u32[0] = 0x51u;
    hash.hashData.u32[1] = a;
    hash.hashData.u32[2] = b;
    return hash;
}

// Each test runs over settings objects of its own, put into the manager slots for its duration.
// What was there before, and whether the two GI managers existed, is noted in SetUp and restored
// in TearDown.
class GIScripting : public ManagedRuntimeTest
{
protected:
    void SetUp() override
    {
        ManagedRuntimeTest::SetUp();
        // Returning here leaves m_Lightmaps null, which is how TearDown knows that nothing was
        // installed.
        if (IsSkipped())
            return;
        m_HadRuntime = EnlightenRuntimeManager::IsAvailable();
        m_HadOverlay = OverlayManager::IsAvailable();
        m_Lightmaps = Install<LightmapSettings>(ManagerContext::kLightmapSettings, CLASS_LightmapSettings);
        m_Render = Install<RenderSettings>(ManagerContext::kRenderSettings, CLASS_RenderSettings);
    }
    void TearDown() override
    {
        if (m_Lightmaps == nullptr)
            return;
        // The probes' objects go first, while the managers and settings they were used with are
        // still in place. The target is read from the handle before the handle is freed.
        for (uint32_t handle : s_GIProbeObjects)
        {
            CallGIProbe("DestroyWithGameObject", {scripting_gchandle_get_target(handle)});
            scripting_gchandle_free(handle);
        }
        s_GIProbeObjects.clear();
        // Restores only whether the manager exists. What a test changed inside a manager that was
        // there before stays, so the tests clear such state themselves.
        UseRuntime(m_HadRuntime);
        UseOverlay(m_HadOverlay);
        // Undone in reverse order, so that a slot installed twice would end with its oldest
        // object. The saved pointer goes back into the slot before the test's object is destroyed,
        // so the slot does not point at a dead object.
        for (auto it = m_Installed.rbegin(); it != m_Installed.rend(); ++it)
        {
            SetManagerPtrInContext(it->first, it->second.first);
            DestroySingleObject(it->second.second);
        }
    }

    // Puts a newly made manager, reset to its defaults, into the slot and remembers the pair of
    // old and new for TearDown. The saved pointer may be null and is put back as such.
    template <class T> T* Install(int slot, int classID)
    {
        Object* saved = GetManagerPtrFromContext(slot);
        T* made = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        made->Reset();
        SetManagerPtrInContext(slot, made);
        m_Installed.push_back({slot, {saved, made}});
        return made;
    }
    // Does nothing if the manager is already in the wanted state, so tests may ask for either
    // state without knowing what ran before.
    static void UseRuntime(bool on)
    {
        if (on && !EnlightenRuntimeManager::IsAvailable())
            EnlightenRuntimeManager::InitializeClass();
        else if (!on && EnlightenRuntimeManager::IsAvailable())
            EnlightenRuntimeManager::CleanupClass();
    }
    static void UseOverlay(bool on)
    {
        if (on && !OverlayManager::IsAvailable())
            OverlayManager::InitializeClass();
        else if (!on && OverlayManager::IsAvailable())
            OverlayManager::CleanupClass();
    }
    // Converts the hash in the same way as the other lookups here, to the two halves of a GUID,
    // since the schedule is keyed by that pair and not by the hash.
    static bool Scheduled(const Hash128& inputSystemHash)
    {
        const Geo::GeoGuid guid = Hash128ToGuid(inputSystemHash);
        return EnlightenRuntimeManager::Get()->m_ScheduledMaterialUpdates.count({guid.A, guid.B}) != 0;
    }

    // A renderer in system 0, and a terrain of 4 x 4 chunk systems after it;
    // each system named by MakeGIHash(system, 1).
    void MapRendererAndTerrain(MonoObject* renderer, MonoObject* terrain)
    {
        EnlightenSceneMapping mapping;
        EnlightenRendererInformation record;
        record.renderer = PPtr<Object>(NativeID(renderer));
        record.systemId = 0;
        record.instanceHash = m_InstanceHash;
        mapping.m_Renderers.push_back(record);
        EnlightenRendererInformation terrainRecord;
        terrainRecord.renderer = PPtr<Object>(NativeID(terrain));
        terrainRecord.systemId = 1;
        mapping.m_Renderers.push_back(terrainRecord);
        // One renderer system and 4 * 4 chunk systems make 17. System 0 covers record 0 and system
        // 1 covers the terrain's record 1; systems 2 to 16 have size 0, so the terrain has a
        // single record although it has sixteen systems.
        for (int system = 0; system < 17; ++system)
        {
            EnlightenSystemInformation info;
            info.rendererIndex = system == 0 ? 0 : 1;
            info.rendererSize = system <= 1 ? 1 : 0;
            info.inputSystemHash = MakeGIHash(system, 1);
            // System 0 uses the hash under which LoadSystemZero stores its data, so that its
            // textures can be found through the mapping.
            info.radiositySystemHash = system == 0 ? m_RadiosityHash : MakeGIHash(system, 2);
            mapping.m_Systems.push_back(info);
        }
        EnlightenTerrainChunksInformation chunks;
        // Chunk (x, y) is system 1 + y * 4 + x, so the last one, (3, 3), is system 16. The first
        // system and the chunk counts have to agree with the loop above.
        chunks.firstSystemId = 1;
        chunks.numChunksInX = 4;
        chunks.numChunksInY = 4;
        mapping.m_TerrainChunks.push_back(chunks);
        // The tables are derived from the lists, so they are built after the last entry is added
        // and before the mapping is handed over.
        mapping.BuildRemapTables();
        m_Lightmaps->SetEnlightenSceneMapping(mapping);
    }
    // System 0's baked data, its albedo texels' left half the renderer's.
    void LoadSystemZero()
    {
        // Needs the runtime manager, so UseRuntime(true) comes first. A failed ASSERT returns only
        // from this function, which is why each caller asks HasFatalFailure() afterwards.
        const std::string folder = MakeTempFolder(GetTestHome(), "gi-scripting");
        GIDataDescription description;
        // The files carry the same GUID as system 0's input hash in the mapping, all 16 bytes of
        // it, which is what joins the baked data to the mapped renderer.
        std::memcpy(description.systemGuid, MakeGIHash(0, 1).hashData.bytes, 16);
        ASSERT_TRUE(WriteGISystemFiles(folder, m_RadiosityHash.hashData.bytes, description));
        RadiosityDataManager& radiosity = EnlightenRuntimeManager::Get()->m_RadiosityData;
        ASSERT_TRUE(radiosity.AddRadiosityData(folder, m_RadiosityHash));
        ASSERT_TRUE(radiosity.AddAlbedoData(folder, m_RadiosityHash));
        // As the kit's system for it was added.
        const Geo::GeoGuid guid = Hash128ToGuid(MakeGIHash(0, 1));
        // Leads from the input system's GUID to the radiosity hash the data is stored under. The
        // files are loaded directly here, so the entry is made by hand.
        EnlightenRuntimeManager::Get()->m_GuidToHash[{guid.A, guid.B}] = m_RadiosityHash;
    }

    bool m_HadRuntime = false;
    bool m_HadOverlay = false;
    LightmapSettings* m_Lightmaps = nullptr;
    RenderSettings* m_Render = nullptr;
    std::vector<std::pair<int, std::pair<Object*, Object*>>> m_Installed;
    const Hash128 m_RadiosityHash = MakeGIHash(0, 2);
    // The writer's albedo workspace gives the left half of the texels the
    // system GUID with its last byte 1.
    const Hash128 m_InstanceHash = []
    {
        Hash128 hash = MakeGIHash(0, 1);
        hash.hashData.bytes[15] = 1;
        return hash;
    }();
};
} // namespace

TEST_F(GIScripting, WithoutTheirManagersEveryMemberDoesNothingAndAnswersFalseOrZero)
{
    // Both are switched off explicitly, since an earlier user of the process may have left either
    // of them running.
    UseRuntime(false);
    UseOverlay(false);
    EXPECT_EQ("materials null ok;materials gone ok;terrain null ok;terrain gone ok;emissive null ok;emissive gone ok;environment ok;"
              "sync False;sync False;reset ok;paused False False;type 0;skip ok",
              GIProbeText("EveryMember"));
    // Without the scene's lightmap settings the scales read 0 and a set is dropped.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    EXPECT_EQ("0 0", GIProbeText("SetAndReadScales"));
    // Put back at once and not left to TearDown, because the same probe runs again and now has to
    // find its two values stored.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Lightmaps);
    EXPECT_EQ("5 7", GIProbeText("SetAndReadScales"));
}

TEST_F(GIScripting, WithTheManagersNullOrDestroyedRenderersAndTerrainsRaiseButEmissionDoesNot)
{
    UseRuntime(true);
    UseOverlay(true);
    // The same probe as in the test without the managers, so the two texts can be compared entry
    // by entry: materials and terrain change from ok to an exception, while emission and
    // environment stay ok.
    EXPECT_EQ("materials null NullReferenceException;materials gone NullReferenceException;terrain null NullReferenceException;"
              "terrain gone NullReferenceException;emissive null ok;emissive gone ok;environment ok;"
              "sync True;sync False;reset ok;paused True True;type 1;skip ok",
              GIProbeText("EveryMember"));
}

TEST_F(GIScripting, TheScalesAreStoredUncheckedInTheScenesGISettings)
{
    // The GI settings are read whether or not real-time GI runs.
    UseRuntime(false);
    EXPECT_EQ("-1 0 1E+30 NaN -5 0.25", GIProbeText("Scales"));
    // Asked with isnan because NaN compares unequal even to itself. The 0.25 on the next line is
    // exact in binary, so plain equality holds there.
    EXPECT_TRUE(std::isnan(m_Lightmaps->GetGISettings().m_IndirectOutputScale));
    EXPECT_EQ(0.25f, m_Lightmaps->GetGISettings().m_TemporalCoherenceThreshold);
}

TEST_F(GIScripting, MappedRenderersAndTerrainChunksUnderTheRectangleAreScheduled)
{
    UseRuntime(true);
    MonoObject* renderer = NewGIProbeObject("NewRenderer", "mapped renderer");
    MonoObject* terrain = NewGIProbeObject("NewTerrain", "mapped terrain");
    MonoObject* stranger = NewGIProbeObject("NewTerrain", "unmapped terrain");
    MapRendererAndTerrain(renderer, terrain);
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();

    CallGIProbe("UpdateMaterials", {renderer});
    EXPECT_EQ(1u, manager.m_ScheduledMaterialUpdates.size());
    // A count of 1 and this name together show that only the renderer's own system was scheduled
    // and none of the terrain's sixteen.
    EXPECT_TRUE(Scheduled(MakeGIHash(0, 1)));

    // Chunk systems 1 + y * 4 + x; each case from an empty schedule.
    const struct
    {
        float x, y, w, h;
        // A rectangle from 0.3 to 0.6 covers 1.2 to 2.4 in chunks, so columns and rows 1 and 2:
        // systems 6, 7, 10 and 11. From 0.3 to 0.5 it ends on the border at 2.0, which does not
        // bring in the next chunk, and only 6 remains. Rows from 0.75 to 1 are row 3, systems 13
        // to 16. A start at 1.5 lies off the terrain and gives none.
        std::vector<int> systems;
    } cases[] = {
        {0.3f, 0.3f, 0.3f, 0.3f, {6, 7, 10, 11}},
        {0.3f, 0.3f, 0.2f, 0.2f, {6}},
        {0.0f, 0.75f, 1.0f, 0.25f, {13, 14, 15, 16}},
        {1.5f, 1.5f, 1.0f, 1.0f, {}},
    };
    for (const auto& c : cases)
    {
        manager.m_ScheduledMaterialUpdates.clear();
        CallGIProbe("UpdateTerrain", {terrain}, {c.x, c.y, c.w, c.h});
        // Equal sizes, together with each listed system being present, prove that the two sets are
        // the same and that no extra chunk was scheduled.
        EXPECT_EQ(c.systems.size(), manager.m_ScheduledMaterialUpdates.size()) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        for (int system : c.systems)
            EXPECT_TRUE(Scheduled(MakeGIHash(system, 1))) << system;
    }
    // A terrain the mapping does not know schedules nothing.
    manager.m_ScheduledMaterialUpdates.clear();
    // The rectangle covers the whole terrain, so an empty schedule can only come from the terrain
    // not being in the mapping.
    CallGIProbe("UpdateTerrain", {stranger}, {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(manager.m_ScheduledMaterialUpdates.empty());
    manager.m_ScheduledMaterialUpdates.clear();
}

TEST_F(GIScripting, SetEmissiveWritesTheMappedRenderersEmissionTexels)
{
    UseRuntime(true);
    MonoObject* renderer = NewGIProbeObject("NewRenderer", "glowing renderer");
    MonoObject* terrain = NewGIProbeObject("NewTerrain", "plain terrain");
    MapRendererAndTerrain(renderer, terrain);
    LoadSystemZero();
    if (HasFatalFailure())
        return;
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    CallGIProbe("SetEmissive", {renderer}, {1.0f, 0.5f, 0.0f});
    const SystemCoreData* data = manager.m_RadiosityData.GetSystemData(m_RadiosityHash);
    ASSERT_NE(nullptr, data);
    // The pointer is taken after SetEmissive, which is what fills this buffer.
    const uint8_t* emission = data->GetEmissiveTextureData();
    ASSERT_NE(nullptr, emission);
    // The writer's 4 x 2 albedo: the left half is the renderer's, in linear colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Four bytes to a texel and four texels to a row: texel (1, 1) starts at byte 20.
            const uint8_t* texel = emission + (y * 4 + x) * 4;
            EXPECT_EQ(x < 2 ? 255 : 0, texel[0]) << x << "," << y;
            // 0.5 is about 0.214 in linear colour, and 0.214 * 255 rounds to 55. The values 1 and
            // 0 are the same in both, so only this channel shows that the conversion took place.
            EXPECT_EQ(x < 2 ? 55 : 0, texel[1]) << x << "," << y;
            EXPECT_EQ(0, texel[2]) << x << "," << y;
        }
    const Geo::GeoGuid guid = Hash128ToGuid(MakeGIHash(0, 1));
    // The system is noted under its input GUID as changed, so that its new texels get picked up.
    EXPECT_EQ(1u, manager.m_UpdatedAlbedoSystems.count({guid.A, guid.B}));

    // Resetting the input textures frees the buffers the next update rebuilds.
    CallGIProbe("ResetInputTextures");
    // The system's data is still loaded after the reset and may be read through the same pointer;
    // only its texture buffer is gone.
    EXPECT_EQ(nullptr, static_cast<const SystemCoreData*>(data)->GetEmissiveTextureData());
    manager.m_UpdatedAlbedoSystems.clear();
}

TEST_F(GIScripting, UpdateEnvironmentRecomputesTheAmbientProbeAndSchedulesTheGIEnvironment)
{
    // The ambient probe has to be recomputed with and without the GI runtime; the environment hash
    // is checked only where the runtime exists.
    for (bool withRuntime : {false, true})
    {
        UseRuntime(withRuntime);
        // Trilight colours written behind the settings' back leave the
        // final probe stale until something recomputes it.
        m_Render->SetAmbientMode(RenderSettings::kAmbientTrilight);
        m_Render->SetAmbientIntensity(1.0f);
        m_Render->m_AmbientSkyColor = ColorRGBAf(0.8f, 0.2f, 0.1f, 1.0f);
        m_Render->m_AmbientEquatorColor = ColorRGBAf(0.1f, 0.6f, 0.2f, 1.0f);
        // The ground colour differs between the two rounds. With equal colours the second round
        // would start from a probe that is already right, and the check for a change would fail.
        m_Render->m_AmbientGroundColor = withRuntime ? ColorRGBAf(0.3f, 0.3f, 0.9f, 1.0f) : ColorRGBAf(0.0f, 0.1f, 0.4f, 1.0f);
        // Copied by value, as is the updated probe below: the getter hands out a reference to the
        // settings' own probe, which would change under the comparison.
        const SphericalHarmonicsL2 stale = m_Render->GetFinalAmbientProbe();
        if (withRuntime)
            EnlightenRuntimeManager::Get()->m_EnvironmentHash = MakeGIHash(9, 9);
        CallGIProbe("UpdateEnvironment");
        const SphericalHarmonicsL2 updated = m_Render->GetFinalAmbientProbe();
        // The probe the settings' own setter path gives for those colours.
        m_Render->SetAmbientGroundColor(m_Render->m_AmbientGroundColor);
        const SphericalHarmonicsL2& expected = m_Render->GetFinalAmbientProbe();
        bool changed = false;
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        {
            EXPECT_FLOAT_EQ(expected.sh[i], updated.sh[i]) << i << (withRuntime ? " with" : " without") << " the runtime";
            // One differing coefficient is enough. Without this check the comparison above would
            // also pass if the probe had never been stale.
            changed = changed || stale.sh[i] != updated.sh[i];
        }
        EXPECT_TRUE(changed) << (withRuntime ? "with" : "without") << " the runtime";
        if (withRuntime)
        {
            EXPECT_EQ(Hash128(), EnlightenRuntimeManager::Get()->m_EnvironmentHash);
        }
    }
}

TEST_F(GIScripting, PlayClearsThePauseAndStopEndsBoth)
{
    UseOverlay(true);
    // The flags are written directly because the overlay manager may have existed before this test
    // and kept an earlier state.
    OverlayManager::Get()->SetCycleMode(false);
    OverlayManager::Get()->m_PauseCycleMode = false;
    // Each step shows the cycle mode and then the pause flag. The first pause comes before any
    // play and is kept all the same, as False,True; the play after it clears it, giving
    // True,False.
    EXPECT_EQ("pause=False,True;play=True,False;pause=True,True;pause=True,True;stop=False,False;pause=False,True;play=True,False;"
              "play=True,False",
              GIProbeText("CycleSteps"));
    // The steps end with a play, so cycling would otherwise stay on for whatever uses the manager
    // next.
    CallGIProbe("Stop");
}

TEST_F(GIScripting, AnyTextureTypeIsStoredAndOneOutsideTheTableShowsNothing)
{
    UseRuntime(true);
    UseOverlay(true);
    MonoObject* renderer = NewGIProbeObject("NewRenderer", "shown renderer");
    MonoObject* terrain = NewGIProbeObject("NewTerrain", "shown terrain");
    MapRendererAndTerrain(renderer, terrain);
    LoadSystemZero();
    if (HasFatalFailure())
        return;
    OverlayManager& overlay = *OverlayManager::Get();
    CallGIProbe("Play");
    // A selection has to exist first; without one, the null textures below would prove nothing
    // about the type.
    ASSERT_EQ(NativeID(renderer), overlay.m_SelectedInstanceID);
    // Values on both sides of the table, up to the largest int. The setter keeps them as they are,
    // so it is the texture lookup that must turn them away, negative ones included.
    for (int type : {99, -4, 8, 0x7FFFFFFF})
    {
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "GIProbes", "SetTexType");
        invocation.Arguments().AddInt(type);
        // The probe returns a boxed int, read here through the address of its value.
        EXPECT_EQ(type, *static_cast<int*>(scripting_object_unbox(invocation.InvokeChecked())));
        EXPECT_EQ(type, static_cast<int>(overlay.m_TexType));
        EXPECT_EQ(nullptr, overlay.UpdateCachedTexture()) << type;
    }
    // The same selection shows its emission texture once it has one.
    CallGIProbe("SetEmissive", {renderer}, {1.0f, 0.5f, 0.0f});
    // Type 2 shows the emission texture, which exists only since the SetEmissive call above. That
    // it now appears shows that the nulls came from the type and not from the selection.
    CallGIProbe("SetTexType", {}, {}, {2});
    EXPECT_NE(nullptr, overlay.UpdateCachedTexture());
    overlay.ResetTextures();
    CallGIProbe("Stop");
}

TEST_F(GIScripting, AnOverlayTextureDestroyedWithTheWorldIsNotDestroyedAgain)
{
    UseRuntime(true);
    UseOverlay(true);
    MonoObject* renderer = NewGIProbeObject("NewRenderer", "overlaid renderer");
    MonoObject* terrain = NewGIProbeObject("NewTerrain", "overlaid terrain");
    MapRendererAndTerrain(renderer, terrain);
    LoadSystemZero();
    if (HasFatalFailure())
        return;
    OverlayManager& overlay = *OverlayManager::Get();
    CallGIProbe("Play");
    CallGIProbe("SetEmissive", {renderer}, {1.0f, 0.5f, 0.0f});
    CallGIProbe("SetTexType", {}, {}, {2});
    Texture2D* shown = overlay.UpdateCachedTexture();
    ASSERT_NE(nullptr, shown);
    // Every object goes when the world is cleaned up, the overlay's texture
    // too; the overlay then neither destroys it again nor shows it.
    DestroySingleObject(shown);
    // The cached texture is already destroyed at this point, so the reset has to forget it without
    // deleting it a second time.
    overlay.ResetTextures();
    EXPECT_EQ(nullptr, overlay.m_CachedTexture);
    // Gone while shown: the next draw builds a new one.
    Texture2D* again = overlay.UpdateCachedTexture();
    ASSERT_NE(nullptr, again);
    // Read before the texture is destroyed, because the pointer may not be followed afterwards.
    // Identifiers are compared and not addresses, since a new texture may be placed where the old
    // one was.
    const int againID = again->GetInstanceID();
    DestroySingleObject(again);
    Texture2D* rebuilt = overlay.UpdateCachedTexture();
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_NE(againID, rebuilt->GetInstanceID());
    // The lookup by identifier gives the live registered object, so this shows that the returned
    // pointer is a texture that really exists.
    EXPECT_EQ(rebuilt, Object::IDToPointer(rebuilt->GetInstanceID()));
    // Resetting the input textures also has to drop the overlay's cached texture, which the next
    // check confirms.
    CallGIProbe("ResetInputTextures");
    EXPECT_EQ(nullptr, overlay.m_CachedTexture);
    CallGIProbe("Stop");
}

TEST_F(GIScripting, NegativeSkipsStepBackThroughTheInstancesAndSystems)
{
    UseOverlay(true);
    MonoObject* renderer = NewGIProbeObject("NewRenderer", "first renderer");
    MonoObject* terrain = NewGIProbeObject("NewTerrain", "chunked terrain");
    MapRendererAndTerrain(renderer, terrain);
    OverlayManager& overlay = *OverlayManager::Get();
    overlay.SetCycleMode(false);
    CallGIProbe("Play");
    // Read separately from the overlay, so that its selection can be compared with the mapping's
    // own order of instances and system hashes.
    LightmapInstanceList instances;
    GetLightmapInstances(instances);
    // The renderer and the terrain, listed once for its chunks.
    ASSERT_EQ(2u, instances.size());
    EXPECT_EQ(NativeID(renderer), overlay.m_SelectedInstanceID);
    const struct
    {
        const char* method;
        int count;
        // Each step goes on from the one before. With two entries and a start at 0, -1 wraps round
        // to 1 and the next -1 returns to 0. From there -3 gives 1, where a plain C++ remainder
        // would be -1 and miss the list. One system back from 1 is 0, two systems back is a full
        // round, and a skip of 0 stays.
        int selected; // an index of the instance list
    } steps[] = {
        {"SkipInstances", -1, 1}, {"SkipInstances", -1, 0}, {"SkipInstances", -3, 1},
        {"SkipSystems", -1, 0},   {"SkipSystems", -2, 0},   {"SkipInstances", 0, 0},
    };
    for (const auto& step : steps)
    {
        CallGIProbe(step.method, {}, {}, {step.count});
        EXPECT_EQ(instances[step.selected].first->GetInstanceID(), overlay.m_SelectedInstanceID) << step.method << " " << step.count;
        // The system hash is checked along with the instance, since the two are selected together
        // and either skip has to move both.
        EXPECT_EQ(instances[step.selected].second, overlay.m_SelectedSystemHash) << step.method << " " << step.count;
    }
    // Play switched cycling on, and the manager may outlive the test if it was there before.
    overlay.SetCycleMode(false);
}
