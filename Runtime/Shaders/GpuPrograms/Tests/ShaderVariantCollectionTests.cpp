// Shader variant collections: the list operations and their edge cases, the
// stored form (read back in a run that numbers the keywords differently),
// the warm-up of a collection and of every loaded shader counted on a
// recording device, and a warm-up on the OpenGL device that leaves the
// cleared target as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// A recording device whose dynamic buffer hands out real chunks, so that
// warm-up draws reach DrawBuffers; optionally invalid once a frame begins.
class WarmupTestDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
    bool IsValidState() override
    {
        // The base call is made for its record, since the call list must contain "IsValidState";
        // its answer is dropped and the flag decides.
        RecordingGfxDevice::IsValidState();
        return !invalid;
    }
    bool invalid = false;
};

// A program with two variants (one for the keyword) in a forward-base pass
// named "MAIN", and a fixed-function shadow-caster pass.
const char* const kWarmShader = R"(Shader "Test/Warm" {
SubShader { Pass { Name "MAIN" Tags { "LIGHTMODE"="ForwardBase" }
  Program "vp" {
    SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (1.0, 0.0, 0.0, 1.0); }
#endif
" }
    SubProgram "opengl " { Keywords { "SVC_WARM_ON" } Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0, 1.0, 0.0, 1.0); }
#endif
" }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
Pass { Tags { "LIGHTMODE"="ShadowCaster" } Color (1, 1, 1, 1) } }
})";

// Gives each test its own recording device, script mapper and empty collection. Objects are made
// against the device set in SetUp, so TearDown destroys them first and the device last.
class CollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShaderTestClassesOnce();
        Kromel::InitKromel();
        // Created once and kept for later tests; TearDown empties the manager but does not destroy
        // it, hence the null check.
        if (GetMeshVertexFormatManagerPtr() == nullptr)
            CreateMeshVertexFormatManager();
        // The device must be set before the collection and the shaders are made, and it stays set
        // until they are gone.
        m_Device.reset(new WarmupTestDevice());
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        Shader::SetBuiltinShadersForTesting(nullptr, nullptr);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        m_Collection = CreateShaderVariantCollection();
        // First in the list, so the reverse loop in TearDown destroys it after the shaders its
        // entries refer to.
        m_Made.push_back(m_Collection);
    }
    void TearDown() override
    {
        // Newest first: a shader that borrows a pass through UsePass goes before the shader it
        // borrows from, which has to be made earlier.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        // Cleared before the mapper is destroyed, so that the context does not hold a dangling
        // pointer in between.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        // The limit is a global that outlives the fixture. The largest signed 32-bit value
        // excludes no sub-shader, so a limit lowered by one test cannot change the draw counts of
        // the next.
        Kromel::g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
        GetMeshVertexFormatManager().ReleaseAll();
        // The dynamic buffer was built with a reference to this device, so it is deleted while the
        // device still exists and is still the current one.
        m_Device->DeleteDynamicVBO();
        // Both global pointers are cleared before the reset below frees the object they point to.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Makes a shader from source text and lists it with the mapper. The fixture owns the result
    // through m_Made, so a test must not destroy it itself.
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(shader);
        shader->SetScript(text);
        // Comes after SetScript, so the mapper is handed a shader that already has its parsed
        // content.
        m_Mapper->AddShader(*shader);
        return shader;
    }
    // Has a side effect: names not seen before are registered, and so numbered, in the order
    // given. The resulting set itself does not depend on that order.
    static ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
    {
        std::vector<std::string> texts(names.begin(), names.end());
        return KeywordNamesToMask(texts);
    }
    // Counts since the last ClearCalls, not since the last warm-up; a test that does not clear in
    // between sees the running total.
    int Draws() const { return m_Device->CountCalls("DrawBuffers"); }

    std::unique_ptr<WarmupTestDevice> m_Device;
    ScriptMapper* m_Mapper = nullptr;
    ShaderVariantCollection* m_Collection = nullptr;
    // The objects TearDown destroys, in order of creation. Whatever a test produces itself must be
    // pushed here too.
    std::vector<Object*> m_Made;
};

