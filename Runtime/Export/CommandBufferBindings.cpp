// "OrvikEngine.Rendering.CommandBuffer": a script's list of rendering
// commands. The managed object owns one reference to its native buffer;
// every camera the buffer is attached to owns another.
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Each function here is the native half of one script method: it turns managed arguments into
// native ones and appends a command to the buffer held in the managed object's pointer field, so
// nothing is drawn at the time of the call. InitBuffer fills that field and ReleaseBuffer empties
// it; the entries that record, clear or query go through GetRef on it and therefore belong between
// the two. Render targets arrive as small integer records that ToParam converts, while meshes,
// materials, renderers and textures are reduced to instance IDs by LiveInstanceID. The export
// function at the end binds each native function to its managed name and must run before scripts
// call them.
typedef ScriptingObjectWithIntPtrField<RenderingCommandBuffer> CommandBufferArg;

// A render target as the script passes it: kind, property name, instance.
struct MonoRenderTargetIdentifier
{
    // Field order and width are shared with the managed record, because the script's memory is
    // read directly through a pointer to this struct. Reordering the fields would still compile
    // but would mix up kind, name and instance.
    int32_t type;
    int32_t nameID;
    int32_t instanceID;
};
// Size matters most for arrays of targets, which are walked with this struct's stride: element 2
// must begin at byte 24.
static_assert(sizeof(MonoRenderTargetIdentifier) == 12, "three ints, as the managed record");

// A plain texture: not a built-in kind, no temporary name.
const int kTextureTargetType = 14;
// Both the largest count accepted from a script and the length of the local array in
// SetRenderTarget_Multiple, so the check and the storage cannot drift apart.
const int kMaxColorTargets = 8;
const uint32_t kClearColor = 1;
// Two bits, 2 and 4, neither shared with kClearColor, so the masks can be combined with a bitwise
// or.
const uint32_t kClearDepthStencil = 6;

// Copying field by field, not casting, leaves the native parameter free to have a different layout
// from the managed record.
RenderTextureParam ToParam(const MonoRenderTargetIdentifier& id)
{
    RenderTextureParam param;
    param.type = id.type;
    param.nameID = id.nameID;
    param.instanceID = id.instanceID;
    return param;
}

// The instance ID of a live object, 0 for a null or destroyed one.
template <class T> int LiveInstanceID(MonoObject* object)
{
    // Callers record the number, not the pointer, so the command arguments built from it do not
    // refer to the object's memory. A 0 is passed on like any other ID; no error is raised here.
    T* native = ReadOnlyScriptingObjectOfType<T>(object).GetPtr();
    return native != nullptr ? native->GetInstanceID() : 0;
}

// Render textures take the same depth mapping: none, 16-bit, 24-bit.
int DepthFormatFromBits(int bits)
{
    // Requests are rounded up to the next format: 1 to 16 bits give 1, and anything above, such as
    // 17, 24 or 32, gives 2. Zero and negative values mean no depth.
    if (bits <= 0)
        return 0;
    return bits <= 16 ? 1 : 2;
}

