// The LOD group component (class 205): up to eight levels of detail, each
// listing its renderers and the screen-height fraction where it ends. The
// group registers with the global LOD group manager, which turns its
// parameters into per-camera distances, and ties each renderer to itself by
// writing its manager index and a per-renderer LOD mask into the renderer's
// scene node. A renderer belongs to at most one group: the first to register
// keeps it. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;

class LODGroup : public Orvik::Component
{
public:
    enum FadeMode
    {
        kFadeNone = 0,
        kFadePercentage = 1,
        kFadeCrossFade = 2,
    };

    struct LODRenderer
    {
        PPtr<Renderer> renderer;

        static const char* GetTypeString() { return "LODRenderer"; }
        static constexpr bool MightContainPPtr() { return true; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(renderer, "renderer"); }
    };

    struct LOD
    {
        float screenRelativeHeight = 0.0f;
        int fadeMode = kFadeNone;
        float fadeTransitionWidth = 0.0f;
        dynamic_array<LODRenderer> renderers;

        static const char* GetTypeString() { return "LOD"; }
        static constexpr bool MightContainPPtr() { return true; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
            transfer.Transfer(fadeMode, "fadeMode");
            transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
            transfer.Transfer(renderers, "renderers");
        }
    };
    typedef dynamic_array<LOD> LODArray;

    LODGroup(MemLabelId label, ObjectCreationMode mode);
    ~LODGroup() override;
    static int GetClassIDStatic() { return CLASS_LODGroup; }
    int GetClassIDVirtualInternal() const override { return CLASS_LODGroup; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // ---- component life
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Keeps the first eight LODs.
    void CheckConsistency() override;
    void Reset() override;
    // Adds LODs ending at 0.6, 0.3 and 0.1 of the screen height.
    void SmartReset() override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void MainThreadCleanup() override;

    // ---- parameters (each change re-registers the group)
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    // No bounds check: the index must be below the count.
    const LOD& GetLOD(int index) const { return m_LODs[index]; }
    const LODArray& GetLODArray() const { return m_LODs; }
    // Keeps at most eight LODs.
    void SetLODArray(const LODArray& lods);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    // ---- world parameters
    Vector3f GetWorldReferencePoint() const;
    // The largest absolute component of the lossy world scale.
    float GetWorldSpaceScale() const;
    float GetWorldSpaceSize() const { return GetWorldSpaceScale() * m_Size; }

    // ---- ties with the manager and the renderers
    // -1 unregistered, 0 registered without an entry (disabled), else the entry.
    int GetLODGroupManagerIndex() const { return m_LODGroupManagerIndex; }
    // The renderer's mask (bit i: LOD i lists it) and the group's index.
    void GetLODGroupIndexAndMask(const Renderer& renderer, UInt32& index, UInt32& mask) const;
    void RemoveFromCachedRenderers(Renderer* renderer);
    // The manager moved the group's entry to `index`.
    void NotifyLODGroupManagerIndexChange(int index);
    const dynamic_array<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }
    void OnTransformChanged(int changeMask);

private:
    void Create();
    void Unregister();
    void UpdateEnabledState(bool active);
    void SyncLODGroupManager();
    void RegisterCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    LODArray m_LODs;
    int m_LODGroupManagerIndex;
    bool m_Enabled;
    dynamic_array<Renderer*> m_CachedRenderers;
};

// The bounds of every renderer of the group in the group's local space;
// empty (invalid) when none contributed. False when nothing contributed.
bool GetLODGroupAABB(MinMaxAABB& box, LODGroup& group);
// Reference point at the bounds' centre and size their largest edge; zero
// and 1 when the group has no usable renderers.
void CalculateLODGroupBoundingBox(LODGroup& group);
// Forces LOD `level` (below 0: no forcing) on the group's manager entry.
void ForceLODLevel(LODGroup& group, int level);

void RegisterClass_LODGroup();
