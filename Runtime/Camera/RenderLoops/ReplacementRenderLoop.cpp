/*
 * Draws objects with a shader chosen for the whole pass, or with their shadow-caster pass, in two
 * stages. The add functions turn visible nodes or prebuilt render-loop records into
 * RODataReplacement entries and drop what the chosen shader has no sub-shader or pass for. The
 * Perform functions then sort the entries, set the view matrix and issue the draws. Entries hold
 * raw pointers to nodes and materials, so the source arrays must stay unchanged until the Perform
 * call returns. The scene functions take the view matrix from the render manager's current camera,
 * which therefore has to be set beforehand.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"

namespace
{
enum
{
    kReplacementShadowsOnly = 3,
};

// Uses the z of the bounding box centre in camera space, so it is a signed coordinate along the
// view axis and not the distance from the eye. One value serves all materials of a node.
float CameraDepthOf(const VisibleNode& node, const Matrix4x4f& worldToCamera)
{
    return worldToCamera.MultiplyPoint3(node.transformInfo.worldAABB.m_Center).z;
}

// A slot past the end of the material array, or one that holds null, yields the default material,
// so the replacement loop still draws the object. The depth loop does not go through here and
// drops such slots instead.
Material* SlotMaterial(const BaseRenderer& renderer, int slot)
{
    Material* material = slot < renderer.GetMaterialCount() ? static_cast<Material*>(renderer.GetMaterial(slot)) : nullptr;
    return material != nullptr ? material : Material::GetDefault();
}

// Without a current camera the identity is used, which makes camera space equal to world space.
Matrix4x4f CurrentWorldToCamera()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
}

// Appends at most one record, so the slots of a renderer are judged independently: with three
// slots, one of them without a matching sub-shader, the node gives two records.
void AddReplacementObject(ReplacementRecords& records, Material* material, const ShaderReplaceData& data, const VisibleNode& node,
                          float depth, int materialIndex, int staticBatchIndex)
{
    if (material == nullptr)
        return;
    const int subShader = CalculateSubShaderIndexToUse(material->GetShader(), data.replacementShader, data.replacementTagID);
    // Negative means that no sub-shader of the replacement matches the object's tag value; the
    // object is then left out of the pass.
    if (subShader < 0)
        return;
    RODataReplacement record;
    record.sortKey = MakeReplacementSortKey(subShader, staticBatchIndex, depth, material->GetInstanceID());
    record.subShaderIndex = subShader;
    record.material = material;
    record.visibleNode = &node;
    // Null when no replacement shader was given. PerformRenderingReplacement skips such a record,
    // while AddDepthPassObject falls back to the material's own shader.
    record.shader = data.replacementShader;
    record.materialIndex = materialIndex;
    record.globalLayeringData = node.renderer->GetSortingKey();
    record.sortPriority = static_cast<UInt16>(node.renderer->GetDistanceSortPriority());
    records.push_back(record);
}

ShaderReplaceData MakeReplaceData(Shader* shader, const std::string& tag)
{
    ShaderReplaceData data;
    data.replacementShader = shader;
    // An empty tag becomes -1, with which CalculateSubShaderIndexToUse picks sub-shader 0 of the
    // replacement for every object instead of comparing tag values.
    data.replacementTagID = tag.empty() ? -1 : Kromel::GetShaderTagID(tag);
    return data;
}
} // namespace

void AddReplacementObjects(ReplacementRecords& records, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data,
                           const Matrix4x4f& worldToCamera)
{
    for (const VisibleNode& node : nodes)
    {
        const float depth = CameraDepthOf(node, worldToCamera);
        for (int i = 0; i < node.renderer->GetMaterialCount(); ++i)
            AddReplacementObject(records, SlotMaterial(*node.renderer, i), data, node, depth, i, node.renderer->GetStaticBatchIndex());
    }
}

void AddDepthPassObject(ReplacementRecords& records, Material* material, const ShaderReplaceData& data, const VisibleNode* node,
                        float depth, int materialIndex, int staticBatchIndex, UInt32 globalLayeringData)
{
    // The limit is inclusive: a material in queue 2500 still writes depth, one in queue 2501 does
    // not.
    if (material == nullptr || material->GetActualRenderQueue() > 2500)
        return;
    const int subShader = CalculateSubShaderIndexToUse(material->GetShader(), data.replacementShader, data.replacementTagID);
    if (subShader < 0)
        return;
    // Without a replacement the object's own shader supplies the caster pass; subShader is then
    // the active index of that same shader, so the two belong together.
    Shader* shader = data.replacementShader != nullptr ? data.replacementShader : material->GetShader();
    int passIndex = -1;
    // Only the presence of a caster pass matters here. The index is not stored, because
    // SetShadowCasterPassWithShader selects the pass again at draw time.
    if (shader == nullptr || shader->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
        return;
    RODataReplacement record;
    record.sortKey = MakeReplacementSortKey(subShader, staticBatchIndex, depth, material->GetInstanceID());
    record.subShaderIndex = subShader;
    record.material = material;
    record.visibleNode = node;
    record.shader = shader;
    record.materialIndex = materialIndex;
    record.globalLayeringData = globalLayeringData;
    records.push_back(record);
}

void AddDepthPassObjects(ReplacementRecords& records, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data,
                         const Matrix4x4f& worldToCamera)
{
    for (const VisibleNode& node : nodes)
    {
        const BaseRenderer& renderer = *node.renderer;
        // A shadows-only renderer is not seen by the camera, so its depth must not end up in the
        // camera's depth.
        if (renderer.GetShadowCastingMode() == kReplacementShadowsOnly)
            continue;
        const float depth = CameraDepthOf(node, worldToCamera);
        // Hands over the slot's material as it is, without the default-material fallback, so an
        // empty slot writes no depth.
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
            AddDepthPassObject(records, renderer.GetMaterial(i), data, &node, depth, i, renderer.GetStaticBatchIndex(),
                               renderer.GetSortingKey());
    }
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tag,
                                  Kromel::ShaderPassContext& context)
{
    RenderSceneShaderReplacement(nodes, MakeReplaceData(shader, tag), context);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data,
                                  Kromel::ShaderPassContext& context)
{
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    ReplacementRecords records;
    // Only a starting capacity: 100 nodes reserve 25 records and the vector grows when more match.
    // Growth is harmless, as nothing keeps a pointer to a record.
    records.reserve(nodes.size() / 4);
    AddReplacementObjects(records, nodes, data, worldToCamera);
    PerformRenderingReplacement(worldToCamera, records, context);
}

// Depth, slot and static batch index come from the render loop's records and are not computed
// again. Each input yields at most one entry, for its own slot, not one for each material of the
// renderer.
void RenderSceneShaderReplacement(const dynamic_array<RenderObjectData>& objects, Shader* shader, const std::string& tag,
                                  Kromel::ShaderPassContext& context)
{
    const ShaderReplaceData data = MakeReplaceData(shader, tag);
    ReplacementRecords records;
    records.reserve(objects.size() / 4);
    for (const RenderObjectData& object : objects)
        AddReplacementObject(records, SlotMaterial(*object.visibleNode->renderer, object.sourceMaterialIndex), data, *object.visibleNode,
                             object.distance, object.sourceMaterialIndex, object.staticBatchIndex);
    PerformRenderingReplacement(CurrentWorldToCamera(), records, context);
}

void PerformRenderingReplacement(const Matrix4x4f& worldToCamera, ReplacementRecords& records, Kromel::ShaderPassContext& context)
{
    // Sorts the caller's vector in place. std::sort is not stable, so records that compare equal
    // may be drawn in any order.
    std::sort(records.begin(), records.end(), ROSorterReplacement());
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera);
    for (const RODataReplacement& record : records)
    {
        Kromel::IntShader* runtime = record.shader != nullptr ? record.shader->GetShader() : nullptr;
        // A record without a runtime shader is skipped, and an index past the sub-shader count is
        // stopped before it reaches GetSubShader.
        if (runtime == nullptr || record.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        const int passCount = runtime->GetSubShader(record.subShaderIndex).GetValidPassCount();
        BaseRenderer& renderer = *record.visibleNode->renderer;
        // All passes of one object run before the next object starts. A pass that cannot be set is
        // skipped alone and the remaining ones still draw.
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = record.material->SetPassWithShader(pass, record.shader, context, record.subShaderIndex);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(record.visibleNode->transformInfo.worldMatrix, record.visibleNode->transformInfo.transformType);
            // The record stores a material slot; the renderer translates it into the subset to
            // draw.
            renderer.Render(renderer.GetSubsetIndex(record.materialIndex), *channels);
        }
    }
}

void RenderSceneDepthPass(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data, bool disableDynamicBatching,
                          Kromel::ShaderPassContext& context)
{
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    ReplacementRecords records;
    records.reserve(nodes.size() / 2);
    AddDepthPassObjects(records, nodes, data, worldToCamera);
    PerformRenderingDepthPass(worldToCamera, records, disableDynamicBatching, context);
}

void RenderSceneDepthPass(dynamic_array<RenderObjectData>& objects, const ShaderReplaceData& data, bool disableDynamicBatching,
                          Kromel::ShaderPassContext& context)
{
    ReplacementRecords records;
    records.reserve(objects.size() / 2);
    for (const RenderObjectData& object : objects)
    {
        const BaseRenderer& renderer = *object.visibleNode->renderer;
        // A slot past the end gives null, which AddDepthPassObject rejects. The shadow casting
        // mode is not tested in this form, so the caller's records decide which renderers take
        // part.
        Material* material = object.sourceMaterialIndex < renderer.GetMaterialCount()
                                 ? static_cast<Material*>(renderer.GetMaterial(object.sourceMaterialIndex))
                                 : nullptr;
        AddDepthPassObject(records, material, data, object.visibleNode, object.distance, object.sourceMaterialIndex,
                           object.staticBatchIndex, renderer.GetSortingKey());
    }
    PerformRenderingDepthPass(CurrentWorldToCamera(), records, disableDynamicBatching, context);
}

void PerformRenderingDepthPass(const Matrix4x4f& worldToCamera, ReplacementRecords& records, bool disableDynamicBatching,
                               Kromel::ShaderPassContext& context)
{
    // Each record draws on its own until the batch renderer joins equal states.
    (void)disableDynamicBatching;
    std::sort(records.begin(), records.end(), ROSorterDepthPass());
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera);
    // The caster passes draw the camera's own depth: no bias of the last
    // shadow map drawn (it would push the receivers behind themselves).
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Must come before the caster passes are set, since they take their keywords from this
    // context. SetShadowsKeywords in ShadowHooks.cpp ignores the light type and the flags, so the
    // shadows-off keyword is what stays enabled.
    SetShadowsKeywords(context, kLightDirectional, kShadowHard, false, true);
    for (const RODataReplacement& record : records)
    {
        const ChannelAssigns* channels = record.material->SetShadowCasterPassWithShader(record.shader, context, record.subShaderIndex);
        // There is one pass for each record here, so a null result drops the whole object.
        if (channels == nullptr)
            continue;
        BaseRenderer& renderer = *record.visibleNode->renderer;
        SetupObjectMatrix(record.visibleNode->transformInfo.worldMatrix, record.visibleNode->transformInfo.transformType);
        renderer.Render(renderer.GetSubsetIndex(record.materialIndex), *channels);
    }
}
