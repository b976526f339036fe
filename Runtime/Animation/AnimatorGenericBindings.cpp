/*
 * Binds the animated properties of an animation set, and the bones of an avatar, to the live
 * transforms and components under one root, so that values can later be written straight to their
 * targets. A recursive walk first maps each transform to a path hash and a skeleton node; the
 * creators look bindings up in that map, fill curve arrays, write tables and default values, and
 * then register destroy callbacks. Slot numbers, counted per transform kind in binding order, tie
 * curves, value arrays and the skeleton map together, so each pass has to count them alike. The
 * callbacks hold the raw pointer of the binding block, which is why the destroy functions
 * unregister before they free anything.
 */
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace OrvikEngine
{
namespace Animation
{
namespace
{
using gaitrix::animation::AvatarConstant;

// Treats a missing avatar, a missing skeleton and a skeleton without nodes alike, so a non-null
// result has at least one node and callers need a single null test.
const gaitrix::skeleton::Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull() || avatar->m_AvatarSkeleton->m_Count == 0)
        return nullptr;
    return avatar->m_AvatarSkeleton.Get();
}

// Rejects a pose with fewer entries than the skeleton has nodes. A node index found in the
// skeleton can therefore index the returned pose without a further range check.
const gaitrix::skeleton::SkeletonPose* AvatarSkeletonPose(const AvatarConstant* avatar)
{
    const gaitrix::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton == nullptr || avatar->m_AvatarSkeletonPose.IsNull() || avatar->m_AvatarSkeletonPose->m_Count < skeleton->m_Count)
        return nullptr;
    return avatar->m_AvatarSkeletonPose.Get();
}

// Gives -1 when the avatar has no usable skeleton. Callers must test for a negative node before
// they index with it.
int SkeletonNodeOfPath(const AvatarConstant* avatar, uint32_t path)
{
    const gaitrix::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? gaitrix::skeleton::SkeletonFindNode(*skeleton, path) : -1;
}

// One object is often the target of several curves, such as position and rotation of the same
// transform. The HasEvent test keeps the pair of callback and user data from being added again for
// each of them. A null object is skipped, so unbound curves can be passed in directly.
void RegisterOnce(Object* object, Object::EventCallback* callback, void* userData)
{
    if (object != nullptr && !object->HasEvent(callback, userData))
        object->AddEvent(callback, userData);
}

// Starts from a fresh hash state, so paths are relative to the root and the root itself becomes
// entry 0 of the map.
void BuildTransformMap(Transform& root, const AvatarConstant* avatar, bool byPath, dynamic_array<BoundTransform>& transforms)
{
    gaitrix::crc32 state;
    GenerateTransformBindingMapRecursive(root, state, transforms, avatar, byPath);
}

// True for a float curve that has a direct field address. A float curve without one is handled by
// the write runs like the other bound kinds.
bool IsPlainFloat(const BoundCurve& curve)
{
    return curve.bindType == kBindFloat && curve.targetPtr != nullptr;
}

// The cast holds just for curves that pass IsPlainFloat; for other kinds targetPtr need not point
// at a float.
float* FieldOf(const BoundCurve& curve)
{
    return static_cast<float*>(curve.targetPtr);
}

// Splits the float curves into write runs: plain fields side by side become
// spans, other plain fields of one target a run of addresses, the other
// kinds runs of curves; curves without a target are left out.
template <class Emit> void WalkFloatRuns(const BoundCurve* curves, size_t count, Emit&& emit)
{
    // Tests the bound before it reads curves[j], and requires the same target object as the first
    // curve, so that a run never spans two objects and can be dropped whole when its target dies.
    auto plainNext = [&](size_t j, const BoundCurve& first)
    { return j < count && IsPlainFloat(curves[j]) && curves[j].targetObject == first.targetObject; };
    // Reads curves j and j - 1 without a bound check, so it has to come after a successful
    // plainNext(j) in the same condition.
    auto adjacent = [&](size_t j) { return FieldOf(curves[j]) == FieldOf(curves[j - 1]) + 1; };
    size_t i = 0;
    while (i < count)
    {
        const BoundCurve& first = curves[i];
        size_t j = i + 1;
        FloatWriteRun::Kind kind;
        // An unbound curve ends the run before it and belongs to no run, which is why the emitted
        // ranges can have gaps between them.
        if (first.bindType == 0)
        {
            ++i;
            continue;
        }
        if (IsPlainFloat(first))
        {
            // Extends the run while each field lies one float after the previous one. Three curves
            // on the fields x, y and z of one vector give a single span with a count of 3.
            while (plainNext(j, first) && adjacent(j))
                ++j;
            if (j - i >= 2)
                kind = FloatWriteRun::kSpan;
            else
            {
                // Single fields up to the next pair of side-by-side ones.
                while (plainNext(j, first) && !(plainNext(j + 1, first) && adjacent(j + 1)))
                    ++j;
                // For fields of one object at float offsets 0, 5, 9 and 10, the first loop stops
                // at once because 5 does not follow 0. The second loop takes offset 5 and stops
                // before 9, since 9 and 10 are adjacent. The result is a field run of two curves
                // followed by a span of two.
                kind = FloatWriteRun::kFields;
            }
        }
        else
        {
            // Stops at an unbound curve, at a plain float or at another target, so the next round
            // of the outer loop can classify that curve afresh.
            while (j < count && curves[j].bindType != 0 && !IsPlainFloat(curves[j]) && curves[j].targetObject == first.targetObject)
                ++j;
            kind = FloatWriteRun::kCurves;
        }
        // The count is at least 1 here because j starts at i + 1, so the walk moves forward on
        // each round.
        emit(kind, i, j - i);
        i = j;
    }
}

