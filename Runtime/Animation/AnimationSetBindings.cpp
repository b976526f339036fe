/*
 * Merges the bindings of a controller's clips into one shared layout of animated values and maps
 * each clip's own curves onto it. CreateAnimationSetBindings runs the steps in a fixed order:
 * usable clips are taken, their bindings are gathered in a sorted map, slots are handed out, and
 * the index arrays, value layout, layer masks and parameter links are then filled from those
 * slots. BindingMap and BindingLists carry the state between steps and are temporary. What
 * outlives the call comes from the caller's allocator and is released by
 * DestroyAnimationSetBindings, which needs that same allocator.
 */
#include "Runtime/Animation/AnimationSetBindings.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/Keywords.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace OrvikEngine
{
namespace Animation
{
namespace
{
const uint32_t kTransformPosition = 1;
const uint32_t kTransformRotation = 2;
const uint32_t kTransformScale = 3;
// Curve starts are stored as int16.
const uint32_t kMostClipCurves = 32767;

bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.classID == CLASS_Transform;
}

// The number of consecutive curves a binding takes in its clip. The attribute is a transform kind
// only for transforms; on another class an attribute of 2 is just an identifier, and the binding
// takes one curve.
int CurveCountOf(const GenericBinding& binding)
{
    return IsTransformBinding(binding) ? GetCurveCountForBindingType(binding.attribute) : 1;
}

// Bindings from different clips that compare equal under the layout order share one entry, which
// is how the clips are merged. Walking the map gives the order from which slots are assigned.
typedef std::map<GenericBinding, BoundIndex, GenericBindingLayoutOrder,
                 stl_allocator<std::pair<const GenericBinding, BoundIndex>, kMemTempAllocId>>
    BindingMap;

// A clip whose bindings name curves it lacks, or that samples curves its
// bindings do not reach, is left out: sampling would read past its values or
// write past the output its bindings size.
bool IsClipUsable(const AnimationClip& clip, const gaitrix::animation::ClipMuscleConstant& muscle, uint32_t& streamedAndDense)
{
    if (muscle.m_Clip.IsNull())
        return false;
    const gaitrix::animation::Clip& data = *muscle.m_Clip;
    // Summed in 64 bits, so large counts cannot wrap round and slip under the limit.
    const uint64_t total = uint64_t(data.m_StreamedClip.curveCount) + data.m_DenseClip.m_CurveCount + data.m_ConstantClip.dataCount;
    uint64_t spanned = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
        spanned += CurveCountOf(binding);
    // The bindings have to cover at least the streamed and dense curves and at most all of them.
    // With 8 streamed, 2 dense and 5 constant curves, a span of 10 to 15 passes, 16 fails the
    // second test and 9 fails the third.
    const char* fault = nullptr;
    if (total > kMostClipCurves)
        fault = "it has more than 32767 curves";
    else if (spanned > total)
        fault = "its bindings span more curves than it has";
    else if (spanned < uint64_t(data.m_StreamedClip.curveCount) + data.m_DenseClip.m_CurveCount)
        fault = "it samples more curves than its bindings span";
    else
    {
        // A negative index stands for no curve and is let through. The others have to lie below
        // the total, because FillClipCurveIndices raises the clip's sampled curve count to index +
        // 1.
        for (SInt32 index : muscle.m_IndexArray)
        {
            if (index >= 0 && uint64_t(index) >= total)
            {
                fault = "a muscle curve index is past its curves";
                break;
            }
        }
    }
    if (fault != nullptr)
    {
        ErrorString(Format("The animation clip '%s' is left out of the controller's bindings: %s", clip.GetName(), fault));
        return false;
    }
    // Constant curves are numbered after the streamed and dense ones, so this sum is the number of
    // the first constant curve. It is written only for a usable clip.
    streamedAndDense = data.m_StreamedClip.curveCount + data.m_DenseClip.m_CurveCount;
    return true;
}

// Copies the elements as raw bytes into 4-byte aligned memory, so T must be trivially copyable and
// need no stricter alignment. An empty list gives null without touching ok, so null alone does not
// mean failure. The flag is only ever cleared here, which lets several calls share it and be
// checked once.
template <class T> T* CopyList(const dynamic_array<T>& list, gaitrix::memory::Allocator& allocator, bool& ok)
{
    if (list.empty())
        return nullptr;
    T* copy = static_cast<T*>(allocator.Allocate(sizeof(T) * list.size(), 4));
    if (copy == nullptr)
    {
        ok = false;
        return nullptr;
    }
    memcpy(static_cast<void*>(copy), list.data(), sizeof(T) * list.size());
    return copy;
}

// Every entry starts at -1, meaning that the clip has no curve for that slot; FillClipCurveIndices
// overwrites the slots the clip animates. A count of zero gives null and is not a failure.
SInt16* MakeIndexArray(size_t count, gaitrix::memory::Allocator& allocator, bool& ok)
{
    if (count == 0)
        return nullptr;
    SInt16* array = static_cast<SInt16*>(allocator.Allocate(sizeof(SInt16) * count, 2));
    if (array == nullptr)
    {
        ok = false;
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i)
        array[i] = -1;
    return array;
}
} // namespace

// Transforms compare by kind and then path, so a position on path 50 comes before a rotation on
// path 10. Fields not compared do not tell bindings apart: two transform bindings with equal kind
// and path are one map entry whatever their other fields hold. Changing this order changes the
// slot numbers and the layout.
bool GenericBindingLayoutOrder::operator()(const GenericBinding& a, const GenericBinding& b) const
{
    if (a.classID == CLASS_Transform && b.classID == CLASS_Transform)
    {
        if (a.attribute != b.attribute)
            return a.attribute < b.attribute;
        return a.path < b.path;
    }
    // At most one of the two is a transform here, and -1 sorts it ahead of the classes with
    // non-negative IDs.
    const int classA = a.classID == CLASS_Transform ? -1 : int(a.classID);
    const int classB = b.classID == CLASS_Transform ? -1 : int(b.classID);
    if (classA != classB)
        return classA < classB;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script != b.script)
        return a.script < b.script;
    return a.attribute < b.attribute;
}

