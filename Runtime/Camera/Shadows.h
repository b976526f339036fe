// Shadow-map support. The shadow renderer is not built yet; this least body
// holds only the device check that scripts and the render loops ask.
#pragma once

// The device can render shadow maps: render textures, depth render
// textures, rendering into cube maps and non-power-of-two render textures.
bool CheckPlatformSupportsShadows();

class Camera;
struct SceneCullingParameters;
struct ShadowCullData;
struct Vector3f;

// Whether shadows are drawn for this kind of rendering. The shadow renderer
// is not built yet: never.
bool ShouldUseShadows(bool forRendering);
// Fills the part of the view that receives shadows for one camera cull.
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, const void* replacementShader, int replacementTag,
                         SceneCullingParameters& parameters, ShadowCullData& out);