// The packed write tables; left null when the allocator runs out, so the
// writers walk the curves instead.
void BuildWriteTables(AnimatorGenericBindingConstant& constant, const Transform& root, gaitrix::memory::Allocator& allocator)
{
    size_t writes = 0;
    // Counts first so that the array is allocated once at its exact size. The test must accept the
    // same curves as the filling loop below, or that loop would write past the end.
    for (size_t i = 0; i < constant.transformCurveCount; ++i)
    {
        const BoundCurve& curve = constant.transformCurves[i];
        if (curve.bindType >= kBindTransformPosition && curve.bindType <= kBindTransformScale && curve.targetObject != nullptr &&
            curve.targetObject != &root)
            ++writes;
    }
    if (writes != 0)
        constant.transformWrites = gaitrix::memory::ConstructArray<TransformWrite>(writes, allocator);
    if (constant.transformWrites != nullptr)
    {
        // Indexed by the bind kind itself, so the kind has to be checked against the transform
        // range before it is used as an index.
        uint32_t counters[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < constant.transformCurveCount; ++i)
        {
            const BoundCurve& curve = constant.transformCurves[i];
            const int kind = curve.bindType;
            if (kind < kBindTransformPosition || kind > kBindTransformScale)
                continue;
            // The slot is taken before unbound and root curves are skipped, because it is the
            // curve's place among all curves of its kind in the value array. With position curves
            // for the root, A, nothing and B, the table holds A with slot 1 and B with slot 3.
            const uint32_t slot = counters[kind]++;
            if (curve.targetObject == nullptr || curve.targetObject == &root)
                continue;
            TransformWrite& write = constant.transformWrites[constant.transformWriteCount++];
            write.target = static_cast<Transform*>(curve.targetObject);
            write.slot = slot;
            write.kind = kind;
        }
        // Each transform's writes together, in memory order; a transform's
        // own writes keep their order.
        std::stable_sort(constant.transformWrites, constant.transformWrites + constant.transformWriteCount,
                         [](const TransformWrite& x, const TransformWrite& y) { return std::less<Transform*>()(x.target, y.target); });
    }

    size_t runs = 0;
    bool anyFields = false;
    // The same walk runs twice, first to count the runs and then to fill them. Both passes see
    // unchanged curves, so the number of runs emitted below matches the array size allocated from
    // this count.
    WalkFloatRuns(constant.floatCurves, constant.floatCurveCount,
                  [&](FloatWriteRun::Kind kind, size_t, size_t)
                  {
                      ++runs;
                      anyFields = anyFields || kind == FloatWriteRun::kFields;
                  });
    if (runs == 0)
        return;
    if (anyFields)
    {
        // Has one entry per float curve and is indexed by curve number, so a field run finds its
        // addresses from begin onwards without an offset of its own. Entries of curves in other
        // kinds of run are not filled.
        constant.floatFieldAddresses = gaitrix::memory::ConstructArray<float*>(constant.floatCurveCount, allocator);
        if (constant.floatFieldAddresses == nullptr)
            return;
    }
    constant.floatWriteRuns = gaitrix::memory::ConstructArray<FloatWriteRun>(runs, allocator);
    if (constant.floatWriteRuns == nullptr)
    {
        // The addresses are reached through the runs, so without a run table they are released at
        // once. The pointer is cleared as well, because DestroyAnimatorGenericBindings hands it to
        // the allocator again.
        allocator.Deallocate(constant.floatFieldAddresses);
        constant.floatFieldAddresses = nullptr;
        return;
    }
    WalkFloatRuns(constant.floatCurves, constant.floatCurveCount,
                  [&](FloatWriteRun::Kind kind, size_t begin, size_t count)
                  {
                      const BoundCurve& first = constant.floatCurves[begin];
                      FloatWriteRun& run = constant.floatWriteRuns[constant.floatWriteRunCount++];
                      run.target = first.targetObject;
                      run.begin = uint32_t(begin);
                      run.count = uint32_t(count);
                      run.kind = kind;
                      // A span needs just the address of its first field, as the others follow it
                      // in memory; a field run needs one address for each of its curves.
                      if (kind == FloatWriteRun::kSpan)
                          run.fields = FieldOf(first);
                      else if (kind == FloatWriteRun::kFields)
                          for (size_t i = begin; i < begin + count; ++i)
                              constant.floatFieldAddresses[i] = FieldOf(constant.floatCurves[i]);
                  });
}

// Differs by more than the tolerance in one of the components.
bool DiffersFrom(const float* constant, const float* current, int count)
{
    // The negated test makes a NaN count as different, because a comparison with NaN is false.
    // With the tolerance of 0.00001, 1.0 and 1.000005 are equal while 1.0 and 1.0001 differ.
    for (int c = 0; c < count; ++c)
        if (!(std::fabs(constant[c] - current[c]) <= 0.00001f))
            return true;
    return false;
}

// Drops a write whose index is negative or past the array. The value array may hold fewer slots
// than there are curves, so the caller passes its slot unchecked.
void WriteVector(UInt32 count, math::float4* slots, int index, const math::float4& value)
{
    if (index >= 0 && UInt32(index) < count)
        slots[index] = value;
}

