// The component that carries one UI element's geometry (class 222): it owns
// its vertices, tint and material, and keeps its instructions in its canvas's
// list up to date through dirty bits synced once per frame.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/CanvasData.h"

class Material;
class Texture;

namespace UI
{
class Canvas;

class CanvasRenderer : public Orvik::Component
{
public:
    // The values are bits and combine: kSyncBoth is 1 | 2 = 3.
    enum SyncFlag
    {
        kSyncNone = 0,
        kSyncMain = 1,
        kSyncMaskEnd = 2,
        kSyncBoth = 3
    };
    // Each of the first nine single bits selects one sync step; several can be set at once and are
    // cleared together after a sync.
    enum DirtyBits
    {
        kDirtyWorldRect = 0x001,
        kDirtyTransform = 0x002,
        kDirtyBounds = 0x004,
        kDirtyMaterial = 0x008,
        kDirtyMaskMode = 0x010,
        kDirtyVertexPtr = 0x020,
        kDirtyColor = 0x040,
        kDirtyInheritedAlpha = 0x080,
        kDirtyDepth = 0x100,
        // Selects no step of its own; it only lets a sync go ahead on an inactive object.
        kDirtyCleared = 0x200,
        // The parts that depend on the place in the hierarchy: 0x100 depth, 0x080 inherited alpha,
        // 0x010 mask mode, 0x002 transform and 0x001 rect.
        kDirtyHierarchy = 0x193,
        // The nine step bits together, without kDirtyCleared.
        kDirtyAll = 0x1FF
    };

    CanvasRenderer(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~CanvasRenderer() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    int GetClassIDVirtualInternal() const override { return CLASS_CanvasRenderer; }
    static int GetClassIDStatic() { return CLASS_CanvasRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void SetVertices(const UIVertex* vertices, int count);
    // Points at the element's own array and is valid only until the count changes or the element
    // is cleared.
    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    void SetColor(const ColorRGBAf& color);
    ColorRGBAf GetColor() const { return m_Color; }
    void SetMaterial(Material* material, Texture* texture);
    Material* GetMaterial() const;
    int GetMaterialID() const { return m_MaterialID; }
    int GetTextureID() const { return m_TextureID; }
    int GetMaskMaterialID() const { return m_MaskMaterialID; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterialID; }
    void SetIsMask(bool value);
    bool GetIsMask() const { return m_IsMask; }
    void Clear();
    void DirtySyncTypeFlag(uint16_t bits);
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    SyncFlag GetSyncFlag() const;
    Canvas* AttachToCanvas(Canvas* canvas, int mode);
    // Not const, since the lookup drops a canvas that no longer exists.
    Canvas* GetCanvas() { return LiveCanvas(); }
    const CanvasHandle& GetCanvasHandle() const { return m_CanvasHandle; }
    const CanvasHandle& GetMaskEndHandle() const { return m_MaskEndHandle; }

    void SyncDirtyElements();
    // The steps are run by SyncDirtyElements, which also keeps their order; each writes only to
    // targets that are both named in the flag and attached.
    void SyncDepth(SyncFlag flag);
    void SyncTransform(SyncFlag flag);
    void SyncVertexPtr(SyncFlag flag);
    void SyncBounds(SyncFlag flag);
    void SyncWorldRect(SyncFlag flag);
    void SyncMaskMode(SyncFlag flag);
    void SyncColor(SyncFlag flag);
    void SyncInheritedAlpha(SyncFlag flag);
    void SyncMaterial(SyncFlag flag);

    void OnTransformChanged(int changeMask);
    void OnCanvasGroupChanged();

private:
    // Defined in the source file, so it can be used only there.
    template <class F> void ForEachTarget(SyncFlag flag, F&& write);
    void RegisterDirty();
    void FreeVertices();
    void SetCanvas(Canvas* canvas);
    Canvas* LiveCanvas();
    void KeepVertexPointersValid();
    void DestroyStencilCopies();

    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Owned, aligned to 16 bytes and null while there are no vertices. Attached instructions hold
    // the same pointer, so any change must go through KeepVertexPointersValid.
    UIVertex* m_Vertices = nullptr;
    int32_t m_VertexCount = 0;
    int32_t m_MaterialID = 0;
    // These two IDs name materials this element created and must destroy; m_MaterialID and
    // m_TextureID name objects it merely uses.
    int32_t m_MaskMaterialID = 0;
    int32_t m_UnmaskMaterialID = 0;
    int32_t m_TextureID = 0;
    // Bits outlive a failed registration and are reset only at the end of a completed sync.
    uint16_t m_DirtyFlags = 0;
    bool m_IsMask = false;
    Canvas* m_Canvas = nullptr;
    // The instance ID stored with m_Canvas, 0 when there is none; set both through SetCanvas.
    int m_CanvasInstanceID = 0;
    // May still point into the previous canvas's data after m_Canvas has changed, until the lists
    // are put in order.
    CanvasHandle m_CanvasHandle;
    CanvasHandle m_MaskEndHandle;
};

// Marks the parent canvases order-dirty up to the first one whose list is
// not empty.
void MarkParentCanvasDirtyAsNeeded(Canvas* canvas);
// 2^s for a material's "_Stencil" value: s clamped to 0..31, NaN as 0.
uint32_t StencilBit(float stencil, int* clampedStencil = nullptr);
} // namespace UI
