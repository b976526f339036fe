// The shader asset and the shader name registry on the recording device:
// finding shaders by current and old names, dependency lists, nested parses
// of shaders named by other shaders (and how deep they may nest), the
// shadow-caster pass, level-of-detail limits, the stored forms, and shaders
// without a default shader to fall back on.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Each test gets its own recording device and script mapper, made in SetUp and taken down in
// TearDown. Shaders built through Make or MakeNamed are listed in m_Made, so a test need not
// destroy them itself.
class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShaderTestClassesOnce();
        Kromel::InitKromel();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // With no built-in shaders set, a shader that fails to parse has no default to take over,
        // which the last test relies on.
        Shader::SetBuiltinShadersForTesting(nullptr, nullptr);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        // Must be in place before a test makes a shader, because parsing looks up fallbacks and
        // used passes by name in the mapper of the context.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // Marked shaders are handled here rather than when they are marked, so this runs while
        // they still exist.
        Shader::HandleShadersWithErrors();
        for (Object* object : m_Made)
            DestroySingleObject(object);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        // The limit is a global, so a value set by the level-of-detail test would otherwise carry
        // over into later tests. The largest int leaves every level within it.
        Kromel::g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    // A shader holding the text, registered under its declared name; with
    // `pending` it waits to be parsed (as after a threaded load).
    Shader* Make(const std::string& text, bool pending = false)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(shader);
        if (pending)
        {
            // The text is only stored here. The shader stays unparsed, with GetParsePending true,
            // until a lookup by name needs it.
            shader->SetScriptDontDirty(text);
            shader->AwakeFromLoadThreaded();
        }
        else
            shader->SetScript(text);
        return shader;
    }
    // The name goes both into the shader text and into the mapper, so the declared and the
    // registered name agree. Calling it twice with one name makes two shaders.
    Shader* MakeNamed(const std::string& name, const std::string& body = "SubShader { Pass { } }", bool pending = false)
    {
        Shader* shader = Make("Shader \"" + name + "\" { " + body + " }", pending);
        m_Mapper->AddBuiltinShader(name, PPtr<Shader>(shader->GetInstanceID()));
        return shader;
    }

    RecordingGfxDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
    // Objects are destroyed in the order they were made. One that a test produces directly has to
    // be added here as well, or it outlives the test.
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(ShaderAssetTest, OldNamesFindTheirCurrentShadersButNotTheOtherWay)
{
    // Pins the size of the table of old names, so an entry added or dropped shows up here.
    EXPECT_EQ(78, GetBackwardsCompatShaderNameCount());
    Shader* diffuse = MakeNamed("Legacy Shaders/Diffuse");
    Shader* old = MakeNamed("VertexLit");
    // "Diffuse" reaches the shader registered under its current name, but "Legacy
    // Shaders/VertexLit" does not reach one registered under the old name. A leading space is
    // tolerated, while a difference in case is not.
    struct Case
    {
        const char* name;
        Shader* found;
    } const cases[] = {
        {"Diffuse", diffuse},
        {" Diffuse", diffuse},
        {"diffuse", nullptr},
        {"Legacy Shaders/Diffuse", diffuse},
        {"Legacy Shaders/VertexLit", nullptr},
        {"VertexLit", old},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, m_Mapper->FindShader(c.name)) << "'" << c.name << "'";
}

TEST_F(ShaderAssetTest, AmongShadersOfOneNameTheLastWithoutTheHiddenFlagsWins)
{
    Shader* first = MakeNamed("T/Same");
    Shader* second = MakeNamed("T/Same");
    // Registering under one name keeps one entry per shader.
    EXPECT_EQ(2u, m_Mapper->GetShaders().GetObjectToName().size());
    EXPECT_EQ(second, m_Mapper->FindShader("T/Same"));
    // With hide flags set, the later shader is passed over and the search returns the earlier one
    // of the same name.
    second->SetHideFlags(61);
    EXPECT_EQ(first, m_Mapper->FindShader("T/Same"));
    // A stored map is indexed again after reading; player builds leave it
    // out unless shaders are preloaded.
    const dynamic_array<UInt8> full = WriteToBytes(*m_Mapper);
    const dynamic_array<UInt8> build = WriteToBytes(*m_Mapper, static_cast<TransferInstructionFlags>(0x2000000));
    EXPECT_LT(build.size(), full.size());
    // This mapper is never put in the context. It can only find the shader through the index it
    // rebuilds from the bytes read.
    ScriptMapper* read = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
    m_Made.push_back(read);
    ReadFromBytes(*read, full);
    EXPECT_EQ(first, read->FindShader("T/Same"));
}

