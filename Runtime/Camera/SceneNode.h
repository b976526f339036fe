// One node of the render scene: what culling needs of a renderer without
// touching the renderer itself.
#pragma once

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    // Null marks an empty node (a static occlusion object whose renderer is gone or was never found).
    BaseRenderer* renderer = nullptr;
    // 0..31: a bit of a camera's culling mask and an index into its layer cull distances.
    uint32_t layer = 0;
    // The renderer's object in the occlusion data, or -1; used while the static part is built.
    int32_t pvsHandle = -1;
    // Which LOD data set of the culling parameters the LOD group belongs to.
    uint16_t lodDataIndex = 0;
    // The LOD group's index in that data set.
    uint16_t lodGroupIndex = 0;
    // Bit i: the renderer belongs to LOD level i of its group; 0 outside LOD groups.
    uint32_t lodIndexMask = 0;
    // The game object has a component that receives OnWillRenderObject.
    bool needsCullCallback = false;
    // The node's index is already in the scene's dirty-bounds list.
    bool dirtyAABB = false;
    // Queued for deferred removal: invisible to every test.
    bool disable = false;
};
