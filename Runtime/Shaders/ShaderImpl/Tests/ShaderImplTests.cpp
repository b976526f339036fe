// Runtime shader objects built from Kromel text on the recording device: the
// choice of the active and per-path sub-shaders, light modes, channels,
// render queues, variant matching and retries, the builder's rules, grab
// passes and repeated pass application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderImpl/GrabPass.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

using namespace Kromel;

namespace
{
// The recording device, with render surfaces for grab passes.
class ShaderTestDevice : public RecordingGfxDevice
{
public:
    // The base class call comes first so that the creation enters the call list, which the grab
    // pass test counts by name. Its own result is dropped, and the handle returned points at a
    // member instead, so every surface of this device shares one address and needs no real
    // storage.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t flags) override
    {
        RecordingGfxDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, flags);
        return RenderSurfaceHandle(&m_Surface);
    }
    // Nothing is freed here, since the handle points at a member of the device; resetting it is
    // enough.
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override { rs.Reset(); }

private:
    // Just its address matters, as something non-null for a surface handle to hold.
    int m_Surface = 0;
};

// Puts the recording device in place for each test and undoes the changes tests make to
// process-wide state: the graphics caps, the level of detail limit, the shared pass context and
// the grab textures. A test that changes other shared state has to restore it itself.
class ShaderImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitKromel();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // A full copy, so a test may change any capability; TearDown writes it back.
        m_Caps = gGraphicsCaps;
        // The pass context is shared by the whole process, so properties or keywords left by
        // earlier code would reach the passes applied here.
        GetSharedPassContext().properties.Clear();
        GetSharedPassContext().keywords.Reset();
    }
    void TearDown() override
    {
        // Grab textures and their pool go first, while the device that made them is still
        // installed. Clearing the device pointers before this would leave the release without a
        // device.
        ClearGrabPassTextures(true);
        DestroyGrabPassPool();
        GetSharedPassContext().properties.Clear();
        GetSharedPassContext().keywords.Reset();
        // The largest 32-bit signed value, so no sub-shader is shut out by its LOD. The level of
        // detail test leaves the limit at 100, which would otherwise carry over into later tests.
        g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
        gGraphicsCaps = m_Caps;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    // The runtime shader of a text (null when it builds none), with the
    // parse's messages in m_Errors.
    IntShader* Build(const std::string& text, GfxDeviceRenderer renderer = kGfxRendererOpenGL)
    {
        // The caller owns the returned shader and hands it to Destroy. Messages are reset on each
        // call, so HasMessage answers for the latest Build alone.
        ShaderDependencyList dependencies;
        ParserShader* parsed = nullptr;
        m_Errors = ShaderErrors();
        IntShader* shader = ParseShader(text.data(), text.size(), dependencies, false, &parsed, m_Errors, renderer, nullptr);
        // The parse tree is separate from the runtime shader and is freed even when no shader was
        // built, because a failed build can still leave a tree behind.
        if (parsed != nullptr)
            DestroyParsedShader(parsed);
        // Parsing alone is not enough: PostLoad is the step that picks the active sub-shader and
        // the one for each render path.
        if (shader != nullptr)
            shader->PostLoad();
        return shader;
    }
    // Accepts null, so the result of a failed Build may be passed as it is. The memory label has
    // to be the one the shader was allocated with.
    static void Destroy(IntShader* shader)
    {
        if (shader != nullptr)
            ORVIK_DELETE(shader, kMemShader);
    }
    // Compares whole messages, not parts of them, so a test must spell out the full text.
    bool HasMessage(const std::string& text) const
    {
        for (const ShaderErrors::ShaderError& error : m_Errors.GetErrors())
            if (error.message == text)
                return true;
        return false;
    }

    // As a fixture member the device outlives TearDown, which still needs it for releasing grab
    // textures and then uninstalls it.
    ShaderTestDevice m_Device;
    GraphicsCaps m_Caps;
    ShaderErrors m_Errors;
};

