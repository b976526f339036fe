// The lightmap settings: the list limit, the modes, the GI scene mapping's
// renderer table, the stored form in the current and older layouts, and a
// renderer's lightmap indices.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Gives each test its own LightmapSettings. GoogleTest builds a new fixture per test, so a mode,
// list or flag set in one test cannot reach the next.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration precedes ProduceObject below. SetUp runs before every test in the fixture,
        // hence the call through a once-only helper.
        RegisterEngineClassesOnce(
            []
            {
                RegisterObjectModelClasses();
                RegisterClass_LightmapSettings();
            });
        m_Settings = ProduceObject<LightmapSettings>();
    }
    // Pairs with SetUp. GoogleTest also runs it after a fatal assertion ended the test body, so
    // the object is destroyed then too.
    void TearDown() override { DestroySingleObject(m_Settings); }

    // Entries whose lightmap IDs count up from `first`.
    static LightmapSettings::Lightmaps Entries(int count, int first)
    {
        LightmapSettings::Lightmaps entries(kMemTempAlloc);
        for (int i = 0; i < count; ++i)
        {
            LightmapData entry;
            entry.m_Lightmap.SetInstanceID(first + i);
            // The indirect map gets the negated ID: Entries(3, 10) holds 10, 11, 12 and -10, -11,
            // -12. Had the two references been swapped somewhere, the sign would show it.
            entry.m_IndirectLightmap.SetInstanceID(-(first + i));
            entries.push_back(entry);
        }
        return entries;
    }

    // Null until SetUp has run, and destroyed by TearDown, so tests must not destroy it
    // themselves.
    LightmapSettings* m_Settings = nullptr;
};

