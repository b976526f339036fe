// Fuzzes the GLSL source helpers and the program-text prefix checks: the
// first line of the input is the define name, the rest the program source.
// Cut blocks and the remainder never hold more than the source did, a source
// without any block comes back whole, and every text gets an answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GLSLUtilities.h"
#include "Runtime/GfxDevice/GpuProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    if (size > (1 << 16))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string name = newline == std::string::npos ? input : input.substr(0, newline);
    const std::string source = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    std::string remainder;
    const std::string body = glsl::ExtractDefineBlock(name, source, &remainder);
    FuzzCheck(body.size() + remainder.size() <= source.size());
    FuzzCheck(glsl::ExtractDefineBlock(name, source, nullptr) == body);
    if (source.find("#ifdef " + name) == std::string::npos)
        FuzzCheck(body.empty() && remainder == source);

    bool arrayName = false;
    const bool isArray = IsShaderParameterArray(name.data(), name.size(), static_cast<int>(source.size() % 4), &arrayName);
    FuzzCheck(isArray == (source.size() % 4 > 1 || arrayName));
    FuzzCheck(!arrayName || name.size() >= 4);

    // Texts end at their first zero byte, as they do when read from a shader.
    const char* text = source.c_str();
    const GfxDeviceRenderer renderers[] = {kGfxRendererOpenGL, static_cast<GfxDeviceRenderer>(1), kGfxRendererNull};
    for (GfxDeviceRenderer renderer : renderers)
    {
        const GpuProgramUsability usable = CheckGpuProgramUsable(text, renderer);
        FuzzCheck(usable == kGpuProgramUsable || usable == kGpuProgramOtherAPI || usable == kGpuProgramUnsupported);
    }
    CreateGpuProgramOutput output;
    FuzzCheck(CreateGpuProgram(text, output) == nullptr);
    return 0;
}