// Shared by both public creators. The order of the steps matters: the transform map feeds the size
// calculation, that size fixes the curve arrays and the length of the value layout, the controller
// binding is made from that layout, and the defaults are read last from finished curves. Only a
// failed allocation of the main block returns null; if a smaller array cannot be allocated, the
// result simply has less in it.
AnimatorGenericBindingConstant* CreateGenericBindings(const AnimationSetBindings& bindings, Transform& root, const AvatarConstant* avatar,
                                                      const gaitrix::animation::ControllerConstant* controller, bool allowOptimization,
                                                      bool optimisedHierarchy, gaitrix::memory::Allocator& allocator)
{
    // On a full hierarchy a binding is matched to a transform by path hash. On an optimised one
    // the path is first resolved to a skeleton node, and the transform is found through that node.
    const bool byPath = !optimisedHierarchy;
    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    BuildTransformMap(root, avatar, byPath, transforms);

    const size_t bindingCount = bindings.transformBindingCount;
    dynamic_array<int> transformIndexOfBinding(kMemTempAlloc);
    transformIndexOfBinding.resize_uninitialized(bindingCount);
    for (size_t i = 0; i < bindingCount; ++i)
    {
        const uint32_t path = bindings.transformBindings[i].path;
        transformIndexOfBinding[i] = byPath ? FindTransformBindingIndexByBindingHash(transforms, path)
                                            : FindTransformBindingIndexBySkeletonIndex(transforms, SkeletonNodeOfPath(avatar, path));
    }

    // The number of leading transform bindings that stay. Dropping happens at the tail alone, so
    // indices below this number mean the same in the bindings, in transformIndexOfBinding and in
    // the curves.
    size_t kept = bindingCount;
    if (allowOptimization)
        kept =
            CalculateTransformBindingSizeBasedOnConstantOptimization(bindings, transforms, transformIndexOfBinding.data(), avatar, byPath);

    AnimatorGenericBindingConstant* constant = gaitrix::memory::Construct<AnimatorGenericBindingConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    // Set only if the whole constant tail could be dropped. With 10 bindings of which 6 are not
    // constant, a kept count of 6 sets the flag and a kept count of 8 leaves it clear.
    constant->allowConstantClipSamplingOptimization = allowOptimization && kept == bindings.transformBindingsNonConstantSize;

    // An optimised hierarchy gets no transform curves at all; its transform values are tied to
    // skeleton nodes through the map filled further down.
    if (!optimisedHierarchy)
    {
        constant->transformCurveCount = kept;
        constant->transformCurves = gaitrix::memory::ConstructArray<BoundCurve>(kept, allocator);
        if (kept != 0 && constant->transformCurves == nullptr)
            constant->transformCurveCount = 0;
        int counters[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < constant->transformCurveCount; ++i)
        {
            const uint32_t kind = bindings.transformBindings[i].kind;
            const bool counted = kind >= kBindTransformPosition && kind <= kBindTransformScale;
            const int slot = counted ? counters[kind]++ : -1;
            BoundCurve& curve = constant->transformCurves[i];
            // The kind is stored even when no target is found. Later passes count slots by kind,
            // so a curve without its kind would shift the slot of each later curve of that kind.
            curve.bindType = int32_t(kind);
            const int mapped = transformIndexOfBinding[i];
            Transform* target = mapped >= 0 ? transforms[mapped].transform : nullptr;
            curve.targetObject = target;
            if (target == nullptr)
                continue;
            // Any bound transform curve reports both position and rotation as changed, even a
            // scale curve; the scale bit is added by scale curves alone.
            constant->transformChangedMask |= kChangedPosition | kChangedRotation;
            if (kind == kBindTransformScale)
                constant->transformChangedMask |= kChangedScale;
            if (target->GetClassID() == CLASS_RectTransform)
                constant->hasRectTransform = true;
            // Curves on the root are left out of the packed transform writes, so their slots are
            // recorded here for whoever applies the root's values separately.
            if (target == &root && counted)
            {
                if (kind == kBindTransformPosition)
                    constant->rootPositionValueIndex = slot;
                else if (kind == kBindTransformRotation)
                    constant->rootRotationValueIndex = slot;
                else
                    constant->rootScaleValueIndex = slot;
            }
        }
    }

    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    constant->floatCurveCount = bindings.floatBindingCount;
    constant->floatCurves = gaitrix::memory::ConstructArray<BoundCurve>(bindings.floatBindingCount, allocator);
    // The count follows the array: a failed allocation leaves zero curves, and the loops below
    // need no null test.
    if (constant->floatCurves == nullptr)
        constant->floatCurveCount = 0;
    constant->pptrCurveCount = bindings.pptrBindingCount;
    constant->pptrCurves = gaitrix::memory::ConstructArray<BoundCurve>(bindings.pptrBindingCount, allocator);
    if (constant->pptrCurves == nullptr)
        constant->pptrCurveCount = 0;
    auto targetOf = [&](const GenericBinding& binding) -> Transform*
    {
        const int index = byPath ? FindTransformBindingIndexByBindingHash(transforms, binding.path)
                                 : FindTransformBindingIndexBySkeletonIndex(transforms, SkeletonNodeOfPath(avatar, binding.path));
        // A path that names no skeleton node binds nothing on an optimised
        // hierarchy, even where some transform has no node either.
        if (!byPath && SkeletonNodeOfPath(avatar, binding.path) < 0)
            return nullptr;
        return index >= 0 ? transforms[index].transform : nullptr;
    };
    // A binding whose path leads to no transform never reaches the cache, and its curve stays as
    // it was constructed.
    for (size_t i = 0; i < constant->floatCurveCount; ++i)
        if (Transform* target = targetOf(bindings.floatBindings[i]))
            cache.BindGeneric(bindings.floatBindings[i], *target, constant->floatCurves[i]);
    for (size_t i = 0; i < constant->pptrCurveCount; ++i)
        if (Transform* target = targetOf(bindings.pptrBindings[i]))
            cache.BindPPtrGeneric(bindings.pptrBindings[i], *target, constant->pptrCurves[i]);

    gaitrix::animation::AnimationSet* set = bindings.animationSet;
    gaitrix::ValueArrayConstant* layout = set != nullptr ? set->m_DynamicFullValuesConstant : nullptr;
    unsigned valueCount = 0;
    if (layout != nullptr)
    {
        // Every transform binding, of whatever kind, has one entry at the
        // layout's tail, so the dropped ones take as many off its end.
        const size_t dropped = bindings.transformBindingCount - kept;
        // With 12 layout entries, 8 transform bindings and 5 of them kept, 3 are dropped and 9
        // values remain. The comparison keeps the unsigned subtraction from wrapping when the
        // layout is shorter than the dropped tail.
        valueCount = layout->m_Count > dropped ? layout->m_Count - unsigned(dropped) : 0;
    }
    constant->controllerBindingConstant = CreateControllerBindingConstant(controller, set, layout, valueCount, avatar, allocator);

    ControllerBindingConstant* controllerBinding = constant->controllerBindingConstant;
    if (controllerBinding != nullptr && controllerBinding->m_SkeletonTQSMap != nullptr)
    {
        // Counts slots over the kept bindings in the same order as the curves do. Kinds position,
        // rotation, position get slots 0, 0 and 1, so a node's entry points at the right element
        // of each value array.
        int counters[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < kept; ++i)
        {
            const uint32_t kind = bindings.transformBindings[i].kind;
            if (kind < kBindTransformPosition || kind > kBindTransformScale)
                continue;
            const int slot = counters[kind]++;
            int node = -1;
            // On a full hierarchy the node comes from the bound transform, so a binding without a
            // transform is not mapped. On an optimised one it comes straight from the path and
            // needs no transform.
            if (byPath)
                node = transformIndexOfBinding[i] >= 0 ? transforms[transformIndexOfBinding[i]].skeletonIndex : -1;
            else
                node = SkeletonNodeOfPath(avatar, bindings.transformBindings[i].path);
            if (node < 0 || UInt32(node) >= controllerBinding->m_SkeletonTQSMapCount)
                continue;
            SkeletonTQSMap& entry = controllerBinding->m_SkeletonTQSMap[node];
            if (kind == kBindTransformPosition)
                entry.m_TIndex = slot;
            else if (kind == kBindTransformRotation)
                entry.m_QIndex = slot;
            else
                entry.m_SIndex = slot;
        }
    }

    // Runs after all curves are bound, because the tables copy target pointers and field addresses
    // out of them.
    BuildWriteTables(*constant, root, allocator);

    BoundCurve* arrays[3] = {constant->transformCurves, constant->floatCurves, constant->pptrCurves};
    const size_t counts[3] = {constant->transformCurveCount, constant->floatCurveCount, constant->pptrCurveCount};
    // Registering the curve targets covers the write tables too, since these refer to no object
    // that is not also the target of a curve.
    for (int a = 0; a < 3; ++a)
        for (size_t i = 0; i < counts[a]; ++i)
            RegisterOnce(arrays[a][i].targetObject, GenericBindingCallback, constant);

    // Needs the curves and the skeleton map complete: the scene branch reads the curves, while the
    // branch for an optimised hierarchy places pose values through the map.
    if (controllerBinding != nullptr)
        InitializeDefaultValues(*constant, avatar, byPath, *controllerBinding);
    return constant;
}
} // namespace

