// The grammar and its actions: the messages of broken texts with their lines,
// the state inheritance between blocks, values, programs and the parse entry.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Kromel/Tests/ParserDump.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Testing/LogCapture.h"

using namespace Kromel;

namespace
{
// One parse and what it gave. The tree is freed with this object, so references taken through Pass
// must not outlive it. Copying is deleted because both copies would free the same tree.
struct Parsed
{
    explicit Parsed(const std::string& text, GfxDeviceRenderer renderer = kGfxRendererOpenGL)
        : shader(PreParseShader(text.data(), text.size(), renderer, errors))
    {
    }
    ~Parsed() { DestroyParsedShader(shader); }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    // Needs a tree, so tests assert that shader is not null first. A wrong index throws from at(),
    // which fails the test, but the cast is unchecked: the entry must really be a ParserPass and
    // not another kind of pass.
    const ParserPass& Pass(size_t subShader, size_t pass) const
    {
        return *static_cast<const ParserPass*>(shader->subShaders.at(subShader)->passes.at(pass));
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
            out.push_back(std::string(e.warning ? "warning " : "error ") + std::to_string(e.line) + ": " + e.message);
        return out;
    }

    // Must stay declared before shader. Members are built in declaration order, and the parse that
    // initialises shader already writes its messages here.
    ShaderErrors errors;
    ParserShader* shader;
};

std::string InPass(const std::string& commands)
{
    return "Shader \"T\" { SubShader { Pass { " + commands + " } } }";
}

int TagID(const char* text)
{
    return GetShaderTagID(text);
}
} // namespace