TEST_F(ShaderAssetTest, BakedShadersLookAmongTheirDependenciesAndOthersRecordWhatTheyFind)
{
    Shader* vertexLit = MakeNamed("Legacy Shaders/VertexLit");
    Kromel::ShaderDependencyList baked;
    baked.push_back(PPtr<Shader>(vertexLit->GetInstanceID()));
    // The baked list holds the shader under its current name, yet the old name finds it, so the
    // name conversion also applies to baked lookups. The list itself is not extended.
    EXPECT_EQ(vertexLit, FindKromelShader("VertexLit", baked, true));
    EXPECT_EQ(1u, baked.size());
    Kromel::ShaderDependencyList empty;
    EXPECT_EQ(nullptr, FindKromelShader("VertexLit", empty, true)) << "baked lookups never ask the registry";

    Kromel::ShaderDependencyList found;
    EXPECT_EQ(vertexLit, FindKromelShader("VertexLit", found, false));
    // Both names lead to the same shader, so the second lookup must not add a second dependency.
    EXPECT_EQ(vertexLit, FindKromelShader("Legacy Shaders/VertexLit", found, false));
    EXPECT_EQ(1u, found.size());
}

TEST_F(ShaderAssetTest, AShaderNamedByAnotherIsParsedOnDemandAndTheLoadingNameIsKept)
{
    // Left pending, so that only the parse of T/User below can cause it to be parsed.
    Shader* fallback = MakeNamed("T/Fallback", "SubShader { Pass { Name \"SHADOW\" } }", true);
    EXPECT_TRUE(fallback->GetParsePending());
    EXPECT_EQ(nullptr, fallback->GetShader());
    LogCapture console(LogCapture::kConsole);
    Shader* user = Make("Shader \"T/User\" { SubShader { UsePass \"T/Fallback/SHADOW\" } Fallback \"T/Fallback\" }");
    EXPECT_FALSE(fallback->GetParsePending());
    EXPECT_EQ("T/User", user->GetShaderName());
    // T/Fallback was parsed in the middle of T/User, so this checks that the outer name is put
    // back after the nested parse.
    EXPECT_EQ("T/User", Kromel::g_LastParsedShaderName);
    ASSERT_TRUE(user->IsSupported());
    EXPECT_EQ(2, user->GetShader()->GetSubShaderCount()) << "its own and the fallback's copy";
    EXPECT_EQ(fallback->GetShader()->GetSubShader(0).GetPass(0), user->GetShader()->GetSubShader(0).GetPass(0)) << "passes are shared";
    // T/Fallback is named twice, by UsePass and by Fallback, but counts as one dependency.
    EXPECT_EQ(1u, user->GetDependencies().size());

    Make("Shader \"T/Lost\" { SubShader { Pass { } } Fallback \"T/Nowhere\" }");
    EXPECT_EQ(1, console.Count("Shader 'T/Lost': fallback shader 'T/Nowhere' not found"));
}

TEST_F(ShaderAssetTest, LookupsNestAtMost64ParsesDeep)
{
    // A chain of shaders waiting to be parsed, each falling back on the next.
    const int kChain = 70;
    // Chain69 falls back on Chain70, which does not exist. With 70 links the nesting limit of 64
    // is met before that missing name, so the message expected below is about depth.
    for (int i = kChain - 1; i >= 0; --i)
        MakeNamed("T/Chain" + std::to_string(i), "SubShader { Pass { } } Fallback \"T/Chain" + std::to_string(i + 1) + "\"", true);
    LogCapture console(LogCapture::kConsole);
    LogCapture messages;
    Shader* root = Make("Shader \"T/Root\" { SubShader { Pass { } } Fallback \"T/Chain0\" }");
    // Reaching the limit costs the root only part of its fallbacks. Its own sub-shader still makes
    // it usable.
    EXPECT_TRUE(root->IsSupported());
    EXPECT_EQ(1, messages.Count("shader lookups nest more than 64 levels deep"));
    EXPECT_EQ("T/Root", root->GetShaderName());
}