void CommandBuffer_CUSTOM_InitBuffer(MonoObject* self)
{
    CommandBufferArg(self).SetPtr(new RenderingCommandBuffer());
}
// The field is cleared before the reference goes, so a second release (the
// finaliser after Dispose) finds nothing.
void CommandBuffer_CUSTOM_ReleaseBuffer(MonoObject* self)
{
    CommandBufferArg handle(self);
    RenderingCommandBuffer* buffer = handle.GetPtr();
    if (buffer == nullptr)
        return;
    handle.SetPtr(nullptr);
    // This gives up one reference and must not become a delete, since an attached camera may still
    // be using the same buffer.
    buffer->Release();
}
MonoString* CommandBuffer_Get_Custom_PropName(MonoObject* self)
{
    return scripting_string_new(CommandBufferArg(self).GetRef().GetName());
}
void CommandBuffer_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    // A null name from the script is stored as an empty one, so MonoStringToCpp is called only
    // with a real string.
    buffer.SetName(value != nullptr ? MonoStringToCpp(value) : std::string());
}
int CommandBuffer_Get_Custom_PropSizeInBytes(MonoObject* self)
{
    return static_cast<int>(CommandBufferArg(self).GetRef().GetBufferSize());
}
void CommandBuffer_CUSTOM_Clear(MonoObject* self)
{
    CommandBufferArg(self).GetRef().ClearCommands();
}
// Mesh and material go in as instance IDs, but the property block is handed over as a native
// pointer taken from its managed wrapper. The matrix is dereferenced at once, so the caller must
// supply one.
void CommandBuffer_CUSTOM_INTERNAL_CALL_DrawMesh(MonoObject* self, MonoObject* mesh, const Matrix4x4f* matrix, MonoObject* material,
                                                 int subMeshIndex, int shaderPass, MonoObject* properties)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    const MaterialPropertyBlock* block = ScriptingObjectWithIntPtrField<MaterialPropertyBlock>(properties).GetPtr();
    buffer.AddDrawMesh(*matrix, LiveInstanceID<Mesh>(mesh), LiveInstanceID<Material>(material), subMeshIndex, shaderPass, block);
}
void CommandBuffer_CUSTOM_DrawRenderer(MonoObject* self, MonoObject* renderer, MonoObject* material, int subMeshIndex, int shaderPass)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    buffer.AddDrawRenderer(LiveInstanceID<Renderer>(renderer), LiveInstanceID<Material>(material), subMeshIndex, shaderPass);
}
void CommandBuffer_CUSTOM_SetRenderTarget_Single(MonoObject* self, const MonoRenderTargetIdentifier* target)
{
    CommandBufferArg(self).GetRef().AddSetRenderTarget(ToParam(*target));
}
void CommandBuffer_CUSTOM_SetRenderTarget_ColDepth(MonoObject* self, const MonoRenderTargetIdentifier* color,
                                                   const MonoRenderTargetIdentifier* depth)
{
    // The recorder's multi-target form takes a count and an array, so the single colour needs a
    // named local whose address can serve as an array of one.
    const RenderTextureParam colorParam = ToParam(*color);
    CommandBufferArg(self).GetRef().AddSetRenderTarget(1, &colorParam, ToParam(*depth));
}
// The count is checked before the buffer: a released buffer still logs.
void CommandBuffer_CUSTOM_SetRenderTarget_Multiple(MonoObject* self, MonoArray* colors, const MonoRenderTargetIdentifier* depth)
{
    // A null array counts as 0 and so ends in the same error as an empty one. Nothing is recorded
    // in either case.
    const int count = colors != nullptr ? scripting_array_length_safe(colors) : 0;
    if (count < 1 || count > kMaxColorTargets)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    // All eight slots get a neutral value first, a texture with no name and no instance. With 3
    // colours, slots 0 to 2 are then overwritten and slots 3 to 7 keep that value.
    RenderTextureParam params[kMaxColorTargets];
    for (RenderTextureParam& param : params)
    {
        param.type = kTextureTargetType;
        param.nameID = -1;
        param.instanceID = 0;
    }
    // Taking the address of element 0 relies on the count check above, which guarantees that at
    // least one element exists. The rest are reached by plain indexing.
    const MonoRenderTargetIdentifier* elements =
        static_cast<const MonoRenderTargetIdentifier*>(scripting_array_element_ptr(colors, 0, sizeof(MonoRenderTargetIdentifier)));
    for (int i = 0; i < count; ++i)
        params[i] = ToParam(elements[i]);
    CommandBufferArg(self).GetRef().AddSetRenderTarget(count, params, ToParam(*depth));
}
// The source comes as a texture object, so its identifier is built by hand: the texture kind, -1
// for no name, and the live instance ID. A null or destroyed source is recorded with ID 0.
void CommandBuffer_CUSTOM_Blit_Texture(MonoObject* self, MonoObject* source, const MonoRenderTargetIdentifier* destination,
                                       MonoObject* material, int pass)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    RenderTextureParam sourceParam;
    sourceParam.type = kTextureTargetType;
    sourceParam.nameID = -1;
    sourceParam.instanceID = LiveInstanceID<Texture>(source);
    buffer.AddBlitRenderTarget(sourceParam, ToParam(*destination), LiveInstanceID<Material>(material), pass);
}
// Here the source is already an identifier, so it can also be a built-in kind or a temporary
// target known only by name, which the texture form cannot express.
void CommandBuffer_CUSTOM_Blit_Identifier(MonoObject* self, const MonoRenderTargetIdentifier* source,
                                          const MonoRenderTargetIdentifier* destination, MonoObject* material, int pass)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    buffer.AddBlitRenderTarget(ToParam(*source), ToParam(*destination), LiveInstanceID<Material>(material), pass);
}
void CommandBuffer_CUSTOM_GetTemporaryRT(MonoObject* self, int nameID, int width, int height, int depthBuffer, int filter, int format,
                                         int readWrite, int antiAliasing)
{
    // The recorder wants the format before depth and filter, whereas the script sends depth,
    // filter, format. All are plain integers, so the compiler would not notice a swapped pair.
    CommandBufferArg(self).GetRef().AddGetTempRT(nameID, width, height, format, DepthFormatFromBits(depthBuffer), filter, readWrite,
                                                 antiAliasing);
}
void CommandBuffer_CUSTOM_ReleaseTemporaryRT(MonoObject* self, int nameID)
{
    CommandBufferArg(self).GetRef().AddReleaseTempRT(nameID);
}
void CommandBuffer_CUSTOM_INTERNAL_CALL_ClearRenderTarget(MonoObject* self, unsigned char clearDepth, unsigned char clearColor,
                                                          const ColorRGBAf* color, float depth)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    // The flags are built from two script booleans that arrive as bytes, any non-zero value being
    // true. Colour alone gives 1, depth alone 6, both 7, and neither records a clear with flags 0.
    uint32_t flags = 0;
    if (clearColor != 0)
        flags |= kClearColor;
    if (clearDepth != 0)
        flags |= kClearDepthStencil;
    buffer.AddClearRenderTarget(flags, *color, depth, 0);
}
void CommandBuffer_CUSTOM_SetGlobalFloat(MonoObject* self, int nameID, float value)
{
    CommandBufferArg(self).GetRef().AddSetGlobalFloat(nameID, value);
}
void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalVector(MonoObject* self, int nameID, const Vector4f* value)
{
    CommandBufferArg(self).GetRef().AddSetGlobalVector(nameID, *value);
}
void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalColor(MonoObject* self, int nameID, const ColorRGBAf* value)
{
    RenderingCommandBuffer& buffer = CommandBufferArg(self).GetRef();
    // A colour is recorded as a vector in r, g, b, a order with its components unchanged, so it
    // uses the same command as SetGlobalVector.
    buffer.AddSetGlobalVector(nameID, Vector4f(value->r, value->g, value->b, value->a));
}
void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(MonoObject* self, int nameID, const Matrix4x4f* value)
{
    CommandBufferArg(self).GetRef().AddSetGlobalMatrix(nameID, *value);
}
void CommandBuffer_CUSTOM_SetGlobalTexture_Impl(MonoObject* self, int nameID, const MonoRenderTargetIdentifier* target)
{
    CommandBufferArg(self).GetRef().AddSetGlobalTexture(nameID, ToParam(*target));
}
} // namespace