TEST(KromelGrammar, BrokenTextsGiveTheirMessageAtTheirLine)
{
    // The text is a std::string and not a plain pointer so that a case can hold a zero byte; that
    // case gives its length, 16, by hand.
    struct Case
    {
        std::string text;
        bool tree; // the parse still gives a tree
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"", false, {"error 1: Parse error: syntax error"}},
        {"Shader \"A\" {\n SubShader {\n  Pass { }\n  ZWrite Off\n }\n}", false, {"error 5: Parse error: syntax error"}},
        {"Shader \"A\" { }\nShader \"B\" { }", false, {"error 2: Parse error: syntax error"}},
        {"Shader \"A\" {\n SubShader {\n  Pass {\n", false, {"error 4: Parse error: syntax error"}},
        {"Shader \"A\" { SubShader { } }", false, {"error 1: Parse error: syntax error"}},
        {"Shader A { }", false, {"error 1: Parse error: syntax error"}},
        // A keyword of the current context cannot name a property or a tag.
        {"Shader \"A\" {\nProperties {\n offset (\"x\", Float) = 1\n} }", false, {"error 3: Parse error: syntax error"}},
        {"Shader \"A\" { SubShader { Tags { Queue = Any } Pass { } } }", false, {"error 1: Parse error: syntax error"}},
        // A texture property without its braces leaves the scanner in the
        // texture context, where "color" is no keyword.
        {"Shader \"A\" { Properties {\n _T (\"t\", 2D) = \"white\"\n _C (\"c\", Color) = (1,1,1,1)\n} }",
         false,
         {"error 3: Parse error: syntax error"}},
        {"Shader \"A\" { Properties {\n _T (\"t\", 2D) = \"white\"\n _R (\"r\", Range(0, 1)) = 1\n} }",
         false,
         {"error 3: Parse error: syntax error"}},
        // The mask and comparison contexts stay open after a property reference.
        {"Shader \"A\" { SubShader { Pass { ColorMask [_M] A } } }", false, {"error 1: Parse error: syntax error"}},
        {"Shader \"A\" { SubShader { Pass { ZTest [_Z] Less } } }", false, {"error 1: Parse error: syntax error"}},
        // After a sub-program's settexture, "bind" names no target.
        {"Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram {\n SetTexture [_T] 2D\n Bind \"vertex\" Vertex\n} } } } }",
         false,
         {"error 3: Parse error: syntax error"}},
        {"Shader \"A\" { SubShader { Pass { SetTexture [_T] { texgen SphereMap } } } }", false, {"error 1: Parse error: syntax error"}},
        {"Shader \"A\" { SubShader { Pass { SetTexture [_T] ZWrite Off } } }", false, {"error 1: Parse error: syntax error"}},
        {"Shader \"A\" {\n SubShader { Pass { ZWrite ; } } }", false, {"error 2: Parse error: syntax error"}},
        {std::string("Shader \"A\" { \0 }", 16), false, {"error 1: Parse error: syntax error"}},
        // The scanner's report ends the token stream: the open shader is then a syntax error too.
        {"Shader \"A\" {\n/* not closed\n\n",
         false,
         {"error 4: Parse error: Block comment not closed (EOF in comment)", "error 4: Parse error: syntax error"}},
        {"Shader \"A\" { } /* not closed", true, {"error 1: Parse error: Block comment not closed (EOF in comment)"}},
        {"Shader \"A\" { }\n#line 7", true, {"error 2: Parse error: EOF in #LINE directive"}},
        {"Shader \"A\" { }\n#warning", true, {"error 2: Parse error: #warning not terminated"}},
        {"Shader \"A\" { }\n#error", true, {"error 2: Parse error: #error not terminated"}},
        {"Shader \"A\" {\n#error something is wrong\n}", true, {"error 2: something is wrong"}},
        {"Shader \"A\" {\n#line 99\n#warning look here\n}", true, {"warning 99: look here"}},
        {"Shader \"A\" { SubShader { Pass {\n Program \"xp\" { SubProgram { \"code\" } }\n} } }",
         true,
         {"error 2: Shader program had errors"}},
        {"Shader \"A\" { SubShader { Pass {\n Program \"vp\" { }\n Program \"vp\" { }\n} } }",
         true,
         {"error 3: Shader program of type 'vp' already exists"}},
        {"Shader \"A\" { SubShader { Pass { BindChannels { Bind \"color\", vertex Bind \"vertex\", vertex } } } }",
         true,
         {"error 0: Invalid channel binding (2 to 0)"}},
        {"Shader \"A\" { Properties {\n _T (\"t\", 2D) = \"\" { TexGen EyeLinear }\n} }",
         true,
         {"warning 2: Fixed function TexGen used; it doesn't do anything now"}},
        // The expression ends where the token after it shows that no scale follows.
        {"Shader \"A\" { SubShader { Pass { SetTexture [_T] {\n combine previous dot3 texture\n} } } }",
         true,
         {"warning 3: Support for SetTexture combiner dot3 has been removed"}},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed(c.text);
        // The tree and the messages are checked apart because they are independent: "#error"
        // records an error and the tree still comes back. The whole list is compared, so an extra
        // or reordered message fails too.
        EXPECT_EQ(c.tree, parsed.shader != nullptr) << c.text;
        EXPECT_EQ(c.messages, parsed.Messages()) << c.text;
    }
}

TEST(KromelGrammar, ParserStackLimitGivesMemoryExhausted)
{
    std::string text = "Shader \"A\" {";
    // Each open Category stays on the grammar's stack until its brace closes. The text closes none
    // of them: the limit is hit long before the end, so the message is not a plain syntax error.
    for (int i = 0; i < 5000; ++i)
        text += " Category {";
    const Parsed parsed(text);
    EXPECT_EQ(nullptr, parsed.shader);
    EXPECT_EQ(std::vector<std::string>{"error 1: Parse error: memory exhausted"}, parsed.Messages());

    // Nesting well below the limit parses.
    std::string nested = "Shader \"A\" {";
    for (int i = 0; i < 500; ++i)
        nested += " Category { ZWrite Off";
    // Closes the 500 categories and then the shader.
    nested += " SubShader { Pass { } }" + std::string(500, '}') + " }";
    const Parsed deep(nested);
    ASSERT_NE(nullptr, deep.shader);
    // The value has come down through 500 nested block states to the pass.
    EXPECT_EQ(0.0f, deep.Pass(0, 0).state.zWrite.value);
}

