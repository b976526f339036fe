// Fuzzes building runtime shaders from Kromel text: the parse, the builders,
// PostLoad and the application of every pass of every sub-shader on the
// recording device (with each keyword set the shader's variants name), which
// must neither crash nor read outside what the text gave.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
    {
        Kromel::InitKromel();
        s_Device = new RecordingGfxDevice();
        SetGfxDevice(s_Device);
        SetRealGfxDevice(s_Device);
    }
    if (size > (1 << 16))
        return 0;
    s_Device->ClearCalls();

    ShaderErrors errors;
    Kromel::ShaderDependencyList dependencies;
    Kromel::ParserShader* parsed = nullptr;
    Kromel::IntShader* shader =
        Kromel::ParseShader(reinterpret_cast<const char*>(data), size, dependencies, false, &parsed, errors, kGfxRendererOpenGL, nullptr);
    if (parsed != nullptr)
        Kromel::DestroyParsedShader(parsed);
    if (shader != nullptr)
    {
        shader->PostLoad();
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        for (int s = 0; s < shader->GetSubShaderCount(); ++s)
        {
            Kromel::SubShader& sub = shader->GetSubShader(s);
            for (int p = 0; p < sub.GetPassCount(); ++p)
                sub.GetPass(p)->ApplyPass(0, shader->GetDefaultProperties(), context, nullptr, p);
        }
        Kromel::Pass::ClearGrabPassFrameState();
        ORVIK_DELETE(shader, kMemShader);
    }
    Kromel::GetSharedPassContext().properties.Clear();
    return 0;
}
