// Every value word of the scanner, read in its context, gives its value in the
// parse tree; a second test reads the scanner's rules and checks that the table
// leaves none of its value words out.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/TestSupport.h"

using namespace Kromel;

namespace
{
// A value word in lower case, the way the scanner's rules are compared with it, and the number
// that the context's read function must return for it.
struct Word
{
    std::string spelling;
    int value;
};

// One context: the shader text around the word and what the tree holds of it.
struct WordContext
{
    // Appears in failure messages alone.
    const char* name;
    // The parsed text is before, the word and after joined as they are, so the blanks around the
    // word and the closing braces must be in these two pieces.
    const char* before;
    const char* after;
    // Gives the word's value, or -1000 if the tree does not have the expected shape. No word in
    // the table has that value; the lowest is -1, for the global fog mode.
    std::function<int(const ParserShader&, const ShaderErrors&)> read;
    std::vector<Word> words;
};

// The cast does not look at the pass kind, so a context that reads through here must have a plain
// Pass as the first entry of its first subshader. The reference is valid until the tree is
// destroyed.
const ParserPass& FirstPass(const ParserShader& shader)
{
    return *static_cast<const ParserPass*>(shader.subShaders.at(0)->passes.at(0));
}

int Value(const ParserFloatValue& v)
{
    // A property reference in place of a constant is no value of a word.
    return v.property.IsValid() ? -1000 : static_cast<int>(v.value);
}

// Turns a mask with exactly one bit set into that bit's number: 0x800 gives 11. For 6, 6 & 5 is 4,
// so more than one bit is set and the result is -1000. Zero needs its own test, because it would
// pass the second one and the loop below would then never find a bit.
int SingleBit(uint32_t mask)
{
    if (mask == 0 || (mask & (mask - 1)) != 0)
        return -1000;
    int bit = 0;
    while ((mask >> bit) != 1u)
        ++bit;
    return bit;
}

// Shared by the alpha, depth and stencil tests, which take the same words with the same values.
// Counting starts at 1.
const std::vector<Word> kCompareWords = {{"never", 1},   {"less", 2},     {"equal", 3},  {"lequal", 4},
                                         {"greater", 5}, {"notequal", 6}, {"gequal", 7}, {"always", 8}};

// Builds the table of all contexts. Both tests walk it: one parses each word, the other compares
// the spellings with the scanner's rules, so a new value word in the scanner needs an entry here.
std::vector<WordContext> Contexts()
{
    // "color" and "color0" are the same target, but "texcoord" is 3 while "texcoord0" is 4.
    std::vector<Word> targets = {{"vertex", 0}, {"color", 1}, {"color0", 1}, {"normal", 2}, {"texcoord", 3}};
    // Numbered coordinates take 4 to 11 and attributes follow directly with 12 to 27.
    for (int i = 0; i < 8; ++i)
        targets.push_back({"texcoord" + std::to_string(i), 4 + i});
    for (int i = 0; i < 16; ++i)
        targets.push_back({"attr" + std::to_string(i), 12 + i});

    // Closes the pass, the subshader and the shader. Contexts that open a further block inside the
    // pass spell out their own ending with more braces.
    const char* passEnd = " } } }";
    // Where a context has a fixed word before the tested one, its read function checks that word
    // as well: "BlendOp Max, add" must give 4 for colour and 0 for alpha, which shows that the
    // tested word reached the second operand. Different words may share a value, as "one" and
    // "constantcolor" do. Mask letters are combined as bits, so "bgr0" is 2 + 4 + 8 = 14 and the
    // doubled "aa" is still 1.
    return {
        {"alpha test comparison", "Shader \"W\" { SubShader { Pass { AlphaTest ", " 0.5 } } }",
         [](const ParserShader& s, const ShaderErrors&) { return Value(FirstPass(s).state.alphaTest); }, kCompareWords},
        {"depth test comparison", "Shader \"W\" { SubShader { Pass { ZTest ", passEnd,
         [](const ParserShader& s, const ShaderErrors&) { return Value(FirstPass(s).state.zTest); }, kCompareWords},
        {"stencil comparison", "Shader \"W\" { SubShader { Pass { Stencil { CompBack ", " } } } }",
         [](const ParserShader& s, const ShaderErrors&) { return Value(FirstPass(s).state.stencilCompBack); }, kCompareWords},
        {"stencil operation",
         "Shader \"W\" { SubShader { Pass { Stencil { ZFailFront ",
         " } } } }",
         [](const ParserShader& s, const ShaderErrors&) { return Value(FirstPass(s).state.stencilZFailFront); },
         {{"keep", 0}, {"zero", 1}, {"replace", 2}, {"incrsat", 3}, {"decrsat", 4}, {"invert", 5}, {"incrwrap", 6}, {"decrwrap", 7}}},
        {"bind target", "Shader \"W\" { SubShader { Pass { Program \"vp\" { SubProgram { Bind \"vertex\" ", " } } } } }",
         [](const ParserShader& s, const ShaderErrors&)
         {
             // The "vp" program is expected in slot 1. The null check keeps a lost program a plain
             // mismatch instead of a crash.
             const ParserProgram* program = FirstPass(s).programs[1];
             return program != nullptr && program->subPrograms.size() == 1 ? SingleBit(program->subPrograms[0]->channels.targetMask)
                                                                           : -1000;
         },
         targets},
        {"texture coordinate generation",
         "Shader \"W\" { Properties { _T (\"t\", 2D) = \"\" { TexGen ",
         " } } }",
         // The mode is read and dropped: one warning says so, and the scanner is back in the texture context.
         [](const ParserShader& s, const ShaderErrors& errors)
         {
             const bool warned = errors.GetErrors().size() == 1 && errors.GetErrors().begin()->warning;
             // The 0 stands for "read and dropped", not for a mode, which is why all five words
             // expect it. The property must still be in the list, so the rest of its block was
             // parsed as well.
             return warned && s.properties.properties.size() == 1 ? 0 : -1000;
         },
         {{"spheremap", 0}, {"eyelinear", 0}, {"cubereflect", 0}, {"cubenormal", 0}, {"objectlinear", 0}}},
        {"colour material",
         "Shader \"W\" { SubShader { Pass { ColorMaterial ",
         passEnd,
         [](const ParserShader& s, const ShaderErrors&) { return FirstPass(s).state.colorMaterial; },
         {{"emission", 1}, {"ambientanddiffuse", 2}}},
        {"fog mode",
         "Shader \"W\" { SubShader { Pass { Fog { Mode ",
         " } } } }",
         [](const ParserShader& s, const ShaderErrors&) { return FirstPass(s).state.fogMode; },
         {{"off", 0}, {"linear", 1}, {"exp", 2}, {"exp2", 3}, {"global", -1}}},
        {"combiner source",
         "Shader \"W\" { SubShader { Pass { SetTexture [_T] { combine ",
         " } } } }",
         [](const ParserShader& s, const ShaderErrors&)
         {
             // The top byte is the scale, the next one the source, and the low 16 bits belong to
             // operation and second source. "texture alpha" gives 0x01050000: with the source byte
             // masked out 0x01000000 is left, and the source is 5.
             const uint32_t combiner = FirstPass(s).textures.at(0).colorCombiner;
             // A lone source: scale 1, no operation, no second source.
             return (combiner & 0xFF00FFFFu) == 0x01000000u ? static_cast<int>((combiner >> 16) & 0xFF) : -1000;
         },
         {{"previous", 0},
          {"texture", 1},
          {"constant", 2},
          {"primary", 3},
          {"previous alpha", 4},
          {"texture alpha", 5},
          {"constant alpha", 6},
          {"primary alpha", 7}}},
        {"cull face",
         "Shader \"W\" { SubShader { Pass { Cull ",
         passEnd,
         [](const ParserShader& s, const ShaderErrors&) { return Value(FirstPass(s).state.cullMode); },
         {{"front", 1}, {"back", 2}}},
        {"blend factor",
         "Shader \"W\" { SubShader { Pass { Blend SrcAlphaSaturate ",
         passEnd,
         [](const ParserShader& s, const ShaderErrors&)
         {
             // A Blend with two factors sets the alpha factors too, so both sources must be 9
             // (srcalphasaturate) and both destinations must agree before the destination counts
             // as the word's value.
             const ParserShaderState& state = FirstPass(s).state;
             return Value(state.srcBlend) == 9 && Value(state.srcBlendAlpha) == 9 && Value(state.destBlend) == Value(state.destBlendAlpha)
                        ? Value(state.destBlend)
                        : -1000;
         },
         {{"zero", 0},
          {"one", 1},
          {"dstcolor", 2},
          {"srccolor", 3},
          {"oneminusdstcolor", 4},
          {"srcalpha", 5},
          {"oneminussrccolor", 6},
          {"dstalpha", 7},
          {"oneminusdstalpha", 8},
          {"srcalphasaturate", 9},
          {"oneminussrcalpha", 10},
          {"constantcolor", 1},
          {"oneminusconstantcolor", 0},
          {"constantalpha", 1},
          {"oneminusconstantalpha", 0}}},
        {"blend operation",
         "Shader \"W\" { SubShader { Pass { BlendOp Max, ",
         passEnd,
         [](const ParserShader& s, const ShaderErrors&)
         { return Value(FirstPass(s).state.blendOp) == 4 ? Value(FirstPass(s).state.blendOpAlpha) : -1000; },
         {{"add", 0},
          {"sub", 1},
          {"revsub", 2},
          {"min", 3},
          {"max", 4},
          {"logicalclear", 5},
          {"logicalset", 6},
          {"logicalcopy", 7},
          {"logicalcopyinverted", 8},
          {"logicalnoop", 9},
          {"logicalinvert", 10},
          {"logicaland", 11},
          {"logicalnand", 12},
          {"logicalor", 13},
          {"logicalnor", 14},
          {"logicalxor", 15},
          {"logicalequiv", 16},
          {"logicalandreverse", 17},
          {"logicalandinverted", 18},
          {"logicalorreverse", 19},
          {"logicalorinverted", 20}}},
        {"texture dimension",
         "Shader \"W\" { Properties { _T (\"t\", ",
         ") = \"white\" { } } }",
         [](const ParserShader& s, const ShaderErrors&)
         { return s.properties.properties.size() == 1 ? s.properties.properties[0].textureDimension : -1000; },
         {{"2d", 2}, {"rect", 2}, {"3d", 3}, {"cube", 4}, {"any", 5}}},
        {"colour mask",
         "Shader \"W\" { SubShader { Pass { ColorMask ",
         passEnd,
         [](const ParserShader& s, const ShaderErrors&) { return Value(FirstPass(s).state.colorMask); },
         {{"rgba", 15}, {"r", 8}, {"g", 4}, {"b", 2}, {"a", 1}, {"ga", 5}, {"0", 0}, {"bgr0", 14}, {"aa", 1}}},
    };
}

// Changes ASCII letters alone, independent of the locale. Digits and blanks stay, so "previous
// alpha" becomes "PREVIOUS ALPHA".
std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace

TEST(KromelValueWords, EachWordGivesItsValueInItsContext)
{
    // Counts the trees that were really read, for the check at the end.
    int parsed = 0;
    for (const WordContext& context : Contexts())
    {
        for (const Word& word : context.words)
        {
            // Words are read in any case: each goes in lower and in upper case.
            for (const std::string& spelling : {word.spelling, UpperCase(word.spelling)})
            {
                const std::string text = std::string(context.before) + spelling + context.after;
                ShaderErrors errors;
                ParserShader* shader = PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
                if (shader == nullptr)
                {
                    ADD_FAILURE() << context.name << ": no tree for " << text;
                    // Without a tree there is nothing to read or destroy, but the remaining words
                    // are still tested.
                    continue;
                }
                // Warnings are allowed because the texture coordinate generation context must
                // produce one; its read function looks for it.
                const bool warningsOnly = !errors.HasErrors();
                EXPECT_TRUE(warningsOnly) << context.name << ": " << text;
                EXPECT_EQ(word.value, context.read(*shader, errors)) << context.name << ": " << text;
                // Comes after the read, which works on references into the tree.
                DestroyParsedShader(shader);
                ++parsed;
            }
        }
    }
    // The table's 133 words in two spellings make 266 parses, so a table that lost a large part of
    // its entries is noticed.
    EXPECT_GT(parsed, 200);
}

// The scanner's rules are the list of value words: each word of a rule that
// returns a value, with its numbered forms, must be in the table above.
TEST(KromelValueWords, TheTableHoldsEveryValueWordOfTheScanner)
{
    const std::string root = GetTestPath("ORVIK_SOURCE_DIR");
    ASSERT_FALSE(root.empty()) << "ORVIK_SOURCE_DIR is not set";
    // Read in binary, so line ends arrive unchanged. The section markers below are looked for with
    // bare LF ends.
    std::ifstream in(root + "/Runtime/Shaders/Kromel/KromelLexer.l", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const size_t rulesStart = source.find("\n%%\n");
    ASSERT_NE(std::string::npos, rulesStart);
    // The 4 is the length of the marker, so the search starts behind the first one, and the text
    // cut out below is what lies between the two.
    const size_t rulesEnd = source.find("\n%%\n", rulesStart + 4);
    ASSERT_NE(std::string::npos, rulesEnd);
    std::istringstream rules(source.substr(rulesStart + 4, rulesEnd - rulesStart - 4));

    std::set<std::string> table;
    for (const WordContext& context : Contexts())
        for (const Word& word : context.words)
            table.insert(word.spelling);

    // A rule line: quoted words joined by "|", each perhaps followed by one
    // digit range, then the action.
    const std::regex ruleLine("^\\s*((?:\"[^\"]+\"(?:\\[[0-9]-[0-9]\\])?\\|?)+)\\s+\\{(.*)$");
    // Takes one quoted word at a time out of a rule's pattern: group 1 is the word, groups 2 and 3
    // are the bounds of its digit range and stay unmatched if there is none.
    const std::regex spellingPattern("\"([^\"]+)\"(?:\\[([0-9])-([0-9])\\])?");
    // All words found in the rules, and those of them that the table lacks. Table entries that no
    // rule spells out, such as mask combinations, are not reported.
    std::set<std::string> scanned, missing;
    std::string line;
    while (std::getline(rules, line))
    {
        std::smatch rule;
        // Rules whose action does not contain "VALUE(" on the same line are passed over, so plain
        // keywords are not asked for.
        if (!std::regex_match(line, rule, ruleLine) || rule[2].str().find("VALUE(") == std::string::npos)
            continue;
        const std::string pattern = rule[1].str();
        for (std::sregex_iterator i(pattern.begin(), pattern.end(), spellingPattern), end; i != end; ++i)
        {
            const std::smatch& m = *i;
            // A range is spread into one spelling per digit, both bounds included: a word "w" with
            // the range 0 to 2 gives w0, w1 and w2.
            std::vector<std::string> spellings;
            if (m[2].matched)
                for (char digit = m[2].str()[0]; digit <= m[3].str()[0]; ++digit)
                    spellings.push_back(m[1].str() + digit);
            else
                spellings.push_back(m[1].str());
            for (const std::string& spelling : spellings)
            {
                scanned.insert(spelling);
                if (table.count(spelling) == 0)
                    missing.insert(spelling);
            }
        }
    }
    // The scanner's rules were found at all (the value words of the blend
    // operations alone are 21).
    EXPECT_GT(scanned.size(), 100u);
    // Prints the missing words themselves, so the table can be completed from the failure message.
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}
