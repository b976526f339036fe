// Class 224: the transform of user-interface elements. It places a rectangle
// inside the parent's rectangle by two anchors (fractions of the parent), the
// pivot's offset from the anchors, a size difference to the anchored area and
// a pivot inside the own rectangle, and derives the x and y of the local
// position and a cached rectangle (relative to the own pivot) from them.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
class RectTransform final : public Transform
{
public:
    // UpdateCachedRect's result bits.
    enum
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2,
    };

    RectTransform(MemLabelId label, ObjectCreationMode mode);
    ~RectTransform() override;

    static int GetClassIDStatic() { return CLASS_RectTransform; }
    int GetClassIDVirtualInternal() const override { return CLASS_RectTransform; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    // The class handles kTransformChanged itself, whatever the game object's mask.
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;

    DECLARE_OBJECT_SERIALIZE()

    // The rectangle relative to the own pivot; all zero means not computed yet.
    const Rectf& GetRect();
    Rectf CalculateRectInParentSpace();
    Vector2f CalculateLocalPosition();
    int UpdateCachedRect();
    void DirtyRect();
    void OnTransformChanged(int mask);

    void GetWorldSpace(Vector3f& position, Rectf& rect);
    void SetWorldSpace(Vector3f& position, Rectf& rect);
    void GetLocalCorners(Vector3f corners[4]);
    void GetWorldCorners(Vector3f corners[4]);

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Values approximately equal to the stored ones change nothing.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Driving by other objects has no effect in the player.
    void SetDrivenByObject(PPtr<Object>) {}
    PPtr<Object> GetDrivenByObject() const { return PPtr<Object>(); }
    void SetDrivenProperties(int) {}
    int GetDrivenProperties() const { return 0; }
    void SendReapplyDrivenProperties();

    // The anchored position follows a local position taken over from a merged
    // transform (MergeTransformComponents).
    void MergeLocalPositionIntoAnchoredPosition();

private:
    static void DirtyRectRecurse(Transform& transform);
    void SetVector(Vector2f& field, const Vector2f& value);

    Rectf m_CachedRect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};
} // namespace UI

// |a - b| < max(1e-6 * max(|a|, |b|), 8e-5).
bool RectTransformApproximately(float a, float b);

// What fitting a rectangle to a sprite needs of the game object's sprite
// renderer: whether its sprite resolves, the sprite's size in units and its
// local bounds. The renderers' code (above this library) sets the query;
// it returns false when the game object has no sprite renderer.
struct RectTransformSpriteFit
{
    bool hasSprite = false;
    Vector2f size{0.0f, 0.0f};
    Vector3f boundsCenter{0.0f, 0.0f, 0.0f};
    Vector3f boundsExtent{0.0f, 0.0f, 0.0f};
};
namespace Orvik
{
class GameObject;
}
typedef bool (*RectTransformSpriteQuery)(Orvik::GameObject& gameObject, RectTransformSpriteFit& fit);
void SetRectTransformSpriteQuery(RectTransformSpriteQuery query);