// ---- Lookups ----

void GenerateTransformBindingMapRecursive(Transform& transform, const gaitrix::crc32& state, dynamic_array<BoundTransform>& transforms,
                                          const AvatarConstant* avatar, bool byPath)
{
    BoundTransform entry;
    // The inverted register is the finished hash of this transform's path. The state itself stays
    // unfinished, so the hashes of the children can carry on from it.
    entry.pathHash = ~state.m_Register;
    entry.transform = &transform;
    // The same hash is looked up in the skeleton's paths for a full hierarchy and in the avatar's
    // name IDs for an optimised one. A transform without a match still gets an entry, with node
    // -1.
    entry.skeletonIndex = byPath ? SkeletonNodeOfPath(avatar, entry.pathHash) : SkeletonFindNodeIndexByNameID(avatar, entry.pathHash);
    transforms.push_back(entry);
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        Transform& child = transform.GetChild(i);
        // Each child works on its own state derived from the parent's, so the name of one sibling
        // does not leak into the hash of the next. The parent's entry is added before those of its
        // children.
        gaitrix::crc32 childState;
        childState.m_Register = AppendPathToHash(state.m_Register, child.GetName());
        GenerateTransformBindingMapRecursive(child, childState, transforms, avatar, byPath);
    }
}

// The position in the ID array is used directly as the node index. The first match wins, and -1
// means that the avatar has no such array or no such ID.
int SkeletonFindNodeIndexByNameID(const AvatarConstant* avatar, uint32_t nameID)
{
    if (avatar == nullptr || avatar->m_SkeletonNameIDArray.IsNull())
        return -1;
    for (UInt32 i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
        if (avatar->m_SkeletonNameIDArray[i] == nameID)
            return int(i);
    return -1;
}

// Scans the map in the order of the walk, so when two siblings share a name, and therefore a hash,
// the binding goes to the one that comes first in the hierarchy.
int FindTransformBindingIndexByBindingHash(const dynamic_array<BoundTransform>& transforms, uint32_t pathHash)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].pathHash == pathHash)
            return int(i);
    return -1;
}

// A search for -1 is not refused: it finds the first transform that has no skeleton node. A caller
// that must not bind such a transform has to check the node first.
int FindTransformBindingIndexBySkeletonIndex(const dynamic_array<BoundTransform>& transforms, int skeletonIndex)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].skeletonIndex == skeletonIndex)
            return int(i);
    return -1;
}

// ---- Avatar binding ----

AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const AvatarConstant* avatar, gaitrix::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    BuildTransformMap(root, avatar, true, transforms);

    AvatarBindingConstant* constant = gaitrix::memory::Construct<AvatarBindingConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    // Without a skeleton the result is a valid but empty binding, not null; null is kept for a
    // failed allocation of the block itself.
    const gaitrix::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton == nullptr)
        return constant;
    const UInt32 nodeCount = skeleton->m_Count;
    Transform** slots = gaitrix::memory::ConstructArray<Transform*>(nodeCount, allocator);
    if (slots == nullptr)
        return constant;
    for (UInt32 n = 0; n < nodeCount; ++n)
        slots[n] = nullptr;
    // A marker value that stands for "this node is wanted but has no transform yet". It is not a
    // real object and must never be dereferenced, so no slot may still hold it when the array is
    // handed over.
    Transform* const mark = reinterpret_cast<Transform*>(humanMark);
    const SInt32* humanNodes = avatar->m_HumanSkeletonIndexArray.Get();
    for (UInt32 h = 0; humanNodes != nullptr && h < avatar->m_HumanSkeletonIndexCount; ++h)
    {
        // A node outside the skeleton is ignored, as it would index past the slots.
        SInt32 node = humanNodes[h];
        if (node < 0 || UInt32(node) >= nodeCount)
            continue;
        if (h == 0)
        {
            // Human bone 0 and every ancestor up to the skeleton root; a
            // parent chain longer than the skeleton is a loop.
            for (UInt32 steps = 0; node >= 0 && UInt32(node) < nodeCount && steps <= nodeCount; ++steps)
            {
                // If bone 0 is node 5 with parents 2, then 0, then -1, the nodes 5, 2 and 0 are
                // marked and the walk ends at the negative parent.
                slots[node] = mark;
                node = skeleton->m_Node[node].m_ParentId;
            }
        }
        else
            slots[node] = mark;
    }
    for (const BoundTransform& entry : transforms)
    {
        // Only marked nodes receive a transform. Filling a slot also removes its mark, so when two
        // transforms map to one node the first one in the map keeps it.
        if (entry.skeletonIndex < 0 || UInt32(entry.skeletonIndex) >= nodeCount || slots[entry.skeletonIndex] != mark)
            continue;
        slots[entry.skeletonIndex] = entry.transform;
        constant->transformChangedMask = kChangedPosition | kChangedRotation;
    }
    // Wanted nodes that no transform matched become null. This has to happen before registration,
    // which would otherwise call into the marker as if it were an object.
    for (UInt32 n = 0; n < nodeCount; ++n)
        if (slots[n] == mark)
            slots[n] = nullptr;
    constant->skeletonBindingsCount = nodeCount;
    constant->skeletonBindings = slots;
    RegisterAvatarBindingObjects(constant);
    return constant;
}

// Builds the avatar binding for an optimised hierarchy, where there is no transform per bone. It
// lists the direct children of the root that can be tied to a skeleton node, each with the node it
// should follow.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const AvatarConstant* avatar, gaitrix::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    BuildTransformMap(root, avatar, false, transforms);

    AvatarBindingConstant* constant = gaitrix::memory::Construct<AvatarBindingConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    const gaitrix::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    for (const BoundTransform& entry : transforms)
    {
        // Leaves out deeper descendants and the root's own entry, as neither has the root as its
        // parent.
        if (entry.transform->GetParent() != &root)
            continue;
        ExposedTransform item;
        item.transform = entry.transform;
        item.nameSkeletonIndex = entry.skeletonIndex;
        item.skeletonIndex = entry.skeletonIndex;
        if (skeleton != nullptr && entry.transform->GetGameObjectPtr() != nullptr)
        {
            SkinnedMeshRenderer* skin = entry.transform->GetGameObject().QueryComponent<SkinnedMeshRenderer>();
            Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
            if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
            {
                // A skinned mesh follows the root bone of its mesh in place of the node that
                // matches its name. The node from the name stays in nameSkeletonIndex and is also
                // the fallback when the skeleton lacks that bone.
                const SInt32 bone = gaitrix::skeleton::SkeletonFindNode(*skeleton, mesh->GetRootBoneNameHash());
                if (bone != -1)
                    item.skeletonIndex = bone;
            }
        }
        // A child whose name matches no node is still listed if its mesh supplied one: name node
        // -1 and root bone 7 give an entry for node 7. With neither, the child is left out.
        if (item.skeletonIndex != -1)
            exposed.push_back(item);
    }
    if (!exposed.empty())
    {
        constant->exposedTransforms = gaitrix::memory::ConstructArray<ExposedTransform>(exposed.size(), allocator);
        if (constant->exposedTransforms != nullptr)
        {
            // Set after the allocation succeeded, so a failure leaves no count that would send the
            // registration below through a null array.
            constant->exposedTransformCount = exposed.size();
            for (size_t i = 0; i < exposed.size(); ++i)
                constant->exposedTransforms[i] = exposed[i];
        }
    }
    RegisterAvatarBindingObjects(constant);
    return constant;
}

void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, gaitrix::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Comes first because the registered callbacks carry this pointer; an object destroyed later
    // would otherwise call into freed memory. It also still needs the two arrays released below.
    UnregisterAvatarBindingObjects(constant);
    allocator.Deallocate(constant->skeletonBindings);
    allocator.Deallocate(constant->exposedTransforms);
    gaitrix::memory::Destroy(constant, allocator);
}

// ---- Generic bindings ----

AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& bindings, Transform& root,
                                                              const AvatarConstant* avatar,
                                                              const gaitrix::animation::ControllerConstant* controller,
                                                              bool allowConstantClipSamplingOptimization,
                                                              gaitrix::memory::Allocator& allocator)
{
    // Passing false selects the full hierarchy: bindings are matched by path, and constants and
    // defaults are compared with or read from the scene's transforms.
    return CreateGenericBindings(bindings, root, avatar, controller, allowConstantClipSamplingOptimization, false, allocator);
}

// Counterpart for an optimised hierarchy: the avatar's skeleton pose takes the place of the
// scene's transforms as the source of reference values and defaults.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& bindings, Transform& root,
                                                                 const AvatarConstant* avatar,
                                                                 const gaitrix::animation::ControllerConstant* controller,
                                                                 bool allowConstantClipSamplingOptimization,
                                                                 gaitrix::memory::Allocator& allocator)
{
    return CreateGenericBindings(bindings, root, avatar, controller, allowConstantClipSamplingOptimization, true, allocator);
}

