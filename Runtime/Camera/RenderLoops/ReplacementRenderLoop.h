// The two unlit loops that draw objects with a shader other than their own:
// the replacement loop (every object with the replacement shader's sub-shader
// whose tag value matches its own shader) and the depth loop (opaque objects
// with their shadow-caster pass). Each takes a camera's visible nodes or the
// records a render loop has built.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"

namespace Kromel
{
class ShaderPassContext;
}

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = -1;
};

typedef std::vector<RODataReplacement> ReplacementRecords;

// Records of the visible-node forms (the replacement form keeps shadows-only
// renderers, the depth form does not).
void AddReplacementObjects(ReplacementRecords& records, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data,
                           const Matrix4x4f& worldToCamera);
void AddDepthPassObjects(ReplacementRecords& records, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data,
                         const Matrix4x4f& worldToCamera);
// One depth-pass record unless the material is null or transparent (queue
// above 2500), the tag does not match, or the shader has no shadow-caster pass.
void AddDepthPassObject(ReplacementRecords& records, Material* material, const ShaderReplaceData& data, const VisibleNode* node,
                        float depth, int materialIndex, int staticBatchIndex, UInt32 globalLayeringData);

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tag,
                                  Kromel::ShaderPassContext& context);
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data,
                                  Kromel::ShaderPassContext& context);
void RenderSceneShaderReplacement(const dynamic_array<RenderObjectData>& objects, Shader* shader, const std::string& tag,
                                  Kromel::ShaderPassContext& context);
void PerformRenderingReplacement(const Matrix4x4f& worldToCamera, ReplacementRecords& records, Kromel::ShaderPassContext& context);

void RenderSceneDepthPass(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data, bool disableDynamicBatching,
                          Kromel::ShaderPassContext& context);
void RenderSceneDepthPass(dynamic_array<RenderObjectData>& objects, const ShaderReplaceData& data, bool disableDynamicBatching,
                          Kromel::ShaderPassContext& context);
void PerformRenderingDepthPass(const Matrix4x4f& worldToCamera, ReplacementRecords& records, bool disableDynamicBatching,
                               Kromel::ShaderPassContext& context);
