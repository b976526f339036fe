// One compiled variant of a program snippet: the source text until the
// device has compiled it, then the device's GPU program with the parameter
// table and vertex channel bindings that compilation filled in. Variants are
// allocated under kMemShader and destroyed through the device
// (DestroySubProgram), which may be drawing with them.
#pragma once

#include <string>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GpuProgram;
struct PropertyNamesSet;

namespace Kromel
{
class SubProgram
{
public:
    // names: the pass's property names the program may read (not owned).
    SubProgram(const char* source, PropertyNamesSet* names);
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

private:
    GpuProgramParameters m_Params;
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
    std::string m_Source;
    PropertyNamesSet* m_PropertyNames;
};
} // namespace Kromel