TEST(KromelGrammar, EmptyShaderAndEmptyPass)
{
    const Parsed empty("Shader \"Empty\" { }");
    ASSERT_NE(nullptr, empty.shader);
    EXPECT_TRUE(empty.shader->subShaders.empty());
    // Checked before the next parse, which overwrites the name.
    EXPECT_EQ("Empty", g_LastParsedShaderName);

    const Parsed one("Shader \"One\" { SubShader { Pass { } } }");
    ASSERT_NE(nullptr, one.shader);
    ASSERT_EQ(1u, one.shader->subShaders.size());
    EXPECT_EQ("shader \"One\"\n  subshader lod=0 tags={}\n    pass default\n", DumpParserShader(*one.shader));
}

TEST(KromelGrammar, DefaultState)
{
    ParserShaderState s;
    CreateDefaultShaderState(s);
    const ParserFloatValue none;
    // A value holds a number and a property side by side, so both are compared. With a null name
    // there must be no property at all; the fog values, for one, are 0 and also name a property.
    auto is = [](const ParserFloatValue& v, float value, const char* property)
    { return v.value == value && (property == nullptr ? !v.property.IsValid() : std::string(v.property.GetName()) == property); };
    EXPECT_TRUE(is(s.zTest, 4, nullptr));
    EXPECT_TRUE(is(s.zWrite, 1, nullptr));
    EXPECT_TRUE(is(s.cullMode, 2, nullptr));
    EXPECT_TRUE(is(s.srcBlend, 1, nullptr) && is(s.destBlend, 0, nullptr) && is(s.srcBlendAlpha, 1, nullptr) &&
                is(s.destBlendAlpha, 0, nullptr));
    // 15 has the low four bits set, and the stencil masks' 255 the low eight, so nothing is masked
    // out by default.
    EXPECT_TRUE(is(s.colorMask, 15, nullptr));
    EXPECT_TRUE(is(s.stencilComp, 8, nullptr) && is(s.stencilCompFront, 8, nullptr) && is(s.stencilCompBack, 8, nullptr));
    EXPECT_TRUE(is(s.stencilReadMask, 255, nullptr) && is(s.stencilWriteMask, 255, nullptr) && is(s.stencilRef, 0, nullptr));
    EXPECT_TRUE(is(s.fogStart, 0, "orvik_FogStart") && is(s.fogEnd, 0, "orvik_FogEnd") && is(s.fogDensity, 0, "orvik_FogDensity"));
    EXPECT_STREQ("orvik_FogColor", s.fogColor.vectorProperty.GetName());
    EXPECT_EQ("(0, 0, 0, 1)", DumpParserVector(s.constantColor));
    EXPECT_EQ("(0, 0, 0, 1)", DumpParserVector(s.diffuse));
    EXPECT_EQ(-1, s.fogMode);
    EXPECT_EQ(-1, s.gpuProgramID);
    EXPECT_EQ(0u, s.channels.targetMask);
    EXPECT_TRUE(is(s.alphaTest, 0, nullptr) && is(s.offsetFactor, 0, nullptr) && is(s.blendOp, 0, nullptr));
    (void)none;
}

TEST(KromelGrammar, OuterStateReachesInnerPassesOnly)
{
    // Subshaders are counted in text order whatever category holds them: the one in the category
    // is 0 and the two after it are 1 and 2.
    const Parsed parsed("Shader \"A\" { Category { ZWrite Off SubShader { Pass { } Pass { ZWrite On } } }\n"
                        "SubShader { Pass { } } SubShader { ZWrite Off Pass { } Pass { } } }");
    ASSERT_NE(nullptr, parsed.shader);
    EXPECT_EQ(0.0f, parsed.Pass(0, 0).state.zWrite.value);
    EXPECT_EQ(1.0f, parsed.Pass(0, 1).state.zWrite.value);
    // Outside the category the default holds again.
    EXPECT_EQ(1.0f, parsed.Pass(1, 0).state.zWrite.value);
    // A subshader command between passes reaches every later pass.
    EXPECT_EQ(0.0f, parsed.Pass(2, 0).state.zWrite.value);
    EXPECT_EQ(0.0f, parsed.Pass(2, 1).state.zWrite.value);
}

