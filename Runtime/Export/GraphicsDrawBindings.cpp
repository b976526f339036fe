// Scripts draw: "OrvikEngine.Graphics", "OrvikEngine.GL" and their helpers
// ("OrvikEngine.RenderBufferHelper", "OrvikEngine.GeometryUtility",
// "OrvikEngine.StaticBatchingUtility"). Queued and immediate mesh draws,
// blits, render targets from script render buffers, the immediate-mode
// vertex API with its three matrix stacks, frustum planes and the native half
// of static batching.
#include "Runtime/Export/GraphicsBindingsTable.h"
#include "Runtime/Export/GraphicsDrawBindings.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Two kinds of argument views follow. Engine objects such as meshes and textures use the read-only
// view; property blocks, command buffers and compute buffers are native objects kept in a pointer
// field of their managed class. GetPtr is used below where a null is tested or passed on, and
// dereferencing or GetRef where the object is required.
typedef ReadOnlyScriptingObjectOfType<Mesh> DrawMeshArg;
typedef ReadOnlyScriptingObjectOfType<Camera> DrawCameraArg;
typedef ReadOnlyScriptingObjectOfType<Texture> DrawTextureArg;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> DrawRenderTextureArg;
typedef ReadOnlyScriptingObjectOfType<Material> DrawMaterialArg;
typedef ReadOnlyScriptingObjectOfType<Light> DrawLightArg;
typedef ScriptingObjectWithIntPtrField<MaterialPropertyBlock> DrawPropertyBlockArg;
typedef ScriptingObjectWithIntPtrField<RenderingCommandBuffer> DrawCommandBufferArg;
typedef ScriptingObjectWithIntPtrField<ComputeBuffer> DrawComputeBufferArg;

// With 8-byte pointers: 4 bytes for the int, 4 of padding and 8 for the pointer. Scripts pass
// arrays of these, and a different size would misplace every element after the first.
static_assert(sizeof(ScriptingRenderBuffer) == 16, "the managed RenderBuffer is an int and a pointer");

// ---- argument records, laid out as their managed structs

struct MonoInternal_DrawMeshTRArguments
{
    int layer;
    int submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int castShadows;
    int receiveShadows;
    // An instance ID rather than an object reference; 0 means that no anchor was given.
    int reflectionProbeAnchorInstanceID;
};
// Two ints (8), rotation (16), position (12) and three ints (12) make 48. The managed struct is
// read in place, so fields must keep their order and size on both sides.
static_assert(sizeof(MonoInternal_DrawMeshTRArguments) == 48, "the managed TR arguments");