// The stored form as a writer in another run lays it out: keyword names in
// the order given, whatever this run's numbers are.
struct StoredVariant
{
    // Several names share one string, separated by a space, as in "SVC_ORDER_A SVC_ORDER_C". Names
    // are stored rather than numbers because numbers differ from run to run.
    std::string keywords;
    SInt32 passType = 0;
    static const char* GetTypeString() { return "VariantInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keywords, "keywords");
        // The string can have any length, so the stream is padded before the integer. Leaving this
        // out would shift the fields that follow against the engine's layout.
        transfer.Align();
        transfer.Transfer(passType, "passType");
    }
};
struct StoredShaderInfo
{
    // A vector where the engine has a set: it keeps the order the test gives, while the set would
    // sort by this run's keyword numbers.
    std::vector<StoredVariant> variants;
    static const char* GetTypeString() { return "ShaderInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(variants, "variants"); }
};
struct StoredCollection
{
    std::string name;
    // Pairs in a vector take the place of the engine's map; the byte comparison at the end of the
    // stored-form test checks that both are written alike.
    std::vector<std::pair<PPtr<Shader>, StoredShaderInfo>> shaders;
    static const char* GetTypeString() { return "ShaderVariantCollection"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(shaders, "m_Shaders");
    }
};
} // namespace

TEST_F(CollectionTest, AddRemoveAndContainsFollowTheirEdgeCases)
{
    Shader* shader = MakeShader(kWarmShader);
    const ShaderKeywordSet on = Keywords({"SVC_WARM_ON"});
    EXPECT_TRUE(m_Collection->AddVariant(shader, 4, on));
    // A duplicate is refused with false and leaves the count at 1.
    EXPECT_FALSE(m_Collection->AddVariant(shader, 4, on));
    EXPECT_EQ(1, m_Collection->GetVariantCount());
    struct Refused
    {
        Shader* shader;
        // 12 and -1 lie just outside the range 0..11 and 0x7FFFFFFF is the largest int. The null
        // shader comes with the valid type 4, so the pointer alone must cause that refusal.
        int passType;
    } const refused[] = {{shader, 12}, {shader, -1}, {nullptr, 4}, {shader, 0x7FFFFFFF}};
    for (const Refused& r : refused)
    {
        EXPECT_FALSE(m_Collection->AddVariant(r.shader, r.passType, ShaderKeywordSet())) << r.passType;
        EXPECT_FALSE(m_Collection->ContainsVariant(r.shader, r.passType, on)) << r.passType;
        EXPECT_FALSE(m_Collection->RemoveVariant(r.shader, r.passType, on)) << r.passType;
    }
    EXPECT_EQ(1, m_Collection->GetVariantCount());
    // Still one entry: a refused call must not leave an empty entry behind, for a null shader
    // either.
    EXPECT_EQ(1u, m_Collection->GetShaders().size());

    EXPECT_TRUE(m_Collection->ContainsVariant(shader, 4, on));
    // Each of these lookups differs from the stored variant in one part of the key, first the pass
    // type, then the keywords.
    EXPECT_FALSE(m_Collection->ContainsVariant(shader, 5, on));
    EXPECT_FALSE(m_Collection->ContainsVariant(shader, 4, ShaderKeywordSet()));
    EXPECT_FALSE(m_Collection->RemoveVariant(shader, 4, ShaderKeywordSet()));
    // Removing the last variant keeps the shader's (empty) entry.
    EXPECT_TRUE(m_Collection->RemoveVariant(shader, 4, on));
    EXPECT_FALSE(m_Collection->RemoveVariant(shader, 4, on));
    EXPECT_EQ(0, m_Collection->GetVariantCount());
    ASSERT_EQ(1u, m_Collection->GetShaders().size());
    EXPECT_TRUE(m_Collection->GetShaders().begin()->second.variants.empty());
    // The shader's emptied entry takes a variant again. ClearVariants then drops the entry itself,
    // unlike RemoveVariant, which leaves it.
    m_Collection->AddVariant(shader, 0, on);
    m_Collection->ClearVariants();
    EXPECT_TRUE(m_Collection->GetShaders().empty());
}

