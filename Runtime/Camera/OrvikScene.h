// The scene registry of renderers that cameras cull. No renderers register
// yet: there is nothing to mark invisible or to clear.
#pragma once

namespace Orvik
{
class Scene
{
public:
    // Marks every renderer not seen by a camera this frame as invisible.
    void NotifyInvisible() {}
    // Drops the renderers that were drawn for one frame only.
    void ClearIntermediateRenderers() {}
};

inline Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}
} // namespace Orvik