// The allocator must be the one that created the binding. Targets are unregistered while the curve
// arrays still exist, since the list of objects to visit is read from them.
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, gaitrix::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    UnregisterGenericBindingObjects(constant);
    allocator.Deallocate(constant->transformCurves);
    allocator.Deallocate(constant->floatCurves);
    allocator.Deallocate(constant->pptrCurves);
    allocator.Deallocate(constant->transformWrites);
    allocator.Deallocate(constant->floatWriteRuns);
    allocator.Deallocate(constant->floatFieldAddresses);
    DestroyControllerBindingConstant(constant->controllerBindingConstant, allocator);
    gaitrix::memory::Destroy(constant, allocator);
}

// ---- Controller binding ----

ControllerBindingConstant* CreateControllerBindingConstant(const gaitrix::animation::ControllerConstant* controller,
                                                           const gaitrix::animation::AnimationSet* animationSet,
                                                           gaitrix::ValueArrayConstant* layout, unsigned valueCount,
                                                           const AvatarConstant* avatar, gaitrix::memory::Allocator& allocator)
{
    ControllerBindingConstant* constant = gaitrix::memory::Construct<ControllerBindingConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    // These three are borrowed: DestroyControllerBindingConstant does not release them, and
    // InitializeDefaultValues reads the controller and the set through them later.
    constant->m_Avatar = avatar;
    constant->m_Controller = controller;
    constant->m_AnimationSet = animationSet;

    const gaitrix::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton != nullptr)
    {
        // Holds one entry per skeleton node. The slots are filled in by CreateGenericBindings,
        // which knows which bindings were kept.
        constant->m_SkeletonTQSMap = gaitrix::memory::ConstructArray<SkeletonTQSMap>(skeleton->m_Count, allocator);
        if (constant->m_SkeletonTQSMap != nullptr)
            constant->m_SkeletonTQSMapCount = skeleton->m_Count;
    }

    if (layout != nullptr)
    {
        // A request for more values than the layout has is cut to its length, so the copy does not
        // read past its entries.
        if (valueCount > layout->m_Count)
            valueCount = layout->m_Count;
        constant->m_DynamicValuesConstant = gaitrix::CreateValueArrayConstantCopy(layout, valueCount, allocator);
        // Built from the shortened copy and not from the full layout, so the default values have
        // the same shape as the layout stored beside them.
        if (constant->m_DynamicValuesConstant != nullptr)
            constant->m_DynamicValuesDefault = gaitrix::CreateValueArray(constant->m_DynamicValuesConstant, allocator);
    }

    if (controller != nullptr && controller->m_LayerCount != 0)
    {
        // Stays 0 when there is no skeleton or the root motion bone lies outside it; the masks
        // below are then searched for 0.
        uint32_t rootMotionID = 0;
        if (skeleton != nullptr && avatar->m_RootMotionBoneIndex >= 0 && UInt32(avatar->m_RootMotionBoneIndex) < skeleton->m_Count)
            rootMotionID = skeleton->m_ID[avatar->m_RootMotionBoneIndex];
        constant->m_RootMotionLayerMask = gaitrix::memory::ConstructArray<bool>(controller->m_LayerCount, allocator);
        if (constant->m_RootMotionLayerMask != nullptr)
        {
            constant->m_RootMotionLayerMaskCount = controller->m_LayerCount;
            for (UInt32 l = 0; l < controller->m_LayerCount; ++l)
            {
                const gaitrix::animation::LayerConstant* layer = controller->m_LayerArray[l].Get();
                const gaitrix::skeleton::SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
                // A layer without a mask, or with an empty one, takes part in root motion. Once a
                // mask has entries, the layer takes part only if the root motion bone is listed
                // with a weight above 0: 0.5 gives true, while 0 or a missing entry gives false.
                bool flag = true;
                if (mask != nullptr && mask->m_Count != 0)
                {
                    flag = false;
                    for (UInt32 e = 0; e < mask->m_Count; ++e)
                        if (mask->m_Data[e].m_PathHash == rootMotionID)
                        {
                            flag = mask->m_Data[e].m_Weight > 0.0f;
                            break;
                        }
                }
                constant->m_RootMotionLayerMask[l] = flag;
            }
        }
    }
    return constant;
}

void DestroyControllerBindingConstant(ControllerBindingConstant* constant, gaitrix::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The values go before the layout they were created from, and the block that holds all the
    // pointers goes last.
    gaitrix::DestroyValueArray(constant->m_DynamicValuesDefault, allocator);
    gaitrix::DestroyValueArrayConstant(constant->m_DynamicValuesConstant, allocator);
    allocator.Deallocate(constant->m_SkeletonTQSMap);
    allocator.Deallocate(constant->m_RootMotionLayerMask);
    gaitrix::memory::Destroy(constant, allocator);
}

// ---- Constant optimisation and defaults ----