// One text serves both stages, with VERTEX or FRAGMENT selecting the half to compile. The escaped
// quotes at both ends belong to the value, so it can be pasted into a SubProgram block as a
// finished string literal.
const char* const kGlslProgram = "\"!!GLSL\n#ifdef VERTEX\nvoid main () { gl_Position = gl_Vertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nvoid main () { gl_FragData[0] = vec4 (1.0); }\n#endif\n\"";

std::string VertexProgram(const std::string& subPrograms)
{
    return "Program \"vp\" { " + subPrograms + " }";
}
} // namespace

TEST_F(ShaderImplTest, TheActiveSubShaderIsTheFirstWithinTheLevelOfDetailLimit)
{
    // The sub-shaders stand in falling LOD order, 300 then 200. Under a limit of 250 the first is
    // too high and the second fits, so index 1 is expected.
    IntShader* shader = Build("Shader \"T/Lod\" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } } }");
    ASSERT_NE(nullptr, shader);
    g_GlobalMaximumShaderLOD = 250;
    // The global limit is a plain variable, so changing it does not update a shader that is
    // already built; PostLoad has to run again to choose anew.
    shader->PostLoad();
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    EXPECT_EQ(1, shader->GetSubShaderIndexForRenderPath(0)) << "untagged passes serve paths 0 and 2";
    // Nothing within the limit: the first, and no path served.
    g_GlobalMaximumShaderLOD = 100;
    // Both 300 and 200 exceed 100. The active index then falls back to 0 and remains a valid
    // index, while the per-path indices report the failure with -1.
    shader->PostLoad();
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    for (int path = 0; path < kRenderPathCount; ++path)
        EXPECT_EQ(-1, shader->GetSubShaderIndexForRenderPath(path));
    // The shader's own limit wins over the global one.
    shader->SetMaximumShaderLOD(300);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    EXPECT_FALSE(shader->GetHasLitPasses()) << "untagged passes are not lit passes";
    Destroy(shader);
}

TEST_F(ShaderImplTest, APathServedByALowerSubShaderLeavesTheSimplerPathsBetterOne)
{
    // Sub-shader 0 comes first and serves path 0 with its Vertex pass, so the later ForwardBase
    // sub-shader does not take that path over. Neither light mode serves path 2, which stays at
    // -1, although an untagged pass would serve it.
    IntShader* shader = Build("Shader \"T/Paths\" { SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" } } }"
                              " SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(0, shader->GetSubShaderIndexForRenderPath(0));
    EXPECT_EQ(-1, shader->GetSubShaderIndexForRenderPath(2));
    EXPECT_TRUE(shader->GetHasLitPasses());
    Destroy(shader);
}

TEST_F(ShaderImplTest, LightModesComeFromTheTagOrTheLightingSwitch)
{
    // The tag value is matched without regard to case. An unknown value is reported and treated as
    // kPassAlways, and the shader is still built. With no LightMode tag the Lighting switch
    // decides: On gives kPassVertex, Off gives kPassAlways.
    struct Case
    {
        const char* pass;
        int type;
        const char* error;
    } const cases[] = {
        {"Tags { \"LightMode\"=\"forwardbase\" }", kPassForwardBase, nullptr},
        {"Tags { \"LightMode\"=\"ShadowCaster\" }", kPassShadowCaster, nullptr},
        {"Tags { \"LightMode\"=\"Sideways\" }", kPassAlways, "Invalid lightMode: Sideways"},
        {"Lighting On", kPassVertex, nullptr},
        {"Lighting Off", kPassAlways, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, opened before Build, so the count of 1 below covers this
        // case's messages and no earlier ones.
        LogCapture log;
        IntShader* shader = Build(std::string("Shader \"T/Light\" { SubShader { Pass { ") + c.pass + " } } }");
        ASSERT_NE(nullptr, shader) << c.pass;
        EXPECT_EQ(c.type, shader->GetSubShader(0).GetPass(0)->GetLightMode()) << c.pass;
        if (c.error != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.error)) << c.pass;
        }
        Destroy(shader);
    }
    // A "RequireOptions" value is searched without regard to case.
    IntShader* shader = Build("Shader \"T/Opt\" { SubShader { Pass { Tags { \"RequireOptions\"=\"softvegetation\" } } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(shader->GetSubShader(0).GetPass(0)->GetRequiresSoftVegetation());
    Destroy(shader);
}

