/*
 * Keeps the list of canvases and, per canvas, the set of renderers whose changes still wait to be
 * written, and runs the per-frame canvas passes over that list. InitializeCanvasManager creates
 * the single manager and puts plain functions into the player loop's slots; they reach the manager
 * only while it exists. A drawing pass walks the list in its current order and picks canvases by
 * render mode, so the last AddCanvas or SortList decides the draw order within a mode. Renderers
 * enter a canvas's set through AddDirtyRenderer, and UpdateDirtyRenderers empties the set by
 * syncing them.
 */
#include "Runtime/UI/CanvasManager.h"

#include "Runtime/UI/BatchGeneration.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
CanvasManager* gCanvasManager = nullptr;

namespace
{
// Cleanup leaves this pointer alone, so a function set earlier is still called after the manager
// is created anew.
WillRenderCanvasesFunction* s_WillRenderCanvases = nullptr;

// The value stays in the shared pass context until the next call, so each drawing pass sets its
// own before the first canvas emits.
void SetGUIZTestMode(float mode)
{
    static const Kromel::FastPropertyName kName("orvik_GUIZTestMode");
    Kromel::GetSharedPassContext().properties.SetFloat(kName.index, mode);
}

// The slots stay filled after CleanupCanvasManager, so this forwarder and the ones after it must
// test the pointer on each call.
void ForwardEmitWorldGeometry()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->EmitWorldGeometry();
}
void ForwardEmitScreenSpaceCameraGeometry()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->EmitScreenSpaceCamerasGeometry();
}
void ForwardRenderOverlays()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderOverlays();
}
void ForwardUpdateCanvasRectTransform()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->UpdateCanvasRectTransform();
}
void ForwardAlignCanvasRectTransformWithCamera()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AlignCanvasRectTransformWithCamera();
}
void ForwardWillRenderCanvases()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->WillRenderCanvases();
}

int ModeRank(const Canvas* c)
{
    return static_cast<int>(c->GetRenderMode());
}
} // namespace

bool CanvasListLess(const Canvas* a, const Canvas* b)
{
    const int ma = ModeRank(a), mb = ModeRank(b);
    if (ma != mb)
        return ma < mb;
    if (ma == Canvas::kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (ma == Canvas::kScreenSpaceCamera)
    {
        // Farthest first; a NaN distance sorts after every number and ties
        // with other NaNs, so the comparison stays a strict weak ordering.
        const float da = a->GetRootCanvas()->GetPlaneDistance(), db = b->GetRootCanvas()->GetPlaneDistance();
        // Distances 100, NaN and 5 come out as 100, 5, NaN.
        const bool nanA = std::isnan(da), nanB = std::isnan(db);
        if (nanA || nanB)
            return !nanA && nanB;
        return da > db;
    }
    // Canvases of the remaining mode all compare equal, and std::sort does not promise to keep
    // their earlier order.
    return false;
}

void CanvasManager::AddCanvas(Canvas* canvas)
{
    // A canvas that is already listed keeps its place, even if its sorting order has changed
    // since.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end())
        return;
    if (canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
    {
        // The new overlay goes before the first entry with a higher order, so equal orders stay in
        // the order of adding: with 0, 2, 5 in the list, another 2 lands between the old 2 and the
        // 5. The search looks at entries of every mode; grouping by mode comes from SortList.
        auto it = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [canvas](const Canvas* c) { return c->GetSortingOrder() > canvas->GetSortingOrder(); });
        m_Canvases.insert(it, canvas);
    }
    else
        m_Canvases.push_back(canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (it != m_Canvases.end())
        m_Canvases.erase(it);
    // The map is keyed by address, so the entry must go with the canvas; a later canvas at the
    // same address would otherwise take over the old set.
    m_DirtyRenderers.erase(canvas);
}

void CanvasManager::SortList()
{
    std::sort(m_Canvases.begin(), m_Canvases.end(), CanvasListLess);
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    // A canvas that is not in the list gets the list's size, one past the last valid index: 3 for
    // a list of three.
    return static_cast<int>(it - m_Canvases.begin());
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    // The lookup creates an empty set when the canvas has none, so an empty set counts the same as
    // a missing one in UpdateDirtyRenderers.
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].erase(renderer);
}

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto it = m_DirtyRenderers.find(canvas);
    if (it == m_DirtyRenderers.end() || it->second.empty())
        return;
    // A sync step may register renderers again: walk a copy.
    std::set<CanvasRenderer*> renderers;
    // The swap leaves the stored set empty, so a registration made during the loop waits there for
    // the next update.
    renderers.swap(it->second);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncDirtyElements();
}

