// Building runtime shaders from a Kromel source text: the parse, then one
// builder per runtime object over the parse tree. One parse runs at a time;
// a build may load (and parse) another shader named by a fallback, a used
// pass or a dependency, nested at most kMaxShaderLookupDepth deep.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"

class Shader;
class ShaderErrors;

namespace Kromel
{
class ParserShader;
class ParserPass;
class ParserGrabPass;
class ParserSubShader;
class ParserProgram;
class ParserSubProgram;
struct ParserShaderState;

// The runtime shader of a source text, or null. `outParsed` receives the
// parse tree (the caller destroys it with DestroyParsedShader).
IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool useDependencyList,
                       ParserShader** outParsed, ShaderErrors& errors, GfxDeviceRenderer renderer, ::Shader* shader);

IntShader* CreateIntShaderFromParsedShader(const ParserShader& parsed, ShaderDependencyList& dependencies, bool useDependencyList,
                                           ShaderErrors& errors, ::Shader* shader);
SubShader* CreateSubShaderFromParsedSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool useDependencyList,
                                              ShaderErrors& errors, ::Shader* shader);
// Null when the pass is left out on this device.
Pass* CreatePassFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, ::Shader* shader);
Pass* CreatePassFromParsedGrabPass(const ParserGrabPass& parsed);
void FillShaderStateFromParsed(ShaderState& state, const ParserShaderState& parsed, PropertyNamesSet& names);
Program* CreateProgramFromParsedProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramID, PropertyNamesSet& names,
                                        ::Shader* shader);
SubProgram* CreateSubProgramFromParsedSubProgram(const ParserSubProgram& parsed, PropertyNamesSet& names);

// Adds a name's bytes to a pass's set (nothing for -1 and built-in names).
void AddPropertyName(PropertyNamesSet& names, int name, uint32_t bytes);

// How deep name lookups may nest parses of other shaders.
const int kMaxShaderLookupDepth = 64;
// "usepass" shader names longer than this are not looked up.
const size_t kMaxUsePassShaderNameLength = 255;
} // namespace Kromel