struct MonoInternal_DrawMeshMatrixArguments
{
    int layer;
    int submeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
// Two ints (8), the matrix (64) and two ints (8) make 80.
static_assert(sizeof(MonoInternal_DrawMeshMatrixArguments) == 80, "the managed matrix arguments");

struct MonoInternalDrawTextureArguments
{
    RectT<float> screenRect;
    MonoObject* texture;
    RectT<float> sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
};
// The screen rectangle takes bytes 0 to 15, the texture 16 to 23, the source rectangle 24 to 39,
// the borders 40 to 55 and the colour 56 to 59. Four bytes of padding put the material pointer at
// 64, which ends the struct at 72.
static_assert(sizeof(MonoInternalDrawTextureArguments) == 72, "the managed texture-draw arguments");

#pragma pack(push, 4)
struct StaticBatchMeshInstance
{
    int meshInstanceID;
    int rendererInstanceID;
    // An ID of 0 gives a null mesh in the lookup, so this field can be left at 0 when there is no
    // additional stream.
    int additionalVertexStreamsMeshInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
};
struct StaticBatchSubMeshInstance
{
    int meshInstanceID;
    int vertexOffset;
    int gameObjectInstanceID;
    int subMeshIndex;
    Matrix4x4f transform;
};
#pragma pack(pop)
// Three ints (12), the matrix (64) and two vectors (32) make 108. The packing to 4 matters here: a
// member aligned to 16 would round the size up to 112 and shift each record after the first.
static_assert(sizeof(StaticBatchMeshInstance) == 108, "static-batch mesh records follow each other without padding");
static_assert(sizeof(StaticBatchSubMeshInstance) == 80, "static-batch submesh records follow each other without padding");

// The immediate-mode save and restore stacks; nothing but GL touches them.
MatrixStack g_WorldMatrixStack;
// The three stacks are pushed and popped together, so they have the same depth. Code that pushes
// just one of them would break the pairing for later restores.
MatrixStack g_ViewMatrixStack;
MatrixStack g_ProjectionMatrixStack;

// The managed primitive modes GL.Begin takes; -1 for the others.
int ImmediatePrimitiveOf(int mode)
{
    // Only four numbers are accepted. Mode 4 gives triangles; 2 or 3 falls to the default and
    // gives -1, which GL_CUSTOM_Begin turns into a managed exception.
    switch (mode)
    {
    case 1:
        return kPrimitiveLines;
    case 4:
        return kPrimitiveTriangles;
    case 5:
        return kPrimitiveTriangleStrip;
    case 7:
        return kPrimitiveQuads;
    default:
        return -1;
    }
}

// The typed lookup behind every instance ID in this code. 0 gives null without a lookup; otherwise
// the object is fetched and cast, and null means there is no such object of type T. Callers have
// to handle null.
template <class T> T* DrawObjectFromInstanceID(int instanceID)
{
    return instanceID == 0 ? nullptr : dynamic_pptr_cast<T*>(PPtr<Object>(instanceID));
}

// The surface a script's buffer names while it exists: one of the device's
// back-buffer surfaces, or a current surface of the render texture the
// buffer belongs to. A script can keep a buffer past its texture's release
// or destruction; its surface is gone then, and this gives null.
RenderSurfaceBase* LiveSurfaceOf(const ScriptingRenderBuffer& buffer)
{
    if (buffer.surface == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // The screen's surfaces are recognised by address before the texture lookup, because a buffer
    // taken from the screen carries texture ID 0 and would be rejected below.
    if (buffer.surface == device.GetBackBufferColorSurface() || buffer.surface == device.GetBackBufferDepthSurface())
        return buffer.surface;
    const RenderTexture* texture = DrawObjectFromInstanceID<RenderTexture>(buffer.renderTextureInstanceID);
    if (texture == nullptr)
        return nullptr;
    // Compared purely as an address. Until it matches a surface the texture holds now, it may
    // point to freed memory and must not be dereferenced.
    const void* surface = buffer.surface;
    // The resolved colour surface counts as well as the colour and depth surfaces, so a buffer
    // naming any of these three is accepted while the texture still holds it.
    if (surface == texture->GetColorSurfaceHandle().object || surface == texture->GetResolvedColorSurfaceHandle().object ||
        surface == texture->GetDepthSurfaceHandle().object)
        return buffer.surface;
    return nullptr;
}

// A buffer without a surface (a default one, the screen's, or one whose
// texture was released) has no pending actions to hand over.
void TakeSurfacePendingActions(const ScriptingRenderBuffer& buffer, uint8_t& load, uint8_t& store)
{
    // Both outputs are written before the early return. Callers pass uninitialised variables and
    // use them whatever happens here.
    load = 0;
    store = 0;
    RenderSurfaceBase* surface = LiveSurfaceOf(buffer);
    if (surface == nullptr)
        return;
    load = surface->loadAction;
    store = surface->storeAction;
    // Reading the actions also clears them, so a setting lasts for one use. If a script sets load
    // action 1, the next simple SetRenderTarget call with that buffer gets 1 and the one after it
    // gets 0, unless the script sets it again.
    surface->loadAction = 0;
    surface->storeAction = 0;
}

// Gives the four RenderBufferHelper calls a reference instead of a pointer to test. It relies on
// the raise leaving the function, since the last line dereferences the surface.
RenderSurfaceBase& SurfaceOfHelperBuffer(const ScriptingRenderBuffer* buffer)
{
    RenderSurfaceBase* surface = LiveSurfaceOf(*buffer);
    if (surface == nullptr)
        Scripting::RaiseArgumentException("RenderBuffer has no surface: it belongs to no RenderTexture and to no display");
    return *surface;
}

// ---- Graphics

void Graphics_CUSTOM_Internal_DrawMeshTR(const MonoInternal_DrawMeshTRArguments* arguments, MonoObject* properties, MonoObject* material,
                                         MonoObject* mesh, MonoObject* camera)
{
    Matrix4x4f matrix;
    // Built from position and rotation only; this form carries no scale. Scripts that need one use
    // the matrix form below.
    matrix.SetTR(arguments->position, arguments->rotation);
    // The draw is queued, not carried out here. The returned renderer stands for this one draw,
    // and the lines below finish setting it up.
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        matrix, DrawMeshArg(mesh).GetPtr(), PPtr<Material>(Scripting::GetInstanceIDFromScriptingWrapper(material)), arguments->layer,
        arguments->castShadows, arguments->receiveShadows != 0, arguments->submeshIndex, DrawCameraArg(camera).GetPtr());
    // Without an anchor the renderer keeps the probe settings it was made with. With one, the
    // usage and the anchor are set together.
    if (arguments->reflectionProbeAnchorInstanceID != 0)
    {
        renderer->SetReflectionProbeUsage(3);
        renderer->SetProbeAnchor(PPtr<Transform>(arguments->reflectionProbeAnchorInstanceID));
    }
    // The block is optional. With none the renderer is left without per-draw properties, and the
    // material's own values apply.
    if (MaterialPropertyBlock* block = DrawPropertyBlockArg(properties).GetPtr())
        renderer->SetPropertyBlock(*block);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const MonoInternal_DrawMeshMatrixArguments* arguments, MonoObject* properties,
                                             MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    // The same queueing as the form above, with a ready matrix in place of position and rotation
    // and without a probe anchor in its arguments.
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        arguments->matrix, DrawMeshArg(mesh).GetPtr(), PPtr<Material>(Scripting::GetInstanceIDFromScriptingWrapper(material)),
        arguments->layer, arguments->castShadows, arguments->receiveShadows != 0, arguments->submeshIndex, DrawCameraArg(camera).GetPtr());
    if (MaterialPropertyBlock* block = DrawPropertyBlockArg(properties).GetPtr())
        renderer->SetPropertyBlock(*block);
}

// The pass Material.SetPass applied last, checked before the mesh is.
bool HasScriptingPass()
{
    // Three things must hold: a shader ID was recorded, its channels are set, and the shader still
    // exists. The last needs a lookup because the shader can be destroyed between SetPass and the
    // draw.
    if (ScriptingImmediate::s_ScriptingCurrentShader == 0 || ScriptingImmediate::s_ScriptingCurrentChannels == nullptr ||
        DrawObjectFromInstanceID<Shader>(ScriptingImmediate::s_ScriptingCurrentShader) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return false;
    }
    return true;
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(MonoObject* mesh, const Vector3f* position, const Quaternionf* rotation,
                                                         int materialIndex)
{
    if (!HasScriptingPass())
        return;
    Mesh& target = *DrawMeshArg(mesh);
    // Draws at once with the channels of the pass applied last, so the material's state must not
    // be changed between SetPass and this call.
    DrawUtil::DrawMesh(*ScriptingImmediate::s_ScriptingCurrentChannels, target, *position, *rotation, materialIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix, int materialIndex)
{
    if (!HasScriptingPass())
        return;
    Mesh& target = *DrawMeshArg(mesh);
    DrawUtil::DrawMesh(*ScriptingImmediate::s_ScriptingCurrentChannels, target, *matrix, materialIndex);
}

void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    // The number is taken as the device's own topology value, unlike the modes of GL.Begin, which
    // go through ImmediatePrimitiveOf.
    DrawUtil::DrawProcedural(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
}

void Graphics_CUSTOM_DrawProceduralIndirect(int topology, MonoObject* bufferWithArgs, int argsOffset)
{
    ComputeBuffer* buffer = DrawComputeBufferArg(bufferWithArgs).GetPtr();
    // Without a native buffer the handle passed is 0. The offset is reinterpreted as unsigned, so
    // a negative one would turn into a very large number.
    DrawUtil::DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), buffer != nullptr ? buffer->GetBufferHandle() : 0,
                                     static_cast<uint32_t>(argsOffset));
}