TEST_F(CollectionTest, KeywordNamesAreTrimmedAndEmptyNamesIgnored)
{
    struct Case
    {
        // Converted and compared with the set made from the names below. An untrimmed name would
        // register as a keyword of its own, with another number, and the sets would differ.
        std::vector<std::string> names;
        std::vector<std::string> same;
    } const cases[] = {
        {{" SVC_TRIM_A\t"}, {"SVC_TRIM_A"}},
        {{"\t SVC_TRIM_A", "SVC_TRIM_B  "}, {"SVC_TRIM_B", "SVC_TRIM_A"}},
        {{"", " ", "\t\t"}, {}},
        {{}, {}},
    };
    // The last case has no first name, so the failure message must check for that before indexing.
    for (const Case& c : cases)
        EXPECT_TRUE(KeywordNamesToMask(c.names) == KeywordNamesToMask(c.same)) << (c.names.empty() ? "" : c.names[0]);
    EXPECT_EQ(0, KeywordNamesToMask({"", " \t "}).Count());
    EXPECT_EQ(0, ScriptingKeywordNamesToMask(nullptr).Count());
}

TEST_F(CollectionTest, NamesPastTheRegistrysLimitMapToTheLastIndexWithItsMessage)
{
    std::vector<std::string> many;
    // The upper bound is inclusive, which gives one name more than there is room for. With 100
    // keywords registered and a limit of 128, i runs from 100 to 128: 29 names for 28 free places.
    for (int i = keywords::GetKeywordCount(); i <= ShaderKeywordSet::kMaxKeywords; ++i)
        many.push_back("SVC_FILL_" + std::to_string(i));
    LogCapture log;
    const ShaderKeywordSet set = KeywordNamesToMask(many);
    EXPECT_TRUE(set.IsEnabled(127));
    EXPECT_EQ(ShaderKeywordSet::kMaxKeywords, keywords::GetKeywordCount());
    EXPECT_FALSE(log.Errors().empty());
    // A later name gets index 127 as well, so once the registry is full different names share one
    // bit.
    EXPECT_TRUE(KeywordNamesToMask({"SVC_ONE_MORE_PAST_THE_END"}).IsEnabled(127));
    // A new registry for the tests after this one.
    keywords::Cleanup();
    // Sets built before this point hold numbers of the old registry. The fixture's collection is
    // still empty here, so it carries none of them over.
    keywords::Initialize();
}