size_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& bindings,
                                                                const dynamic_array<BoundTransform>& transforms,
                                                                const int* transformIndexOfBinding, const AvatarConstant* avatar,
                                                                bool fromScene)
{
    // The result is the length of a prefix, not a count of differing bindings. With 4 non-constant
    // bindings out of 8, a difference at index 5 alone gives 6, so index 4 is kept as well
    // although it matches, and 6 and 7 are dropped.
    size_t kept = bindings.transformBindingsNonConstantSize;
    size_t offset = 0;
    const gaitrix::skeleton::SkeletonPose* pose = AvatarSkeletonPose(avatar);
    for (size_t i = bindings.transformBindingsNonConstantSize; i < bindings.transformBindingCount; ++i)
    {
        const uint32_t kind = bindings.transformBindings[i].kind;
        const int count = GetCurveCountForBindingType(kind);
        const size_t at = offset;
        // Advanced before any of the early exits, because the constant values are packed without
        // gaps. With counts of 3, 4 and 3 the bindings start at 0, 3 and 7, whether or not an
        // earlier one was compared.
        offset += size_t(count);
        if (at + size_t(count) > bindings.constantValueCount)
        {
            // Values the layout does not hold cannot be compared: keep it.
            kept = i + 1;
            continue;
        }
        const float* constant = bindings.constantValues + at;
        float current[4] = {0, 0, 0, 0};
        if (fromScene)
        {
            const int mapped = transformIndexOfBinding != nullptr ? transformIndexOfBinding[i] : -1;
            // Without a transform there is nothing the constant could change, so the binding does
            // not extend the kept range. It can still stay in if a later one differs.
            if (mapped < 0 || size_t(mapped) >= transforms.size() || transforms[mapped].transform == nullptr)
                continue;
            const Transform& transform = *transforms[mapped].transform;
            if (kind == kBindTransformPosition)
            {
                const Vector3f& p = transform.GetLocalPosition();
                current[0] = p.x, current[1] = p.y, current[2] = p.z;
            }
            else if (kind == kBindTransformRotation)
            {
                const Quaternionf& q = transform.GetLocalRotation();
                current[0] = q.x, current[1] = q.y, current[2] = q.z, current[3] = q.w;
            }
            else if (kind == kBindTransformScale)
            {
                const Vector3f& s = transform.GetLocalScale();
                current[0] = s.x, current[1] = s.y, current[2] = s.z;
            }
            else
                continue;
        }
        else
        {
            // On an optimised hierarchy the avatar's pose is the reference. A missing pose or an
            // unknown path is passed over in the same way as a missing transform.
            const int node = SkeletonNodeOfPath(avatar, bindings.transformBindings[i].path);
            if (pose == nullptr || node < 0)
                continue;
            const math::xform& x = pose->m_X[node];
            const math::float4& value = kind == kBindTransformPosition ? x.t : kind == kBindTransformRotation ? x.q : x.s;
            if (kind < kBindTransformPosition || kind > kBindTransformScale)
                continue;
            for (int c = 0; c < 4; ++c)
                current[c] = value[c];
        }
        // A constant that already equals the reference value need not be written. One that differs
        // must stay, and everything before it stays too.
        if (DiffersFrom(constant, current, count))
            kept = i + 1;
    }
    return kept;
}

// Fills the default value array from what the targets hold now, so a value that no clip drives
// keeps its bound state. Controller parameters are copied last and replace whatever the earlier
// steps left in their entries.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& constant, const AvatarConstant* avatar, bool fromScene,
                             ControllerBindingConstant& controllerBinding)
{
    gaitrix::ValueArray* values = controllerBinding.m_DynamicValuesDefault;
    if (values == nullptr)
        return;
    if (fromScene)
    {
        int counters[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < constant.transformCurveCount; ++i)
        {
            const BoundCurve& curve = constant.transformCurves[i];
            const int kind = curve.bindType;
            if (kind < kBindTransformPosition || kind > kBindTransformScale)
                continue;
            // Counted before the null test, so a curve that lost its target or never had one still
            // takes up its slot and the curves after it stay aligned with the value arrays.
            const int slot = counters[kind]++;
            const Transform* transform = static_cast<const Transform*>(curve.targetObject);
            if (transform == nullptr)
                continue;
            if (kind == kBindTransformPosition)
            {
                const Vector3f& p = transform->GetLocalPosition();
                WriteVector(values->m_PositionCount, values->m_PositionValues.Get(), slot, math::float4(p.x, p.y, p.z, 0));
            }
            else if (kind == kBindTransformRotation)
            {
                const Quaternionf& q = transform->GetLocalRotation();
                WriteVector(values->m_QuaternionCount, values->m_QuaternionValues.Get(), slot, math::float4(q.x, q.y, q.z, q.w));
            }
            else
            {
                const Vector3f& s = transform->GetLocalScale();
                WriteVector(values->m_ScaleCount, values->m_ScaleValues.Get(), slot, math::float4(s.x, s.y, s.z, 1));
            }
        }
    }
    else if (const gaitrix::skeleton::SkeletonPose* pose = AvatarSkeletonPose(avatar))
    {
        // The map gives the slots of each node's translation, rotation and scale; without it the
        // pose values cannot be placed, and the array keeps the values it was created with.
        if (controllerBinding.m_SkeletonTQSMap != nullptr)
            gaitrix::animation::ValueFromSkeletonPose(*avatar->m_AvatarSkeleton, *pose, controllerBinding.m_SkeletonTQSMap, *values);
    }

    // Stops at the shorter of the curves and the values, and leaves the entry of an unbound curve
    // as it was. Curve i and value i belong together, so curves are skipped here and never closed
    // up.
    for (size_t i = 0; i < constant.floatCurveCount && i < values->m_FloatCount; ++i)
        if (constant.floatCurves[i].bindType != 0)
            values->m_FloatValues[i] = GetBoundCurveFloatValue(constant.floatCurves[i]);
    for (size_t i = 0; i < constant.pptrCurveCount && i < values->m_IntCount; ++i)
        if (constant.pptrCurves[i].bindType != 0)
            values->m_IntValues[i] = GetBoundCurveIntValue(constant.pptrCurves[i]);

    const gaitrix::animation::ControllerConstant* controller = controllerBinding.m_Controller;
    const gaitrix::animation::AnimationSet* set = controllerBinding.m_AnimationSet;
    // The index array needs at least one entry per controller value, because the loop below reads
    // it at each value's index.
    if (controller != nullptr && set != nullptr && !controller->m_Values.IsNull() && !controller->m_DefaultValues.IsNull() &&
        set->m_AdditionalIndexArray != nullptr && set->m_AdditionalCount >= controller->m_Values->m_Count &&
        controllerBinding.m_DynamicValuesConstant != nullptr)
    {
        // Parameters mapped past the kept layout are left alone.
        const gaitrix::ValueArrayConstant& layout = *controllerBinding.m_DynamicValuesConstant;
        dynamic_array<SInt32> map(kMemTempAlloc);
        map.resize_uninitialized(controller->m_Values->m_Count);
        for (UInt32 i = 0; i < controller->m_Values->m_Count; ++i)
        {
            const SInt32 target = set->m_AdditionalIndexArray[i];
            // With a kept layout of 9 entries, a target of 4 stays 4, while 11 or a negative
            // target becomes -1.
            map[i] = target >= 0 && UInt32(target) < layout.m_Count ? target : -1;
        }
        gaitrix::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(), &layout, values, map.data());
    }
}