// A rotation is a quaternion of four curves, while position and scale have three axes. Another
// kind still counts as one curve, so the offsets of the bindings after it stay right. The clip
// check, the constant comparison and the index arrays all step through curves by this count and
// must agree on it.
int GetCurveCountForBindingType(unsigned int kind)
{
    if (kind == kTransformRotation)
        return 4;
    if (kind == kTransformPosition || kind == kTransformScale)
        return 3;
    return 1;
}

// Has to match CollectClipBindings, which marks a binding of any other class as varying even when
// its values are constant.
bool DoesBindingSupportConstantCurveOptimization(const GenericBinding& binding)
{
    return binding.classID == CLASS_Transform;
}

namespace
{
using gaitrix::animation::AnimationSet;

// Takes each list entry's clip into its slot of the set: the clips that take
// part (null for the others) and where each one's constant curves start.
void TakeSetClips(AnimationSet& set, const dynamic_array<PPtr<AnimationClip>>& clips, dynamic_array<AnimationClip*>& used,
                  dynamic_array<uint32_t>& constantStart)
{
    const UInt32 clipCount = static_cast<UInt32>(clips.size());
    for (UInt32 i = 0; i < clipCount; ++i)
    {
        gaitrix::animation::AnimationSetClip& slot = set.m_ClipConstant[i];
        // Set before the clip is looked at, so a slot that ends up without a clip still carries
        // its list position.
        slot.m_ClipIndex = static_cast<SInt32>(i);
        AnimationClip* clip = clips[i].GetInstanceID() != 0 ? dynamic_pptr_cast<AnimationClip*>(clips[i]) : nullptr;
        gaitrix::animation::ClipMuscleConstant* muscle = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
        if (muscle == nullptr || !IsClipUsable(*clip, *muscle, constantStart[i]))
            continue;
        slot.m_Clip = muscle;
        set.m_HasRootCurves = set.m_HasRootCurves || gaitrix::animation::HasMotionCurves(*muscle);
        const dynamic_array<PPtr<Object>>& objects = clip->m_ClipBindingConstant.pptrCurveMapping;
        // This refers to the clip's own array and not to a copy, so the clip has to outlive the
        // set and keep that array in place.
        slot.m_Bindings.m_IntegerRemap = objects.empty() ? nullptr : objects.data();
        slot.m_Bindings.m_IntegerRemapCount = static_cast<UInt32>(objects.size());
        used[i] = clip;
    }
}

// Every distinct binding of the clips, constant while each clip animating it
// holds the same constant values, bit for bit.
void CollectClipBindings(const dynamic_array<AnimationClip*>& used, const dynamic_array<uint32_t>& constantStart, BindingMap& bindings)
{
    for (size_t i = 0; i < used.size(); ++i)
    {
        if (used[i] == nullptr)
            continue;
        const gaitrix::animation::Clip& data = *used[i]->m_MuscleClip->m_Clip;
        const float* constants = data.m_ConstantClip.data.IsNull() ? nullptr : data.m_ConstantClip.data.Get();
        // Bindings store no start of their own: each begins where the one before it ended. A
        // position, a rotation and a float therefore start at 0, 3 and 7, and a skipped step would
        // shift every later binding.
        uint32_t curve = 0;
        for (const GenericBinding& binding : used[i]->m_ClipBindingConstant.genericBindings)
        {
            BoundIndex& entry = bindings[binding];
            const int count = CurveCountOf(binding);
            // Varying is final, as no branch leads back from it. One clip that samples the binding
            // makes it varying for the whole set, even if the other clips hold it constant.
            if (curve < constantStart[i] || !IsTransformBinding(binding))
                entry.constantState = BoundIndex::kVarying;
            else
            {
                // With constants starting at curve 10, a binding at curve 13 reads from the fourth
                // constant value. IsClipUsable has already checked that the bindings end within
                // the clip's curve total.
                const float* values = constants + (curve - constantStart[i]);
                // The first clip to hold the binding constant supplies the reference values, and
                // later clips are compared with them. The comparison is on bytes, so 0.0 in one
                // clip and -0.0 in another make the binding varying.
                if (entry.constantState == BoundIndex::kUnseen)
                {
                    entry.constantState = BoundIndex::kConstant;
                    memcpy(entry.constantValues, values, sizeof(float) * count);
                }
                else if (entry.constantState == BoundIndex::kConstant && memcmp(entry.constantValues, values, sizeof(float) * count) != 0)
                    entry.constantState = BoundIndex::kVarying;
            }
            curve += count;
        }
    }
}

// The lists the record keeps, with the slot count of each transform kind.
struct BindingLists
{
    BindingLists() : floatList(kMemTempAlloc), pptrList(kMemTempAlloc), transformList(kMemTempAlloc), constantList(kMemTempAlloc) {}
    // The length of the value layout. Muscle bindings are in none of the three lists and so are
    // not counted.
    size_t LayoutCount() const { return floatList.size() + pptrList.size() + transformList.size(); }