const std::set<CanvasRenderer*>* CanvasManager::GetDirtyRenderers(const Canvas* canvas) const
{
    auto it = m_DirtyRenderers.find(const_cast<Canvas*>(canvas));
    return it != m_DirtyRenderers.end() ? &it->second : nullptr;
}

void CanvasManager::UpdateCanvasRectTransform()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        m_Canvases[i]->UpdateCanvasRectTransform(false);
}

void CanvasManager::AlignCanvasRectTransformWithCamera()
{
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == Canvas::kScreenSpaceCamera)
            m_Canvases[i]->AlignCanvasRectTransformWithCamera();
}

void CanvasManager::WillRenderCanvases()
{
    if (s_WillRenderCanvases != nullptr)
        s_WillRenderCanvases();
}

void CanvasManager::EmitWorldGeometry()
{
    SetGUIZTestMode(4.0f);
    // One depth variable, starting at 0 for each pass, is handed to the pass's canvases in list
    // order.
    unsigned short depth = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == Canvas::kWorldSpace)
            m_Canvases[i]->EmitWorldGeometry(nullptr, depth, false);
}

void CanvasManager::EmitScreenSpaceCamerasGeometry()
{
    SetGUIZTestMode(4.0f);
    unsigned short depth = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == Canvas::kScreenSpaceCamera)
            m_Canvases[i]->EmitWorldGeometry(m_Canvases[i]->GetRootCamera(), depth, false);
}

// The two cameras have separate roles: match selects the canvases by their root camera, target is
// the one they emit for.
void CanvasManager::EmitScreenSpaceCamerasGeometryForCamera(Camera* match, Camera* target)
{
    SetGUIZTestMode(4.0f);
    unsigned short depth = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == Canvas::kScreenSpaceCamera && m_Canvases[i]->GetRootCamera() == match)
            m_Canvases[i]->EmitWorldGeometry(target, depth, false);
}

void CanvasManager::EmitWorldGeometryForSceneView(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    unsigned short depth = 0;
    for (size_t i = 0; i < m_Canvases.size(); ++i)
    {
        const Canvas::RenderMode mode = m_Canvases[i]->GetRenderMode();
        // World-space canvases are left out of this pass; both screen-space modes emit for the
        // given camera instead of their usual target.
        if (mode == Canvas::kScreenSpaceOverlay || mode == Canvas::kScreenSpaceCamera)
            m_Canvases[i]->EmitWorldGeometry(&camera, depth, false);
    }
}

void CanvasManager::RenderOverlays()
{
    GfxDevice& device = GetGfxDevice();
    // The viewport has to be on the device before the first canvas draws: the window's rect in
    // whole pixels, flipped where the device needs it.
    RectInt viewport = RectfToRectInt(GetRenderManager().GetWindowRect());
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport);
    SetGUIZTestMode(8.0f);
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (m_Canvases[i]->GetRenderMode() == Canvas::kScreenSpaceOverlay)
            m_Canvases[i]->RenderOverlays();
}

void InitializeCanvasManager()
{
    // A second call keeps the existing manager with its lists and only writes the slots again.
    if (gCanvasManager == nullptr)
        gCanvasManager = ORVIK_NEW(CanvasManager, kMemRenderer)();
    gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry = &ForwardEmitWorldGeometry;
    gPlayerLoopCallbacks.CanvasmanagerEmitScreenSpaceCameraGeometry = &ForwardEmitScreenSpaceCameraGeometry;
    gPlayerLoopCallbacks.CanvasManagerRenderOverlays = &ForwardRenderOverlays;
    gPlayerLoopCallbacks.UpdateCanvasRectTransform = &ForwardUpdateCanvasRectTransform;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = &ForwardAlignCanvasRectTransformWithCamera;
    gPlayerLoopCallbacks.WillRenderCanvases = &ForwardWillRenderCanvases;
}

void CleanupCanvasManager()
{
    ORVIK_DELETE(gCanvasManager, kMemRenderer);
    // The forwarders and CanvasRenderer test for null, so the deleted address must not stay here.
    gCanvasManager = nullptr;
    ReleaseSpareBatchMeshStorage();
}

CanvasManager* GetCanvasManager()
{
    return gCanvasManager;
}

void SetWillRenderCanvasesFunction(WillRenderCanvasesFunction* function)
{
    s_WillRenderCanvases = function;
}
} // namespace UI
