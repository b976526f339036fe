// The component at the top of every piece of UI (class 223): render modes,
// nesting, layout of screen-space canvases, sorting, the instruction list
// of the renderers below it, its batches and their drawing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Runtime/UI/CanvasData.h"

class Camera;
class Material;

namespace UI
{
class RectTransform;

class Canvas : public Behaviour
{
public:
    // Fixed underlying type: a stored or scripted value outside the table is
    // still a value of the type (it behaves as world space).
    enum RenderMode : int
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2
    };

    Canvas(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~Canvas() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetClassIDVirtualInternal() const override { return CLASS_Canvas; }
    static int GetClassIDStatic() { return CLASS_Canvas; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    // ---- render mode and hierarchy
    RenderMode GetRenderMode() const;
    void SetRenderMode(RenderMode mode);
    int GetStoredRenderMode() const { return m_RenderMode; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas* GetRootCanvas();
    const Canvas* GetRootCanvas() const;
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    void SyncTransformParent();
    void AddNestedCanvas(Canvas* canvas);
    void RemoveNestedCanvas(Canvas* canvas);
    bool NestedCanvasListContains(const Canvas* canvas) const;
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    Canvas* GetOrderOverrideCanvas();

    // ---- layout
    void UpdateCanvasRectTransform(bool alignWithCamera);
    void AlignCanvasRectTransformWithCamera();
    void AlignCanvasRectTransformWithCamera(int& changeMask);
    RectT<float> GetPixelRect() const;
    // The camera of the root, null when unset or gone.
    Camera* GetRootCamera() const;

    // ---- projection and matrices
    const Matrix4x4f& GetProjectionMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void SetupOverlayMatrices();
    Matrix4x4f GetRootCanvasWorldToLocalMatrix() const;
    Matrix4x4f GetRootCanvasLocalToWorldMatrix() const;
    void UpdateCanvasInvMatrix();

    // ---- settings
    float GetScaleFactor() const;
    void SetScaleFactor(float factor);
    float GetReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool value);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    PPtr<Camera> GetCamera() const;
    void SetCamera(PPtr<Camera> camera);
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int GetSortingLayerID() const { return static_cast<int>(m_SortingLayerID); }
    void SetSortingLayerID(int id);
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    short GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(short order);
    short GetCachedSortingLayerValue() const { return m_CachedSortingLayerValue; }
    void UpdateCachedSortingLayerValue();
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    void SetReceivesEvents(bool value) { m_ReceivesEvents = value; }
    float GetDepth() const { return m_Depth; }

    float CalculateCanvasAlpha() const;

    // ---- instruction list, batches and drawing
    CanvasData& GetCanvasData() { return m_CanvasData; }
    const BatchOutputs& GetBatchOutputs() const { return m_BatchOutputs; }
    void UpdateBatchOrder();
    bool UpdateBatch();
    void UpdateEventIndexes();
    void UpdateEventIndexesRecursive(int& counter);
    AABB GetCanvasMeshBounds() const;
    AABB EncapsulateChildrenMeshBounds();
    AABB GetRootCanvasMeshBounds();
    void SetCachedMeshBoundsDirty();
    void RenderOverlays();
    void DrawRawMesh(BatchOutput& output, int drawIndex);
    void EmitWorldGeometry(Camera* camera, unsigned short& depth, bool updateRect);
    void DrawIntermediateRenderer(BatchOutput& output, const Matrix4x4f& rootToWorld, int drawIndex, int layer, Camera* camera,
                                  unsigned short depth);

    void OnTransformChanged(int changeMask);
    // Sends the message to the canvas's game object and all below it.
    void BroadcastToHierarchy(const MessageIdentifier& message);

private:
    RectTransform* QueryRectTransform() const;
    void DrawBatchesOverlay();

    int m_RenderMode = kWorldSpace;
    PPtr<Camera> m_Camera;
    bool m_DefaultProjection = true;
    Matrix4x4f m_ProjectionMatrix;
    CanvasData m_CanvasData;
    BatchOutputs m_BatchOutputs;
    Canvas* m_ParentCanvas = nullptr;
    float m_Depth = 0.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;
    UInt32 m_SortingLayerID = 0;
    SInt16 m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_CachedMeshBounds;
    bool m_CachedMeshBoundsDirty = true;
    SInt16 m_CachedSortingLayerValue = 0;
    std::vector<Canvas*> m_NestedCanvases;
};

// Sets both dirty flags of the canvas's data.
void SetCanvasDataDirty(Canvas* canvas);
// Fills a nested canvas's placeholder instruction.
void SyncInstuction(Canvas* nested, UIInstruction& instruction);
bool CompareCanvasDepth(const Canvas* lhs, const Canvas* rhs);
// The default materials, made on first use from "UI/Default" and "UI/Default
// Font" of the script mapper; null (with one error) when the shader is missing.
Material* GetDefaultUIMaterial();
Material* GetDefaultUITextMaterial();
// The nearest component of exact class 223 on the object or above it.
Canvas* FindAncestorCanvas(Orvik::GameObject& gameObject);
} // namespace UI
