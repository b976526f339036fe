/*
 * Links animation curves on blend-shape weights to channels of a skinned mesh renderer.
 * GenerateBinding turns a curve's attribute into a name hash, and BindValue looks that hash up in
 * the target's mesh and packs the channel index into the bound curve, where the float getter and
 * setter read it back for each sample. Two further methods translate between serialized property
 * paths and curve attributes. One shared instance is registered with the animation module on
 * initialisation and deleted on cleanup.
 */
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IAnimation.h"

const char* const kBlendShapePrefix = "blendShape.";
// An index and a closing bracket complete the path, as in m_BlendShapeWeights.Array.data[3].
const char* const kBlendShapeSerializedPropertyPath = "m_BlendShapeWeights.Array.data[";

namespace
{
// Null while no binding is registered; initialisation and cleanup both test it, so repeating
// either does nothing.
BlendshapePropertyBinding* s_BlendShapeBinding = nullptr;

// The channel index a bound curve keeps in the first 32 bits of its slot.
uint32_t BoundChannelIndex(const OrvikEngine::Animation::BoundCurve& bound)
{
    uint32_t index;
    // The pointer field holds a number here, not an address. Copying its bytes mirrors the write
    // in BindValue and avoids reading a pointer through an integer type.
    std::memcpy(&index, &bound.targetPtr, sizeof(index));
    return index;
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const
{
    // The cast is unchecked: the binding is registered for skinned mesh renderers, so the target
    // has to be one.
    const SkinnedMeshRenderer* renderer = static_cast<const SkinnedMeshRenderer*>(bound.targetObject);
    return renderer->GetBlendShapeWeight(BoundChannelIndex(bound));
}

void BlendshapePropertyBinding::SetFloatValue(const OrvikEngine::Animation::BoundCurve& bound, float value) const
{
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(bound.targetObject);
    renderer->SetBlendShapeWeight(BoundChannelIndex(bound), value);
}

bool BlendshapePropertyBinding::GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve,
                                                OrvikEngine::Animation::GenericBinding& binding) const
{
    const size_t prefixLength = std::strlen(kBlendShapePrefix);
    // Object reference curves are refused, since a weight is a float. For "blendShape.Smile" the
    // hash covers just "Smile".
    if (isPPtrCurve || attribute.compare(0, prefixLength, kBlendShapePrefix) != 0)
        return false;
    binding.attribute = ComputeBlendShapeNameHash(attribute.c_str() + prefixLength);
    return true;
}

int BlendshapePropertyBinding::BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                                         OrvikEngine::Animation::BoundCurve& bound) const
{
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return kAnimationBindingNotBound;
    // The index belongs to the mesh the renderer has at bind time; a curve must be bound again for
    // a mesh with another channel order.
    const int index = GetChannelIndex(mesh->GetBlendShapeData(), binding.attribute);
    if (index < 0)
        return kAnimationBindingNotBound;
    const uint32_t slot = static_cast<uint32_t>(index);
    // On 64-bit platforms the copy fills four of the pointer's eight bytes, so the rest are
    // cleared first.
    bound.targetPtr = nullptr;
    std::memcpy(&bound.targetPtr, &slot, sizeof(slot));
    return kAnimationBindingFloat;
}

OrvikStr BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const
{
    const size_t prefixLength = std::strlen(kBlendShapeSerializedPropertyPath);
    if (path == nullptr || std::strncmp(path, kBlendShapeSerializedPropertyPath, prefixLength) != 0)
        return OrvikStr();
    // The decimal index after the prefix; digits that pass 32 bits name no channel.
    uint64_t index = 0;
    const char* digit = path + prefixLength;
    // At least one digit is required, so "data[]" gives an empty attribute.
    if (*digit < '0' || *digit > '9')
        return OrvikStr();
    for (; *digit >= '0' && *digit <= '9'; ++digit)
    {
        index = index * 10 + static_cast<uint64_t>(*digit - '0');
        // Testing after each digit keeps the value small enough that the next multiplication by
        // ten cannot overflow 64 bits.
        if (index > 0xFFFFFFFFull)
            return OrvikStr();
    }
    // The class is tested before the cast below, which checks nothing itself.
    if (!target.IsDerivedFrom(CLASS_SkinnedMeshRenderer))
        return OrvikStr();
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    // With four channels, index 3 is accepted and index 4 gives an empty attribute.
    if (mesh == nullptr || index >= static_cast<uint64_t>(mesh->GetBlendShapeChannelCount()))
        return OrvikStr();
    OrvikStr attribute(kBlendShapePrefix);
    attribute += GetChannelName(mesh->GetBlendShapeData(), static_cast<int>(index));
    return attribute;
}

OrvikStr BlendshapePropertyBinding::CurveAttributeToSerializedPath(const OrvikEngine::Animation::BoundCurve& bound) const
{
    char number[16];
    // A 32-bit number has at most ten digits, so it fits with its terminator.
    std::snprintf(number, sizeof(number), "%u", BoundChannelIndex(bound));
    OrvikStr path(kBlendShapeSerializedPropertyPath);
    path += number;
    path += "]";
    return path;
}

void InitializeBlendShapeAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_BlendShapeBinding != nullptr)
        return;
    s_BlendShapeBinding = ORVIK_NEW(BlendshapePropertyBinding, kMemAnimation)();
    animation->RegisterIAnimationBinding(CLASS_SkinnedMeshRenderer, kBlendShapeWeightAnimationBindingType, s_BlendShapeBinding);
}

void CleanupBlendShapeAnimationBindingInterface()
{
    if (s_BlendShapeBinding == nullptr)
        return;
    ORVIK_DELETE(s_BlendShapeBinding, kMemAnimation);
    // Resetting the pointer lets a later initialisation create and register a new binding.
    s_BlendShapeBinding = nullptr;
}