void Graphics_CUSTOM_DrawTexture(const MonoInternalDrawTextureArguments* arguments)
{
    DrawGUITexture(arguments->screenRect, DrawTextureArg(arguments->texture).GetPtr(), arguments->sourceRect, arguments->leftBorder,
                   arguments->rightBorder, arguments->topBorder, arguments->bottomBorder, arguments->color,
                   DrawMaterialArg(arguments->material).GetPtr());
}

void Graphics_CUSTOM_ExecuteCommandBuffer(MonoObject* buffer)
{
    RenderingCommandBuffer& commands = DrawCommandBufferArg(buffer).GetRef();
    commands.ExecuteCommandBuffer(Kromel::GetSharedPassContext());
    // Comes after the execution because the commands may still draw into or read from the
    // temporary textures they asked for. Releasing first would take those away from them.
    commands.ReleaseTempRTs();
}

void Graphics_CUSTOM_Blit(MonoObject* source, MonoObject* dest)
{
    ImageFilters::Blit(DrawTextureArg(source).GetPtr(), DrawRenderTextureArg(dest).GetPtr());
}

void Graphics_CUSTOM_Internal_BlitMaterial(MonoObject* source, MonoObject* dest, MonoObject* material, int pass, unsigned char setRT)
{
    Material* blitMaterial = DrawMaterialArg(material).GetPtr();
    // Only the material is checked here. Source and destination go on as pointers that may be
    // null, as in the plain Blit above.
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(DrawTextureArg(source).GetPtr(), DrawRenderTextureArg(dest).GetPtr(), blitMaterial, pass, setRT != 0,
                       kCubeFaceUnknown);
}

void Graphics_CUSTOM_Internal_BlitMultiTap(MonoObject* source, MonoObject* dest, MonoObject* material, MonoArray* offsets)
{
    Material* blitMaterial = DrawMaterialArg(material).GetPtr();
    if (blitMaterial == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    if (offsets == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: offsets is null");
        return;
    }
    // The array length is the number of taps, and the offsets are read straight from the managed
    // array's storage as pairs of floats.
    ImageFilters::BlitMultiTap(DrawTextureArg(source).GetPtr(), DrawRenderTextureArg(dest).GetPtr(), blitMaterial,
                               scripting_array_length_safe(offsets), scripting_array_elements_safe<Vector2f>(offsets), kCubeFaceUnknown);
}

void Graphics_CUSTOM_Internal_SetNullRT()
{
    // The same call that SetRenderTargetScript makes when the first colour buffer belongs to no
    // texture.
    RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
}

// The multiple-target forms' arrays: at least one colour buffer, and an
// action per used colour buffer. Raises before anything changes.
int CheckedColorCount(MonoArray* colors)
{
    // A null array counts as length 0 and raises too, so callers may read element 0 afterwards.
    const int length = scripting_array_length_safe(colors);
    if (length == 0)
        Scripting::RaiseArgumentException("SetRenderTarget: the color buffer array is null or empty");
    // Surplus buffers are ignored, not refused. An array longer than kMaxColorSurfaces yields
    // exactly that limit.
    return length < GfxRenderTargetSetup::kMaxColorSurfaces ? length : int(GfxRenderTargetSetup::kMaxColorSurfaces);
}

// Compared with the number of buffers used, not with the array's full length. With 3 buffers in
// use, 2 actions raise and 4 pass, the last one being ignored.
void CheckActionArray(MonoArray* actions, int count, const char* what)
{
    if (scripting_array_length_safe(actions) < count)
        Scripting::RaiseArgumentException("SetRenderTarget: the color %s action array has fewer elements than the %d color buffers used",
                                          what, count);
}

void Graphics_CUSTOM_Internal_SetRTFullSetup(const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth, int mip, int face,
                                             int colorLoad, int colorStore, int depthLoad, int depthStore)
{
    // A refused mix of buffers has been logged already, and the current render target stays as it
    // is.
    if (!CheckBuffersRT(*color, *depth))
        return;
    SetRenderTargetScript(*color, *depth, mip, static_cast<CubemapFace>(face), colorLoad, colorStore, depthLoad, depthStore);
}

void Graphics_CUSTOM_Internal_SetRTSimple(const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth, int mip, int face)
{
    if (!CheckBuffersRT(*color, *depth))
        return;
    // The overload without actions: it takes the ones that scripts left on the surfaces through
    // RenderBufferHelper, and clears them there.
    SetRenderTargetScript(*color, *depth, mip, static_cast<CubemapFace>(face));
}

void Graphics_CUSTOM_Internal_SetMRTFullSetup(MonoArray* colors, const ScriptingRenderBuffer* depth, int mip, int face,
                                              MonoArray* colorLoads, MonoArray* colorStores, int depthLoad, int depthStore)
{
    // All three checks run before the storage pointers are taken, so a bad array raises while the
    // old render target is still set.
    const int count = CheckedColorCount(colors);
    CheckActionArray(colorLoads, count, "load");
    CheckActionArray(colorStores, count, "store");
    const ScriptingRenderBuffer* buffers = scripting_array_elements_safe<ScriptingRenderBuffer>(colors);
    // Only the first colour buffer is compared with the depth buffer. It is also the one that
    // decides which texture becomes active.
    if (!CheckBuffersRT(buffers[0], *depth))
        return;
    SetRenderTargetScript(count, buffers, *depth, mip, static_cast<CubemapFace>(face), scripting_array_elements_safe<int>(colorLoads),
                          scripting_array_elements_safe<int>(colorStores), depthLoad, depthStore);
}

void Graphics_CUSTOM_Internal_SetMRTSimple(MonoArray* colors, const ScriptingRenderBuffer* depth, int mip, int face)
{
    const int count = CheckedColorCount(colors);
    const ScriptingRenderBuffer* buffers = scripting_array_elements_safe<ScriptingRenderBuffer>(colors);
    if (!CheckBuffersRT(buffers[0], *depth))
        return;
    SetRenderTargetScript(count, buffers, *depth, mip, static_cast<CubemapFace>(face));
}

int ActiveRenderTextureInstanceID()
{
    RenderTexture* active = RenderTexture::GetActive();
    // 0 stands for the screen, the ID for which DrawObjectFromInstanceID gives null.
    return active != nullptr ? active->GetInstanceID() : 0;
}

void Graphics_CUSTOM_GetActiveColorBuffer(ScriptingRenderBuffer* result)
{
    // ID and surface are stored as a pair. LiveSurfaceOf later uses the ID to find the texture
    // again and checks that the surface is still one of its own.
    result->renderTextureInstanceID = ActiveRenderTextureInstanceID();
    result->surface = static_cast<RenderSurfaceBase*>(GetGfxDevice().GetActiveRenderColorSurface(0).object);
}

void Graphics_CUSTOM_GetActiveDepthBuffer(ScriptingRenderBuffer* result)
{
    result->renderTextureInstanceID = ActiveRenderTextureInstanceID();
    result->surface = static_cast<RenderSurfaceBase*>(GetGfxDevice().GetActiveRenderDepthSurface().object);
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    GetGfxDevice().ClearRandomWriteTargets();
}

void CheckRandomWriteSlot(int index)
{
    // Runs before the device is touched. Valid slots go from 0 to one less than the slot count,
    // the range the message prints.
    if (index < 0 || index >= kGfxRandomWriteSlotCount)
        Scripting::RaiseArgumentException("Random write target index %d is out of range (0..%d)", index, kGfxRandomWriteSlotCount - 1);
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, MonoObject* uav)
{
    CheckRandomWriteSlot(index);
    RenderTexture* texture = DrawRenderTextureArg(uav).GetPtr();
    // A null texture isn't an error: the slot is given a default TextureID.
    GetGfxDevice().SetRandomWriteTargetTexture(index, texture != nullptr ? texture->GetTextureID() : TextureID());
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, MonoObject* uav)
{
    // GetRef demands a buffer here, whereas the texture form above accepts null.
    ComputeBuffer& buffer = DrawComputeBufferArg(uav).GetRef();
    CheckRandomWriteSlot(index);
    GetGfxDevice().SetRandomWriteTargetBuffer(index, buffer.GetBufferHandle());
}

void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    std::vector<Light*> list;
    const int count = scripting_array_length_safe(lights);
    list.reserve(count);
    // Each element is added, so the list keeps the length and order of the script's array. A null
    // array has length 0 and leads to a call with an empty list.
    for (int i = 0; i < count; ++i)
        list.push_back(DrawLightArg(Scripting::GetScriptingArrayObjectElementNoRefImpl(lights, i)).GetPtr());
    SetupVertexLights(list);
}