TEST_F(ShaderImplTest, ExplicitChannelsWithAVertexProgramLoseOnlyTheGenericTextureInput)
{
    // Three channels are bound by hand next to a vertex program. The generic texcoord target is
    // cleared, while the vertex and normal bindings survive.
    const std::string text = std::string("Shader \"T/Ch\" { SubShader { Pass { BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", "
                                         "texcoord Bind \"normal\", normal } ") +
                             VertexProgram(std::string("SubProgram \"opengl \" { ") + kGlslProgram + " }") + " } } }";
    IntShader* shader = Build(text);
    ASSERT_NE(nullptr, shader);
    // A reference into the shader's own pass, so it has to be read before Destroy.
    const ChannelAssigns& channels = shader->GetSubShader(0).GetPass(0)->GetChannels();
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompTexCoord));
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelNormal, channels.GetSourceForTarget(kVertexCompNormal));
    Destroy(shader);

    // Without a program the generic input feeds every stage whose texture the
    // shader declares.
    shader = Build("Shader \"T/Ch2\" { Properties { _A (\"a\", 2D) = \"white\" {} } SubShader { Pass { BindChannels { Bind \"texcoord\", "
                   "texcoord } SetTexture [_A] { combine texture } SetTexture [_B] { combine previous } } } }");
    ASSERT_NE(nullptr, shader);
    // Stage 0 uses _A, which is declared, so the generic texcoord binding is moved to TexCoord0.
    // Stage 1 uses the undeclared _B and gets nothing. The generic target itself ends up empty
    // once it has been spread over the stages.
    const ChannelAssigns& ff = shader->GetSubShader(0).GetPass(0)->GetChannels();
    EXPECT_EQ(kShaderChannelTexCoord0, ff.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelNone, ff.GetSourceForTarget(kVertexCompTexCoord1)) << "_B is not declared";
    EXPECT_EQ(kShaderChannelNone, ff.GetSourceForTarget(kVertexCompTexCoord));
    // This text binds no vertex channel, yet the position is still expected to be fed.
    EXPECT_EQ(kShaderChannelVertex, ff.GetSourceForTarget(kVertexCompVertex));
    Destroy(shader);
}

TEST_F(ShaderImplTest, QueueTextsNameABaseWithAnOptionalOffset)
{
    // A name gives a base and the rest is added to it: Transparent is 3000, so "Transparent-1" is
    // 2999, and "Background 5" is 1000 + 5 = 1005 without a sign. Names ignore case. "Geometryx"
    // fails because what follows the name is not an offset.
    struct Case
    {
        const char* text;
        bool parses;
        int queue;
    } const cases[] = {
        {"Transparent-1", true, 2999}, {"TRANSPARENT+1", true, 3001}, {"alphatest", true, 2450}, {"geometry-10", true, 1990},
        {"Overlay", true, 4000},       {"Background 5", true, 1005},  {"Geometryx", false, 0},   {"Sky", false, 0},
    };
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(c.parses, ParseRenderQueue(c.text, queue)) << c.text;
        // The queue is compared after a successful parse alone; nothing is expected of the output
        // value when parsing fails.
        if (c.parses)
        {
            EXPECT_EQ(c.queue, queue) << c.text;
        }
    }
    LogCapture log;
    // An unknown queue does not stop the build. The sub-shader keeps -1 for "no queue of its own",
    // and the shader as a whole falls back to 2000, the Geometry base.
    IntShader* shader = Build("Shader \"T/Q\" { SubShader { Tags { \"Queue\"=\"Sky\" \"DisableBatching\"=\"TRUE\" } Pass { } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(2000, shader->GetRenderQueue());
    EXPECT_EQ(-1, shader->GetSubShader(0).GetRenderQueue());
    EXPECT_EQ(2, log.Count("Undefined Queue: 'Sky'")) << "once for the sub-shader, once for the shader";
    EXPECT_EQ(1, shader->GetDisableBatching()) << "tag values ignore case";
    Destroy(shader);
}