// Table-driven: each row installs a starting list, appends a second one, then checks the count,
// the log and the first appended entry. SetLightmaps replaces the list for each row, so one object
// serves them all.
TEST_F(LightmapSettingsTest, AppendingStopsAt254Entries)
{
    // With 250 + 10 just 4 entries fit, giving 254 and a message. 254 + 0 asks for nothing and
    // stays silent. A list that is already too long, 260, is neither extended nor cut back to 254.
    const struct
    {
        int current, given, expectedCount;
        bool logged;
    } cases[] = {{0, 3, 3, false},    {250, 4, 254, false}, {250, 10, 254, true},
                 {254, 1, 254, true}, {254, 0, 254, false}, {260, 2, 260, true}};
    for (const auto& c : cases)
    {
        // SetLightmaps applies no limit.
        m_Settings->SetLightmaps(Entries(c.current, 1));
        // Starts after SetLightmaps, so the checks below see what AppendLightmaps logs and nothing
        // from the preparation.
        LogCapture log;
        // IDs from 1000 upwards cannot collide with the existing ones, which end at 260 at the
        // latest.
        m_Settings->AppendLightmaps(Entries(c.given, 1000));
        EXPECT_EQ(c.expectedCount, m_Settings->GetLightmapCount()) << c.current << " + " << c.given;
        if (c.logged)
        {
            // Fatal on purpose: the failure text below indexes Errors()[0], which must exist.
            ASSERT_EQ(1u, log.Errors().size());
            // For the row 260 + 2 this is 0, so the message has to report zero appended entries
            // rather than a negative number.
            const int appended = c.expectedCount - c.current;
            // The message names the requested count first and the number that fitted second: 10
            // and 4 for the row 250 + 10.
            EXPECT_EQ(1, log.Count(Format("Can't append %i lightmaps, since that would exceed the 254 lightmaps limit. Appending only %i "
                                          "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                                          c.given, appended)))
                << log.Errors()[0];
        }
        else
            EXPECT_TRUE(log.Errors().empty());
        // Index c.current exists just when something was appended. For 254 + 1 there is no entry
        // 254 to look at.
        if (c.expectedCount > c.current)
        {
            // Appended in order after the existing entries.
            EXPECT_EQ(1000, m_Settings->GetLightmaps()[c.current].m_Lightmap.GetInstanceID());
            EXPECT_EQ(-1000, m_Settings->GetLightmaps()[c.current].m_IndirectLightmap.GetInstanceID());
        }
    }
}

// The list passed in comes from the same object that is being changed, so the result must be as if
// it had been copied before the change. 100 + 100 stays below the limit of 254, which keeps
// truncation out of this test.
TEST_F(LightmapSettingsTest, AListAppendedToItselfIsCopiedFirst)
{
    m_Settings->SetLightmaps(Entries(100, 1));
    m_Settings->AppendLightmaps(m_Settings->GetLightmaps());
    ASSERT_EQ(200, m_Settings->GetLightmapCount());
    // The IDs run 1 to 100 twice: index 99 holds 100 and index 100 holds 1 again. Reading entries
    // from a list that is already growing would break this pattern.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(1 + i % 100, m_Settings->GetLightmaps()[i].m_Lightmap.GetInstanceID()) << i;
    // Assigning the list to itself must keep all 200 entries. Clearing the old list before reading
    // the argument would leave it empty.
    m_Settings->SetLightmaps(m_Settings->GetLightmaps());
    EXPECT_EQ(200, m_Settings->GetLightmapCount());
    m_Settings->ClearLightmaps();
    EXPECT_EQ(0, m_Settings->GetLightmapCount());
}

// The getters filter the stored fields by the current workflow; the fields themselves stay as they
// were set.
TEST_F(LightmapSettingsTest, TheLegacyModeOnlyCountsInTheLegacyWorkflow)
{
    // Set once, before the workflow switches. That the getter reports 2 again further down shows
    // the value was hidden under workflows 0 and 1, not overwritten.
    m_Settings->m_LightmapsModeLegacy = LightmapSettings::kDirectionalLightmapsMode;
    for (int workflow : {0, 1})
    {
        m_Settings->SetGIWorkflowMode(static_cast<LightmapSettings::GIWorkflowMode>(workflow));
        EXPECT_EQ(0, m_Settings->GetLightmapsModeLegacy());
    }
    m_Settings->SetGIWorkflowMode(LightmapSettings::kGIWorkflowLegacy);
    EXPECT_EQ(2, m_Settings->GetLightmapsModeLegacy());

    // The dual-lightmap getter needs more than its own flag. The workflow is legacy at this point,
    // yet the answer is false until the legacy mode is the dual one as well.
    m_Settings->m_UseDualLightmapsInForward = true;
    EXPECT_FALSE(m_Settings->GetUseDualLightmapsInForward());
    m_Settings->m_LightmapsModeLegacy = LightmapSettings::kDualLightmapsMode;
    EXPECT_TRUE(m_Settings->GetUseDualLightmapsInForward());
}

// Pins the values of a fresh object, then shows which of them Reset restores.
TEST_F(LightmapSettingsTest, DefaultsAndReset)
{
    EXPECT_EQ(1, m_Settings->GetGIWorkflowMode());
    EXPECT_EQ(1, m_Settings->m_LightmapsModeLegacy);
    EXPECT_EQ(1, m_Settings->m_LightmapsMode);
    EXPECT_EQ(25, m_Settings->m_RuntimeCPUUsage);
    EXPECT_TRUE(m_Settings->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_FLOAT_EQ(1.0f, m_Settings->GetGISettings().m_IndirectOutputScale);

    // Each field gets a value that differs from its default; otherwise the checks after Reset
    // would pass even if Reset did nothing.
    m_Settings->m_LightmapsMode = 2;
    m_Settings->m_RuntimeCPUUsage = 75;
    // The default is 1, so the 0 expected at the end tells an untouched field from one that was
    // reset.
    m_Settings->m_LightmapsModeLegacy = 0;
    m_Settings->GetGISettingsMutable().m_BounceScale = 4.0f;
    m_Settings->Reset();
    EXPECT_EQ(1, m_Settings->m_LightmapsMode);
    EXPECT_EQ(25, m_Settings->m_RuntimeCPUUsage);
    EXPECT_FLOAT_EQ(1.0f, m_Settings->GetGISettings().m_BounceScale);
    // Reset leaves the other fields alone.
    EXPECT_EQ(0, m_Settings->m_LightmapsModeLegacy);
}

// Fills one object, writes it in both byte orders and reads each form into a fresh object. The
// lookups by renderer ID are made on the objects read back, which is where the table has to exist.
TEST_F(LightmapSettingsTest, FieldsRoundTripAndTheRendererTableIsBuiltOnRead)
{
    // Differs from the default workflow of 1. The legacy getter used on the read object answers 2
    // just in this workflow, so that check covers the stored workflow too.
    m_Settings->SetGIWorkflowMode(LightmapSettings::kGIWorkflowLegacy);
    m_Settings->m_LightProbes.SetInstanceID(77);
    m_Settings->SetLightmaps(Entries(3, 10));
    m_Settings->m_LightmapsModeLegacy = 2;
    m_Settings->m_LightmapsMode = 0;
    m_Settings->m_UseDualLightmapsInForward = true;
    m_Settings->m_RuntimeCPUUsage = 60;
    GISettings& gi = m_Settings->GetGISettingsMutable();
    gi.m_AlbedoBoost = 2.5f;
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    // The records are pushed straight into the public lists, and no lookup is made on this source
    // object.
    EnlightenSceneMapping& mapping = m_Settings->m_EnlightenSceneMapping;
    // Two chunks of one terrain (ID 50) and a renderer (ID 20).
    for (int id : {50, 20, 50})
    {
        EnlightenRendererInformation renderer;
        renderer.renderer.SetInstanceID(id);
        // Taken before push_back, so it equals the record's own index: ID 50 gets 0, ID 20 gets 1
        // and the second 50 gets 2. The lookups below read it to tell which record was found.
        renderer.systemId = static_cast<int>(mapping.m_Renderers.size());
        renderer.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
        renderer.instanceHash.hashData.u64[0] = 100 + mapping.m_Renderers.size();
        mapping.m_Renderers.push_back(renderer);
    }
    // Just the second system is filled in, so a shifted or dropped element would show when index 1
    // is read back.
    mapping.m_Systems.resize(2);
    mapping.m_Systems[1].rendererSize = 2;
    mapping.m_Systems[1].radiositySystemHash.hashData.u64[1] = 9;
    mapping.m_SystemAtlases.resize(1);
    mapping.m_SystemAtlases[0].atlasSize = 256;
    mapping.m_TerrainChunks.resize(1);
    mapping.m_TerrainChunks[0].numChunksInX = 2;

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*m_Settings);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*m_Settings);
    for (int pass = 0; pass < 2; ++pass)
    {
        LightmapSettings* read = ProduceObject<LightmapSettings>();
        // The return value is the position where reading ended. Swapping bytes does not change the
        // length, so both passes compare it with bytes.size(); a field too many or too few would
        // move it.
        const size_t end = pass == 0 ? ReadObjectFromBytes(*read, bytes) : ReadObjectFromBytes<true>(*read, swapped);
        EXPECT_EQ(bytes.size(), end);
        EXPECT_EQ(2, read->GetLightmapsModeLegacy());
        EXPECT_EQ(0, read->m_LightmapsMode);
        // The flag itself survives, while the getter still answers false because the stored legacy
        // mode is 2 and not the dual one.
        EXPECT_TRUE(read->GetUseDualLightmapsInForward() == false && read->m_UseDualLightmapsInForward);
        EXPECT_EQ(60, read->m_RuntimeCPUUsage);
        EXPECT_EQ(77, read->m_LightProbes.GetInstanceID());
        ASSERT_EQ(3, read->GetLightmapCount());
        // Entries(3, 10) gave index 2 the ID 10 + 2 = 12, and -12 for its indirect map.
        EXPECT_EQ(12, read->GetLightmaps()[2].m_Lightmap.GetInstanceID());
        EXPECT_EQ(-12, read->GetLightmaps()[2].m_IndirectLightmap.GetInstanceID());
        EXPECT_FLOAT_EQ(2.5f, read->GetGISettings().m_AlbedoBoost);
        EXPECT_EQ(1u, read->GetGISettings().m_EnvironmentLightingMode);
        EXPECT_FALSE(read->GetGISettings().m_EnableBakedLightmaps);
        const EnlightenSceneMapping& loaded = read->GetEnlightenSceneMapping();
        // Fatal, because the element accesses that follow would otherwise run past a shorter list.
        ASSERT_EQ(3u, loaded.GetRenderers().size());
        EXPECT_FLOAT_EQ(0.25f, loaded.GetRenderers()[1].dynamicLightmapSTInSystem.z);
        EXPECT_EQ(9u, loaded.GetSystems()[1].radiositySystemHash.hashData.u64[1]);
        EXPECT_EQ(256, loaded.GetSystemAtlases()[0].atlasSize);
        EXPECT_EQ(2, loaded.GetTerrainChunks()[0].numChunksInX);
        // The lowest record naming an object wins.
        ASSERT_NE(nullptr, loaded.GetRendererInformation(50));
        EXPECT_EQ(0, loaded.GetRendererInformation(50)->systemId);
        EXPECT_EQ(1, loaded.GetRendererInformation(20)->systemId);
        // An ID that no record names yields null, so a caller has to test the result before using
        // it.
        EXPECT_EQ(nullptr, loaded.GetRendererInformation(21));
        DestroySingleObject(read);
    }
}

// Lightmap settings of version 2: the legacy mode under the current mode's
// name, and GI settings of version 1 with the dynamic-environment switch.
struct OldGISettings
{
    // The current default is 1, so a 3 in the read object must have come from the stored data.
    float m_BounceScale = 3.0f;
    bool m_DynamicEnv = false;
    // Not stored itself. It decides whether m_DynamicEnv is part of the layout at all.
    bool storeDynamicEnv = true;

    // Reports the name GISettings instead of the C++ name, so the written layout passes for the
    // current struct's data.
    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_BounceScale, "m_BounceScale");
        // Skipping the field removes it from the type tree and from the bytes alike, because both
        // are produced by running this method.
        if (storeDynamicEnv)
            transfer.Transfer(m_DynamicEnv, "m_DynamicEnv");
        transfer.Align();
    }
};