// ---- GL

void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}
void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f* v)
{
    GetGfxDevice().ImmediateVertex(v->x, v->y, v->z);
}
void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf* c)
{
    // In immediate mode a colour or texture coordinate belongs to the vertices sent after it, so
    // scripts set these before each vertex call.
    GetGfxDevice().ImmediateColor(c->r, c->g, c->b, c->a);
}
void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f* v)
{
    // Sets the coordinate for all texture units at once; the MultiTexCoord calls below address a
    // single unit.
    GetGfxDevice().ImmediateTexCoordAll(v->x, v->y, v->z);
}
void GL_CUSTOM_TexCoord2(float x, float y)
{
    // The two-component form is the three-component one with the third set to 0.
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}
void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}
void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}
void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}
void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f* v)
{
    GetGfxDevice().ImmediateTexCoord(unit, v->x, v->y, v->z);
}
void GL_CUSTOM_Begin(int mode)
{
    const int primitive = ImmediatePrimitiveOf(mode);
    // Checked before the device is touched, so a bad mode opens no primitive that a later End
    // would have to close.
    if (primitive < 0)
        Scripting::RaiseMonoException("Invalid mode for GL.Begin");
    // The channels are the ones recorded by the last material pass, which is why scripts set the
    // pass before they begin.
    GetGfxDevice().ImmediateBegin(static_cast<GfxPrimitiveType>(primitive), ScriptingImmediate::s_ScriptingCurrentChannels);
}
void GL_CUSTOM_End()
{
    GetGfxDevice().ImmediateEnd();
}
void GL_CUSTOM_LoadOrtho()
{
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, GetGfxDevice());
}
void GL_CUSTOM_LoadPixelMatrix()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    // With no current camera there is no pixel rectangle to take, and the matrices stay as they
    // are.
    if (camera == nullptr)
        return;
    LoadPixelMatrix(camera->GetCameraRect(true), GetGfxDevice(), true, true);
}
void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // Turns edges into position and size. For left 10, right 110, bottom 20 and top 70 the
    // rectangle is x 10, y 20, width 100, height 50.
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, true);
}
void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf* rect)
{
    SetGLViewport(*rect);
}
void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    GetGfxDevice().SetProjectionMatrix(*matrix);
}
void GL_CUSTOM_LoadIdentity()
{
    // Setting the view also resets the world matrix, so both are the identity afterwards. The
    // projection is left alone.
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity);
}
// Gives the product of world and view. After MultMatrix the script's matrix is therefore part of
// what it reads here.
void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f* result)
{
    *result = GetGfxDevice().GetWorldViewMatrix();
}
void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f* matrix)
{
    // The whole matrix becomes the view, and the world matrix is reset with it. Because of that
    // reset, reading the property back gives the matrix just set and not a product with an older
    // world matrix.
    GetGfxDevice().SetViewMatrix(*matrix);
}
void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f* matrix)
{
    // Replaces the world matrix instead of multiplying into it, so of two calls in a row the
    // second one counts. It must follow a change of the view, which would reset it.
    GetGfxDevice().SetWorldMatrix(*matrix);
}