    dynamic_array<GenericBinding> floatList;
    dynamic_array<GenericBinding> pptrList;
    dynamic_array<TransformBinding> transformList;
    dynamic_array<float> constantList;
    // The length of the leading part of transformList that varies. The entries after it are
    // constant, and their values lie back to back in constantList in the same order.
    size_t nonConstant = 0;
    int32_t positions = 0, rotations = 0, scales = 0;
};

// Orders the bindings (the varying ones, then the constant ones, each in map
// order) and gives each its slot and its place in the lists.
void AssignBindingSlots(BindingMap& bindings, BindingLists& lists)
{
    // Putting the varying bindings first makes the transforms that need sampling a prefix of their
    // list. Slots follow this order too: if rotation A is constant and rotation B varies, B gets
    // slot 0 and A slot 1, even where A sorts first. The pointers stay valid because nothing is
    // added to the map from here on.
    dynamic_array<BindingMap::value_type*> order(kMemTempAlloc);
    order.reserve(bindings.size());
    for (BindingMap::value_type& entry : bindings)
        if (entry.second.constantState == BoundIndex::kVarying)
            order.push_back(&entry);
    for (BindingMap::value_type& entry : bindings)
        if (entry.second.constantState != BoundIndex::kVarying)
            order.push_back(&entry);

    for (BindingMap::value_type* item : order)
    {
        const GenericBinding& binding = item->first;
        BoundIndex& entry = item->second;
        entry.curveCount = CurveCountOf(binding);
        if (IsTransformBinding(binding))
        {
            // A transform binding of another kind drives nothing: it keeps
            // its curve and its place in the list and the layout, no slot.
            if (binding.attribute == kTransformScale)
                entry.valueType = gaitrix::kValueTypeScale, entry.index = lists.scales++;
            else if (binding.attribute == kTransformRotation)
                entry.valueType = gaitrix::kValueTypeQuaternion, entry.index = lists.rotations++;
            else if (binding.attribute == kTransformPosition)
                entry.valueType = gaitrix::kValueTypePosition, entry.index = lists.positions++;
            lists.transformList.push_back(TransformBinding{binding.path, binding.attribute});
            // The varying transforms all come before the constant ones, so the last varying one
            // leaves the prefix length behind: three varying and two constant transforms end with
            // 3.
            if (entry.constantState == BoundIndex::kVarying)
                lists.nonConstant = lists.transformList.size();
            else
                lists.constantList.insert(lists.constantList.end(), entry.constantValues, entry.constantValues + entry.curveCount);
        }
        else if (IsPPtrAnimation(binding))
        {
            // For object references and floats the slot is simply the position in their list, so
            // the index is read before the push.
            entry.valueType = gaitrix::kValueTypeInt;
            entry.index = static_cast<int32_t>(lists.pptrList.size());
            lists.pptrList.push_back(binding);
        }
        else if (!IsMuscleBinding(binding))
        {
            // A muscle binding reaches no branch and gets neither a slot nor a list entry. Its
            // curve count is still set above, which keeps the offsets of later bindings correct.
            entry.valueType = gaitrix::kValueTypeFloat;
            entry.index = static_cast<int32_t>(lists.floatList.size());
            lists.floatList.push_back(binding);
        }
    }
}

// Per clip taking part: its five curve index arrays and the number of its
// curves an animator needs to sample. False when memory ran out.
bool FillClipCurveIndices(AnimationSet& set, const dynamic_array<AnimationClip*>& used, const BindingMap& bindings,
                          const BindingLists& lists, gaitrix::memory::Allocator& allocator)
{
    bool ok = true;
    for (size_t i = 0; i < used.size() && ok; ++i)
    {
        if (used[i] == nullptr)
            continue;
        gaitrix::animation::AnimationSetClip& slot = set.m_ClipConstant[i];
        gaitrix::animation::ClipBindings& indices = slot.m_Bindings;
        // The arrays are as long as the set's slot counts, not the clip's own, so one slot number
        // is valid in the array of every clip that takes part.
        indices.m_PositionIndex = MakeIndexArray(lists.positions, allocator, ok);
        indices.m_QuaternionIndex = MakeIndexArray(lists.rotations, allocator, ok);
        indices.m_ScaleIndex = MakeIndexArray(lists.scales, allocator, ok);
        indices.m_FloatIndex = MakeIndexArray(lists.floatList.size(), allocator, ok);
        indices.m_IntIndex = MakeIndexArray(lists.pptrList.size(), allocator, ok);
        if (!ok)
            break;
        // start is the running curve offset, and needed is the end of the last curve that has to
        // be sampled. With a varying position at 0, a varying float at 3 and a constant rotation
        // at 4, needed ends at 4 and the rotation's four curves can be skipped.
        int32_t start = 0;
        int32_t needed = 0;
        for (const GenericBinding& binding : used[i]->m_ClipBindingConstant.genericBindings)
        {
            // The lookup always succeeds, because CollectClipBindings entered every binding of
            // these same clips.
            const BoundIndex& entry = bindings.find(binding)->second;
            SInt16* target = nullptr;
            switch (entry.valueType)
            {
            case gaitrix::kValueTypeFloat:
                target = indices.m_FloatIndex;
                break;
            case gaitrix::kValueTypeInt:
                target = indices.m_IntIndex;
                break;
            case gaitrix::kValueTypePosition:
                target = indices.m_PositionIndex;
                break;
            case gaitrix::kValueTypeQuaternion:
                target = indices.m_QuaternionIndex;
                break;
            case gaitrix::kValueTypeScale:
                target = indices.m_ScaleIndex;
                break;
            default:
                break;
            }
            // Muscle bindings and transforms of another kind have no target and only move the
            // offset on. The cast cannot overflow: IsClipUsable caps a clip at 32767 curves, so
            // the highest start is 32766.
            if (target != nullptr)
                target[entry.index] = static_cast<SInt16>(start);
            start += entry.curveCount;
            // The state belongs to the whole set. A binding that is constant in this clip but
            // varies in another must still be sampled here, so it raises the count as well.
            if (entry.constantState == BoundIndex::kVarying)
                needed = start;
        }
        // Muscle curves are reached by index and not through a slot, so they can extend the range:
        // index 11 raises the count to at least 12, while -1 gives 0 and changes nothing.
        for (SInt32 index : used[i]->m_MuscleClip->m_IndexArray)
            if (index + 1 > needed)
                needed = index + 1;
        slot.m_TotalUsedOptimizedCurveCount = static_cast<UInt32>(needed);
    }
    return ok;
}

// The value layout: floats, object references, then transforms, each value
// named by its attribute or path. Null when memory ran out.
gaitrix::ValueArrayConstant* BuildValueLayout(const BindingLists& lists, gaitrix::memory::Allocator& allocator)
{
    const size_t layoutCount = lists.LayoutCount();
    dynamic_array<UInt32> types(kMemTempAlloc);
    types.reserve(layoutCount);
    types.insert(types.end(), lists.floatList.size(), UInt32(gaitrix::kValueTypeFloat));
    types.insert(types.end(), lists.pptrList.size(), UInt32(gaitrix::kValueTypeInt));
    // A transform of another kind has an entry of no type (its index 0
    // names no slot), so the layout's tail stays one entry per transform.
    for (const TransformBinding& transform : lists.transformList)
        types.push_back(transform.kind == kTransformScale      ? gaitrix::kValueTypeScale
                        : transform.kind == kTransformRotation ? gaitrix::kValueTypeQuaternion
                        : transform.kind == kTransformPosition ? gaitrix::kValueTypePosition
                                                               : gaitrix::kValueTypeUnset);
    gaitrix::ValueArrayConstant* layout = gaitrix::CreateValueArrayConstant(types.data(), static_cast<UInt32>(layoutCount), allocator);
    if (layout == nullptr)
        return nullptr;
    gaitrix::ValueConstant* values = layout->m_ValueArray.IsNull() ? nullptr : layout->m_ValueArray.Get();
    // The lists are walked in the order in which the types were added above; otherwise an ID would
    // land on a value of another type. With two floats, one reference and three transforms, the
    // IDs go to entries 0 to 1, 2, and 3 to 5.
    size_t at = 0;
    for (const GenericBinding& binding : lists.floatList)
        values[at++].m_ID = binding.attribute;
    for (const GenericBinding& binding : lists.pptrList)
        values[at++].m_ID = binding.attribute;
    // The position, rotation and scale of one path share this ID, and only the type tells them
    // apart.
    for (const TransformBinding& transform : lists.transformList)
        values[at++].m_ID = transform.path;
    return layout;
}

// Per controller layer, the mask of the layout's values the layer animates:
// floats always, other values where the layer's skeleton mask reaches their
// path (every value without a mask). False when memory ran out.
bool BuildLayerMasks(AnimationSet& set, const gaitrix::animation::ControllerConstant& controller, const gaitrix::ValueArrayConstant& layout,
                     size_t layoutCount, gaitrix::memory::Allocator& allocator)
{
    const gaitrix::ValueConstant* values = layout.m_ValueArray.IsNull() ? nullptr : layout.m_ValueArray.Get();
    for (UInt32 layer = 0; layer < controller.m_LayerCount; ++layer)
    {
        gaitrix::ValueArrayMask* mask = gaitrix::CreateValueArrayMask(&layout, allocator);
        // Stored before the null check, so the masks made so far belong to the set, which the
        // caller destroys on failure.
        set.m_DynamicValuesMaskArray[layer] = mask;
        if (mask == nullptr)
            return false;
        const gaitrix::animation::LayerConstant& layerConstant = *controller.m_LayerArray[layer];
        const gaitrix::skeleton::SkeletonMask* skeletonMask =
            layerConstant.m_SkeletonMask.IsNull() ? nullptr : layerConstant.m_SkeletonMask.Get();
        const UInt32 elements = skeletonMask != nullptr ? skeletonMask->m_Count : 0;
        for (size_t v = 0; v < layoutCount; ++v)
        {
            const gaitrix::ValueConstant& value = values[v];
            // A skeleton mask without elements counts as no mask and enables every value.
            bool enabled = elements == 0 || value.m_Type == gaitrix::kValueTypeFloat;
            for (UInt32 e = 0; e < elements && !enabled; ++e)
            {
                const gaitrix::skeleton::SkeletonMaskElement& element = skeletonMask->m_Data[e];
                // An element of weight zero enables nothing. A value whose ID is 0 is enabled by
                // any element of positive weight, whatever its path.
                enabled = element.m_Weight > 0.0f && (value.m_ID == 0 || value.m_ID == element.m_PathHash);
            }
            // Each value type has its own flag array, and m_Index counts within that array, not
            // across the layout. A value of unset type has no array and is passed over.
            bool* flags = nullptr;
            switch (value.m_Type)
            {
            case gaitrix::kValueTypeFloat:
                flags = mask->m_FloatValues.Get();
                break;
            case gaitrix::kValueTypeInt:
                flags = mask->m_IntValues.Get();
                break;
            case gaitrix::kValueTypePosition:
                flags = mask->m_PositionValues.Get();
                break;
            case gaitrix::kValueTypeQuaternion:
                flags = mask->m_QuaternionValues.Get();
                break;
            case gaitrix::kValueTypeScale:
                flags = mask->m_ScaleValues.Get();
                break;
            default:
                break;
            }
            if (flags != nullptr)
                flags[value.m_Index] = enabled;
        }
    }
    return true;
}

// The controller parameters that animated floats drive, and the slot of the
// gravity weight.
void MapControllerParameters(AnimationSet& set, const gaitrix::animation::ControllerConstant& controller,
                             const dynamic_array<GenericBinding>& floatList, const gaitrix::ValueArrayConstant& layout)
{
    const gaitrix::ValueArrayConstant* parameters = controller.m_Values.IsNull() ? nullptr : controller.m_Values.Get();
    for (size_t i = 0; i < floatList.size(); ++i)
    {
        if (floatList[i].classID != CLASS_Animator)
            continue;
        const SInt32 found = gaitrix::FindValueIndex(parameters, floatList[i].attribute);
        // The parameter's index selects the entry, and the float's slot is what it holds: if float
        // slot 5 carries the ID of parameter 2, entry 2 becomes 5. A parameter beyond the array's
        // count is skipped.
        if (found >= 0 && UInt32(found) < set.m_AdditionalCount)
            set.m_AdditionalIndexArray[found] = static_cast<SInt32>(i);
    }
    // Searched among the animated values, not the controller's parameters, so the index is -1 when
    // no clip that takes part animates the gravity weight. What is stored is the index among
    // values of its type, not the position in the layout.
    const SInt32 gravity = gaitrix::FindValueIndex(&layout, gaitrix::CRCKey(gaitrix::eGravityWeight));
    set.m_GravityWeightIndex = gravity >= 0 ? static_cast<SInt32>(layout.m_ValueArray[gravity].m_Index) : -1;
}

// The record over the set, with copies of the lists. Null when memory ran
// out, the set then destroyed with it.
AnimationSetBindings* MakeBindingsRecord(AnimationSet* set, const BindingLists& lists, gaitrix::memory::Allocator& allocator)
{
    // From this call on the set belongs to this function, which either attaches it to the record
    // or destroys it.
    AnimationSetBindings* result = static_cast<AnimationSetBindings*>(allocator.Allocate(sizeof(AnimationSetBindings), 8));
    if (result == nullptr)
    {
        gaitrix::animation::DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    bool ok = true;
    // The memory comes raw from the allocator and no constructor runs, so the record is cleared
    // before its fields are set.
    memset(static_cast<void*>(result), 0, sizeof(AnimationSetBindings));
    result->floatBindings = CopyList(lists.floatList, allocator, ok);
    result->pptrBindings = CopyList(lists.pptrList, allocator, ok);
    result->transformBindings = CopyList(lists.transformList, allocator, ok);
    result->constantValues = CopyList(lists.constantList, allocator, ok);
    result->floatBindingCount = lists.floatList.size();
    result->pptrBindingCount = lists.pptrList.size();
    result->transformBindingCount = lists.transformList.size();
    result->transformBindingsNonConstantSize = lists.nonConstant;
    result->constantValueCount = lists.constantList.size();
    // Attached before ok is tested, so the one destroy call on failure releases the set along with
    // whatever copies were made.
    result->animationSet = set;
    if (!ok)
    {
        DestroyAnimationSetBindings(result, allocator);
        return nullptr;
    }
    return result;
}
} // namespace

// Returns null for a null controller or when memory runs out. Clips that are missing or unusable
// are no failure: with none left, the record still comes back, with its binding lists empty.
AnimationSetBindings* CreateAnimationSetBindings(const gaitrix::animation::ControllerConstant* controller,
                                                 const dynamic_array<PPtr<AnimationClip>>& clips, gaitrix::memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    const UInt32 clipCount = static_cast<UInt32>(clips.size());
    AnimationSet* set = gaitrix::animation::CreateAnimationSet(controller, clipCount, allocator);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerRemapStride = 4;

    // Both arrays run parallel to the clip list. An entry that stays null marks a clip that was
    // left out, and the later steps skip it.
    dynamic_array<AnimationClip*> used(clipCount, nullptr, kMemTempAlloc);
    dynamic_array<uint32_t> constantStart(clipCount, 0u, kMemTempAlloc);
    TakeSetClips(*set, clips, used, constantStart);
    BindingMap bindings;
    CollectClipBindings(used, constantStart, bindings);
    BindingLists lists;
    AssignBindingSlots(bindings, lists);
    bool ok = FillClipCurveIndices(*set, used, bindings, lists, allocator);
    // Skipping the layout after an earlier failure also leaves it null, so the next test covers
    // both cases.
    gaitrix::ValueArrayConstant* layout = ok ? BuildValueLayout(lists, allocator) : nullptr;
    ok = layout != nullptr;
    if (ok)
    {
        // The set already holds a layout, which is freed before the new one takes its place. From
        // then on the set owns the new layout, so if a mask fails, destroying the set is the only
        // clean-up needed.
        gaitrix::DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, allocator);
        set->m_DynamicFullValuesConstant = layout;
        ok = BuildLayerMasks(*set, *controller, *layout, lists.LayoutCount(), allocator);
    }
    if (!ok)
    {
        gaitrix::animation::DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // Runs once the layout is complete, since the gravity weight is looked up by the IDs written
    // into it.
    MapControllerParameters(*set, *controller, lists.floatList, *layout);
    // The set is handed over even if this fails, so it must not be destroyed again here.
    return MakeBindingsRecord(set, lists, allocator);
}

// Accepts null. The record goes last because the pointers to the rest are read from it, and the
// lists that were empty are passed on as null.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, gaitrix::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->pptrBindings);
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->constantValues);
    gaitrix::animation::DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
} // namespace Animation
} // namespace OrvikEngine