// Writes either layout 2 or layout 3, chosen by `version`. The same Transfer feeds GenerateTree
// and WriteToBytes, so tree and bytes agree as long as no member changes between the two calls.
struct OldLightmapSettings
{
    int version = 2;
    LightmapSettings::Lightmaps m_Lightmaps{kMemTempAlloc};
    // In layout 2 this field carries the legacy mode; in layout 3 it carries the current one.
    SInt32 m_LightmapsMode = 2;
    OldGISettings m_GISettings;

    static const char* GetTypeString() { return "LightmapSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
        // Layout 3 stores the legacy mode separately, ahead of the current mode. It is written as
        // 0, which is not the default of 1, so the read value can be traced to the data.
        if (version >= 3)
        {
            SInt32 legacy = 0;
            transfer.Transfer(legacy, "m_LightmapsModeLegacy");
        }
        transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
        transfer.Transfer(m_GISettings, "m_GISettings");
    }
};

// Each row writes an old layout and reads it with its type tree into a current object, then checks
// how modes and switch were converted.
TEST_F(LightmapSettingsTest, OlderLayoutsMapTheirModesAndEnvironmentSwitch)
{
    const struct
    {
        int version;
        bool storeDynamicEnv, dynamicEnv;
        int legacy, mode;
        // Runs opposite to the switch: a stored false gives 1, while a stored true or no stored
        // switch gives 0.
        unsigned environment;
    } cases[] = {
        {2, true, false, 2, 1, 1}, // the stored mode is the legacy one; the current mode becomes 1
        {2, true, true, 2, 1, 0},
        {2, false, false, 2, 1, 0}, // no switch stored: mode 0
        {3, true, false, 0, 1, 1},  // version 3 has both modes; the current one still becomes 1
    };
    for (const auto& c : cases)
    {
        OldLightmapSettings old;
        old.version = c.version;
        old.m_Lightmaps = Entries(2, 5);
        // The layout switches have to be set before GenerateTree and WriteToBytes, since both look
        // at them.
        old.m_GISettings.storeDynamicEnv = c.storeDynamicEnv;
        old.m_GISettings.m_DynamicEnv = c.dynamicEnv;
        TypeTree tree;
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);

        LightmapSettings* read = ProduceObject<LightmapSettings>();
        // The presets 2 and 7 appear in no row as an expected result, so a conversion that merely
        // left these fields alone would fail.
        read->m_LightmapsMode = 2;
        read->GetGISettingsMutable().m_EnvironmentLightingMode = 7;
        SafeReadObjectFromBytes(*read, tree, bytes);
        // Reads the field directly. The getter would return 0 here, because the workflow stays at
        // 1.
        EXPECT_EQ(c.legacy, read->m_LightmapsModeLegacy) << c.version;
        EXPECT_EQ(c.mode, read->m_LightmapsMode) << c.version;
        EXPECT_EQ(c.environment, read->GetGISettings().m_EnvironmentLightingMode) << c.version << c.storeDynamicEnv << c.dynamicEnv;
        EXPECT_FLOAT_EQ(3.0f, read->GetGISettings().m_BounceScale);
        // Fields the data lacks keep their defaults.
        EXPECT_EQ(25, read->m_RuntimeCPUUsage);
        EXPECT_EQ(1, read->GetGIWorkflowMode());
        EXPECT_EQ(2, read->GetLightmapCount());
        DestroySingleObject(read);
    }
}

