// "OrvikEngine.GL": the immediate drawing calls the player has so far.
#include "Runtime/Export/BindingsRegistration.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf& backgroundColor, float depth)
{
    uint32_t flags = 0;
    if (clearColor)
        flags |= kGfxClearColor;
    if (clearDepth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    GraphicsHelper::Clear(flags, backgroundColor, depth, 0, Kromel::GetSharedPassContext());
}

} // namespace

void ExportGraphicsBindings()
{
    static const char* const s_GL_IcallNames[] = {
        "OrvikEngine.GL::INTERNAL_CALL_Internal_Clear",
        nullptr,
    };
    static const void* const s_GL_IcallFuncs[] = {
        reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
        nullptr,
    };
    Scripting::RegisterInternalCallTable(s_GL_IcallNames, s_GL_IcallFuncs);
}