// The cast drops the function's type, so the compiler cannot compare a native signature with its
// managed declaration. Parameter order and types must be kept in step by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportRenderingCommandBufferBindings()
{
    // Static storage keeps the table valid after this function returns. Each string must match the
    // managed class and method name exactly.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Rendering.CommandBuffer::InitBuffer", ICALL(CommandBuffer_CUSTOM_InitBuffer)},
        {"OrvikEngine.Rendering.CommandBuffer::ReleaseBuffer", ICALL(CommandBuffer_CUSTOM_ReleaseBuffer)},
        {"OrvikEngine.Rendering.CommandBuffer::get_name", ICALL(CommandBuffer_Get_Custom_PropName)},
        {"OrvikEngine.Rendering.CommandBuffer::set_name", ICALL(CommandBuffer_Set_Custom_PropName)},
        {"OrvikEngine.Rendering.CommandBuffer::get_sizeInBytes", ICALL(CommandBuffer_Get_Custom_PropSizeInBytes)},
        {"OrvikEngine.Rendering.CommandBuffer::Clear", ICALL(CommandBuffer_CUSTOM_Clear)},
        {"OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_DrawMesh", ICALL(CommandBuffer_CUSTOM_INTERNAL_CALL_DrawMesh)},
        {"OrvikEngine.Rendering.CommandBuffer::DrawRenderer", ICALL(CommandBuffer_CUSTOM_DrawRenderer)},
        {"OrvikEngine.Rendering.CommandBuffer::SetRenderTarget_Single", ICALL(CommandBuffer_CUSTOM_SetRenderTarget_Single)},
        {"OrvikEngine.Rendering.CommandBuffer::SetRenderTarget_ColDepth", ICALL(CommandBuffer_CUSTOM_SetRenderTarget_ColDepth)},
        {"OrvikEngine.Rendering.CommandBuffer::SetRenderTarget_Multiple", ICALL(CommandBuffer_CUSTOM_SetRenderTarget_Multiple)},
        {"OrvikEngine.Rendering.CommandBuffer::Blit_Texture", ICALL(CommandBuffer_CUSTOM_Blit_Texture)},
        {"OrvikEngine.Rendering.CommandBuffer::Blit_Identifier", ICALL(CommandBuffer_CUSTOM_Blit_Identifier)},
        {"OrvikEngine.Rendering.CommandBuffer::GetTemporaryRT", ICALL(CommandBuffer_CUSTOM_GetTemporaryRT)},
        {"OrvikEngine.Rendering.CommandBuffer::ReleaseTemporaryRT", ICALL(CommandBuffer_CUSTOM_ReleaseTemporaryRT)},
        {"OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_ClearRenderTarget",
         ICALL(CommandBuffer_CUSTOM_INTERNAL_CALL_ClearRenderTarget)},
        {"OrvikEngine.Rendering.CommandBuffer::SetGlobalFloat", ICALL(CommandBuffer_CUSTOM_SetGlobalFloat)},
        {"OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalVector", ICALL(CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalVector)},
        {"OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalColor", ICALL(CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalColor)},
        {"OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalMatrix", ICALL(CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalMatrix)},
        {"OrvikEngine.Rendering.CommandBuffer::SetGlobalTexture_Impl", ICALL(CommandBuffer_CUSTOM_SetGlobalTexture_Impl)},
    };
    // Adding or removing an entry stops the build until this number is updated too, which catches
    // a row lost by accident.
    static_assert(std::size(s_InternalCalls) == 21, "21 command-buffer members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