TEST_F(CollectionTest, WarmupDrawsOncePerChangeAndOnlyForMatchingNormalPasses)
{
    Shader* shader = MakeShader(kWarmShader);
    const ShaderKeywordSet on = Keywords({"SVC_WARM_ON"});
    m_Collection->AddVariant(shader, 4, on);
    m_Collection->AddVariant(shader, 4, ShaderKeywordSet());
    m_Collection->AddVariant(shader, 8, ShaderKeywordSet());
    // No pass of these light modes.
    m_Collection->AddVariant(shader, 5, ShaderKeywordSet());
    m_Collection->AddVariant(shader, 10, on);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    // A keyword that no listed variant uses, placed in the shared context so that a warm-up which
    // fails to put the context back is noticed.
    context.keywords = Keywords({"SVC_GLOBAL_KW"});
    const ShaderKeywordSet global = context.keywords;
    // A copy, not a reference, so that the bytewise comparison below sees any change the warm-up
    // leaves in the device's projection.
    const Matrix4x4f projection = m_Device->GetProjectionMatrix();

    m_Device->ClearCalls();
    m_Collection->WarmupShaders();
    // Type 4 with the keyword, type 4 without it and type 8 draw once each; the entries for types
    // 5 and 10 match no pass and are skipped without an error.
    EXPECT_EQ(3, Draws());
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    // Called outside a frame, the warm-up opens one of its own and closes it again.
    EXPECT_EQ(1, m_Device->CountCalls("BeginFrame"));
    EXPECT_EQ(1, m_Device->CountCalls("EndFrame"));
    EXPECT_FALSE(m_Device->IsInsideFrame());
    EXPECT_TRUE(context.keywords == global);
    EXPECT_EQ(0, memcmp(&projection, &m_Device->GetProjectionMatrix(), sizeof(projection)));

    m_Collection->WarmupShaders();
    // The calls were not cleared, so an unchanged total of 3 means that the second warm-up drew
    // nothing.
    EXPECT_EQ(3, Draws());
    // A new variant makes the collection due again, and the next warm-up goes through the whole
    // list, not just the addition.
    m_Collection->AddVariant(shader, 0, ShaderKeywordSet());
    // Inside a frame already: none begun or ended.
    m_Device->BeginFrame();
    m_Device->ClearCalls();
    m_Collection->WarmupShaders();
    EXPECT_EQ(3, Draws()) << "pass type 0 has no pass of its own";
    EXPECT_EQ(0, m_Device->CountCalls("EndFrame"));
    m_Device->EndFrame();
    EXPECT_TRUE(context.keywords == global);
    // The shared context outlives this test, so its keywords are emptied for the next one.
    context.keywords.Reset();
}

TEST_F(CollectionTest, WarmupSkipsPassesAboveTheMaximumLODAndFirstGrabPasses)
{
    // Grab passes are kept only where render textures work.
    const bool renderToTexture = gGraphicsCaps.hasRenderToTexture;
    gGraphicsCaps.hasRenderToTexture = true;
    Shader* lod = MakeShader(R"(Shader "Test/Warm LOD" {
SubShader { LOD 500 Pass { Tags { "LIGHTMODE"="Vertex" } Color (1, 0, 0, 1) } }
SubShader { LOD 100 Pass { Tags { "LIGHTMODE"="ForwardAdd" } Color (0, 1, 0, 1) } }
})");
    // Both sub-shaders have a pass of the same light mode, the grab pass first. The first match
    // decides, so the normal pass behind it is not drawn either.
    Shader* grab = MakeShader(R"(Shader "Test/Warm Grab" {
SubShader { GrabPass { Tags { "LIGHTMODE"="ShadowCaster" } } }
SubShader { Pass { Tags { "LIGHTMODE"="ShadowCaster" } Color (0, 0, 1, 1) } }
})");
    ASSERT_NE(nullptr, grab->GetShader());
    // Had the grab sub-shader been dropped on loading, the normal pass would be the first match
    // and the draw counts below would be one too high.
    ASSERT_EQ(2, grab->GetShader()->GetSubShaderCount());
    m_Collection->AddVariant(lod, 1, ShaderKeywordSet());
    m_Collection->AddVariant(lod, 5, ShaderKeywordSet());
    m_Collection->AddVariant(grab, 8, ShaderKeywordSet());
    // Lies between the two sub-shader values: 500 is above the limit and ruled out, 100 is within
    // it.
    Kromel::g_GlobalMaximumShaderLOD = 200;
    m_Device->ClearCalls();
    m_Collection->WarmupShaders();
    EXPECT_EQ(1, Draws()) << "only the forward-add pass within the LOD";

    Kromel::g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
    // Raising the limit does not make the collection due again; a change of the list does. Type 2
    // has no pass in this shader, so it adds no draw of its own.
    m_Collection->AddVariant(lod, 2, ShaderKeywordSet());
    m_Device->ClearCalls();
    m_Collection->WarmupShaders();
    EXPECT_EQ(2, Draws()) << "the vertex pass now, the grab pass never";
    gGraphicsCaps.hasRenderToTexture = renderToTexture;
}

