/*
 * Parses one minimal shader with PreParseShader, checks that a tree with the right name comes
 * back, and releases it with DestroyParsedShader.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderSystem.h"

TEST(KromelSmoke, Parses)
{
    ShaderErrors errors;
    const char text[] = "Shader \"A\" { SubShader { Pass { } } }";
    // The length leaves out the terminating zero that sizeof counts.
    Kromel::ParserShader* shader = Kromel::PreParseShader(text, sizeof(text) - 1, kGfxRendererOpenGL, errors);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("A", shader->name);
    Kromel::DestroyParsedShader(shader);
}