// Copies the device's three matrices onto the stacks and leaves the device unchanged. Each call
// needs one matching RestoreImmediateMatrices.
void SaveImmediateMatrices()
{
    GfxDevice& device = GetGfxDevice();
    g_ViewMatrixStack.Push(device.GetViewMatrix());
    g_WorldMatrixStack.Push(device.GetWorldMatrix());
    g_ProjectionMatrixStack.Push(device.GetProjectionMatrix());
}

// The view goes first: setting it resets the world matrix.
void RestoreImmediateMatrices()
{
    // The order of the pops is free, since each stack is separate. What matters is that all three
    // are popped, and popped before the matrices are read for the device.
    g_WorldMatrixStack.Pop();
    g_ViewMatrixStack.Pop();
    g_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(g_ViewMatrixStack.GetMatrix());
    device.SetWorldMatrix(g_WorldMatrixStack.GetMatrix());
    device.SetProjectionMatrix(g_ProjectionMatrixStack.GetMatrix());
}

void GL_CUSTOM_PushMatrix()
{
    SaveImmediateMatrices();
}
void GL_CUSTOM_PopMatrix()
{
    RestoreImmediateMatrices();
}
Matrix4x4f GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* projection, unsigned char renderIntoTexture)
{
    // A copy, because the device adjusts the matrix in place and the script's own must stay as it
    // was.
    Matrix4x4f result = *projection;
    GfxDevice& device = GetRealGfxDevice();
    const bool openGL = device.UsesOpenGLTextureCoords();
    // The last argument is true only when rendering into a texture on a device without OpenGL
    // texture coordinates. With renderIntoTexture 1 it is true if openGL is false, and false if
    // openGL is true.
    device.CalculateDeviceProjectionMatrix(result, openGL, renderIntoTexture != 0 && !openGL);
    return result;
}
bool GL_Get_Custom_PropWireframe()
{
    return GetGfxDevice().GetWireframe();
}
void GL_Set_Custom_PropWireframe(unsigned char value)
{
    // Managed booleans arrive as one byte, and any value other than 0 counts as true. The other
    // setters here do the same.
    GetGfxDevice().SetWireframe(value != 0);
}
bool GL_Get_Custom_PropSRGBWrite()
{
    return GetGfxDevice().GetSRGBWrite();
}
void GL_Set_Custom_PropSRGBWrite(unsigned char value)
{
    GetGfxDevice().SetSRGBWrite(value != 0);
}
bool GL_Get_Custom_PropInvertCulling()
{
    return GetGfxDevice().GetUserBackfaceMode();
}
void GL_Set_Custom_PropInvertCulling(unsigned char value)
{
    GetGfxDevice().SetUserBackfaceMode(value != 0);
}
void GL_CUSTOM_SetRevertBackfacing(unsigned char value)
{
    // Writes the same device flag as the invertCulling property, so a later read of that property
    // shows the value set here.
    GetGfxDevice().SetUserBackfaceMode(value != 0);
}
void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(unsigned char clearDepth, unsigned char clearColor, const ColorRGBAf* backgroundColor,
                                            float depth)
{
    // Depth and stencil go together. clearDepth alone gives the depth and stencil flags,
    // clearColor alone just the colour flag, and both give all three. With neither, Clear is still
    // called with flags 0.
    uint32_t flags = 0;
    if (clearColor != 0)
        flags |= kGfxClearColor;
    if (clearDepth != 0)
        flags |= kGfxClearDepth | kGfxClearStencil;
    GraphicsHelper::Clear(flags, *backgroundColor, depth, 0, Kromel::GetSharedPassContext());
}
void GL_CUSTOM_ClearWithSkybox(unsigned char clearDepth, MonoObject* camera)
{
    ClearWithSkybox(clearDepth != 0, DrawCameraArg(camera).GetPtr());
}
void GL_CUSTOM_InvalidateState()
{
    // The matrices are saved and restored around the reset so that the script's setup survives it.
    // One push and one pop leave the stacks as deep as before, so an open PushMatrix of the script
    // isn't disturbed.
    SaveImmediateMatrices();
    GetGfxDevice().InvalidateState();
    RestoreImmediateMatrices();
}
void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    GetGfxDevice().InsertCustomMarker(eventID);
}

// ---- RenderBufferHelper

int RenderBufferHelper_CUSTOM_GetLoadAction(const ScriptingRenderBuffer* buffer)
{
    // Looks at the pending action without clearing it. Only a simple SetRenderTarget call takes it
    // off the surface.
    return SurfaceOfHelperBuffer(buffer).loadAction;
}
void RenderBufferHelper_CUSTOM_SetLoadAction(const ScriptingRenderBuffer* buffer, int action)
{
    // Kept in one byte, so the action has to lie between 0 and 255. It waits on the surface until
    // a render target is set without explicit actions.
    SurfaceOfHelperBuffer(buffer).loadAction = static_cast<uint8_t>(action);
}
int RenderBufferHelper_CUSTOM_GetStoreAction(const ScriptingRenderBuffer* buffer)
{
    return SurfaceOfHelperBuffer(buffer).storeAction;
}
void RenderBufferHelper_CUSTOM_SetStoreAction(const ScriptingRenderBuffer* buffer, int action)
{
    SurfaceOfHelperBuffer(buffer).storeAction = static_cast<uint8_t>(action);
}

// ---- GeometryUtility

