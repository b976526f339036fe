/*
 * Turns one camera's cull results into drawn output. DoRenderLoop resets the frame state with
 * PrepareFrame, has BuildRenderObjects write a record for each usable material slot of the visible
 * renderers, then hands the opaque list, and after the skybox and the first image filters the
 * transparent list, to the loops in s_Paths. RenderLoop holds the state those loops share through
 * RenderLoopContext. The final image filters and CleanupAfterRenderLoop are not run by
 * DoRenderLoop, so they are the caller's to run.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <algorithm>
#include <typeinfo>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

RenderLoop::RenderLoop(Camera& owner) : opaqueObjects(kMemDynamicArray), transparentObjects(kMemDynamicArray)
{
    // The camera is borrowed and must outlive the loop. The path loops receive only a
    // RenderLoopContext, so renderLoop gives them the way back to the whole object.
    camera = &owner;
    renderLoop = this;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return ORVIK_NEW(RenderLoop, kMemRenderer)(camera);
}

// Accepts null, and frees under the same memory label that CreateRenderLoop allocates with; the
// two must stay paired.
void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr)
        ORVIK_DELETE(loop, kMemRenderer);
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.GetImageFilters();
}

void RenderLoop::PrepareFrame(bool skip, bool replacement)
{
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetPosition();
    viewportRect = camera->GetRenderRectangle();
    const int sortMode = camera->GetSortMode();
    // An explicit sort mode wins over the projection; in any other mode the camera's own
    // orthographic setting decides.
    orthoSorting =
        sortMode == Camera::kSortOrthographic ? true : (sortMode == Camera::kSortPerspective ? false : camera->GetOrthographic());
    skipRenderables = skip;
    hasReplacementShader = replacement;
    // BuildRenderObjects only appends, so records left here would be drawn again in the new frame.
    opaqueObjects.resize_uninitialized(0);
    transparentObjects.resize_uninitialized(0);
    // The slots are forgotten, not released: CleanupAfterRenderLoop must have run for the previous
    // frame, or its textures never go back to the pool from here.
    for (RenderTexture*& slot : tempBuffers)
        slot = nullptr;
}

void RenderLoop::CleanupAfterRenderLoop()
{
    for (RenderTexture*& slot : tempBuffers)
    {
        if (slot != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(slot);
        // Clearing the slot makes a second cleanup release nothing twice.
        slot = nullptr;
    }
    Kromel::Pass::ClearGrabPassFrameState();
}

// Stores without releasing what the slot held before; a null loop or a type outside 0 to 13 is
// ignored.
void AddRenderLoopTempBuffer(RenderLoop* loop, int type, RenderTexture* texture)
{
    if (loop != nullptr && type >= 0 && type < kRenderLoopTempBufferCount)
        loop->tempBuffers[type] = texture;
}

RenderTexture* GetRenderLoopTempBuffer(RenderLoop* loop, int type)
{
    // Answered before the loop is looked at, so the active texture is available even with a null
    // loop, and a texture stored in slot 1 is never returned.
    if (type == kBuiltinRenderTextureCurrentActive)
        return RenderTexture::GetActive();
    if (loop == nullptr || type < 0 || type >= kRenderLoopTempBufferCount)
        return nullptr;
    return loop->tempBuffers[type];
}

namespace
{
enum
{
    kShadowsOnly = 3,
    // The last queue of the opaque list. DoRenderLoop repeats this split in queueBegin and
    // queueEnd (2501), so they must change together.
    kOpaqueQueueLast = 2500,
};

inline __attribute__((always_inline)) void AppendRecord(dynamic_array<RenderObjectData>& objects, const RenderObjectData& record)
{
    // Capacity doubles from 1 (1, 2, 4, 8), which keeps appending cheap on average. Growing may
    // move the storage, so the record passed in must not lie in the same list.
    if (objects.size() == objects.capacity())
        objects.reserve(objects.capacity() == 0 ? 1 : objects.capacity() * 2);
    objects.push_back(record);
}

// A material with its shader and its render queue without a replacement
// shader, for the length of one BuildRenderObjects: nothing there can load,
// destroy or change a material, and many renderers share a few materials.
// Direct-mapped by the material's instance ID; a slot holds the last material
// found through it (never a reference that named no material).
class MaterialShaderCache
{
public:
    struct Entry
    {
        // 0 marks an empty slot.
        int materialID = 0;
        Material* material = nullptr;
        Shader* shader = nullptr;
        int shaderQueue = 2000;
    };

    // The material `reference` names, with its shader and queue; null when it names none.
    const Entry* Get(PPtr<Material> reference)
    {
        const int id = reference.GetInstanceID();
        // The top 5 bits of the 32-bit product pick one of 32 slots: ID 1 gives slot 19, ID 2 slot
        // 7. The unsigned cast makes negative IDs wrap in a defined way.
        Entry& entry = m_Entries[(static_cast<UInt32>(id) * 0x9E3779B1u) >> (32 - kSlotBits)];
        // A null reference has ID 0 and would otherwise match an empty slot and return an entry
        // without a material.
        if (id != 0 && entry.materialID == id)
            return &entry;
        Material* material = reference;
        if (material == nullptr)
            return nullptr;
        // Overwrites whatever material shared the slot, so an entry returned earlier is good only
        // until the next Get.
        entry.materialID = id;
        entry.material = material;
        entry.shader = material->GetShader();
        Kromel::IntShader* runtime = entry.shader != nullptr ? entry.shader->GetShader() : nullptr;
        entry.shaderQueue = runtime == nullptr ? 2000 : runtime->GetRenderQueue();
        return &entry;
    }

private:
    static const int kSlotBits = 5;
    Entry m_Entries[1 << kSlotBits];
};
} // namespace

namespace
{
// The records of one visible renderer. Called with the renderer's own class
// when it is a final class, so that its calls need no dispatch.
template <class RendererClass>
inline void AppendRendererRecords(RenderLoop& loop, const CullResults& results, Shader* replacement, MaterialShaderCache& shaders,
                                  VisibleNode& node, const RendererClass& renderer)
{
    const Vector3f center = node.transformInfo.worldAABB.m_Center;
    const Matrix4x4f& view = loop.worldToCamera;
    // Only the third row of the view matrix is needed: this is the centre's z in camera space,
    // which grows towards the viewer.
    const float depth = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z + view.Get(2, 3);
    const Vector3f toCenter = center - loop.cameraPosition;
    // Both forms are larger when nearer. In perspective a centre offset by (3, 4, 0) from the
    // camera gives -25, with no square root since only the order counts.
    float distance = loop.orthoSorting ? depth : -(toCenter.x * toCenter.x + toCenter.y * toCenter.y + toCenter.z * toCenter.z);
    // A positive fudge pushes the renderer farther away in the order: 5 turns -25 into -30, so a
    // transparent object is drawn earlier.
    distance -= renderer.GetSortingFudge();
    const int materialCount = renderer.GetMaterialCount();
    if (materialCount <= 0)
        return;
    const int staticBatchIndex = renderer.GetStaticBatchIndex();
    for (int i = 0; i < materialCount; ++i)
    {
        const MaterialShaderCache::Entry* found = shaders.Get(renderer.GetMaterial(i));
        // An empty material slot is drawn with the default material; without that one too, the
        // slot gets no record.
        if (found == nullptr)
            found = shaders.Get(PPtr<Material>(Material::GetDefault()));
        if (found == nullptr)
            continue;
        const MaterialShaderCache::Entry& cached = *found;
        Material* material = cached.material;
        Shader* materialShader = cached.shader;
        int subShader = -1;
        if (replacement != nullptr)
        {
            // Under a replacement shader, a material for which no sub-shader is found is left out
            // of the frame.
            subShader = CalculateSubShaderIndexToUse(materialShader, replacement, results.replacementTag);
            if (subShader < 0)
                continue;
        }
        // A custom queue of 0 or more wins; a negative one defers to the shader in use, which is
        // the replacement's chosen sub-shader when there is one.
        int queue = material->GetCustomRenderQueue();
        if (queue < 0 && replacement == nullptr)
            queue = cached.shaderQueue;
        else if (queue < 0)
        {
            Kromel::IntShader* runtime = replacement->GetShader();
            queue = runtime == nullptr ? 2000 : runtime->GetRenderQueue(subShader);
        }
        RenderObjectData record;
        record.material = material;
        // Clamping keeps large queues in the right list: 40000 becomes 32767, where a plain cast
        // would wrap to -25536 and make the object opaque.
        record.queueIndex = ClampRenderQueueIndex(queue);
        record.subsetIndex = static_cast<SInt16>(renderer.GetSubsetIndex(i));
        // Masking to 15 bits leaves bit 15 free for the scale flag, which must be added after this
        // assignment. Sub-shader 2 with odd negative scale is stored as 0x8002.
        record.subShaderIndex = static_cast<UInt16>(subShader < 0 ? RenderObjectData::kSubShaderNotChosen : (subShader & 0x7FFF));
        if ((node.transformInfo.transformType & 4) != 0)
            record.subShaderIndex |= RenderObjectData::kOddNegativeScaleBit;
        // The renderer's own slot number, which stays right when earlier slots were skipped.
        record.sourceMaterialIndex = static_cast<UInt16>(i);
        record.lightmapIndices.staticIndex = renderer.GetLightmapIndex(kStaticLightmap);
        record.lightmapIndices.dynamicIndex = renderer.GetLightmapIndex(kDynamicLightmap);
        record.staticBatchIndex = staticBatchIndex;
        record.distance = distance;
        record.distanceAlongView = -depth;
        // Points into the cull results, so their node array must neither move nor go away while
        // the records are in use.
        record.visibleNode = &node;
        record.shader = replacement != nullptr ? replacement : materialShader;
        record.sortPriority = static_cast<UInt16>(renderer.GetDistanceSortPriority());
        record.globalLayeringData = renderer.GetSortingKey();
        // Compared as stored: the clamped queue decides the list.
        AppendRecord(record.queueIndex > kOpaqueQueueLast ? loop.transparentObjects : loop.opaqueObjects, record);
    }
}
} // namespace

void BuildRenderObjects(RenderLoop& loop, CullResults& results)
{
    // The flag comes from PrepareFrame, which must therefore run first, as must the view matrix
    // and sorting mode it sets.
    Shader* replacement = loop.hasReplacementShader ? static_cast<Shader*>(const_cast<void*>(results.replacementShader)) : nullptr;
    // Lives for this call only, so no material pointer is carried over into a later frame.
    MaterialShaderCache shaders;
    VisibleNode* const nodes = results.nodes.data();
    const size_t nodeCount = results.nodes.size();
    for (size_t nodeAt = 0; nodeAt < nodeCount; ++nodeAt)
    {
        // The renderers lie scattered: ask for those of the nodes ahead.
        if (nodeAt + kPrefetchRendererDistance < nodeCount)
            PrefetchRenderer(nodes[nodeAt + kPrefetchRendererDistance].renderer);
        VisibleNode& node = nodes[nodeAt];
        BaseRenderer* renderer = node.renderer;
        // The null test must come before the typeid below, which throws on a null pointer.
        // Renderers that only cast shadows get no records.
        if (renderer == nullptr || renderer->GetShadowCastingMode() == kShadowsOnly)
            continue;
        // Most renderers are mesh renderers (a final class).
        if (typeid(*renderer) == typeid(MeshRenderer))
            AppendRendererRecords(loop, results, replacement, shaders, node, static_cast<const MeshRenderer&>(*renderer));
        else
            AppendRendererRecords(loop, results, replacement, shaders, node, *renderer);
    }
}

namespace
{
RenderLoopFunction* s_RenderLoopForTesting = nullptr;
// Read afresh at each use in DoRenderLoop, so a set put in by a test applies from the next path
// call.
RenderLoopPaths s_Paths = GetDefaultRenderLoopPaths();
} // namespace

RenderLoopPaths GetDefaultRenderLoopPaths()
{
    RenderLoopPaths paths;
    paths.forward = DoForwardShaderRenderLoop;
    paths.vertexLit = DoForwardVertexRenderLoop;
    paths.deferred = DoDeferredRenderLoop;
    paths.prePass = DoPrePassRenderLoop;
    return paths;
}

RenderLoopPaths SetRenderLoopPathsForTesting(const RenderLoopPaths& paths)
{
    const RenderLoopPaths previous = s_Paths;
    s_Paths = paths;
    return previous;
}

void SetRenderLoopForTesting(RenderLoopFunction* loop)
{
    s_RenderLoopForTesting = loop;
}

// Runs in a fixed order: command buffers, an optional copy of the screen, the filters, then the
// closing command buffers. These run even when there are no filters.
void RenderImageFilters(RenderLoop& loop, RenderTexture* finalTarget, bool afterOpaque)
{
    Camera& camera = loop.GetCamera();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    camera.GetRenderEventsContext().ExecuteCommandBuffers(static_cast<RenderEventType>(afterOpaque ? 12 : 18), context);
    ImageFilters& filters = loop.GetImageFilters();
    const bool needsRT = camera.CalculateNeedsToRenderIntoRT();
    const bool usesScreen = !filters.IsEmpty() && camera.GetUsesScreenForCompositing(needsRT);
    if (usesScreen)
    {
        // Filters that composite from the screen need its pixels in a texture, so these are copied
        // into the target first.
        RenderTexture* target = afterOpaque ? filters.GetTargetBeforeOpaque() : filters.GetTargetAfterOpaque(needsRT, true);
        if (target != nullptr)
        {
            GetGfxDevice().IgnoreNextUnresolveOnCurrentRenderTarget();
            const RectInt rect = RectfToRectInt(camera.GetCameraRect(false));
            target->Create();
            // The copy is limited to the smaller of the two sizes: a 1920 wide camera rectangle
            // and a 1024 wide target copy 1024 columns.
            target->GrabPixels(rect.x, rect.y, std::min(rect.width, target->GetWidth()), std::min(rect.height, target->GetHeight()));
            target->CorrectVerticalTexelSize(false);
        }
    }
    filters.DoRender(finalTarget, needsRT, afterOpaque, usesScreen, camera.GetUsingHDR());
    // The filters' output becomes the camera's current target, so that what is drawn next lands on
    // the filtered image.
    if (afterOpaque && !usesScreen && !filters.IsEmpty())
        camera.SetCurrentTargetTexture(filters.GetTargetAfterOpaque(needsRT, false));
    camera.GetRenderEventsContext().ExecuteCommandBuffers(static_cast<RenderEventType>(afterOpaque ? 13 : 19), context);
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowCache, bool skipRenderables)
{
    // A test loop replaces the whole frame: it gets the loop before PrepareFrame and without the
    // context pointers set.
    if (s_RenderLoopForTesting != nullptr)
    {
        s_RenderLoopForTesting(loop, renderingPath, results, shadowCache, skipRenderables);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Borrowed from the caller for the path loops to read, and cleared again at the end of the
    // frame.
    loop.shadowCullData = results.shadowCullData;
    loop.cullResults = &results;
    loop.shadowMapCache = shadowCache;
    // Saved because the drawing below may change it; put back as the last step.
    const bool wireframe = device.GetWireframe();
    loop.PrepareFrame(skipRenderables, results.replacementShader != nullptr);
    BuildRenderObjects(loop, results);

    // The queue range goes with the list being drawn: 2500 is the last opaque queue, 2501 the
    // first transparent one.
    loop.queueBegin = 0;
    loop.queueEnd = 2501;
    const bool linear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    const ActiveLights& lights = results.activeLights;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthWasCopied = false;
    // Path 3 is deferred, 2 the pre-pass, 0 vertex-lit; any other value draws forward. Transparent
    // objects take the forward loop in every path but 0.
    if (renderingPath == 3 || renderingPath == 2)
    {
        dynamic_array<RenderObjectData> forwardObjects(kMemTempAlloc);
        (renderingPath == 3 ? s_Paths.deferred : s_Paths.prePass)(loop, loop.opaqueObjects, forwardObjects, depthTexture,
                                                                  depthNormalsTexture, lights, linear, depthWasCopied);
        // What the deferred or pre-pass loop could not draw follows in the forward loop, with
        // clearFirst false because the target already holds the other objects.
        if (!forwardObjects.empty())
            s_Paths.forward(loop, forwardObjects, true, true, lights, linear, false);
    }
    else if (renderingPath == 0)
        s_Paths.vertexLit(loop, loop.opaqueObjects, true, lights, linear, true);
    else
        s_Paths.forward(loop, loop.opaqueObjects, true, false, lights, linear, true);

    // sRGB writing is on for the skybox only when the colour space is linear, and is off for what
    // follows.
    device.SetSRGBWrite(linear);
    loop.GetCamera().RenderSkybox();
    device.SetSRGBWrite(false);

    // Placed here, these filters see the opaque objects and the sky but no transparent object.
    RenderImageFilters(loop, loop.GetCamera().GetTargetTexture(), true);

    loop.queueBegin = 2501;
    loop.queueEnd = 5000;
    if (renderingPath == 0)
        s_Paths.vertexLit(loop, loop.transparentObjects, false, lights, linear, false);
    else
        s_Paths.forward(loop, loop.transparentObjects, false, false, lights, linear, false);

    // The results belong to the caller, so no pointer to them stays in the context. The record
    // lists still point at the nodes until the next PrepareFrame and must not be read in between.
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowMapCache = nullptr;
    device.SetWireframe(wireframe);
}
