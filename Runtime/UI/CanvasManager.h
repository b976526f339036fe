// The one object through which the frame reaches the UI: the canvases that
// sort on their own, the per-canvas sets of renderers with pending changes,
// and the UI's per-frame passes in the player loop's slots.
#pragma once

#include <map>
#include <set>
#include <vector>

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Overlays by sorting order, camera canvases farthest first (a NaN plane
    // distance after every number), grouped by render mode.
    void SortList();
    int GetRenderOrder(const Canvas* canvas) const;
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void UpdateDirtyRenderers(Canvas* canvas);
    // The set of the canvas; null when it has none.
    const std::set<CanvasRenderer*>* GetDirtyRenderers(const Canvas* canvas) const;

    void UpdateCanvasRectTransform();
    void AlignCanvasRectTransformWithCamera();
    void WillRenderCanvases();
    void EmitWorldGeometry();
    void EmitScreenSpaceCamerasGeometry();
    void RenderOverlays();
    void EmitScreenSpaceCamerasGeometryForCamera(Camera* match, Camera* target);
    void EmitWorldGeometryForSceneView(Camera& camera);

private:
    std::vector<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
};

extern CanvasManager* gCanvasManager;
void InitializeCanvasManager();
void CleanupCanvasManager();
CanvasManager* GetCanvasManager();

// Orders two canvases of the manager list (a strict weak ordering, also for
// NaN plane distances).
bool CanvasListLess(const Canvas* a, const Canvas* b);

// How "SendWillRenderCanvases" reaches the scripts: set by the layer that
// runs managed code (null: the pass does nothing).
typedef void WillRenderCanvasesFunction();
void SetWillRenderCanvasesFunction(WillRenderCanvasesFunction* function);
} // namespace UI