void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f* worldToProjection)
{
    // The planes are written straight into the array's storage, so its length is checked first. A
    // null array has length 0 and raises as well; a longer one is accepted.
    if (scripting_array_length_safe(planes) < 6)
        Scripting::RaiseArgumentException("The planes array must hold at least 6 planes (it holds %d)",
                                          scripting_array_length_safe(planes));
    ExtractProjectionPlanes(*worldToProjection, scripting_array_elements_safe<Plane>(planes));
}

bool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB* bounds)
{
    // Tests against as many planes as the array holds, so scripts may pass more or fewer than six.
    return TestPlanesAABB(scripting_array_elements_safe<Plane>(planes), scripting_array_length_safe(planes), *bounds);
}

// ---- StaticBatchingUtility

MonoObject* StaticBatchingUtility_CUSTOM_InternalCombineVertices(MonoArray* meshes, MonoString* meshName)
{
    const int count = scripting_array_length_safe(meshes);
    const StaticBatchMeshInstance* records = scripting_array_elements_safe<StaticBatchMeshInstance>(meshes);
    CombineInstances instances;
    // Every entry starts out initialised. The loop fills only the fields a vertex merge gets from
    // its records, and the others keep their initial values.
    instances.resize_initialized(count);
    for (int i = 0; i < count; ++i)
    {
        // A mesh that no longer exists becomes null here. Its entry stays in the list, so
        // positions still match the script's array.
        instances[i].mesh = DrawObjectFromInstanceID<Mesh>(records[i].meshInstanceID);
        instances[i].additionalVertexStreamsMesh = DrawObjectFromInstanceID<Mesh>(records[i].additionalVertexStreamsMeshInstanceID);
        instances[i].transform = records[i].transform;
        instances[i].lightmapScaleOffset = records[i].lightmapScaleOffset;
        instances[i].realtimeLightmapScaleOffset = records[i].realtimeLightmapScaleOffset;
    }
    // The order counts: the mesh is made, gets its instance ID, is reset to defaults and awakened,
    // and only then filled. A Reset after the merge would throw the merged data away.
    Mesh* mesh = ORVIK_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        // A null name becomes an empty one. The inner block frees the text before the wrapper is
        // made.
        const std::string name = meshName != nullptr ? MonoStringToCpp(meshName) : std::string();
        CombineMeshVerticesForStaticBatching(instances, name.c_str(), *mesh, true);
    }
    return Scripting::ScriptingWrapperFor(mesh);
}

void StaticBatchingUtility_CUSTOM_InternalCombineIndices(MonoArray* submeshes, MonoObject* combinedMesh)
{
    // The mesh is the second half of the work: InternalCombineVertices makes it and returns it
    // with its vertices, and this call adds the indices.
    Mesh& mesh = *DrawMeshArg(combinedMesh);
    const int count = scripting_array_length_safe(submeshes);
    const StaticBatchSubMeshInstance* records = scripting_array_elements_safe<StaticBatchSubMeshInstance>(submeshes);
    CombineInstances instances;
    instances.resize_initialized(count);
    for (int i = 0; i < count; ++i)
    {
        instances[i].mesh = DrawObjectFromInstanceID<Mesh>(records[i].meshInstanceID);
        // Shifts a part's indices to its own vertices in the merged mesh. If a part's vertices
        // start at 100, its index 3 has to become 103.
        instances[i].vertexOffset = records[i].vertexOffset;
        instances[i].subMeshIndex = records[i].subMeshIndex;
        instances[i].transform = records[i].transform;
    }
    CombineMeshIndicesForStaticBatching(instances, mesh, false, true);
    // Comes after the merge, which still has to write to the mesh. Both flags are set before
    // AwakeFromLoad, so it runs with their final values.
    mesh.SetIsReadable(false);
    mesh.SetKeepIndices(true);
    mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Builds one table row. The cast hides the function's type, so nothing checks a signature against
// its managed declaration.
#define ORVIK_DRAW_ICALL(name, function)                                                                                                   \
    {                                                                                                                                      \
        name, reinterpret_cast<const void*>(&function)                                                                                     \
    }
} // namespace

// ---- the render-target helpers of script render buffers

bool CheckBuffersRT(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth)
{
    // A buffer counts as a texture's only while its ID still finds an object. One whose texture
    // was destroyed is treated like the screen's.
    const bool colorFromTexture = DrawObjectFromInstanceID<Object>(color.renderTextureInstanceID) != nullptr;
    const bool depthFromTexture = DrawObjectFromInstanceID<Object>(depth.renderTextureInstanceID) != nullptr;
    if (colorFromTexture && !depthFromTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the "
                    "screen.");
        return false;
    }
    if (depthFromTexture && !colorFromTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the "
                    "screen.");
        return false;
    }
    // Reached when both buffers come from textures or neither does. Two different textures pass,
    // since only the kind is compared.
    return true;
}

