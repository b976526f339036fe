// Fuzzes the Kromel shader parser and the GPU program blob reader with the
// same bytes: a parse that gives no tree must have recorded an error, and a
// blob either loads or is refused, never read past its end.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Kromel/GpuProgramBlob.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    if (size > (1 << 16))
        return 0;

    ShaderErrors errors;
    Kromel::ParserShader* shader = Kromel::PreParseShader(reinterpret_cast<const char*>(data), size, kGfxRendererOpenGL, errors);
    Require(shader != nullptr || errors.HasErrors());
    Kromel::DestroyParsedShader(shader);

    Kromel::ParserSubProgram* program = Kromel::LoadGpuProgramFromData(data, data + size);
    Require(program == nullptr || program->code.size() <= size);
    ORVIK_DELETE(program, kMemShader);
    return 0;
}