TEST_F(LightmapSettingsTest, TheSceneManagerIsReachedThroughItsSlot)
{
    // Relies on the slot being empty at the start, which is why the test empties it again at its
    // end.
    EXPECT_EQ(nullptr, GetLightmapSettingsPtr());
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings);
    EXPECT_EQ(m_Settings, GetLightmapSettingsPtr());
    EXPECT_EQ(m_Settings, &GetLightmapSettings());
    EXPECT_TRUE(m_Settings->IsDerivedFrom(CLASS_LevelGameManager));
    // Has to happen before TearDown destroys the object; the slot would otherwise keep pointing at
    // it.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}

// A minimal concrete renderer that draws nothing and has no materials. The tests below need just
// the lightmap index methods inherited from BaseRenderer.
class PlainRenderer : public BaseRenderer
{
public:
    PlainRenderer() : BaseRenderer(kRendererUnknown) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// The indices as a renderer stores them.
struct StoredIndices
{
    PlainRenderer renderer;
    static const char* GetTypeString() { return "Renderer"; }
    // Forwards to the renderer's own transfer method, so the names and types checked are the ones
    // the renderer really writes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { renderer.TransferLightmapIndices(transfer); }
};

TEST(RendererLightmapIndex, IndicesAreStoredUnderTheirNames)
{
    StoredIndices stored;
    // The dynamic index is left unset on purpose, so the round trip covers a real index and the
    // "none" value together.
    stored.renderer.SetLightmapIndexIntNoDirty(7, kStaticLightmap);
    TypeTree tree;
    GenerateTree(stored, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    EXPECT_NE(std::string::npos, text.find("m_LightmapIndex Type:UInt16")) << text;
    EXPECT_NE(std::string::npos, text.find("m_LightmapIndexDynamic Type:UInt16")) << text;
    const dynamic_array<UInt8> bytes = WriteToBytes(stored);
    // Two 16-bit values with no padding: 2 + 2 = 4 bytes.
    EXPECT_EQ(4u, bytes.size());

    StoredIndices read;
    EXPECT_EQ(bytes.size(), SafeReadFromBytes(read, tree, bytes));
    EXPECT_EQ(7, read.renderer.GetLightmapIndexInt(kStaticLightmap));
    EXPECT_EQ(-1, read.renderer.GetLightmapIndexInt(kDynamicLightmap));
}

// Checks the range of the index and that the static and dynamic indices do not affect each other.
TEST(RendererLightmapIndex, NoneReadsAsMinusOneAndOutOfRangeIsRefused)
{
    PlainRenderer renderer;
    EXPECT_EQ(-1, renderer.GetLightmapIndexInt(kStaticLightmap));
    EXPECT_EQ(-1, renderer.GetLightmapIndexInt(kDynamicLightmap));
    // 0xFFFE (65534) is the largest usable index. 0xFFFF and -1 both mean "none" and are accepted
    // silently. Cut to 16 bits, 70000 would become 4464 and -2 would become 65534, both plausible
    // indices, so these are refused with a message and leave "none".
    const struct
    {
        int index, expected;
        bool logged;
    } cases[] = {{3, 3, false}, {0xFFFE, 0xFFFE, false}, {0xFFFF, -1, false}, {-1, -1, false}, {70000, -1, true}, {-2, -1, true}};
    for (const auto& c : cases)
    {
        // Set again for each row and checked after the static index changed, so a write to the
        // wrong slot is noticed.
        renderer.SetLightmapIndexIntNoDirty(4, kDynamicLightmap);
        LogCapture log;
        renderer.SetLightmapIndexIntNoDirty(c.index, kStaticLightmap);
        EXPECT_EQ(c.expected, renderer.GetLightmapIndexInt(kStaticLightmap)) << c.index;
        EXPECT_EQ(4, renderer.GetLightmapIndexInt(kDynamicLightmap));
        EXPECT_EQ(c.logged ? 1 : 0, log.Count("Lightmap index must be less than 65535")) << c.index;
    }
}
} // namespace
