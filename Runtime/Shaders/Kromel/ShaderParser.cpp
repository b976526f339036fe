/*
 * Runs one shader parse from raw text to a ParserShader tree, and holds the globals through which
 * scanner and grammar share the current shader, error sink, renderer, string arena and state
 * stack. PreParseShader sets these up, calls yyparse and takes them down again, so they are
 * meaningful only during a parse. An atomic flag admits one parse at a time. A returned tree
 * belongs to the caller, who releases it with DestroyParsedShader.
 */
#include "Runtime/Shaders/Kromel/ShaderParser.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
ParserShader* g_ParserCurrentShader = nullptr;
ShaderErrors* g_ParserCurrentErrors = nullptr;
StackAllocator* g_ParserAllocator = nullptr;
GfxDeviceRenderer g_ParserCurrentRendererType = kGfxRendererOpenGL;
ParserVector<ParserShaderState*> g_StateStack;
ParserProgram* g_CurrentPrograms[ParserPass::kProgramSlots] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
std::string g_LastParsedShaderName;

namespace
{
std::atomic<bool> s_ParseRunning{false};
const size_t kTempStringArenaSize = 32 * 1024;
} // namespace

// Copies exactly `length` bytes and adds the terminator, so the source need not be terminated.
char* AllocateParserString(const char* text, size_t length)
{
    char* copy = g_ParserAllocator != nullptr ? static_cast<char*>(g_ParserAllocator->Allocate(length + 1, 8))
                                              : static_cast<char*>(ORVIK_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The current g_ParserAllocator picks the way to free, so a string must be released under the same
// allocator it was made with: one taken from the arena cannot be freed after the parse.
void FreeParserString(char* text)
{
    if (text == nullptr)
        return;
    if (g_ParserAllocator != nullptr)
        g_ParserAllocator->Deallocate(text);
    else
        ORVIK_FREE(kMemShader, text);
}

void CreateDefaultShaderState(ParserShaderState& state)
{
    // Assigning a fresh state first also clears the name, tags and channels, so an already used
    // state can be passed in.
    state = ParserShaderState();
    state.zTest = ParserFloatValue(4.0f);
    state.zWrite = ParserFloatValue(1.0f);
    state.cullMode = ParserFloatValue(2.0f);
    state.srcBlend = state.srcBlendAlpha = ParserFloatValue(1.0f);
    state.destBlend = state.destBlendAlpha = ParserFloatValue(0.0f);
    state.colorMask = ParserFloatValue(15.0f);
    state.constantColor.w = ParserFloatValue(1.0f);
    state.diffuse.w = state.ambient.w = state.specular.w = state.emission.w = ParserFloatValue(1.0f);
    state.stencilComp = state.stencilCompFront = state.stencilCompBack = ParserFloatValue(8.0f);
    state.stencilReadMask = state.stencilWriteMask = ParserFloatValue(255.0f);
    // Fog values refer to properties by name, so they are resolved per draw instead of being fixed
    // here.
    state.fogStart.property.Init("orvik_FogStart");
    state.fogEnd.property.Init("orvik_FogEnd");
    state.fogDensity.property.Init("orvik_FogDensity");
    state.fogColor.vectorProperty.Init("orvik_FogColor");
    state.fogMode = -1;
    state.gpuProgramID = -1;
}

// Returns true when the sub-program should be skipped. The test is a plain substring search: "d3d9
// opengl" is kept for renderer 0 and ignored for renderer 2. A renderer without a pattern, or a
// null platform string, skips nothing.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platformString)
{
    const char* pattern = nullptr;
    switch (static_cast<int>(renderer))
    {
    case 0:
        pattern = "opengl";
        break;
    case 1:
        pattern = "d3d9";
        break;
    case 2:
        pattern = "d3d11";
        break;
    case 3:
        pattern = "ps3";
        break;
    case 6:
        pattern = "xbox360";
        break;
    case 8:
        // The trailing space is part of the match, so "gles3 " does not count as "gles ".
        pattern = "gles ";
        break;
    case 12:
        pattern = "psp2";
        break;
    case 13:
        pattern = "ps4";
        break;
    case 14:
        pattern = "xboxone";
        break;
    default:
        break;
    }
    if (platformString == nullptr || pattern == nullptr)
        return false;
    return std::strstr(platformString, pattern) == nullptr;
}

ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors)
{
    // The scanner and the grammar keep their state in globals.
    if (s_ParseRunning.exchange(true))
    {
        // The flag belongs to the parse already running, so this exit must leave it set; the later
        // exits clear it.
        ErrorString("A shader parse was started while another one runs; shaders are parsed one at a time");
        return nullptr;
    }
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        // Steps over a UTF-8 byte order mark; a text of just those three bytes becomes empty.
        text += 3;
        length -= 3;
    }
    // Keeps length + 2 within the range of int.
    if (length > static_cast<size_t>(INT_MAX) - 2)
    {
        errors.AddShaderError("Parse error: shader text too large", 0, false, false);
        s_ParseRunning.store(false);
        return nullptr;
    }

    g_ParserCurrentRendererType = renderer;
    ParserShaderState* defaultState = ORVIK_NEW(ParserShaderState, kMemShader)();
    CreateDefaultShaderState(*defaultState);
    g_StateStack.clear();
    g_StateStack.push_back(defaultState);
    g_LastParsedShaderName.clear();
    g_ParserCurrentErrors = &errors;

    ParserShader* shader = ORVIK_NEW(ParserShader, kMemShader)();
    g_ParserCurrentShader = shader;
    StackAllocator* arena = ORVIK_NEW(StackAllocator, kMemShader)(kTempStringArenaSize, "ALLOC_TEMP_STRINGS");
    g_ParserAllocator = arena;

    SetupLexer(text, length);
    const int result = yyparse();
    // Lexer and grammar are cleaned up while the arena is still current, so strings they release
    // through FreeParserString go back to it. Clearing the pointer earlier would send them to
    // ORVIK_FREE.
    TearDownLexer();
    CleanupParserGrammarState();
    g_ParserAllocator = nullptr;
    ORVIK_DELETE(arena, kMemShader);

    g_ParserCurrentShader = nullptr;
    g_ParserCurrentErrors = nullptr;
    // Deletes the default state along with any others still on the stack.
    for (ParserShaderState* state : g_StateStack)
        ORVIK_DELETE(state, kMemShader);
    g_StateStack.clear();
    // Released only after the shared globals are reset, so the next parse cannot have its own
    // setup overwritten.
    s_ParseRunning.store(false);

    // Only the result of yyparse decides: nonzero discards the partial tree, while zero returns it
    // even if errors were added.
    if (result != 0)
    {
        DestroyParsedShader(shader);
        return nullptr;
    }
    return shader;
}

void DestroyParsedShader(ParserShader* shader)
{
    ORVIK_DELETE(shader, kMemShader);
}
} // namespace Kromel