void CreateRenderTargetSetup(GfxRenderTargetSetup& setup, int colorCount, const ScriptingRenderBuffer* colors,
                             const ScriptingRenderBuffer& depth, int mip, CubemapFace face, const int* colorLoads, const int* colorStores,
                             int depthLoad, int depthStore)
{
    // Starting from a fresh setup clears anything the caller's object held, so colour slots beyond
    // colorCount don't keep old surfaces.
    setup = GfxRenderTargetSetup();
    // The count is brought into the range 0 to kMaxColorSurfaces, because it bounds the writes
    // into the setup's fixed arrays.
    if (colorCount < 0)
        colorCount = 0;
    if (colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
        colorCount = GfxRenderTargetSetup::kMaxColorSurfaces;
    const bool textures = RenderTexture::IsEnabled();
    if (textures)
    {
        setup.colorCount = colorCount;
        // A buffer whose surface is gone leaves null in its slot. The other slots keep their
        // places, so the action at index i still belongs to surface i.
        for (int i = 0; i < colorCount; ++i)
            setup.color[i] = LiveSurfaceOf(colors[i]);
        setup.depth = LiveSurfaceOf(depth);
    }
    else
    {
        // With render textures turned off, the script's buffers are disregarded and the setup
        // names the screen's own colour and depth surfaces.
        setup.colorCount = 1;
        setup.color[0] = GetGfxDevice().GetBackBufferColorSurface();
        setup.depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    setup.mipLevel = mip;
    setup.cubemapFace = face;
    // The screen setup keeps the default actions; the script's were meant for surfaces that aren't
    // used here.
    if (!textures)
        return;
    for (int i = 0; i < colorCount; ++i)
    {
        setup.colorLoadAction[i] = static_cast<uint8_t>(colorLoads[i]);
        setup.colorStoreAction[i] = static_cast<uint8_t>(colorStores[i]);
    }
    setup.depthLoadAction = static_cast<uint8_t>(depthLoad);
    setup.depthStoreAction = static_cast<uint8_t>(depthStore);
}

void SetRenderTargetScript(int colorCount, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth, int mip,
                           CubemapFace face, const int* colorLoads, const int* colorStores, int depthLoad, int depthStore)
{
    // Limits the count before it is passed on. colors must hold at least one element even so,
    // since the next statement reads the first without a check.
    if (colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
        colorCount = GfxRenderTargetSetup::kMaxColorSurfaces;
    RenderTexture* texture = DrawObjectFromInstanceID<RenderTexture>(colors[0].renderTextureInstanceID);
    const RenderSurfaceBase* textureColor =
        texture != nullptr ? static_cast<const RenderSurfaceBase*>(texture->GetColorSurfaceHandle().object) : nullptr;
    // The texture exists but has no colour surface, so there is nothing to draw into. The error is
    // logged and the current target stays.
    if (texture != nullptr && textureColor == nullptr)
    {
        ErrorString("SetRenderTarget: the RenderTexture of the color buffer has no color surface (it was released)");
        return;
    }
    // Reading backBuffer is allowed here because a texture without a colour surface has already
    // returned above. On this path mip, face and actions are dropped and the screen becomes the
    // target.
    if (texture == nullptr || textureColor->backBuffer)
    {
        RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
        return;
    }
    GfxRenderTargetSetup setup;
    CreateRenderTargetSetup(setup, colorCount, colors, depth, mip, face, colorLoads, colorStores, depthLoad, depthStore);
    RenderTexture::SetActive(texture, setup, 0);
}

void SetRenderTargetScript(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth, int mip, CubemapFace face, int colorLoad,
                           int colorStore, int depthLoad, int depthStore)
{
    // The single form is the array form with a count of 1. Passing the addresses of the parameters
    // works because they live until the call returns.
    SetRenderTargetScript(1, &color, depth, mip, face, &colorLoad, &colorStore, depthLoad, depthStore);
}

void SetRenderTargetScript(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth, int mip, CubemapFace face)
{
    // Left uninitialised on purpose: TakeSurfacePendingActions writes both outputs on every path.
    uint8_t colorLoad, colorStore, depthLoad, depthStore;
    TakeSurfacePendingActions(color, colorLoad, colorStore);
    TakeSurfacePendingActions(depth, depthLoad, depthStore);
    // The eight arguments pick the overload with explicit actions. The bytes widen to int without
    // changing their value.
    SetRenderTargetScript(color, depth, mip, face, colorLoad, colorStore, depthLoad, depthStore);
}

void SetRenderTargetScript(int colorCount, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth, int mip,
                           CubemapFace face)
{
    // Has to come before the loop, which writes one entry per buffer into local arrays of
    // kMaxColorSurfaces elements.
    if (colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
        colorCount = GfxRenderTargetSetup::kMaxColorSurfaces;
    int colorLoads[GfxRenderTargetSetup::kMaxColorSurfaces] = {};
    int colorStores[GfxRenderTargetSetup::kMaxColorSurfaces] = {};
    for (int i = 0; i < colorCount; ++i)
    {
        uint8_t load, store;
        // Takes and clears the pending actions of each used buffer. Buffers beyond the limit keep
        // theirs.
        TakeSurfacePendingActions(colors[i], load, store);
        colorLoads[i] = load;
        colorStores[i] = store;
    }
    uint8_t depthLoad, depthStore;
    TakeSurfacePendingActions(depth, depthLoad, depthStore);
    SetRenderTargetScript(colorCount, colors, depth, mip, face, colorLoads, colorStores, depthLoad, depthStore);
}

// Lets other code empty the stacks, which are private to this file. Pushes that a script left
// without a pop are dropped by it.
void ResetScriptingMatrixStacks()
{
    g_WorldMatrixStack.Reset();
    g_ViewMatrixStack.Reset();
    g_ProjectionMatrixStack.Reset();
}

// The rows sit in a static array inside the function, so the range it returns stays valid after
// the return. The other Get functions below follow the same pattern.
GraphicsInternalCallRange GetRenderBufferHelperInternalCalls()
{
    static const Scripting::InternalCall s_RenderBufferHelper[] = {
        ORVIK_DRAW_ICALL("OrvikEngine.RenderBufferHelper::GetLoadAction", RenderBufferHelper_CUSTOM_GetLoadAction),
        ORVIK_DRAW_ICALL("OrvikEngine.RenderBufferHelper::SetLoadAction", RenderBufferHelper_CUSTOM_SetLoadAction),
        ORVIK_DRAW_ICALL("OrvikEngine.RenderBufferHelper::GetStoreAction", RenderBufferHelper_CUSTOM_GetStoreAction),
        ORVIK_DRAW_ICALL("OrvikEngine.RenderBufferHelper::SetStoreAction", RenderBufferHelper_CUSTOM_SetStoreAction),
    };
    return MakeGraphicsInternalCallRange(s_RenderBufferHelper);
}

GraphicsInternalCallRange GetGraphicsInternalCalls()
{
    // Rows are registered from top to bottom. Each name must match the managed class and method
    // letter for letter, and no compiler check catches a typing error in it.
    static const Scripting::InternalCall s_Graphics[] = {
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_DrawMeshTR", Graphics_CUSTOM_Internal_DrawMeshTR),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_DrawMeshMatrix", Graphics_CUSTOM_Internal_DrawMeshMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1", Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2", Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::DrawProcedural", Graphics_CUSTOM_DrawProcedural),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::DrawProceduralIndirect", Graphics_CUSTOM_DrawProceduralIndirect),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::DrawTexture", Graphics_CUSTOM_DrawTexture),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::ExecuteCommandBuffer", Graphics_CUSTOM_ExecuteCommandBuffer),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Blit", Graphics_CUSTOM_Blit),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_BlitMaterial", Graphics_CUSTOM_Internal_BlitMaterial),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_BlitMultiTap", Graphics_CUSTOM_Internal_BlitMultiTap),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetNullRT", Graphics_CUSTOM_Internal_SetNullRT),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetRTFullSetup", Graphics_CUSTOM_Internal_SetRTFullSetup),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetRTSimple", Graphics_CUSTOM_Internal_SetRTSimple),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetMRTFullSetup", Graphics_CUSTOM_Internal_SetMRTFullSetup),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetMRTSimple", Graphics_CUSTOM_Internal_SetMRTSimple),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::GetActiveColorBuffer", Graphics_CUSTOM_GetActiveColorBuffer),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::GetActiveDepthBuffer", Graphics_CUSTOM_GetActiveDepthBuffer),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::ClearRandomWriteTargets", Graphics_CUSTOM_ClearRandomWriteTargets),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetRandomWriteTargetRT", Graphics_CUSTOM_Internal_SetRandomWriteTargetRT),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::Internal_SetRandomWriteTargetBuffer", Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer),
        ORVIK_DRAW_ICALL("OrvikEngine.Graphics::SetupVertexLights", Graphics_CUSTOM_SetupVertexLights),
    };
    return MakeGraphicsInternalCallRange(s_Graphics);
}