TEST(KromelGrammar, InheritedTagsKeepTheirValues)
{
    const Parsed parsed("Shader \"A\" { SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 200\n"
                        "Pass { Tags { \"Queue\" = \"Transparent\" \"LightMode\" = \"Vertex\" Extra = First Extra = Second } } } }");
    ASSERT_NE(nullptr, parsed.shader);
    const ParserTagMap& tags = parsed.Pass(0, 0).state.tags;
    // The pass asks for Transparent, yet the Geometry of its subshader stays: an inherited tag is
    // not replaced. The look-up in another case also shows that tag ids ignore case, as "Queue"
    // was written and "queue" finds it.
    EXPECT_EQ(TagID("Geometry"), tags.at(TagID("queue")));
    EXPECT_EQ(TagID("Vertex"), tags.at(TagID("LIGHTMODE")));
    // Within one list the later value wins.
    EXPECT_EQ(TagID("Second"), tags.at(TagID("Extra")));
    // The subshader keeps its own tags and level of detail.
    EXPECT_EQ(1u, parsed.shader->subShaders[0]->tags.size());
    // LightMode and Extra were set in the pass and must not travel back up to the subshader.
    EXPECT_EQ(200, parsed.shader->subShaders[0]->lod);
}

TEST(KromelGrammar, StateValues)
{
    struct Case
    {
        const char* commands;
        std::string expected; // the pass's state as the dump gives it
    };
    // Several rows pin down conversions. Whole numbers drop their fraction towards zero (150.9
    // gives 150, -3.7 gives -3), a number too large stops at 2147483647, names turn to upper case,
    // and a colour of three parts gets 1 as its fourth. Blend with two factors sets the alpha
    // factors as well, and a later "Blend Off" takes all four back to the default.
    const Case cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", " src=5 dst=10 srcalpha=5 dstalpha=10"},
        {"Blend SrcAlpha OneMinusSrcAlpha Blend Off", " default"},
        {"ZTest On", " default"},
        {"ZTest Off", " ztest=0"},
        {"ZTest [_ZT]", " ztest=[_ZT]"},
        {"AlphaTest Greater [_Cut]", " alphatest=5 alpharef=[_Cut]"},
        {"Cull Front", " cull=1"},
        {"Cull Off", " cull=0"},
        {"Offset 1, 2", " offsetfactor=1 offsetunits=2"},
        {"LOD 150.9 GpuProgramID -3.7", " gpuprogramid=-3 lod=150"},
        {"LOD 99999999999999999999", " lod=2147483647"},
        {"Name \"mixedCase 1\"", " name=\"MIXEDCASE 1\""},
        {"Color (1, 2, 3)", " color=(1, 2, 3, 1)"},
        {"Color [_C]", " color=[_C]"},
        {"Lighting On SeparateSpecular On ColorMaterial Emission", " lighting=1 separatespecular=1 colormaterial=1"},
        {"Fog { Range [_S], 5 Density [_D] }", " fogstart=[_S] fogend=5 fogdensity=[_D]"},
        {"BindChannels { Bind \"normal\", normal Bind \"texcoord1\", texcoord1 }",
         " bindings(targets=0x00000024 sources=0x00000012 1->2 4->5)"},
        {"BindChannels { Bind \"texcoord0\", attr3 }", " bindings(targets=0x00008000 sources=0x80000000 -1->15)"},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed(InPass(c.commands));
        ASSERT_NE(nullptr, parsed.shader) << c.commands;
        const std::string dump = DumpParserShader(*parsed.shader);
        // The prefix and the line break pin the whole state line. "Cull Front" must give exactly
        // "pass cull=1", so a command that also changed some other value would fail.
        EXPECT_NE(std::string::npos, dump.find("    pass" + c.expected + "\n")) << c.commands << "\n" << dump;
    }
}

