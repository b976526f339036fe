// Class 4: the component every scene object carries. Local rotation, position
// and scale relative to the parent, the ordered children, the cached
// local-to-world matrix, and the change notification that tells the
// components of a game object and of everything below it that their
// placement changed.
#pragma once

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

// What changed, carried by SendTransformChanged and kTransformChanged.
enum TransformChangeMask
{
    kChangedPosition = 1,
    kChangedRotation = 2,
    kChangedScale = 8,
    kChangedByPhysicsAnimation = 16,
    kChangedParent = 32,
    kChangedRect = 64,
    kChangedSiblingOrder = 128,
    // The mask of a notifying scale change and of a reparenting that moves.
    kPositionRotationAndScale = kChangedPosition | kChangedRotation | kChangedScale,
};

enum SetParentOption
{
    kKeepWorldPose = 1,
    kKeepLocalValues = 2,
    // Only the links change and the caches are invalidated.
    kNoParentingMessages = 8,
};

class Transform : public Orvik::Component
{
public:
    typedef dynamic_array<ImmediatePtr<Transform>> TransformComList;
    typedef TransformComList::iterator iterator;
    typedef TransformComList::const_iterator const_iterator;

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    static int GetClassIDStatic() { return CLASS_Transform; }
    int GetClassIDVirtualInternal() const override { return CLASS_Transform; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;

    DECLARE_OBJECT_SERIALIZE()

    // ---- Notification ----
    void SendTransformChanged(int mask);
    // Sends the changes recorded by the silent compare setters of this subtree.
    void SendTransformChangedToModifiedTransforms();
    void SendBeforeParentingChanged();
    void SetCacheDirty();
    // Sends to the own game object, then down the hierarchy.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    void RecalculateTransformType();

    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    UInt8 GetPendingChanges() const { return m_PendingChanges; }
    UInt8 GetLocalTransformType() const { return m_LocalTransformType; }
    bool HasCachedMatrix() const { return m_HasCachedMatrix; }
    bool GetSupportsTransformChanged() const { return m_SupportsTransformChanged; }

    // ---- Hierarchy ----
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    const_iterator begin() const { return m_Children.begin(); }
    const_iterator end() const { return m_Children.end(); }
    TransformComList& GetChildrenInternal() { return m_Children; }
    ImmediatePtr<Transform>& GetParentPtrInternal() { return m_Father; }

    // False when refused (see the .cpp); true when linked or already linked.
    bool SetParent(Transform* parent, SetParentOption options);
    // Unlinks before destruction; m_Father itself is left for the caller.
    void RemoveFromParent(bool sendMessages);
    void SetSiblingIndexInternal(int index, bool notify);
    int GetOrder() const;
    void MoveAfter(const Transform* sibling);
    Transform& GetRoot();

    // List operations that send nothing and change nothing else.
    iterator Find(const Transform* child);
    void ClearChild(Transform* child);
    Transform* FindPreviousSibling();
    void ClearChildrenParentPointer();
    void SetParentInternal(Transform* parent);
    void UpdateRootMapOrder() {}
    void UpdateAllChildrenOrders() {}

    // Cloning copies the local values without a message.
    void CopyTRSNoNotification(const Transform& other);
    void MakeEditorValuesLookNice();

    // ---- Local values ----
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }

    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalScale(const Vector3f& scale);
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Silent writes for batched animation; the batch ends with
    // SendTransformChangedToModifiedTransforms on a root.
    void SetLocalPositionOnCompareWithoutNotification(const Vector3f& position);
    void SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale);
    // The same writes without the comparison: the value is stored and its
    // pending flag added (a scale's caller recalculates the transform type).
    void SetLocalPositionWithoutNotification(const Vector3f& position)
    {
        m_LocalPosition = position;
        m_PendingChanges |= kChangedPosition;
    }
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation)
    {
        m_LocalRotation = rotation;
        m_PendingChanges |= kChangedRotation;
    }
    void SetLocalScaleWithoutNotification(const Vector3f& scale)
    {
        m_LocalScale = scale;
        m_PendingChanges |= kChangedScale;
    }

    // ---- World values ----
    // A root's world position is its local one; read inline so callers get
    // it without a call (the walk up the parents stays out of line).
    Vector3f GetPosition() const { return m_Father.GetPtr() == nullptr ? m_LocalPosition : GetPositionWithParents(); }
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    void SetPosition(const Vector3f& position);
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

    // Angles in radians.
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    void RotateAroundLocalSafe(const Vector3f& localAxis, float angle);
    void RotateAround(const Vector3f& worldAxis, float angle);
    void RotateAroundSafe(const Vector3f& worldAxis, float angle);

    // ---- Conversions ----
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& target, const Vector3f& localOffset) const;

    // ---- Matrices ----
    TransformType CalculateLocalTransformMatrix(Matrix4x4f& matrix) const;
    // Fills the caches of the uncached chain above; not thread-safe even as a read.
    TransformType CalculateTransformMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    const Matrix4x4f& GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    const Matrix4x4f& GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const;
    TransformType CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const;
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& matrix) const;
    void CalculateScaleOnlyMatrix(Matrix4x4f& worldTR, Matrix4x4f& scaleOnly) const;

protected:
    friend void MergeTransformComponents(Transform& src, Transform& dst, bool copyValues);

    template <bool kNormalize, bool kNotify> void SetPositionAndRotationInternal(const Vector3f& position, const Quaternionf& rotation);
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& matrix) const;
    // World position of a transform that has a father.
    Vector3f GetPositionWithParents() const;
    // A child or father that is not a transform leaves with an error.
    void DropReferencesThatAreNotTransforms();
    // Loaded references: the class check above, and a father chain that loops
    // is cut here.
    void ValidateLoadedHierarchy();
    // Null, foreign and repeated entries leave the child list; a father that
    // does not list this transform gets it appended.
    void RepairChildLinks();

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_CachedLocalToWorld;
    mutable UInt8 m_CachedWorldType;
    mutable bool m_HasCachedMatrix;
    bool m_HasChanged;
    UInt8 m_PendingChanges;
    UInt8 m_LocalTransformType;
    bool m_SupportsTransformChanged;
    // The read epoch at which the father chain was last walked to a root;
    // links made by SetParent keep it valid (they never close a loop).
    UInt32 m_FatherChainCheckedEpoch;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
};

// The scale class of a local scale (tolerance 1e-4).
TransformType CalculateTransformTypeFromScale(const Vector3f& scale);
// Combines a child's local type with the type of the chain above it.
TransformType CombineTransformType(UInt8 local, UInt8 above);

// Number of ancestors (0 for a root).
int GetTransformDepth(Transform& transform);
// True when `ancestor` is `transform` or one of its ancestors.
bool IsChildOrSameTransform(Transform& transform, Transform& ancestor);

// Moves the links (and optionally the local values) of one transform to
// another on the same game object; used when a game object ends up with two.
void MergeTransformComponents(Transform& src, Transform& dst, bool copyValues);

// Lookup by name and path ("/" separated, ".." for the parent).
Transform* FindRelativeTransformWithPath(Transform& start, const char* path, bool onlyActive);
Transform* FindActiveTransformWithPath(const char* path);
Transform* FindActiveTransformWithPathImpl(const char* path, Orvik::GameObject& go, bool rootOnly);
std::string CalculateTransformPath(const Transform& transform, const Transform* root);
void AppendTransformPath(std::string& path, const char* name);
void AppendTransformPath(OrvikStr& path, const char* name);
Transform* FindTransformWithName(Transform* start, const char* name);

// Rounds values that are within 1e-5 of an integer.
Vector3f MakeNice(const Vector3f& value);
