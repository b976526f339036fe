// The entry of a Kromel parse and the state the scanner and the grammar
// share. All of it is process-wide: one parse runs at a time, on the thread
// that loads shaders; a second parse started while one runs is refused.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Kromel/ParserShader.h"

class StackAllocator;

namespace Kromel
{
extern ParserShader* g_ParserCurrentShader;
extern ShaderErrors* g_ParserCurrentErrors;
extern StackAllocator* g_ParserAllocator;
extern GfxDeviceRenderer g_ParserCurrentRendererType;
// The block-state stack; its bottom entry is the default state.
extern ParserVector<ParserShaderState*> g_StateStack;
// The programs of the pass being parsed, by program type.
extern ParserProgram* g_CurrentPrograms[ParserPass::kProgramSlots];
// The name of the shader parsed last (kept after the parse).
extern std::string g_LastParsedShaderName;

// The scanner's line counter.
int GetParserLine();

// Token strings live in the parse's string arena until the grammar has used them.
char* AllocateParserString(const char* text, size_t length);
void FreeParserString(char* text);

// Fills a block state with the values every parse starts from.
void CreateDefaultShaderState(ParserShaderState& state);

// True when a sub-program for the platform string is for another renderer:
// the renderer's pattern (e.g. "opengl") does not occur in the string. No
// string, or a renderer without a pattern, keeps it.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platformString);

// Parses one source text (a leading UTF-8 byte-order mark is skipped). Returns
// the tree, which the caller destroys with DestroyParsedShader, or null after
// a syntax error. Messages go to `errors`; a tree may come back with errors
// recorded in them (which the caller treats as a failed load).
ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors);
void DestroyParsedShader(ParserShader* shader);

// Frees what a parse that ended early had built outside the tree (grammar side).
void CleanupParserGrammarState();
} // namespace Kromel

// The scanner and the grammar (generated from KromelLexer.l and KromelGrammar.y).
void SetupLexer(const char* text, size_t length);
void TearDownLexer();
int yylex();
int yyparse();
void yyerror(const char* message);
// Reads the text of "#warning" or "#error" and records it; false when the
// directive was not terminated (the token stream then ends).
bool ScanErrorOrWarning(bool isWarning);
