// One compiled variant of a program snippet: the source text until the
// device has compiled it, then the device's GPU program with the parameter
// table and vertex channel bindings that compilation filled in. Variants are
// allocated under kMemShader and destroyed through the device
// (DestroySubProgram), which may be drawing with them.
#pragma once

#include <string>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"

class GpuProgram;
struct PropertyNamesSet;

namespace Kromel
{
class SubProgram
{
public:
    // names: the pass's property names the program may read (not owned);
    // shaderName: the shader being loaded (kept for messages until compiled).
    SubProgram(const char* source, PropertyNamesSet* names, const char* shaderName = nullptr);
    // The device destroys the GPU program, if any.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Creates the GPU program on first need; the source text goes once it
    // exists.
    void EnsureCompiled();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParameters& GetParams() { return m_Params; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    const std::string& GetSource() const { return m_Source; }
    PropertyNamesSet* GetPropertyNames() const { return m_PropertyNames; }
    ChannelAssigns& GetChannelsForBuilding() { return m_Channels; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }
    const std::string& GetShaderName() const { return m_ShaderName; }

private:
    GpuProgramParameters m_Params;
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
    ShaderKeywordSet m_Keywords;
    std::string m_Source;
    std::string m_ShaderName;
    PropertyNamesSet* m_PropertyNames;
};
} // namespace Kromel