TEST_F(CollectionTest, ADeviceInvalidAfterBeginFrameEndsTheFrameAndDrawsNothing)
{
    m_Collection->AddVariant(MakeShader(kWarmShader), 4, ShaderKeywordSet());
    m_Device->invalid = true;
    m_Device->ClearCalls();
    m_Collection->WarmupShaders();
    // The exact sequence matters: the frame that was opened is closed again even though the device
    // turned out to be unusable.
    EXPECT_EQ((std::vector<const char*>{"BeginFrame", "IsValidState", "EndFrame"}), m_Device->GetCalls());
    // The collection counts as warmed although nothing was drawn, so the call below draws nothing
    // on a valid device too, until the list changes.
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    m_Device->invalid = false;
    m_Collection->WarmupShaders();
    EXPECT_EQ(0, Draws());
}

TEST_F(CollectionTest, WarmupAllShadersWarmsASharedPassOnce)
{
    MakeShader(kWarmShader);
    // The pass is addressed as shader name, slash, pass name, so the shader it comes from has to
    // be made first.
    MakeShader(R"(Shader "Test/Warm Shares" { SubShader { UsePass "Test/Warm/MAIN" Pass { Color (1, 1, 0, 1) } } })");
    m_Device->ClearCalls();
    LogCapture console(LogCapture::kConsole);
    WarmupAllShaders();
    // Two variants of the shared pass, the shadow caster and the second
    // shader's own fixed-function pass.
    EXPECT_EQ(4, Draws());
    ASSERT_EQ(1u, console.Lines().size());
    // A match at position 0 tests the prefix alone, as the seconds that follow vary. Counted per
    // shader, the shared pass would give 3 + 3 = 6 combinations instead of 4.
    EXPECT_EQ(0u, console.Lines()[0].find("Shader warmup: 2 shaders 4 combinations ")) << console.Lines()[0];
    // Unlike the warm-up of a collection, this one opens no frame, even when called outside one.
    EXPECT_EQ(0, m_Device->CountCalls("BeginFrame"));
}

TEST_F(CollectionTest, AStoredCollectionIsFoundInARunThatNumbersItsKeywordsDifferently)
{
    Shader* shader = MakeShader(kWarmShader);
    // This run numbers C before B before A; the writing run had them in
    // name order and stored the variants in that order.
    const ShaderKeywordSet c = Keywords({"SVC_ORDER_C"}), b = Keywords({"SVC_ORDER_B"}), a = Keywords({"SVC_ORDER_A"});
    StoredCollection stored;
    stored.name = "Preloaded";
    StoredShaderInfo info;
    // If C, B and A get bits 0, 1 and 2, the sets are the numbers 1, 2 and 4, and A with C is 5.
    // This run therefore sorts them C, B, A, A+C, while they are stored as A, A+C, B, C. Keeping
    // the stored order would break the lookups.
    for (const char* names : {"SVC_ORDER_A", "SVC_ORDER_A SVC_ORDER_C", "SVC_ORDER_B", "SVC_ORDER_C"})
        info.variants.push_back(StoredVariant{names, 4});
    info.variants.push_back(StoredVariant{"", 8});
    stored.shaders.emplace_back(PPtr<Shader>(shader->GetInstanceID()), info);
    const dynamic_array<UInt8> bytes = WriteToBytes(stored);
    const dynamic_array<UInt8> swapped = WriteToBytes<true>(stored);

    // The first round reads the native bytes, the second the byte-swapped ones; both must give the
    // same collection.
    for (int pass = 0; pass < 2; ++pass)
    {
        ShaderVariantCollection* read = CreateShaderVariantCollection();
        m_Made.push_back(read);
        // The returned size must cover the whole stream, so no field was skipped or read twice.
        // Swapping changes no lengths, so one expected size serves both rounds.
        EXPECT_EQ(bytes.size(), pass == 0 ? ReadObjectFromBytes(*read, bytes) : ReadObjectFromBytes<true>(*read, swapped));
        EXPECT_STREQ("Preloaded", read->GetName());
        EXPECT_EQ(5, read->GetVariantCount());
        ShaderKeywordSet ac = a;
        ac.Enable(keywords::Create("SVC_ORDER_C"));
        for (const ShaderKeywordSet* set : std::initializer_list<const ShaderKeywordSet*>{&a, &b, &c, &ac})
            EXPECT_TRUE(read->ContainsVariant(shader, 4, *set));
        EXPECT_TRUE(read->ContainsVariant(shader, 8, ShaderKeywordSet()));
        EXPECT_FALSE(read->IsWarmedUp());
        // Removing and adding agree with the lookups.
        EXPECT_TRUE(read->RemoveVariant(shader, 4, b));
        // Refused because C was read from the stream; a misordered set could miss it and insert a
        // second copy.
        EXPECT_FALSE(read->AddVariant(shader, 4, c));
    }

    // The engine writes the same layout (its own order, names sorted).
    ShaderVariantCollection* written = CreateShaderVariantCollection();
    m_Made.push_back(written);
    written->SetName("Preloaded");
    written->AddVariant(shader, 8, ShaderKeywordSet());
    StoredCollection one;
    one.name = "Preloaded";
    StoredShaderInfo single;
    single.variants.push_back(StoredVariant{"", 8});
    one.shaders.emplace_back(PPtr<Shader>(shader->GetInstanceID()), single);
    const dynamic_array<UInt8> engine = WriteObjectToBytes(*written);
    const dynamic_array<UInt8> fixture = WriteToBytes(one);
    // Equal bytes show that the hand-written structs match the engine's field order and padding,
    // which the reads above rely on. With a single variant, its place in the set plays no part.
    EXPECT_TRUE(engine == fixture);
}