TEST_F(ShaderImplTest, VariantsScoreSharedKeywordsAndPayForExtraOnes)
{
    const int a = keywords::Create("ORVIK_TEST_A"), b = keywords::Create("ORVIK_TEST_B"), c = keywords::Create("ORVIK_TEST_C");
    // Builds a keyword set from a list, so the cases below can be written as plain lists; an empty
    // list gives the empty set.
    auto set = [](std::initializer_list<int> ks)
    {
        ShaderKeywordSet s;
        for (int k : ks)
            s.Enable(k);
        return s;
    };
    // Case 0 wants {a}: {a} and {a, b} both share one keyword, but b is extra, so {a} wins. In
    // case 1 the two variants score the same and the earlier one wins. In case 2 {a, b} shares two
    // keywords and beats the empty set. In case 3 {b} shares nothing and has an extra keyword, so
    // the empty set wins.
    struct Case
    {
        std::vector<ShaderKeywordSet> variants;
        ShaderKeywordSet wanted;
        int winner;
    } const cases[] = {
        {{set({}), set({a}), set({a, b})}, set({a}), 1},
        {{set({a}), set({b})}, set({c}), 0},
        {{set({a, b}), set({})}, set({a, b, c}), 0},
        {{set({b}), set({})}, set({a}), 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        Program* program = ORVIK_NEW(Program, kMemShader)(3, kShaderVertex);
        std::vector<SubProgram*> made;
        for (const ShaderKeywordSet& keywords : cases[i].variants)
        {
            SubProgram* variant = ORVIK_NEW(SubProgram, kMemShader)("!!GLSL", nullptr);
            variant->SetKeywords(keywords);
            // The test keeps plain pointers for comparison and does not free the variants itself;
            // it just releases the program they were added to.
            program->AddSubProgram(variant);
            made.push_back(variant);
        }
        EXPECT_EQ(made[cases[i].winner], program->FindBestMatchingSubProgram(cases[i].wanted)) << "case " << i;
        // Marked variants are skipped.
        program->MarkVariantAsUnsupported(cases[i].variants[cases[i].winner]);
        EXPECT_NE(made[cases[i].winner], program->FindBestMatchingSubProgram(cases[i].wanted)) << "case " << i;
        program->Release();
    }
    // With no keyword words in use the first variant not marked wins.
    Program* program = ORVIK_NEW(Program, kMemShader)(2, kShaderVertex);
    SubProgram* first = ORVIK_NEW(SubProgram, kMemShader)("!!GLSL", nullptr);
    first->SetKeywords(set({a, b}));
    // Gets no keywords, so it stands for the empty set. By score it would beat {a, b} for an empty
    // request, which is what makes the next check telling.
    SubProgram* second = ORVIK_NEW(SubProgram, kMemShader)("!!GLSL", nullptr);
    program->AddSubProgram(first);
    program->AddSubProgram(second);
    const int words = GetSharedPassContext().keywordWordCount;
    // With zero words there is nothing to compare, so order decides and the first variant is
    // returned although it carries two extra keywords. The count is put back straight after the
    // check because the context is shared and SetUp does not reset it.
    GetSharedPassContext().keywordWordCount = 0;
    EXPECT_EQ(first, program->FindBestMatchingSubProgram(set({})));
    GetSharedPassContext().keywordWordCount = words;
    // Removal takes every variant of a listed set; the cache forgets.
    ShaderKeywordSet used;
    ShaderSnippetResult result;
    // The lookup scores the variants, returns the best one and stores the answer in the cache
    // under the requested set, hence the count of 1.
    EXPECT_EQ(second, program->GetMatchingSubProgram(nullptr, nullptr, set({}), used, result));
    EXPECT_EQ(1u, program->GetCache().GetCount());
    dynamic_array<ShaderKeywordSet> remove(kMemTempAlloc);
    remove.push_back(set({}));
    // Takes out the variant with the empty set, which is the one just cached. The cache has to be
    // emptied along with it, or the next lookup would hand back the removed variant.
    program->RemoveVariants(remove);
    EXPECT_EQ(1u, program->GetVariantCount());
    EXPECT_EQ(0u, program->GetCache().GetCount());
    // The same request now falls to the remaining {a, b} variant. The used set reports that
    // variant's keywords, not the requested ones.
    EXPECT_EQ(first, program->GetMatchingSubProgram(nullptr, nullptr, set({}), used, result));
    EXPECT_TRUE(used == set({a, b}));
    program->Release();
}

TEST_F(ShaderImplTest, TheVariantCacheFindsEverySetItHoldsAndNoOther)
{
    // Sets of one or two keywords over both words, many differing only in
    // keywords 64 and up; the cache grows several times on the way.
    std::vector<ShaderKeywordSet> sets;
    for (int k = 0; k < ShaderKeywordSet::kMaxKeywords; ++k)
    {
        ShaderKeywordSet one;
        one.Enable(k);
        sets.push_back(one);
        ShaderKeywordSet two = one;
        // Pairs each keyword with another one spread over the range: 0 goes with 3, 1 with 10, 2
        // with 17. If the partner is k itself the set stays as it was and is not added, since a
        // duplicate would make the entry count below differ from the list's size.
        two.Enable((k * 7 + 3) % ShaderKeywordSet::kMaxKeywords);
        if (two != one)
            sets.push_back(two);
    }
    ProgramVariantCache cache;
    ShaderKeywordSet used;
    // Every entry is stored with a null variant, so a hit is told by the return value of Find and
    // by the used set, not by this pointer.
    SubProgram* variant = nullptr;
    ShaderKeywordSet empty;
    EXPECT_FALSE(cache.Find(empty, variant, used)) << "an empty bucket is not the empty set";
    for (size_t i = 0; i < sets.size(); ++i)
    {
        // What the entry answers: the next set's keywords, to tell entries apart.
        cache.Insert(sets[i], nullptr, sets[(i + 1) % sets.size()]);
    }
    EXPECT_EQ(sets.size(), cache.GetCount());
    for (size_t i = 0; i < sets.size(); ++i)
    {
        ASSERT_TRUE(cache.Find(sets[i], variant, used)) << "set " << i;
        EXPECT_TRUE(used == sets[(i + 1) % sets.size()]) << "set " << i;
    }
    EXPECT_FALSE(cache.Find(empty, variant, used));
    // sets[0] is {0}, so this becomes {0, 100, 101}. Stored sets have at most two keywords, so a
    // three-keyword set must not be found, even though it contains a stored one.
    ShaderKeywordSet three = sets[0];
    three.Enable(100);
    three.Enable(101);
    EXPECT_FALSE(cache.Find(three, variant, used));
    // Once inserted, the empty set is an ordinary key and must be found, so the cache cannot use
    // an empty key alone as the sign of a free bucket.
    cache.Insert(empty, nullptr, sets[0]);
    ASSERT_TRUE(cache.Find(empty, variant, used));
    EXPECT_TRUE(used == sets[0]);
    cache.Clear();
    EXPECT_FALSE(cache.Find(sets[5], variant, used));
    EXPECT_EQ(0u, cache.GetCount());
}

TEST_F(ShaderImplTest, ThePlatformFilterKeepsSubProgramsThatNameTheDevice)
{
    // Build parses for OpenGL by default. "opengl d3d9" names it among others and stays, and the
    // sub-program without a name list stays as well. "d3d9" and "gles2" do not name it and are
    // dropped, which leaves two variants of four.
    const std::string text = "Shader \"T/P\" { SubShader { Pass { " +
                             VertexProgram("SubProgram \"opengl d3d9 \" { \"!!GLSL a\" } SubProgram \"d3d9 \" { \"!!GLSL b\" } "
                                           "SubProgram { \"!!GLSL c\" } SubProgram \"gles2 \" { \"!!GLSL d\" }") +
                             " } } }";
    IntShader* shader = Build(text);
    ASSERT_NE(nullptr, shader);
    Program* program = shader->GetSubShader(0).GetPass(0)->GetState().programs[kShaderVertex];
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(2u, program->GetVariantCount()) << "\"opengl d3d9\" and the unnamed one";
    Destroy(shader);
    // The byte-order mark is skipped.
    IntShader* marked = Build("\xEF\xBB\xBFShader \"T/Bom\" { SubShader { Pass { } } }");
    ASSERT_NE(nullptr, marked);
    EXPECT_EQ("T/Bom", g_LastParsedShaderName);
    Destroy(marked);
}

TEST_F(ShaderImplTest, TheBuilderRefusesSelfFallbacksAndReportsShadersWithNothingToRun)
{
    // Naming itself as fallback is reported but not fatal: the shader is built and its fallback
    // name is left empty.
    IntShader* shader = Build("Shader \"T/Self\" { SubShader { Pass { } } Fallback \"T/Self\" }");
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(HasMessage("can't fallback to the same shader name 'T/Self'"));
    EXPECT_TRUE(shader->GetFallbackName().empty());
    Destroy(shader);

    // Five texture stages: unsupported, and nothing else can run.
    const std::string five = "Pass { SetTexture [_A] {combine texture} SetTexture [_A] {combine texture} SetTexture [_A] {combine "
                             "texture} SetTexture [_A] {combine texture} SetTexture [_A] {combine texture} }";
    {
        LogCapture console(LogCapture::kConsole);
        // The single sub-shader needs five combiners where four are allowed, so none remains and
        // Build returns null. There is nothing to destroy in either block.
        EXPECT_EQ(nullptr, Build("Shader \"T/Five\" { SubShader { " + five + " } }"));
        EXPECT_TRUE(HasMessage("No subshaders can run on this graphics card"));
        EXPECT_EQ(1, console.Count("Unsupported: 'T/Five' - Too many SetTexture combiners used (maximum is 4)"));
    }
    {
        LogCapture console(LogCapture::kConsole);
        // The shader still comes out null, but "Fallback Off" states that having nothing to run is
        // acceptable, so the error is not raised.
        EXPECT_EQ(nullptr, Build("Shader \"T/FiveOff\" { SubShader { " + five + " } Fallback Off }"));
        EXPECT_FALSE(HasMessage("No subshaders can run on this graphics card"));
    }
}

TEST_F(ShaderImplTest, AShadowCastersDefaultOffsetIsDropped)
{
    // The offset is cleared to 0, 0 when both conditions hold: the pass is a ShadowCaster and the
    // offset is exactly 1, 1. Offset 1, 2 on a shadow caster is kept, and so is 1, 1 on an
    // ordinary pass.
    struct Case
    {
        const char* pass;
        float factor, units;
    } const cases[] = {
        {"Tags { \"LightMode\"=\"ShadowCaster\" } Offset 1, 1", 0.0f, 0.0f},
        {"Tags { \"LightMode\"=\"ShadowCaster\" } Offset 1, 2", 1.0f, 2.0f},
        {"Offset 1, 1", 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        IntShader* shader = Build(std::string("Shader \"T/Off\" { SubShader { Pass { ") + c.pass + " } } }");
        ASSERT_NE(nullptr, shader) << c.pass;
        const ShaderState& state = shader->GetSubShader(0).GetPass(0)->GetState();
        EXPECT_EQ(c.factor, state.raster.offsetFactor.val) << c.pass;
        EXPECT_EQ(c.units, state.raster.offsetUnits.val) << c.pass;
        Destroy(shader);
    }
}

TEST_F(ShaderImplTest, UsePassesWithoutAUsableSlashDropTheirSubShader)
{
    // The first two texts cannot be split: one has no slash, the other has nothing before it. The
    // last two split well but name a shader that is not found, so their sub-shader is dropped
    // without the separation message. The name of 300 characters checks that length does not
    // change this.
    struct Case
    {
        std::string text;
        bool separationError;
    } const cases[] = {
        {"NoSlash", true},
        {"/FIRST", true},
        {"Missing/Shader/PASS", false},
        {std::string(300, 'x') + "/PASS", false},
    };
    for (const Case& c : cases)
    {
        // The second sub-shader is there to keep the shader buildable, so that the loss of the
        // first can be seen in the count.
        IntShader* shader = Build("Shader \"T/Use\" { SubShader { UsePass \"" + c.text + "\" } SubShader { Pass { } } }");
        ASSERT_NE(nullptr, shader) << c.text;
        EXPECT_EQ(1, shader->GetSubShaderCount()) << "only the first sub-shader is dropped: " << c.text;
        EXPECT_EQ(c.separationError, HasMessage("UsePass: unable to separate shader/passname part in '" + c.text + "'")) << c.text;
        Destroy(shader);
    }
}

TEST_F(ShaderImplTest, TwoNamedGrabsOfOneNameGrabOncePerRenderLoopAndUnnamedOnesEachTime)
{
    // Switched on before the shader is built and used, as grabbing goes into a render texture;
    // TearDown restores the caps.
    gGraphicsCaps.hasRenderToTexture = true;
    m_Device.SetViewport(RectT<int>(0, 0, 16, 16));
    IntShader* shader = Build("Shader \"T/Grab\" { SubShader { GrabPass { \"_Screen\" } GrabPass { \"_Screen\" } GrabPass { } GrabPass { } "
                              "Pass { } } }");
    ASSERT_NE(nullptr, shader);
    SubShader& sub = shader->GetSubShader(0);
    // Each GrabPass block counts as a pass of its own: four grabs and one ordinary pass.
    ASSERT_EQ(5, sub.GetPassCount());
    // Starts the counts at zero, so device calls made while building do not mix with those of the
    // loops.
    m_Device.ClearCalls();
    // In loop 0 pass 0 grabs and pass 1 finds _Screen already taken, giving 1; the two unnamed
    // passes bring it to 3. Loop 1 adds the same three grabs, giving 4 and then 6. The counts run
    // on because the calls are not cleared between loops.
    for (int loop = 0; loop < 2; ++loop)
    {
        // A grab pass gives back null from ApplyPass, having no shader state for drawing to
        // return.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(nullptr, sub.GetPass(i)->ApplyPass(0, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr, i));
        EXPECT_EQ(1 + loop * 3, m_Device.CountCalls("GrabIntoRenderTexture")) << "named grabs once per loop";
        for (int i = 2; i < 4; ++i)
            sub.GetPass(i)->ApplyPass(0, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr, i);
        EXPECT_EQ(3 + loop * 3, m_Device.CountCalls("GrabIntoRenderTexture")) << "unnamed grabs every time";
        // Marks the end of a render loop. Without it _Screen would still count as grabbed in the
        // second loop, and the first check there would see 3 instead of 4.
        Pass::ClearGrabPassFrameState();
    }
    EXPECT_EQ(2, m_Device.CountCalls("CreateRenderColorSurface")) << "the textures go back to the pool and are used again";
    // Grabbed textures are published in the shared properties, where later passes can look them
    // up: named ones under their own name, unnamed ones under _GrabTexture.
    EXPECT_NE(nullptr, GetSharedPassContext().properties.FindTexEnv(FastPropertyName("_Screen").index));
    EXPECT_NE(nullptr, GetSharedPassContext().properties.FindTexEnv(FastPropertyName("_GrabTexture").index));
    Destroy(shader);
}

TEST_F(ShaderImplTest, ARepeatedPassApplicationMakesNoProgramsOrStates)
{
    // The blend factor is read from the property _Src, so the blend state depends on values
    // resolved when the pass is applied. With the property unchanged, the state made the first
    // time must be found again.
    const std::string text = "Shader \"T/Rep\" { Properties { _Src (\"s\", Float) = 1 } SubShader { Pass { Blend [_Src] Zero " +
                             VertexProgram(std::string("SubProgram \"opengl \" { ") + kGlslProgram + " }") +
                             " Program \"fp\" { SubProgram \"opengl \" { \"!!GLSL\" } } } } }";
    IntShader* shader = Build(text);
    ASSERT_NE(nullptr, shader);
    Pass* pass = shader->GetSubShader(0).GetPass(0);
    // The first application may create programs and states. It runs before the calls are cleared,
    // so what is counted below belongs to the repeats.
    pass->ApplyPass(0, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr, 0);
    m_Device.ClearCalls();
    for (int i = 0; i < 3; ++i)
        pass->ApplyPass(0, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr, 0);
    EXPECT_EQ(0, m_Device.CountCalls("CreateGpuProgram"));
    EXPECT_EQ(0, m_Device.CountCalls("CreateBlendState") + m_Device.CountCalls("CreateDepthState") +
                     m_Device.CountCalls("CreateRasterState") + m_Device.CountCalls("CreateStencilState"));
    // Shows that the three repeats really reached the device; otherwise the zero counts above
    // could also come from passes that did nothing.
    EXPECT_EQ(3, m_Device.CountCalls("SetShadersMainThread"));
    // The values hash changes with the keywords and is stable otherwise.
    const ShaderKeywordSet none;
    EXPECT_EQ(pass->ComputePassValuesHash(none, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr),
              pass->ComputePassValuesHash(none, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr));
    ShaderKeywordSet some;
    some.Enable(keywords::Create("ORVIK_TEST_HASH"));
    // The two calls differ in the keyword set alone, so a difference in the hash has to come from
    // the keywords.
    EXPECT_NE(pass->ComputePassValuesHash(none, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr),
              pass->ComputePassValuesHash(some, shader->GetDefaultProperties(), GetSharedPassContext(), nullptr));
    Destroy(shader);
}

TEST_F(ShaderImplTest, TheSharedPassContextIsEmptiedAtDeviceRecreation)
{
    ShaderPassContext& context = GetSharedPassContext();
    // Fills the context with a keyword and a property first, so the checks below can tell an
    // emptied context from one that was empty all along.
    context.keywords.Enable(3);
    context.properties.SetFloat(FastPropertyName("_Global").index, 2.0f);
    // Destroy and initialize run as a pair, in this order, as when the device is made again. The
    // reference taken above is used again afterwards, so the context has to stay at the same
    // address.
    ShaderPassContextStaticDestroy();
    ShaderPassContextStaticInitialize();
    EXPECT_EQ(0, context.keywords.Count());
    EXPECT_EQ(nullptr, context.properties.FindFloat(FastPropertyName("_Global").index));
    // The word count is not zeroed with the rest but taken from the keyword registry, since
    // keywords already created keep their indices. With a count of zero, variant matching would
    // ignore keywords and take the first variant.
    EXPECT_EQ(keywords::GetKeywordWordCount(), context.keywordWordCount);
}
