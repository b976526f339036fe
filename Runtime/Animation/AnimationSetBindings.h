// One controller's value layout over all its clips: a typed slot per distinct
// animated property (floats, object references, then transforms, varying ones
// before those constant and bit-identical in every clip), with each clip's
// map from slot to curve, each layer's value mask and the map from controller
// parameters to animated float slots. Built once per controller and shared,
// read-only, by every animator that plays it.
#pragma once

#include <cstddef>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
namespace gaitrix
{
namespace memory
{
class Allocator;
}
namespace animation
{
struct AnimationSet;
struct ControllerConstant;
} // namespace animation
} // namespace gaitrix

namespace OrvikEngine
{
namespace Animation
{
struct TransformBinding
{
    uint32_t path;
    // 1 position, 2 rotation, 3 scale.
    uint32_t kind;
};

struct AnimationSetBindings
{
    size_t floatBindingCount;
    GenericBinding* floatBindings;
    size_t pptrBindingCount;
    GenericBinding* pptrBindings;
    // The leading transform bindings that vary in some clip.
    size_t transformBindingsNonConstantSize;
    size_t transformBindingCount;
    TransformBinding* transformBindings;
    // Of the constant transform bindings, in their order: 3 floats for a
    // position or scale, 4 for a rotation.
    size_t constantValueCount;
    float* constantValues;
    gaitrix::animation::AnimationSet* animationSet;
};

// The working entry of one distinct binding.
struct BoundIndex
{
    enum ConstantState
    {
        kUnseen = 0,
        kConstant = 2,
        kVarying = 3,
    };
    // 1 float, 3 object reference, 6 position, 7 rotation, 8 scale, 10 none.
    int32_t valueType = 10;
    int32_t index = -1;
    int32_t curveCount = -1;
    int32_t constantState = kUnseen;
    float constantValues[4] = {};
};

// The order of the distinct bindings: transforms first (positions, then
// rotations, then scales, each by path), then by class, object-reference
// flag, custom type, path, script and attribute.
struct GenericBindingLayoutOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const;
};

// Curves a transform binding of the kind spans: 4 for a rotation, 3 for a
// position or scale, else 1.
int GetCurveCountForBindingType(unsigned int kind);
// Only transform bindings may be dropped as constant.
bool DoesBindingSupportConstantCurveOptimization(const GenericBinding& binding);

// Null when the controller is null (or the allocator runs out). A clip that
// is missing, has no muscle clip, or whose curves and bindings disagree
// (more than 32,767 curves, bindings spanning more curves than it has, a
// muscle curve index past them; the last three logged) leaves its slot
// empty.
AnimationSetBindings* CreateAnimationSetBindings(const gaitrix::animation::ControllerConstant* controller,
                                                 const dynamic_array<PPtr<AnimationClip>>& clips, gaitrix::memory::Allocator& allocator);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, gaitrix::memory::Allocator& allocator);
} // namespace Animation
} // namespace OrvikEngine
