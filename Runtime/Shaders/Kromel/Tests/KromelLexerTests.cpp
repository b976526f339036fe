// The scanner on its own: longest match, contexts, case, values, line
// counting, comments and directives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KromelGrammar.hh"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
// One scanned token, copied out of the scanner's globals before the next call overwrites them. A
// field that does not belong to the token's kind stays empty or zero, and the tests rely on that.
struct Token
{
    int kind;
    std::string text; // string tokens
    float number;     // NUMBER
    int value;        // integer-valued tokens
    // Read once the token is complete, so line ends inside a token already count: a string that
    // spans three lines reports the last of them.
    int line;         // the line counter after the token
};

// Runs the scanner over the whole text and collects its tokens. The scanner and the error sink are
// global state, so one scan must be torn down before another starts. Without a sink from the
// caller, reports go to a local one and are lost.
std::vector<Token> Scan(const std::string& text, ShaderErrors* errors = nullptr)
{
    ShaderErrors localErrors;
    Kromel::g_ParserCurrentErrors = errors != nullptr ? errors : &localErrors;
    SetupLexer(text.data(), text.size());
    std::vector<Token> tokens;
    // Kind 0 is the end of the stream. The cap of 1000 tokens lets a scanner that never reaches
    // the end fail a test instead of hanging it.
    for (int kind = yylex(); kind != 0 && tokens.size() < 1000; kind = yylex())
    {
        Token token{kind, std::string(), 0.0f, 0, Kromel::GetParserLine()};
        // Which member of yylval is valid depends on the kind. The last branch relies on the
        // grammar numbering the integer-valued tokens in one unbroken run from CULLFACE to
        // TEXGENMODE; a value token declared outside that run would keep value 0 here.
        if (kind == IDENT || kind == STRING || kind == PROPREF)
        {
            token.text = yylval.str;
            // The receiver of a string token owns its buffer, so it is released as soon as the
            // copy exists.
            Kromel::FreeParserString(yylval.str);
        }
        else if (kind == NUMBER)
            token.number = yylval.f;
        else if (kind >= CULLFACE && kind <= TEXGENMODE)
            token.value = yylval.i;
        tokens.push_back(token);
    }
    TearDownLexer();
    // The sink may be the local object that dies on return, so the global pointer must not outlive
    // this call.
    Kromel::g_ParserCurrentErrors = nullptr;
    return tokens;
}

// Keeps only the kinds, for tests where values and lines do not matter. Reports of the scan are
// dropped.
std::vector<int> Kinds(const std::string& text)
{
    std::vector<int> kinds;
    for (const Token& token : Scan(text))
        kinds.push_back(token.kind);
    return kinds;
}
} // namespace

TEST(KromelLexer, KeywordsMatchInAnyCaseAndOnlyAsWholeWords)
{
    // The longest match wins: "SubShaders" is one letter longer than the keyword, so it becomes an
    // identifier and not a keyword followed by "s".
    EXPECT_EQ((std::vector<int>{TOK_SUBSHADER, TOK_SUBSHADER, TOK_SUBSHADER, IDENT}), Kinds("SubShader subshader SUBSHADER SubShaders"));
    EXPECT_EQ((std::vector<int>{TOK_ZTEST, IDENT}), Kinds("zTEST passes"));
    EXPECT_EQ((std::vector<int>{TOK_ON, TOK_ON, TOK_OFF, TOK_OFF}), Kinds("On TRUE off False"));
}

TEST(KromelLexer, ValueTokens)
{
    struct Case
    {
        const char* text;
        int kind;
        // Must be "" for numbers, because the text of a NUMBER token is compared too.
        const char* stringValue;
        float number;
    };
    // Brackets and quotes are not part of the value, while spaces, punctuation and line ends
    // between them are. The numbers are exact in binary, so they can be compared without a
    // tolerance.
    const Case cases[] = {
        {"[_MainTex]", PROPREF, "_MainTex", 0},
        {"[_A (B), C.d]", PROPREF, "_A (B), C.d", 0},
        {"[#x]", PROPREF, "#x", 0},
        {"\"two words\"", STRING, "two words", 0},
        {"\"a\nb\"", STRING, "a\nb", 0},
        {"-.5", NUMBER, "", -0.5f},
        {"-3.", NUMBER, "", -3.0f},
        {"12.25", NUMBER, "", 12.25f},
        {"_a#b9", IDENT, "_a#b9", 0},
    };
    for (const Case& c : cases)
    {
        const std::vector<Token> tokens = Scan(c.text);
        // Must stop the test on failure, since the lines below index the first token.
        ASSERT_EQ(1u, tokens.size()) << c.text;
        EXPECT_EQ(c.kind, tokens[0].kind) << c.text;
        EXPECT_EQ(c.stringValue, tokens[0].text) << c.text;
        EXPECT_EQ(c.number, tokens[0].number) << c.text;
    }
    // Not a property reference: "[" then the number 1, the identifier x, "]".
    EXPECT_EQ((std::vector<int>{'[', NUMBER, IDENT, ']'}), Kinds("[1x]"));
    // No exponent: 1 then the identifier e5; no "+" sign.
    EXPECT_EQ((std::vector<int>{NUMBER, IDENT}), Kinds("1e5"));
    // A character that no rule takes comes back as its own character code.
    EXPECT_EQ((std::vector<int>{'+', NUMBER}), Kinds("+1"));
    // Form feed and vertical tab are no white space.
    EXPECT_EQ((std::vector<int>{'\f', '\v'}), Kinds("\f \v"));
}

