#include "Runtime/Graphics/Mesh/BlendShapeData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Utilities/CRC.h"

const char* const kBlendShapePrefix = "blendShape.";
const char* const kBlendShapeSerializedPropertyPath = "m_BlendShapeWeights.Array.data[";

namespace
{
BlendshapePropertyBinding* s_BlendShapeBinding = nullptr;

const float kBlendShapeOffsetEpsilon = 1e-5f;

// The channel index a bound curve keeps in the first 32 bits of its slot.
uint32_t BoundChannelIndex(const OrvikEngine::Animation::BoundCurve& bound)
{
    uint32_t index;
    std::memcpy(&index, &bound.targetPtr, sizeof(index));
    return index;
}
} // namespace

// ---------------------------------------------------------------------------
// Data

BlendShapeData::BlendShapeData() : vertices(kMemGeometry), shapes(kMemGeometry), channels(kMemGeometry), fullWeights(kMemGeometry) {}

BlendShapeData::BlendShapeData(const BlendShapeData& other) : BlendShapeData()
{
    *this = other;
}

BlendShapeData& BlendShapeData::operator=(const BlendShapeData& other)
{
    if (this == &other)
        return *this;
    vertices = other.vertices;
    shapes = other.shapes;
    channels = other.channels;
    fullWeights = other.fullWeights;
    return *this;
}

void BlendShape::UpdateFlags(const BlendShapeVertices& vertices)
{
    hasNormals = false;
    hasTangents = false;
    // Only the frame's own entries, as far as the array holds them.
    const uint64_t end = std::min<uint64_t>(uint64_t(firstVertex) + vertexCount, vertices.size());
    for (uint64_t i = firstVertex; i < end; ++i)
    {
        hasNormals = hasNormals || Magnitude(vertices[i].normal) > kBlendShapeOffsetEpsilon;
        hasTangents = hasTangents || Magnitude(vertices[i].tangent) > kBlendShapeOffsetEpsilon;
    }
}

uint32_t SetBlendShapeVertices(const dynamic_array<Vector3f>& deltaVertices, const dynamic_array<Vector3f>& deltaNormals,
                               const dynamic_array<Vector3f>& deltaTangents, BlendShapeVertices& vertices, BlendShape& shape)
{
    shape.firstVertex = static_cast<uint32_t>(vertices.size());
    vertices.reserve(vertices.size() + deltaVertices.size());
    shape.hasNormals = false;
    shape.hasTangents = false;
    // Normals and tangents are either absent or one per vertex.
    const bool withNormals = deltaNormals.size() >= deltaVertices.size() && !deltaNormals.empty();
    const bool withTangents = deltaTangents.size() >= deltaVertices.size() && !deltaTangents.empty();
    uint32_t appended = 0;
    for (size_t i = 0; i < deltaVertices.size(); ++i)
    {
        const bool normal = withNormals && Magnitude(deltaNormals[i]) > kBlendShapeOffsetEpsilon;
        const bool tangent = withTangents && Magnitude(deltaTangents[i]) > kBlendShapeOffsetEpsilon;
        shape.hasNormals = shape.hasNormals || normal;
        shape.hasTangents = shape.hasTangents || tangent;
        if (!normal && !tangent && Magnitude(deltaVertices[i]) <= kBlendShapeOffsetEpsilon)
            continue;
        BlendShapeVertex entry;
        entry.vertex = deltaVertices[i];
        entry.normal = withNormals ? deltaNormals[i] : Vector3f::zero;
        entry.tangent = withTangents ? deltaTangents[i] : Vector3f::zero;
        entry.index = static_cast<uint32_t>(i);
        vertices.push_back(entry);
        ++appended;
    }
    shape.vertexCount = appended;
    return appended;
}

uint32_t ComputeBlendShapeNameHash(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name)));
}

void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel)
{
    channel.name.assign(name, kMemGeometry);
    channel.nameHash = ComputeBlendShapeNameHash(name);
    channel.frameIndex = frameIndex;
    channel.frameCount = frameCount;
}

const char* GetChannelName(const BlendShapeData& data, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= data.channels.size())
        return "";
    return data.channels[index].name.c_str();
}

int GetChannelIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (std::strcmp(data.channels[i].name.c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

void ClearBlendShapes(BlendShapeData& data)
{
    data.vertices.clear_dealloc();
    data.shapes.clear_dealloc();
    data.channels.clear_dealloc();
    data.fullWeights.clear_dealloc();
}

// ---------------------------------------------------------------------------
// Animation binding

float BlendshapePropertyBinding::GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const
{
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
    const int index = GetChannelIndex(mesh->GetBlendShapeData(), binding.attribute);
    if (index < 0)
        return kAnimationBindingNotBound;
    const uint32_t slot = static_cast<uint32_t>(index);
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
    if (*digit < '0' || *digit > '9')
        return OrvikStr();
    for (; *digit >= '0' && *digit <= '9'; ++digit)
    {
        index = index * 10 + static_cast<uint64_t>(*digit - '0');
        if (index > 0xFFFFFFFFull)
            return OrvikStr();
    }
    if (!target.IsDerivedFrom(CLASS_SkinnedMeshRenderer))
        return OrvikStr();
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr || index >= static_cast<uint64_t>(mesh->GetBlendShapeChannelCount()))
        return OrvikStr();
    OrvikStr attribute(kBlendShapePrefix);
    attribute += GetChannelName(mesh->GetBlendShapeData(), static_cast<int>(index));
    return attribute;
}

OrvikStr BlendshapePropertyBinding::CurveAttributeToSerializedPath(const OrvikEngine::Animation::BoundCurve& bound) const
{
    char number[16];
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
    s_BlendShapeBinding = nullptr;
}