// ---- Destroy notifications ----

void RegisterAvatarBindingObjects(AvatarBindingConstant* constant)
{
    if (constant == nullptr)
        return;
    // Slots of nodes without a transform are null, and RegisterOnce passes over them.
    for (size_t i = 0; i < constant->skeletonBindingsCount; ++i)
        RegisterOnce(constant->skeletonBindings[i], AvatarBindingCallback, constant);
    for (size_t i = 0; i < constant->exposedTransformCount; ++i)
        RegisterOnce(constant->exposedTransforms[i].transform, AvatarBindingCallback, constant);
}

void UnregisterAvatarBindingObjects(AvatarBindingConstant* constant)
{
    if (constant == nullptr)
        return;
    // A destroyed transform has already been set to null by the callback, so the test keeps this
    // loop away from dead objects.
    for (size_t i = 0; i < constant->skeletonBindingsCount; ++i)
        if (Transform* transform = constant->skeletonBindings[i])
            transform->RemoveEvent(AvatarBindingCallback, constant);
    for (size_t i = 0; i < constant->exposedTransformCount; ++i)
        if (Transform* transform = constant->exposedTransforms[i].transform)
            transform->RemoveEvent(AvatarBindingCallback, constant);
}

void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* constant)
{
    if (constant == nullptr)
        return;
    // Reads the targets from the curves, as the registration did. A target cleared by
    // GenericBindingCallback is null and is skipped.
    BoundCurve* arrays[3] = {constant->transformCurves, constant->floatCurves, constant->pptrCurves};
    const size_t counts[3] = {constant->transformCurveCount, constant->floatCurveCount, constant->pptrCurveCount};
    for (int a = 0; a < 3; ++a)
        for (size_t i = 0; i < counts[a]; ++i)
            if (Object* object = arrays[a][i].targetObject)
                object->RemoveEvent(GenericBindingCallback, constant);
}

// Compares addresses alone and never looks into the object, which is being destroyed. Entries
// become null and are not removed, because the position in skeletonBindings is the node index.
void InvalidateAvatarBindingObject(AvatarBindingConstant* constant, Object* object)
{
    if (constant == nullptr || object == nullptr)
        return;
    for (size_t i = 0; i < constant->skeletonBindingsCount; ++i)
        if (constant->skeletonBindings[i] == object)
            constant->skeletonBindings[i] = nullptr;
    for (size_t i = 0; i < constant->exposedTransformCount; ++i)
        if (constant->exposedTransforms[i].transform == object)
            constant->exposedTransforms[i].transform = nullptr;
}

// The user data must be the binding block passed at registration, which is why the block has to
// outlive its registrations.
void AvatarBindingCallback(void* userData, Object* sender, int eventCode)
{
    if (eventCode == kObjectDestroyingEvent)
        InvalidateAvatarBindingObject(static_cast<AvatarBindingConstant*>(userData), sender);
}

void GenericBindingCallback(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kObjectDestroyingEvent || userData == nullptr)
        return;
    AnimatorGenericBindingConstant& constant = *static_cast<AnimatorGenericBindingConstant*>(userData);
    // Wipes every curve aimed at the dying object, since one object can be the target of many. The
    // customBinding and targetPtr go as well, so no pointer tied to that object remains in the
    // curve.
    auto clear = [sender](BoundCurve* curves, size_t count, bool keepKind)
    {
        for (size_t i = 0; i < count; ++i)
        {
            BoundCurve& curve = curves[i];
            if (curve.targetObject != sender)
                continue;
            curve.targetPtr = nullptr;
            curve.customBinding = nullptr;
            curve.targetObject = nullptr;
            if (!keepKind)
                curve.bindType = 0;
        }
    };
    // Transform curves keep their kind because slots are counted from it. Float and reference
    // curves are addressed by their index, so their kind can be set to 0, which marks them as
    // unbound for later passes.
    clear(constant.transformCurves, constant.transformCurveCount, true);
    clear(constant.floatCurves, constant.floatCurveCount, false);
    clear(constant.pptrCurves, constant.pptrCurveCount, false);
    // Entries are set to null in place, so the table keeps its length and anything that walks it
    // must expect a null target.
    for (size_t i = 0; i < constant.transformWriteCount; ++i)
        if (constant.transformWrites[i].target == sender)
            constant.transformWrites[i].target = nullptr;
    // All curves of a run share one target, so the whole run is switched off at once. Its
    // addresses in floatFieldAddresses stay behind, which makes the kind kNone the sign that they
    // must no longer be used.
    for (size_t i = 0; i < constant.floatWriteRunCount; ++i)
    {
        FloatWriteRun& run = constant.floatWriteRuns[i];
        if (run.target != sender)
            continue;
        run.target = nullptr;
        run.fields = nullptr;
        run.kind = FloatWriteRun::kNone;
    }
}
} // namespace Animation
} // namespace OrvikEngine