TEST(KromelGrammar, ChannelBindingChecks)
{
    ShaderErrors errors;
    EXPECT_TRUE(CheckChannelBinding(1, 2, &errors));
    EXPECT_TRUE(CheckChannelBinding(4, 5, &errors));
    // A source or target of -1 passes the check; just the pair 2 to 0 below is refused.
    EXPECT_TRUE(CheckChannelBinding(2, -1, &errors));
    EXPECT_TRUE(CheckChannelBinding(-1, 20, &errors));
    EXPECT_TRUE(errors.GetErrors().empty());
    EXPECT_FALSE(CheckChannelBinding(2, 0, &errors));
    ASSERT_EQ(1u, errors.GetErrors().size());
    EXPECT_EQ("Invalid channel binding (2 to 0)", errors.GetErrors().begin()->message);
    EXPECT_EQ(0, errors.GetErrors().begin()->line);

    ParserBindChannels refused;
    // With checking on, a refused pair must leave both masks as they were.
    refused.Bind(2, 0, true, &errors);
    EXPECT_EQ(0u, refused.targetMask);
    EXPECT_EQ(0u, refused.sourceMask);

    ParserBindChannels a, b;
    a.Bind(0, 0, false, nullptr);
    b.Bind(7, 26, false, nullptr);
    // A target of -1 binds nothing and does not mark its source: bit 3 is missing from the merged
    // source mask below.
    b.Bind(3, -1, false, nullptr);
    a.MergeWith(b);
    EXPECT_EQ((1u << 0) | (1u << 26), a.targetMask);
    EXPECT_EQ((1u << 0) | (1u << 7), a.sourceMask);
    // The sources are stored by target, so slot 26 holds the 7 that came over from b.
    EXPECT_EQ(7, a.sources[26]);
}

TEST(KromelGrammar, CombinerWords)
{
    struct Case
    {
        const char* stage;
        uint32_t color, alpha;
        int warnings;
    };
    // The top byte follows the scale word: 02 for double, 04 for quad, 01 without one. With no
    // comma the alpha word equals the colour word; after a comma it is built on its own, so in the
    // second row "double" applies to the colour alone.
    const Case cases[] = {
        {"combine texture * primary double", 0x02010103, 0x02010103, 0},
        {"combine texture * primary double, texture", 0x02010103, 0x01050004, 0},
        {"combine previous dot3 texture", 0x01000201, 0x01000201, 1},
        {"combine one - previous alpha + one - constant quad", 0x040C020A, 0x040C020A, 0},
        {"combine texture * texture alpha + primary, previous * constant", 0x0101A503, 0x01040106, 0},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed(InPass(std::string("SetTexture [_T] { ") + c.stage + " }"));
        ASSERT_NE(nullptr, parsed.shader) << c.stage;
        const ParserSetTexture& stage = parsed.Pass(0, 0).textures.at(0);
        EXPECT_EQ(c.color, stage.colorCombiner) << c.stage;
        EXPECT_EQ(c.alpha, stage.alphaCombiner) << c.stage;
        // Counts messages of both kinds, so an unexpected error fails here as well. The dot3 row
        // shows that a removed combiner still gives a usable word along with its warning.
        EXPECT_EQ(static_cast<size_t>(c.warnings), parsed.errors.GetErrors().size()) << c.stage;
    }
}

TEST(KromelGrammar, ProgramsOfOnePass)
{
    // The second "vp" block takes the place of the first and records an error. Of its own two
    // sub-programs the "d3d9 " one is dropped, since the parse is for OpenGL, which leaves
    // "second" alone.
    const Parsed parsed(InPass("Program \"vp\" { SubProgram { \"first\" } }\n"
                               "Program \"vp\" { SubProgram \"d3d9 \" { \"other\" } SubProgram \"opengl\" { \"second\" } }"));
    ASSERT_NE(nullptr, parsed.shader);
    const ParserPass& pass = parsed.Pass(0, 0);
    ASSERT_NE(nullptr, pass.programs[1]);
    ASSERT_EQ(1u, pass.programs[1]->subPrograms.size());
    EXPECT_EQ("second", pass.programs[1]->subPrograms[0]->code);
    EXPECT_EQ(nullptr, pass.programs[0]);
    // The one message is the duplicate program; a sub-program skipped for its platform is not
    // reported.
    EXPECT_EQ(1u, parsed.errors.GetErrors().size());
}