GraphicsInternalCallRange GetGeometryUtilityInternalCalls()
{
    static const Scripting::InternalCall s_GeometryUtility[] = {
        ORVIK_DRAW_ICALL("OrvikEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                         GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes),
        ORVIK_DRAW_ICALL("OrvikEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB),
    };
    return MakeGraphicsInternalCallRange(s_GeometryUtility);
}

GraphicsInternalCallRange GetGLInternalCalls()
{
    // Properties appear under their accessor names, such as get_wireframe and set_wireframe, so
    // each one takes two rows.
    static const Scripting::InternalCall s_GL[] = {
        ORVIK_DRAW_ICALL("OrvikEngine.GL::Vertex3", GL_CUSTOM_Vertex3),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_Vertex", GL_CUSTOM_INTERNAL_CALL_Vertex),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_Color", GL_CUSTOM_INTERNAL_CALL_Color),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_TexCoord", GL_CUSTOM_INTERNAL_CALL_TexCoord),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::TexCoord2", GL_CUSTOM_TexCoord2),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::TexCoord3", GL_CUSTOM_TexCoord3),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::MultiTexCoord2", GL_CUSTOM_MultiTexCoord2),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::MultiTexCoord3", GL_CUSTOM_MultiTexCoord3),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_MultiTexCoord", GL_CUSTOM_INTERNAL_CALL_MultiTexCoord),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::Begin", GL_CUSTOM_Begin),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::End", GL_CUSTOM_End),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::LoadOrtho", GL_CUSTOM_LoadOrtho),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::LoadPixelMatrix", GL_CUSTOM_LoadPixelMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::LoadPixelMatrixArgs", GL_CUSTOM_LoadPixelMatrixArgs),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_Viewport", GL_CUSTOM_INTERNAL_CALL_Viewport),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::LoadIdentity", GL_CUSTOM_LoadIdentity),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_get_modelview", GL_CUSTOM_INTERNAL_get_modelview),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_set_modelview", GL_CUSTOM_INTERNAL_set_modelview),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_MultMatrix", GL_CUSTOM_INTERNAL_CALL_MultMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::PushMatrix", GL_CUSTOM_PushMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::PopMatrix", GL_CUSTOM_PopMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix", GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::get_wireframe", GL_Get_Custom_PropWireframe),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::set_wireframe", GL_Set_Custom_PropWireframe),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::get_sRGBWrite", GL_Get_Custom_PropSRGBWrite),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::set_sRGBWrite", GL_Set_Custom_PropSRGBWrite),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::get_invertCulling", GL_Get_Custom_PropInvertCulling),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::set_invertCulling", GL_Set_Custom_PropInvertCulling),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::SetRevertBackfacing", GL_CUSTOM_SetRevertBackfacing),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::INTERNAL_CALL_Internal_Clear", GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::ClearWithSkybox", GL_CUSTOM_ClearWithSkybox),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::InvalidateState", GL_CUSTOM_InvalidateState),
        ORVIK_DRAW_ICALL("OrvikEngine.GL::IssuePluginEvent", GL_CUSTOM_IssuePluginEvent),
    };
    return MakeGraphicsInternalCallRange(s_GL);
}

GraphicsInternalCallRange GetStaticBatchingUtilityInternalCalls()
{
    // The two halves of static batching, listed in the order a script calls them: vertices first,
    // which makes the mesh, then indices.
    static const Scripting::InternalCall s_StaticBatchingUtility[] = {
        ORVIK_DRAW_ICALL("OrvikEngine.StaticBatchingUtility::InternalCombineVertices",
                         StaticBatchingUtility_CUSTOM_InternalCombineVertices),
        ORVIK_DRAW_ICALL("OrvikEngine.StaticBatchingUtility::InternalCombineIndices", StaticBatchingUtility_CUSTOM_InternalCombineIndices),
    };
    return MakeGraphicsInternalCallRange(s_StaticBatchingUtility);
}
