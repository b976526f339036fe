/*
 * Sorts shader texts by their leading characters and turns the ones for OpenGL into programs.
 * CheckGpuProgramUsable only classifies a text for a renderer, while CreateGpuProgram goes by the
 * real device and hands GLSL to an installed factory, returning null for everything else. The
 * factory pointer is shared state, so it has to be set before the first GLSL text arrives.
 * Parameters and channel assignments come back through CreateGpuProgramOutput, which makes them on
 * demand and frees them.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    // The comparison stops at the end of a text shorter than the prefix, so such a text simply
    // does not match.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Texts compiled for other graphics APIs; "!!GLES3" before "!!GLES".
const char* const kOtherAPIPrefixes[] = {
    "!!GLES3", "!!GLES", "vs_2_0",     "vs_3_0",     "ps_2_0",      "ps_3_0",      "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
    "vs_4_0",  "vs_5_0", "ps_dx11",    "ps_4_0",     "ps_5_0",      "gs_4_0",      "gs_5_0",         "hs_5_0",         "ds_5_0",
    "vs_360",  "ps_360", "sce_vp_rsx", "sce_fp_rsx", "sce_vp_psp2", "sce_fp_psp2", "sce_vp_psm",     "sce_fp_psm",     "sce_vs",
    "sce_ps",  "sce_hs", "sce_ds",     "sce_gs",     "metal_vs",    "metal_fs"};
const char* const kARBPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0"};

bool StartsWithAny(const char* text, const char* const* prefixes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (StartsWith(text, prefixes[i]))
            return true;
    }
    return false;
}
} // namespace

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    // Freed under the label they were allocated with. Pointers taken from GetParams or
    // GetChannelAssigns end with this object.
    if (m_Params != nullptr)
        ORVIK_DELETE(m_Params, kMemGfxDevice);
    if (m_ChannelAssigns != nullptr)
        ORVIK_DELETE(m_ChannelAssigns, kMemGfxDevice);
}

GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    // Made on the first call; later calls return the same object, so several steps can add to one
    // set.
    if (m_Params == nullptr)
        m_Params = ORVIK_NEW(GpuProgramParameters, kMemGfxDevice)();
    return *m_Params;
}

ChannelAssigns& CreateGpuProgramOutput::CreateChannelAssigns()
{
    if (m_ChannelAssigns == nullptr)
        m_ChannelAssigns = ORVIK_NEW(ChannelAssigns, kMemGfxDevice)();
    return *m_ChannelAssigns;
}

GpuProgramUsability CheckGpuProgramUsable(const char* source)
{
    // With no device yet, the null renderer is used, for which every text counts as usable.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return CheckGpuProgramUsable(source, device != nullptr ? device->GetRenderer() : kGfxRendererNull);
}

GpuProgramUsability CheckGpuProgramUsable(const char* source, GfxDeviceRenderer renderer)
{
    if (renderer == kGfxRendererNull)
        return kGpuProgramUsable;
    // "!!GLSL" and "!!GLES" part at the fifth character, so this test cannot take a GLES text.
    if (StartsWith(source, "!!GLSL"))
        return renderer == kGfxRendererOpenGL ? kGpuProgramUsable : kGpuProgramOtherAPI;
    if (StartsWithAny(source, kOtherAPIPrefixes, sizeof(kOtherAPIPrefixes) / sizeof(kOtherAPIPrefixes[0])))
        return kGpuProgramOtherAPI;
    // ARB assembly belongs to OpenGL but is not accepted there, so it is reported on that renderer
    // and skipped quietly on the others.
    if (StartsWithAny(source, kARBPrefixes, sizeof(kARBPrefixes) / sizeof(kARBPrefixes[0])))
        return renderer == kGfxRendererOpenGL ? kGpuProgramUnsupported : kGpuProgramOtherAPI;
    // Texts with no listed prefix, "!!error" and the empty text among them, also count as usable;
    // CreateGpuProgram is what rejects them with a message.
    return kGpuProgramUsable;
}

namespace
{
GlslGpuProgramFactory* s_GlslFactory = nullptr;
}

void SetGlslGpuProgramFactory(GlslGpuProgramFactory* factory)
{
    s_GlslFactory = factory;
}

GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
    if (StartsWith(source, "!!GLSL"))
    {
        // GLSL programs are the OpenGL device's (its library installs the
        // maker); other devices make none.
        if (s_GlslFactory == nullptr || !IsGfxDevice() || GetRealGfxDevice().GetRenderer() != kGfxRendererOpenGL)
            return nullptr;
        // Skips the 6 characters of "!!GLSL", so the factory sees only what follows.
        return s_GlslFactory(source + 6, output);
    }
    // Known texts for other APIs give null without a message. The ARB prefixes are not tested, so
    // those texts reach the last error below.
    if (StartsWithAny(source, kOtherAPIPrefixes, sizeof(kOtherAPIPrefixes) / sizeof(kOtherAPIPrefixes[0])) ||
        StartsWith(source, "agal_vs") || StartsWith(source, "agal_ps"))
        return nullptr;
    // The whole text must equal the marker; with anything after it, the text falls through to the
    // last error.
    if (std::strcmp(source, "!!error") == 0)
    {
        printf_console("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (*source == '\0')
    {
        ErrorString("GpuProgram creation error: empty shader string");
        return nullptr;
    }
    // At most 10 characters are quoted, and strnlen stops earlier at the terminator of a short
    // text. A text starting "!!ARBvp1.0" is quoted as exactly that.
    const std::string start(source, strnlen(source, 10));
    ErrorString(Format("Failed to create a shader variant (starts with '%s'). You probably have precompiled shader asset from an old "
                       "Orvik version.",
                       start.c_str()));
    return nullptr;
}
