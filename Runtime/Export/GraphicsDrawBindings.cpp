// Scripts draw: "OrvikEngine.Graphics", "OrvikEngine.GL" and their helpers.
#include "Runtime/Export/GraphicsBindingsTable.h"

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

GraphicsInternalCallRange GetRenderBufferHelperInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetGraphicsInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetGeometryUtilityInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetGLInternalCalls()
{
    static const GraphicsInternalCall s_GL[] = {
        {"OrvikEngine.GL::INTERNAL_CALL_Internal_Clear", reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_Internal_Clear)},
    };
    return MakeGraphicsInternalCallRange(s_GL);
}

GraphicsInternalCallRange GetStaticBatchingUtilityInternalCalls()
{
    return {nullptr, 0};
}
