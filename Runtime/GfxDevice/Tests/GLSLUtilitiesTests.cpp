// Array uniforms by name and the per-stage blocks of combined GLSL sources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GLSLUtilities.h"

namespace
{
TEST(GLSLUtilities, ArrayUniformsByReportedSizeOrName)
{
    const struct
    {
        const char* name;
        int size;
        bool result;
        bool flag;
    } cases[] = {
        {"_Colors[0]", 1, true, true}, {"_Colors", 3, true, false}, {"[0]", 1, false, false},
        {"a[0]", 1, true, true},       {"_Color", 1, false, false}, {"_Colors[1]", 1, false, false},
    };
    for (const auto& c : cases)
    {
        bool flag = !c.flag;
        EXPECT_EQ(c.result, IsShaderParameterArray(c.name, std::strlen(c.name), c.size, &flag)) << c.name;
        EXPECT_EQ(c.flag, flag) << c.name;
    }
    EXPECT_TRUE(IsShaderParameterArray("x", 1, 2, nullptr));
}

TEST(GLSLUtilities, DefineBlocksAreCutOutWithTheirNesting)
{
    const struct
    {
        const char* name;
        const char* source;
        const char* body;
        const char* remainder;
    } cases[] = {
        {"VERTEX", "common\n#ifdef VERTEX\nvs\n#endif\n#ifdef FRAGMENT\nfs\n#endif\n", "\nvs\n", "common\n#ifdef FRAGMENT\nfs\n#endif\n"},
        {"FRAGMENT", "#ifdef VERTEX\nvs\n#endif\n#ifdef FRAGMENT\nfs\n#endif\n", "\nfs\n", "#ifdef VERTEX\nvs\n#endif\n"},
        // Another name that starts with the one asked for is not a match.
        {"VERTEX", "#ifdef VERTEXLIGHT\nx\n#endif\n", "", "#ifdef VERTEXLIGHT\nx\n#endif\n"},
        // An inner #if does not end the block at its #endif.
        {"VERTEX", "#ifdef VERTEX\na\n#if B\nb\n#endif\nc\n#endif\nd", "\na\n#if B\nb\n#endif\nc\n", "d"},
        // Every block of the name, concatenated.
        {"V", "#ifdef V\n1\n#endif\nmid\n#ifdef V\t2\n#endif\nend", "\n1\n\t2\n", "mid\nend"},
        // An unterminated block stays.
        {"VERTEX", "#ifdef VERTEX\nno end", "", "#ifdef VERTEX\nno end"},
        // "#endif" at the very end of the source.
        {"VERTEX", "a\n#ifdef VERTEX\nb\n#endif", "\nb\n", "a\n"},
        // The name at the very end, with nothing after it.
        {"VERTEX", "#ifdef VERTEX", "", "#ifdef VERTEX"},
        // A block right after "#endif" without a separating character.
        {"V", "#ifdef V\n1\n#endif#ifdef V\n2\n#endif\n", "\n1\n\n2\n", ""},
    };
    for (const auto& c : cases)
    {
        std::string remainder = "old";
        EXPECT_EQ(c.body, glsl::ExtractDefineBlock(c.name, c.source, &remainder)) << c.source;
        EXPECT_EQ(c.remainder, remainder) << c.source;
        EXPECT_EQ(c.body, glsl::ExtractDefineBlock(c.name, c.source, nullptr)) << c.source;
    }
}
} // namespace