// ---- The OpenGL device ----

TEST(CollectionGL, WarmupOnTheGLDeviceLeavesTheClearedTargetUnchanged)
{
    RegisterShaderTestClassesOnce();
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    GfxDevice& device = UseSharedTestGLDevice();
    Kromel::InitKromel();
    Kromel::ShaderPassContextStaticInitialize();
    if (GetMeshVertexFormatManagerPtr() == nullptr)
        CreateMeshVertexFormatManager();
    // There is no fixture here, so the shader and the collection are destroyed by hand at the end
    // of the test.
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(kWarmShader);
    ShaderVariantCollection* collection = CreateShaderVariantCollection();
    collection->AddVariant(shader, 4, ShaderKeywordSet());
    std::vector<std::string> on = {"SVC_WARM_ON"};
    collection->AddVariant(shader, 4, KeywordNamesToMask(on));
    collection->AddVariant(shader, 8, ShaderKeywordSet());

    const int size = 16;
    BeginClipSpaceFrame(device, size);
    // Differs from what the variants would paint, which is red, green and white, so a triangle
    // that covered any pixel would show up in the image.
    device.Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    LogCapture log;
    {
        // The scope ends with this block, which keeps the clear before it and the screenshot after
        // it out of the counts.
        GLCallCountingScope counting;
        collection->WarmupShaders();
        // One zero-area triangle per variant: each variant's program and
        // the fixed-function shadow caster.
        EXPECT_EQ(3u, GetGLCallCount(kGLEntry_DrawArrays));
        // A lower bound, as each of the two keyword variants has its own program and further
        // program changes are allowed.
        EXPECT_GE(GetGLCallCount(kGLEntry_UseProgram), 2u);
    }
    EXPECT_TRUE(log.Errors().empty());
    std::vector<uint8_t> pixels(size * size * 4);
    // Read back while the frame begun above is still open; the buffer holds four bytes for each of
    // the 16 x 16 pixels.
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    device.EndFrame();
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/GpuPrograms/Tests/Data/WarmupClearedTarget.png", pixels.data(), size, size, 2, 0);
    EXPECT_TRUE(collection->IsWarmedUp());
    DestroySingleObject(collection);
    DestroySingleObject(shader);
}