TEST(KromelGrammar, FallbacksAndProperties)
{
    // The last fallback wins, and the number after the comma does not become part of the name.
    const Parsed number("Shader \"A\" { Fallback \"First\" Fallback \"Diffuse\", 2 }");
    ASSERT_NE(nullptr, number.shader);
    EXPECT_EQ("Diffuse", number.shader->fallback);
    EXPECT_FALSE(number.shader->fallbackOff);

    const Parsed off("Shader \"A\" { Fallback False }");
    ASSERT_NE(nullptr, off.shader);
    EXPECT_TRUE(off.shader->fallback.empty());
    // The name is empty here too, so this flag is what tells a fallback that was switched off.
    EXPECT_TRUE(off.shader->fallbackOff);

    const Parsed properties("Shader \"A\" { Properties { _V (\"v\", Float) = (1, 2, 3, 4) _F (\"f\", Float) = 2 } }");
    ASSERT_NE(nullptr, properties.shader);
    ASSERT_EQ(2u, properties.shader->properties.properties.size());
    // _V is declared as Float, but its default has four parts and the property becomes a vector.
    // _F has a single number and stays a float.
    EXPECT_EQ(ParserProperty::kVector, properties.shader->properties.properties[0].type);
    EXPECT_EQ(4.0f, properties.shader->properties.properties[0].defaultValue[3]);
    EXPECT_EQ(ParserProperty::kFloat, properties.shader->properties.properties[1].type);
}