TEST_F(ShaderAssetTest, TheShaderLevelShadowCasterServesSubShadersWithoutTheirOwn)
{
    // The first sub-shader has no shadow caster, and the second has one as its pass 1, which
    // becomes the caster for the whole shader.
    Shader* shader =
        Make("Shader \"T/Shadow\" { SubShader { Pass { } } SubShader { Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } "
             "} } }");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_NE(nullptr, shader->GetShadowCasterPass());
    EXPECT_EQ(1, shader->GetShadowCasterPassIndex());
    // Starts at -1 so that the check for 1 proves the call wrote the index.
    int index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetShadowCasterPassToUse(0, index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(shader->GetShader()->GetSubShader(1).GetPass(1), shader->GetShadowCasterPassToUse(1, index));
}

TEST_F(ShaderAssetTest, TheGlobalLevelOfDetailRunsPostLoadOnlyWhenItChanges)
{
    Shader* shader = Make("Shader \"T/Lod\" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } } }");
    // A limit of 250 rules out the first sub-shader at 300 and admits the second at 200, so index
    // 1 is chosen.
    Shader::SetGlobalMaximumShaderLOD(250);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    // A change the shader has not seen yet: only a new limit makes it choose again.
    shader->GetShader()->GetSubShader(1).SetLOD(500);
    Shader::SetGlobalMaximumShaderLOD(250);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    // Now 300 and 500 are both above 260. With nothing within the limit, the choice falls to index
    // 0.
    Shader::SetGlobalMaximumShaderLOD(260);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex()) << "none within the limit";
}

TEST_F(ShaderAssetTest, BatchingIsDisabledByTheTagAndForLodFadingOnlyWhileFading)
{
    // "True" disables batching at any fade tested, "LodFading" only with a fade above zero, and a
    // value that is neither leaves batching on.
    struct Case
    {
        const char* tag;
        float fade;
        bool disables;
    } const cases[] = {{"True", 0.0f, true}, {"LodFading", 0.0f, false}, {"LodFading", 0.5f, true}, {"Never", 0.5f, false}};
    for (const Case& c : cases)
    {
        Shader* shader = Make(std::string("Shader \"T/Batch\" { SubShader { Tags { \"DisableBatching\"=\"") + c.tag + "\" } Pass { } } }");
        EXPECT_EQ(c.disables, Shader::ShaderDisablesBatching(shader, c.fade)) << c.tag << " " << c.fade;
    }
}

TEST_F(ShaderAssetTest, WrittenShadersAreAlwaysBaked)
{
    Shader* shader = Make("Shader \"T/Write\" { SubShader { Pass { } } }");
    // Shows that the baked state checked after reading comes from the stored form and not from the
    // source shader.
    ASSERT_FALSE(shader->GetShaderIsBaked());
    const dynamic_array<UInt8> bytes = WriteToBytes(*shader);
    Shader* read = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    m_Made.push_back(read);
    ReadFromBytes(*read, bytes);
    EXPECT_TRUE(read->GetShaderIsBaked());
    EXPECT_EQ(shader->GetScript(), read->GetScript());
}

TEST_F(ShaderAssetTest, WithoutADefaultShaderFailedShadersDrawNothingAndSayItOnce)
{
    LogCapture console(LogCapture::kConsole);
    LogCapture messages;
    Shader* broken = Make("Shader \"T/Broken\" { SubShader { Pass { syntax error here } } }");
    EXPECT_EQ(1, console.Count("Unsupported: 'T/Broken' - Setting to default shader."));
    EXPECT_EQ(nullptr, broken->GetShader());
    // Drawing is attempted twice so that the final count can show the message is not repeated for
    // each attempt.
    EXPECT_EQ(nullptr, broken->SetPass(0, 0, 0, nullptr, Kromel::GetSharedPassContext()));
    EXPECT_EQ(nullptr, broken->SetPass(0, 0, 0, nullptr, Kromel::GetSharedPassContext()));
    Shader* fine = Make("Shader \"T/Fine\" { SubShader { Pass { } } }");
    // Marking alone does not replace the shader. That happens in HandleShadersWithErrors, and a
    // null shader may be marked without effect.
    Shader::MarkShaderHasErrors(fine);
    Shader::MarkShaderHasErrors(nullptr);
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(nullptr, fine->GetShader());
    EXPECT_EQ(1, messages.Count("The default shader is not loaded"));
}
