/*
 * Holds a program's source until EnsureCompiled turns it into a GPU program, which the destructor
 * gives back to the device, or deletes directly when there is no device.
 */
#include "Runtime/Shaders/ShaderState/SubProgram.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace Kromel
{
SubProgram::SubProgram(const char* source, PropertyNamesSet* names, const char* shaderName)
    : m_Source(source != nullptr ? source : ""), m_ShaderName(shaderName != nullptr ? shaderName : ""), m_PropertyNames(names)
{
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram == nullptr)
        return;
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DestroyGpuProgram(m_GpuProgram);
    else
        ORVIK_DELETE(m_GpuProgram, kMemGfxDevice);
    m_GpuProgram = nullptr;
}

void SubProgram::EnsureCompiled()
{
    // Without a device nothing is lost: the source stays and a later call tries again, as it does
    // after a failed creation.
    if (m_GpuProgram != nullptr || !IsGfxDevice())
        return;
    CreateGpuProgramOutput output;
    m_GpuProgram = GetGfxDevice().CreateGpuProgram(m_Source.c_str(), output);
    if (output.GetParams() != nullptr)
        m_Params = *output.GetParams();
    if (output.GetChannelAssigns() != nullptr)
        m_Channels = *output.GetChannelAssigns();
    if (m_GpuProgram != nullptr)
    {
        // Swapping with an empty string releases the buffer, which clear() need not do.
        std::string().swap(m_Source);
        std::string().swap(m_ShaderName);
    }
}
} // namespace Kromel