TEST(KromelGrammar, SubProgramPlatformFilter)
{
    struct Case
    {
        int renderer;
        const char* platform;
        bool ignored;
    };
    // The match is a plain search that minds case, so "OPENGL" is ignored where "opengl" is kept.
    // For renderer 8 "gles " is kept and "gles3 " is not, which means that the space that ends
    // each name in the list counts. Renderers 4 and 15 keep whatever they are given.
    const Case cases[] = {
        {0, "opengl d3d9 ", false}, {0, "d3d9 ", true},      {0, nullptr, false},    {0, "OPENGL", true},
        {8, "gles3 ", true},        {8, "gles ", false},     {2, "d3d11_9x", false}, {14, "xboxone", false},
        {4, "anything", false},     {15, "anything", false}, {1, "opengl", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ignored, ComputeIgnoreCurrentSubProgram(static_cast<GfxDeviceRenderer>(c.renderer), c.platform))
            << c.renderer << " " << (c.platform ? c.platform : "(none)");

    // The null device has no pattern: every sub-program stays.
    const Parsed parsed(InPass("Program \"vp\" { SubProgram \"d3d9 \" { \"a\" } SubProgram \"opengl \" { \"b\" } }"), kGfxRendererNull);
    ASSERT_NE(nullptr, parsed.shader);
    EXPECT_EQ(2u, parsed.Pass(0, 0).programs[1]->subPrograms.size());
}

TEST(KromelGrammar, ConvertVectorValues)
{
    // A property for the whole vector wins over its parts: the result carries the property's
    // index, and the 3 set in x comes out as 0 with no name.
    ParserVectorValue whole;
    whole.x = ParserFloatValue(3.0f);
    whole.vectorProperty.Init("_Whole");
    const VectorVal a = ConvertParserVecVal(whole);
    EXPECT_EQ(whole.vectorProperty.index, a.name);
    EXPECT_EQ(0.0f, a.val[0].val);
    EXPECT_EQ(-1, a.val[0].name);

    // Without a whole-vector property each part is converted on its own. The vector's name is -1,
    // x keeps its number 2, and y keeps its property with the number 0.
    ParserVectorValue parts;
    parts.x = ParserFloatValue(2.0f);
    FastPropertyName y("_Y");
    parts.y = ParserFloatValue(0.0f, y.index);
    const VectorVal b = ConvertParserVecVal(parts);
    EXPECT_EQ(-1, b.name);
    EXPECT_EQ(2.0f, b.val[0].val);
    EXPECT_EQ(y.index, b.val[1].name);
    EXPECT_EQ(0.0f, b.val[1].val);
}

TEST(KromelGrammar, ParseAfterAnAbortedParseStartsClean)
{
    const std::string good = InPass("ZWrite Off");
    const Parsed first(good);
    ASSERT_NE(nullptr, first.shader);
    // Kept as text for the comparison at the end. The first tree also stays alive through the two
    // parses that follow.
    const std::string expected = DumpParserShader(*first.shader);
    // Broken inside a texture stage and a sub-program, with states pushed.
    const Parsed broken("Shader \"B\" { Category { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { \"K\" } SetTexture [_T] 2D "
                        "GrabPass { Name \"x\" SetTexture [_T] { combine ");
    EXPECT_EQ(nullptr, broken.shader);
    const Parsed again(good);
    ASSERT_NE(nullptr, again.shader);
    // The parser's state is shared by the whole process, so a block state or scanner context left
    // over from the broken text would show up as a different tree here, or as a message below.
    EXPECT_EQ(expected, DumpParserShader(*again.shader));
    EXPECT_TRUE(again.errors.GetErrors().empty());
}

TEST(KromelGrammar, ASecondConcurrentParseIsRefused)
{
    // Two threads parse at once, over and over: whenever their parses
    // overlap, the later one is refused; a parse that runs is never disturbed.
    std::string text = "Shader \"Long\" { SubShader {";
    // With 5000 passes a parse takes long enough for the other thread to run into it.
    for (int i = 0; i < 5000; ++i)
        text += " Pass { ZWrite Off Blend One One SetTexture [_T] { combine texture * previous } }";
    text += " } }";
    const std::string small = InPass("ZWrite Off");
    LogCapture log;
    // Both threads use these: the worker writes them while this thread polls done. The worker's
    // lambda holds them, the text and the rest by reference, so they must outlive it.
    std::atomic<bool> done{false};
    std::atomic<int> workerParses{0}, workerRefused{0}, workerBad{0};
    std::thread worker(
        [&]
        {
            // Three parses that run to the end, however often this thread is refused.
            while (workerParses < 3 && workerRefused < 100000)
            {
                ShaderErrors errors;
                ParserShader* shader = PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
                if (shader == nullptr)
                    ++workerRefused;
                else
                {
                    ++workerParses;
                    // A parse that the other thread had disturbed would show up as lost passes or
                    // stray messages.
                    if (shader->subShaders.size() != 1 || shader->subShaders[0]->passes.size() != 5000 || !errors.GetErrors().empty())
                        ++workerBad;
                }
                DestroyParsedShader(shader);
            }
            done = true;
        });
    // Plain integers are enough, as the worker never touches these two.
    int refused = 0, bad = 0;
    while (!done)
    {
        const Parsed parsed(small);
        if (parsed.shader == nullptr)
            ++refused;
        else if (parsed.Pass(0, 0).state.zWrite.value != 0.0f || !parsed.errors.GetErrors().empty())
            ++bad;
    }
    // Has to come before the checks, so that the worker's counts and log lines are final. No
    // ASSERT may stand between the thread's start and this line: it would return early, and
    // destroying a thread that was not joined ends the process.
    worker.join();
    EXPECT_EQ(0, bad);
    EXPECT_EQ(0, workerBad.load());
    EXPECT_EQ(3, workerParses.load());
    // This thread kept trying while the long parses ran.
    EXPECT_GT(refused, 0);
    // Each refusal, on either thread, logs this message exactly once, so a parse that came back
    // null for another reason would upset the sum.
    EXPECT_EQ(refused + workerRefused.load(), log.Count("shaders are parsed one at a time"));
}
