// An animator's own bindings of a controller's value layout: which of its
// transforms receive the avatar's skeleton pose (or, on an optimised
// hierarchy, which exposed children follow which skeleton node), one bound
// curve per transform, float and object-reference slot of the layout, and
// the controller binding constant (the animator's value array, the skeleton
// node to value slot map and the per-layer root-motion flags). Built on the
// main thread when the animator sets up its data set; a bound object that is
// destroyed leaves a null entry behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"

class Object;
class Transform;

namespace OrvikEngine
{
namespace Animation
{
struct AnimationSetBindings;

// One transform of the animator's hierarchy, found while binding.
struct BoundTransform
{
    // CRC-32 of the path below the root; 0 for the root.
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    // Avatar skeleton node, or -1.
    int32_t skeletonIndex = -1;
};

struct ExposedTransform
{
    Transform* transform = nullptr;
    // The node of the transform's own name (bone lookups use it).
    int32_t nameSkeletonIndex = -1;
    // The node whose pose the transform follows.
    int32_t skeletonIndex = -1;
};

struct AvatarBindingConstant
{
    // One transform per avatar skeleton node (null when unbound); empty on
    // an optimised hierarchy.
    size_t skeletonBindingsCount = 0;
    Transform** skeletonBindings = nullptr;
    // 3 when some node is bound, else 0.
    int32_t transformChangedMask = 0;
    // Optimised hierarchy only.
    size_t exposedTransformCount = 0;
    ExposedTransform* exposedTransforms = nullptr;
};

// One transform write of the write step: the bound, non-root transform
// curves in curve order, each with its value slot of its kind.
struct TransformWrite
{
    Transform* target = nullptr;
    uint32_t slot = 0;
    int32_t kind = 0;
};

// A run of consecutive float curves on one target, written together and
// woken once when some value of the run changed.
struct FloatWriteRun
{
    enum Kind : uint32_t
    {
        // Plain float fields side by side: fields[0 .. count).
        kSpan,
        // Plain float fields anywhere: floatFieldAddresses[begin .. begin + count).
        kFields,
        // Any other kind, through its bound curve.
        kCurves,
        // The target was destroyed.
        kNone
    };
    Object* target = nullptr;
    float* fields = nullptr;
    // The run's first curve and value slot.
    uint32_t begin = 0;
    uint32_t count = 0;
    Kind kind = kNone;
};

struct AnimatorGenericBindingConstant
{
    // One per kept transform binding; bindType is the kind (1 position,
    // 2 rotation, 3 scale), targetObject the transform or null.
    size_t transformCurveCount = 0;
    BoundCurve* transformCurves = nullptr;
    size_t floatCurveCount = 0;
    BoundCurve* floatCurves = nullptr;
    size_t pptrCurveCount = 0;
    BoundCurve* pptrCurves = nullptr;
    // 3 for any bound transform curve, 8 more for a bound scale.
    int32_t transformChangedMask = 0;
    // Some bound transform is a RectTransform: writes compare first.
    bool hasRectTransform = false;
    ControllerBindingConstant* controllerBindingConstant = nullptr;
    // Allowed, and every constant transform binding could be dropped.
    bool allowConstantClipSamplingOptimization = false;
    // The value slots of the root's own position, rotation and scale, or -1.
    int32_t rootPositionValueIndex = -1;
    int32_t rootRotationValueIndex = -1;
    int32_t rootScaleValueIndex = -1;
    // Packed forms of the curves for the write step, built with them (null
    // on a constant built by hand: the writers then walk the curves).
    size_t transformWriteCount = 0;
    TransformWrite* transformWrites = nullptr;
    size_t floatWriteRunCount = 0;
    FloatWriteRun* floatWriteRuns = nullptr;
    float** floatFieldAddresses = nullptr;
};

// Marks the skeleton slots that a humanoid binds while the avatar binding is
// built; never left in a finished constant.
constexpr uintptr_t humanMark = ~uintptr_t(0);

// Transform hierarchy: human bones and the ancestors of the first one.
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const gaitrix::animation::AvatarConstant* avatar,
                                                   gaitrix::memory::Allocator& allocator);
// Optimised hierarchy: the root's direct children named after skeleton nodes.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const gaitrix::animation::AvatarConstant* avatar,
                                                      gaitrix::memory::Allocator& allocator);
// Removes the destroy notifications, then frees; null does nothing.
void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, gaitrix::memory::Allocator& allocator);

// Null when the allocator runs out.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& bindings, Transform& root,
                                                              const gaitrix::animation::AvatarConstant* avatar,
                                                              const gaitrix::animation::ControllerConstant* controller,
                                                              bool allowConstantClipSamplingOptimization,
                                                              gaitrix::memory::Allocator& allocator);
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& bindings, Transform& root,
                                                                 const gaitrix::animation::AvatarConstant* avatar,
                                                                 const gaitrix::animation::ControllerConstant* controller,
                                                                 bool allowConstantClipSamplingOptimization,
                                                                 gaitrix::memory::Allocator& allocator);
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, gaitrix::memory::Allocator& allocator);

// The value array over the first valueCount entries of the layout.
ControllerBindingConstant* CreateControllerBindingConstant(const gaitrix::animation::ControllerConstant* controller,
                                                           const gaitrix::animation::AnimationSet* animationSet,
                                                           gaitrix::ValueArrayConstant* layout, unsigned valueCount,
                                                           const gaitrix::animation::AvatarConstant* avatar,
                                                           gaitrix::memory::Allocator& allocator);
void DestroyControllerBindingConstant(ControllerBindingConstant* constant, gaitrix::memory::Allocator& allocator);

// The number of transform bindings to keep: the constant ones after the last
// one that differs (by more than 0.00001 in a component) from the scene, or
// without fromScene from the avatar's skeleton pose, are dropped.
size_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& bindings,
                                                                const dynamic_array<BoundTransform>& transforms,
                                                                const int* transformIndexOfBinding,
                                                                const gaitrix::animation::AvatarConstant* avatar, bool fromScene);
// The scene's (or the default pose's) values, the bound properties' values,
// then the controller's default parameters.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& constant, const gaitrix::animation::AvatarConstant* avatar,
                             bool fromScene, ControllerBindingConstant& controllerBinding);

void RegisterAvatarBindingObjects(AvatarBindingConstant* constant);
void UnregisterAvatarBindingObjects(AvatarBindingConstant* constant);
void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* constant);
void InvalidateAvatarBindingObject(AvatarBindingConstant* constant, Object* object);
// Destroy notifications (event 2); other events are ignored.
void AvatarBindingCallback(void* userData, Object* sender, int eventCode);
void GenericBindingCallback(void* userData, Object* sender, int eventCode);

// The root and its descendants depth first, children in order. byPath: the
// node whose identifier is the path hash; otherwise the node whose name
// identifier is the path hash.
void GenerateTransformBindingMapRecursive(Transform& transform, const gaitrix::crc32& state, dynamic_array<BoundTransform>& transforms,
                                          const gaitrix::animation::AvatarConstant* avatar, bool byPath);
int SkeletonFindNodeIndexByNameID(const gaitrix::animation::AvatarConstant* avatar, uint32_t nameID);
int FindTransformBindingIndexByBindingHash(const dynamic_array<BoundTransform>& transforms, uint32_t pathHash);
int FindTransformBindingIndexBySkeletonIndex(const dynamic_array<BoundTransform>& transforms, int skeletonIndex);
} // namespace Animation
} // namespace OrvikEngine