// The same word can be a keyword, a value or an identifier, depending on the words before it. Each
// case checks both the token kinds and the values the context gave.
TEST(KromelLexer, ContextsDecideWhatAWordIs)
{
    struct Case
    {
        const char* text;
        std::vector<int> kinds;
        std::vector<int> values; // of the value tokens, in order
    };
    // Trailing words show when a context ends. In "ZTest LEqual Less" the comparison closes it, so
    // Less is an identifier; in "ZTest Off Less" Off leaves it open, so Less is still a comparison
    // with value 2. Mask letters add up: RGB is 8 + 4 + 2 = 14. Numbered targets add their digit
    // to a base: texcoord7 is 4 + 7 = 11, attr15 is 12 + 15 = 27. "previous alpha" is one source
    // with value 4 only with a single space; with two, alpha falls out as an identifier.
    const Case cases[] = {
        {"Blend One Zero", {TOK_BLEND, BLENDFACTOR, BLENDFACTOR}, {1, 0}},
        {"Blend ConstantColor OneMinusConstantAlpha", {TOK_BLEND, BLENDFACTOR, BLENDFACTOR}, {1, 0}},
        {"BlendOp LogicalOrInverted", {TOK_BLENDOP, BLENDOPVALUE}, {20}},
        {"SetTexture [_T] { combine one - texture }", {TOK_SETTEXTURE, PROPREF, '{', TOK_COMBINE, TOK_ONE, '-', COMBINESOURCE, '}'}, {1}},
        {"Fog { Mode Off }", {TOK_FOG, '{', TOK_MODE, FOGMODE, '}'}, {0}},
        {"Fog { Mode Global }", {TOK_FOG, '{', TOK_MODE, FOGMODE, '}'}, {-1}},
        {"ColorMask RGB", {TOK_COLORMASK, COLORMASKVALUE}, {14}},
        {"ColorMask A", {TOK_COLORMASK, COLORMASKVALUE}, {1}},
        {"ColorMask 0", {TOK_COLORMASK, COLORMASKVALUE}, {0}},
        {"ColorMask rgba", {TOK_COLORMASK, COLORMASKVALUE}, {15}},
        // After a property reference the mask context stays until a mask word.
        {"ColorMask [_M] GB", {TOK_COLORMASK, PROPREF, COLORMASKVALUE}, {6}},
        {"ZTest LEqual Less", {TOK_ZTEST, COMPAREFUNC, IDENT}, {4}},
        {"ZTest Off Less", {TOK_ZTEST, TOK_OFF, COMPAREFUNC}, {2}},
        {"Cull Front Back", {TOK_CULL, CULLFACE, CULLFACE}, {1, 2}},
        {"Bind \"c\", color0 color", {TOK_BIND, STRING, ',', BINDTARGET, TOK_COLOR}, {1}},
        {"Bind \"t\", texcoord7", {TOK_BIND, STRING, ',', BINDTARGET}, {11}},
        {"Bind \"a\", ATTR15", {TOK_BIND, STRING, ',', BINDTARGET}, {27}},
        {"Bind \"a\", texcoord", {TOK_BIND, STRING, ',', BINDTARGET}, {3}},
        {"Stencil { Pass Zero Comp Always } Pass", {TOK_STENCIL, '{', TOK_SPASS, STENCILOP, TOK_COMP, COMPAREFUNC, '}', TOK_PASS}, {1, 8}},
        {"ColorMaterial // skipped\nx Emission zero", {TOK_COLORMATERIAL, COLORMATERIALMODE, BLENDFACTOR}, {1, 0}},
        // "2d" is a dimension where the keyword exists and 2, d elsewhere.
        {"2d color", {TEXDIM, IDENT}, {2}},
        {"ZTest 2d", {TOK_ZTEST, NUMBER, IDENT}, {}},
        {"Any Cube Rect 3D", {TEXDIM, TEXDIM, TEXDIM, TEXDIM}, {5, 4, 2, 3}},
        {"SetTexture [_T] { texgen CubeNormal lerp }", {TOK_SETTEXTURE, PROPREF, '{', TOK_TEXGEN, TEXGENMODE, TOK_LERP, '}'}, {0}},
        {"2D { combine previous alpha }", {TEXDIM, '{', TOK_COMBINE, COMBINESOURCE, '}'}, {2, 4}},
        {"2D { combine previous  alpha }", {TEXDIM, '{', TOK_COMBINE, COMBINESOURCE, IDENT, '}'}, {2, 0}},
        {"2D { primary alpha texture alpha constant alpha }",
         {TEXDIM, '{', COMBINESOURCE, COMBINESOURCE, COMBINESOURCE, '}'},
         {2, 7, 5, 6}},
        {"float int Vector matrixhalf", {TOK_FLOAT, TOK_FLOAT, TOK_VECTOR, TOK_MATRIXHALF}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> kinds, values;
        for (const Token& token : Scan(c.text))
        {
            kinds.push_back(token.kind);
            // The same range as in Scan. Without it, keywords and punctuation would add their zero
            // values to the list.
            if (token.kind >= CULLFACE && token.kind <= TEXGENMODE)
                values.push_back(token.value);
        }
        EXPECT_EQ(c.kinds, kinds) << c.text;
        EXPECT_EQ(c.values, values) << c.text;
    }
}

TEST(KromelLexer, LineEndsCommentsAndLineDirectives)
{
    struct Case
    {
        const char* text;
        int lastLine; // the line counter after the last token
        int tokens;
    };
    // CR LF and LF CR each count as one line end, but two CRs count as two. The first case goes
    // through CR LF, LF CR, CR and LF, so the counter climbs from 1 to 5. Block comments nest, and
    // their line ends count. A #line directive swallows the one character that ends it: after "40"
    // and LF the next line is 40, but with CR LF the LF is still counted, giving 41. Digits split
    // by a blank join, so "4 0" is 40, and no digits give 0.
    const Case cases[] = {
        {"a\r\nb\n\rc\rd\ne", 5, 5},
        {"a\n\nb", 3, 2},
        {"\"x\ny\r\nz\" a", 3, 2},
        {"a // comment\r\nb", 2, 2},
        {"/* a /* nested */ still */ b", 1, 1},
        {"/* one\ntwo\r\rthree */ b", 4, 1},
        {"#line 40\nx", 40, 1},
        {"#line 40\r\nx", 41, 1},
        {"#line\nx", 0, 1},
        {"#line 4 0 x y", 40, 1},
        {"#line5", 1, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<Token> tokens = Scan(c.text);
        // Also guards the call of back() below, which needs at least one token.
        ASSERT_EQ(static_cast<size_t>(c.tokens), tokens.size()) << c.text;
        EXPECT_EQ(c.lastLine, tokens.back().line) << c.text;
    }
}

TEST(KromelLexer, WarningAndErrorDirectivesAreRecorded)
{
    ShaderErrors errors;
    const std::vector<Token> tokens = Scan("a\n#warning  take care \r\nb\n#error\tbroken\nc", &errors);
    EXPECT_EQ(3u, tokens.size());
    // The CR ends the message and the LF after it still counts as a line end;
    // the LF that ends "#error" does not.
    EXPECT_EQ(4, tokens.back().line);
    ASSERT_EQ(2u, errors.GetErrors().size());
    // The list yields the error first although the warning stands earlier in the text. Blanks
    // before a message are dropped, blanks after it are kept.
    auto it = errors.GetErrors().begin();
    EXPECT_EQ("broken", it->message);
    EXPECT_EQ(4, it->line);
    EXPECT_FALSE(it->warning);
    ++it;
    EXPECT_EQ("take care ", it->message);
    EXPECT_EQ(2, it->line);
    EXPECT_TRUE(it->warning);
}

// A report made by the scanner itself yields kind 0, so the tokens before it are all the caller
// gets.
TEST(KromelLexer, ScannerReportsEndTheTokenStream)
{
    struct Case
    {
        const char* text;
        const char* message;
        int line;
        int tokens;
    };
    // A directive needs a message and a line end after it: "#warning" directly before LF and
    // "#error" with blanks alone fail like a message cut off by the end of the text, and the b on
    // the next line is never returned. Two comment openings need two closings. The line is the one
    // reached when the scan stopped, so an LF inside an open comment moves it to 2.
    const Case cases[] = {
        {"a /* open\n", "Parse error: Block comment not closed (EOF in comment)", 2, 1},
        {"a /* open **", "Parse error: Block comment not closed (EOF in comment)", 1, 1},
        {"a /* /* */", "Parse error: Block comment not closed (EOF in comment)", 1, 1},
        {"a\n#line 12", "Parse error: EOF in #LINE directive", 2, 1},
        {"#warning\nb", "Parse error: #warning not terminated", 1, 0},
        {"#warning text", "Parse error: #warning not terminated", 1, 0},
        {"#error  \r\nb", "Parse error: #error not terminated", 1, 0},
        {"a #error text", "Parse error: #error not terminated", 1, 1},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(static_cast<size_t>(c.tokens), Scan(c.text, &errors).size()) << c.text;
        ASSERT_EQ(1u, errors.GetErrors().size()) << c.text;
        EXPECT_EQ(c.message, errors.GetErrors().begin()->message) << c.text;
        EXPECT_EQ(c.line, errors.GetErrors().begin()->line) << c.text;
        EXPECT_FALSE(errors.GetErrors().begin()->warning) << c.text;
    }
}
