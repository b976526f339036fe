/*
 * Builds one mesh out of many placed submeshes in two steps, vertices and then indices, which
 * CombineMeshes runs in that order and which can also be called apart. The vertex step plans
 * channels and widths over the usable instances, clears and sizes the destination, then lets each
 * instance write its block at a running base. The index step shifts each submesh's triangles by
 * the number of vertices counted before it. Both steps have to walk the same list in the same
 * order to agree, so CombineMeshes filters its input once and hands the kept list to both.
 */
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// With 65535 vertices the highest index is 65534, which fits 16 bits. The totals compared with
// this limit are 64-bit, so a huge input cannot wrap round and slip under it.
const uint64_t kMaxCombinedVertices = 65535;

// The scale sits in x and y, the offset in z and w. An exact comparison is enough: a value a hair
// away from (1, 1, 0, 0) just takes the longer path and is applied like any other.
bool IsIdentityScaleOffset(const Vector4f& v)
{
    return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
}

// A mesh without vertices passes, since there is nothing to read from it. One that has vertices
// but no data block would leave the Extract calls without a source.
bool HasVertexData(const Mesh& mesh)
{
    return mesh.GetVertexData().GetDataPtr() != nullptr || mesh.GetVertexCount() == 0;
}

// The one filter behind the vertex total, the plan and the write loop. All three have to skip the
// same instances, or the blocks written would not match the size that was reserved.
bool IsUsable(const CombineInstance& instance)
{
    const Mesh* mesh = instance.mesh;
    if (mesh == nullptr || !HasVertexData(*mesh))
        return false;
    if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        return false;
    // The scratch arrays are sized by the mesh's vertex count but may be filled from the
    // additional mesh, so both counts have to be equal.
    return instance.additionalVertexStreamsMesh == nullptr ||
           instance.additionalVertexStreamsMesh->GetVertexCount() == mesh->GetVertexCount();
}

// The mesh an instance reads the channel from, or null when neither has it.
const Mesh* ChannelSource(const CombineInstance& instance, ShaderChannel channel)
{
    // The choice is made channel by channel. An additional mesh that holds just colours supplies
    // the colours, while positions and the rest still come from the instance's own mesh.
    const uint32_t bit = 1u << channel;
    if (instance.additionalVertexStreamsMesh != nullptr && (instance.additionalVertexStreamsMesh->GetAvailableChannels() & bit))
        return instance.additionalVertexStreamsMesh;
    if (instance.mesh->GetAvailableChannels() & bit)
        return instance.mesh;
    return nullptr;
}

// The union of both meshes' channels: for each bit set here, ChannelSource finds a mesh to read
// from. Expects an instance that passed IsUsable, as the mesh is dereferenced unchecked.
uint32_t InstanceChannels(const CombineInstance& instance)
{
    uint32_t channels = instance.mesh->GetAvailableChannels();
    if (instance.additionalVertexStreamsMesh != nullptr)
        channels |= instance.additionalVertexStreamsMesh->GetAvailableChannels();
    return channels;
}

uint64_t UsableVertexTotal(const CombineInstances& instances)
{
    uint64_t total = 0;
    for (const CombineInstance& instance : instances)
        if (IsUsable(instance))
            total += instance.mesh->GetVertexCount();
    return total;
}

// Copies tightly packed values into one channel of the interleaved buffer, starting at vertex
// first. A channel the buffer lacks gives a null pointer and is skipped. The product is taken in
// size_t so that the byte offset is not limited to 32 bits.
template <class T> void WriteStrided(VertexData& data, ShaderChannel channel, uint32_t first, const T* values, uint32_t count)
{
    uint8_t* out = data.GetChannelDataPtr(channel);
    if (out == nullptr)
        return;
    const uint32_t stride = data.GetChannelStride(channel);
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(out + size_t(first + v) * stride, &values[v], sizeof(T));
}

// A vector of length 1e-5 or less becomes zero instead of being divided by almost nothing, which
// would give huge or non-finite components.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}
} // namespace

namespace
{
// What the combined vertices hold: position and the union of the usable
// instances' channels (with the lightmap sets an instance's scale-offsets
// add), each texture set's width, and whether and how much skin they carry.
struct CombinedVertexPlan
{
    // Position is set from the start, so the combined mesh has that channel even when no instance
    // is usable.
    uint32_t channels = 1u << kShaderChannelVertex;
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    bool skinned = false;
    // Counts the poses of usable instances whether or not they have weights. CombineSkin advances
    // its base by the same numbers, so the two have to stay in step.
    uint32_t bindPoseTotal = 0;
};

// One pass gathers channels, widths and skin totals; a second pass over the four texture sets then
// settles the widths. Nothing is written to a mesh here, so the destination can still be left
// alone after this call.
CombinedVertexPlan PlanCombinedVertices(const CombineInstances& instances)
{
    CombinedVertexPlan plan;
    int dimensions[4] = {0, 0, 0, 0};
    for (const CombineInstance& instance : instances)
    {
        if (!IsUsable(instance))
            continue;
        uint32_t own = InstanceChannels(instance);
        for (int set = 0; set < 4; ++set)
        {
            const Mesh* source = ChannelSource(instance, ShaderChannel(kShaderChannelTexCoord0 + set));
            // The widest source wins, so no instance loses a component. Narrower ones are padded
            // with zeros when CombineTexCoords writes them.
            if (source != nullptr)
                dimensions[set] =
                    std::max<int>(dimensions[set], source->GetVertexData().GetChannel(kShaderChannelTexCoord0 + set).dimension);
        }
        const uint32_t uv0 = 1u << kShaderChannelTexCoord0;
        const int uv0Dimension = dimensions[0];
        const Mesh* uv0Source = ChannelSource(instance, kShaderChannelTexCoord0);
        const int ownUv0 = uv0Source != nullptr ? uv0Source->GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension : uv0Dimension;
        // An instance with just set 0 but its own lightmap scale-offset needs a separate set 1 to
        // hold the moved coordinates, because set 0 must stay as it is. With a scale-offset of
        // (0.5, 0.5, 0.25, 0) the bit for set 1 is added here, and CombineTexCoords later fills
        // that set from set 0.
        if ((own & uv0) && !(own & (1u << kShaderChannelTexCoord1)) && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
        {
            own |= 1u << kShaderChannelTexCoord1;
            dimensions[1] = std::max(dimensions[1], ownUv0);
        }
        // The same for set 2 and the realtime lightmap. This test looks at the instance's own
        // channels, so a set 2 that another instance brings does not count.
        if ((own & uv0) && !(own & (1u << kShaderChannelTexCoord2)) && !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
        {
            own |= 1u << kShaderChannelTexCoord2;
            dimensions[2] = std::max(dimensions[2], ownUv0);
        }
        plan.channels |= own;
        const SharedMeshData& shared = instance.mesh->GetSharedMeshData();
        // Weights without bind poses, or poses without weights, do not make the result skinned.
        // One instance with both is enough to give the whole combined mesh skin arrays.
        if (!shared.m_Skinning.m_Skin.empty() && !shared.m_Skinning.m_BindPose.empty())
            plan.skinned = true;
        plan.bindPoseTotal += uint32_t(shared.m_Skinning.m_BindPose.size());
    }
    // A set that an instance lacks is filled from a lower one, so no set may be narrower than the
    // set before it. Widths of 3, 0, 2, 0 become 3, 3, 3, 3, and with no texture sets at all they
    // become 2, 2, 2, 2. The widths are set even for absent channels; the channel mask decides
    // which ones exist.
    for (int set = 0; set < 4; ++set)
    {
        dimensions[set] = std::max(dimensions[set], 2);
        if (set > 0)
            dimensions[set] = std::max(dimensions[set], dimensions[set - 1]);
        plan.layout.channels[kShaderChannelTexCoord0 + set].dimension = uint8_t(std::min(dimensions[set], 4));
    }
    return plan;
}

// An instance's positions, moved by its matrix when asked.
void CombinePositions(const CombineInstance& instance, VertexData& data, uint32_t base, bool useMatrices, dynamic_array<Vector3f>& v3)
{
    // The caller has already sized v3 to the instance's vertex count, so its size is the count.
    const uint32_t count = uint32_t(v3.size());
    const Matrix4x4f& m = instance.transform;
    if (const Mesh* source = ChannelSource(instance, kShaderChannelVertex))
        source->ExtractVertexArray(v3.data());
    else
        std::fill(v3.begin(), v3.end(), Vector3f::zero);
    // Transforms in place, the scratch array being both input and output.
    if (useMatrices && count > 0)
        TransformPoints3x4(m, v3.data(), v3.data(), count);
    WriteStrided(data, kShaderChannelVertex, base, v3.data(), count);
}

// An instance's normals, turned by its matrix when asked ((0, 1, 0) where it
// has none).
void CombineNormals(const CombineInstance& instance, VertexData& data, uint32_t base, bool useMatrices, dynamic_array<Vector3f>& v3)
{
    const Matrix4x4f& m = instance.transform;
    // The tolerance lets a scale that differs from 1 by rounding alone count as no scale, so the
    // cheaper branch below is taken.
    const TransformType type = ComputeTransformType(m, 1e-5f);
    const Matrix3x3f linear(m);
    const uint32_t count = uint32_t(v3.size());
    if (const Mesh* source = ChannelSource(instance, kShaderChannelNormal))
    {
        source->ExtractNormalArray(v3.data());
        if (useMatrices)
        {
            // Under a non-uniform scale the plain matrix would tilt normals off their surface; the
            // inverse transpose keeps them perpendicular. It does not keep their length, hence the
            // normalising.
            if (type & kTransformNonUniformScale)
            {
                Matrix3x3f inverseTranspose = linear;
                inverseTranspose.InvertTranspose();
                for (Vector3f& n : v3)
                    n = NormalizeOrZero(inverseTranspose.MultiplyVector3(n));
            }
            else
            {
                // A rotation with uniform scale keeps directions, so dividing by the scale
                // restores the length without a square root. With scale 2, (0, 1, 0) becomes (0,
                // 2, 0) and then (0, 1, 0) again.
                const float scale = (type & kTransformUniformScale) ? ComputeUniformScale(m) : 1.0f;
                for (Vector3f& n : v3)
                    n = linear.MultiplyVector3(n) / scale;
            }
        }
    }
    else
        std::fill(v3.begin(), v3.end(), Vector3f(0, 1, 0));
    WriteStrided(data, kShaderChannelNormal, base, v3.data(), count);
}

// An instance's tangents, turned by its matrix when asked ((1, 0, 0, 1) where
// it has none).
void CombineTangents(const CombineInstance& instance, VertexData& data, uint32_t base, bool useMatrices, dynamic_array<Vector4f>& v4)
{
    const Matrix4x4f& m = instance.transform;
    const TransformType type = ComputeTransformType(m, 1e-5f);
    const Matrix3x3f linear(m);
    const uint32_t count = uint32_t(v4.size());
    if (const Mesh* source = ChannelSource(instance, kShaderChannelTangent))
    {
        source->ExtractTangentArray(v4.data());
        if (useMatrices)
        {
            // Tangents lie in the surface and so follow the plain matrix, even under a non-uniform
            // scale. In that case no single divisor fits: scale stays 1 and the result is
            // normalised instead.
            const bool nonUniform = (type & kTransformNonUniformScale) != 0;
            const float scale = (!nonUniform && (type & kTransformUniformScale)) ? ComputeUniformScale(m) : 1.0f;
            for (Vector4f& t : v4)
            {
                Vector3f xyz = linear.MultiplyVector3(Vector3f(t.x, t.y, t.z)) / scale;
                if (nonUniform)
                    xyz = NormalizeOrZero(xyz);
                // The w component is carried over untouched, since it is a handedness sign and not
                // part of the direction.
                t = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            }
        }
    }
    else
        std::fill(v4.begin(), v4.end(), Vector4f(1, 0, 0, 1));
    WriteStrided(data, kShaderChannelTangent, base, v4.data(), count);
}

// An instance's texture sets, each falling back to the highest lower set it
// has, the lightmap sets moved by their scale-offsets.
void CombineTexCoords(const CombineInstance& instance, VertexData& data, uint32_t base, uint32_t count, uint32_t finalChannels,
                      dynamic_array<float>& floats)
{
    for (int set = 0; set < 4; ++set)
    {
        const ShaderChannel channel = ShaderChannel(kShaderChannelTexCoord0 + set);
        if (!(finalChannels & (1u << channel)))
            continue;
        const int d = data.GetChannel(channel).dimension;
        // The array is reused between sets and instances, and a resize initialises just the
        // elements it adds. The fill that follows clears what an earlier set left behind.
        floats.resize_initialized(size_t(count) * d, 0.0f);
        std::fill(floats.begin(), floats.end(), 0.0f);
        // Walks down from the set itself to set 0 and stops at the first one the instance has.
        // With sets 0 and 1 present, set 3 is filled from set 1. If none is found the zeros
        // remain.
        for (int from = set; from >= 0; --from)
        {
            const Mesh* source = ChannelSource(instance, ShaderChannel(kShaderChannelTexCoord0 + from));
            if (source == nullptr)
                continue;
            // Copies as many components as both sides hold. A source of width 2 going into a set
            // of width 4 fills the first two, and the other two stay zero.
            const int n = std::min<int>(d, source->GetVertexData().GetChannel(kShaderChannelTexCoord0 + from).dimension);
            dynamic_array<float> tight(size_t(count) * n, kMemTempAlloc);
            if (count > 0)
                source->ExtractUvArray(from, tight.data(), n);
            for (uint32_t v = 0; v < count; ++v)
                for (int c = 0; c < n; ++c)
                    floats[size_t(v) * d + c] = tight[size_t(v) * n + c];
            break;
        }
        if (d == 2 && count > 0 && (set == 1 || set == 2))
        {
            const Vector4f& so = set == 1 ? instance.lightmapScaleOffset : instance.realtimeLightmapScaleOffset;
            if (!IsIdentityScaleOffset(so))
                for (uint32_t v = 0; v < count; ++v)
                {
                    // Scale first, then offset: with (0.5, 0.5, 0.25, 0) the coordinate (0.8, 0.4)
                    // becomes (0.65, 0.2).
                    floats[size_t(v) * 2] = floats[size_t(v) * 2] * so.x + so.z;
                    floats[size_t(v) * 2 + 1] = floats[size_t(v) * 2 + 1] * so.y + so.w;
                }
        }
        uint8_t* outUv = data.GetChannelDataPtr(channel);
        if (outUv != nullptr)
        {
            const uint32_t stride = data.GetChannelStride(channel);
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(outUv + size_t(base + v) * stride, &floats[size_t(v) * d], sizeof(float) * d);
        }
    }
}

// An instance's colours (white where it has none).
void CombineColors(const CombineInstance& instance, VertexData& data, uint32_t base, uint32_t count, dynamic_array<ColorRGBA32>& colors)
{
    // Uninitialised is enough here, as both branches below fill the whole array.
    colors.resize_uninitialized(count);
    if (const Mesh* source = ChannelSource(instance, kShaderChannelColor))
        source->ExtractColorArray(colors.data());
    else
        std::fill(colors.begin(), colors.end(), ColorRGBA32(255, 255, 255, 255));
    WriteStrided(data, kShaderChannelColor, base, colors.data(), count);
}

// An instance's skin: its weights with bone indices past the bind poses
// before it, its bind poses and bone name hashes; the first skinned mesh
// gives the root bone.
void CombineSkin(const Mesh& mesh, Mesh& destination, SharedMeshData& out, uint32_t base, uint32_t& bindPoseBase, bool& rootTaken)
{
    const uint32_t count = mesh.GetVertexCount();
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    const uint32_t poses = uint32_t(shared.m_Skinning.m_BindPose.size());
    // When the number of weights does not match the vertex count, the instance's vertices keep the
    // zero influences the destination was filled with.
    if (shared.m_Skinning.m_Skin.size() == count)
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            BoneInfluence w = shared.m_Skinning.m_Skin[v];
            // Bone indices count from the instance's own first pose. If 20 poses came before,
            // index 3 becomes 23, where this instance's fourth pose is copied to below.
            for (int k = 0; k < 4; ++k)
                w.boneIndex[k] += int32_t(bindPoseBase);
            out.m_Skinning.m_Skin[base + v] = w;
        }
    }
    std::copy(shared.m_Skinning.m_BindPose.begin(), shared.m_Skinning.m_BindPose.end(), out.m_Skinning.m_BindPose.begin() + bindPoseBase);
    const dynamic_array<uint32_t>& hashes = mesh.GetBoneNameHashes();
    // Hashes are copied just when there is one for each pose; otherwise their places keep the
    // initial zeros.
    if (hashes.size() == poses)
        std::copy(hashes.begin(), hashes.end(), destination.GetWritableBoneNameHashes().begin() + bindPoseBase);
    // Advances even when the weights or hashes were skipped, because the poses were copied and the
    // next instance has to start after them.
    bindPoseBase += poses;
    if (!rootTaken)
    {
        destination.SetRootBoneNameHash(mesh.GetRootBoneNameHash());
        rootTaken = true;
    }
}
} // namespace

// Returns false in two cases, the destination among the sources or too many vertices, and both are
// settled before Clear. The order below matters: plan, clear, size, then write.
bool CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const char* name, Mesh& destination, bool useMatrices)
{
    // The destination is cleared first: a source that is the destination
    // would be read after it was emptied.
    for (const CombineInstance& instance : instances)
    {
        if (instance.mesh == &destination || instance.additionalVertexStreamsMesh == &destination)
        {
            ErrorString(Format("Cannot combine into a mesh that is also in the CombineInstances input: %s", destination.GetName()));
            return false;
        }
    }
    const uint64_t total64 = UsableVertexTotal(instances);
    if (total64 > kMaxCombinedVertices)
    {
        ErrorString(Format("Cannot combine into mesh %s: the combined mesh would have %llu vertices, more than 65535.",
                           destination.GetName(), static_cast<unsigned long long>(total64)));
        return false;
    }
    const uint32_t total = uint32_t(total64);

    const CombinedVertexPlan plan = PlanCombinedVertices(instances);
    const bool skinned = plan.skinned;
    destination.Clear(true);
    destination.ResizeVertices(total, plan.channels, plan.channels, plan.layout);
    destination.SetName(name);
    destination.SetColorsInDeviceOrder(false);
    SharedMeshData& out = destination.GetWritableSharedMeshData();
    // The skin arrays are filled with zero influences, identity poses and zero hashes first, so
    // that an instance that supplies none of these still has defined values in its range.
    if (skinned)
    {
        BoneInfluence none;
        std::memset(&none, 0, sizeof(none));
        out.m_Skinning.m_Skin.resize_initialized(total, none);
        out.m_Skinning.m_BindPose.resize_initialized(plan.bindPoseTotal, Matrix4x4f::identity);
        destination.GetWritableBoneNameHashes().resize_initialized(plan.bindPoseTotal, 0u);
    }
    // Fetched after the resize, so that it describes the buffer as it is now laid out. The mask
    // read next is the one the write calls go by.
    VertexData& data = out.m_VertexData;
    const uint32_t finalChannels = data.GetChannelMask();

    dynamic_array<Vector3f> v3(kMemTempAlloc);
    dynamic_array<Vector4f> v4(kMemTempAlloc);
    dynamic_array<float> floats(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    // Index of the first vertex of the current instance's block. It grows by the same vertex
    // counts that made up the total, so the last block ends exactly at the buffer's end.
    uint32_t base = 0;
    uint32_t bindPoseBase = 0;
    bool rootTaken = false;
    for (const CombineInstance& instance : instances)
    {
        if (!IsUsable(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const uint32_t count = mesh.GetVertexCount();
        v3.resize_uninitialized(count);
        v4.resize_uninitialized(count);

        // Positions and normals share the scratch array v3. Positions have to be written out
        // before CombineNormals overwrites it.
        CombinePositions(instance, data, base, useMatrices, v3);
        if (finalChannels & (1u << kShaderChannelNormal))
            CombineNormals(instance, data, base, useMatrices, v3);
        if (finalChannels & (1u << kShaderChannelTangent))
            CombineTangents(instance, data, base, useMatrices, v4);
        CombineTexCoords(instance, data, base, count, finalChannels, floats);
        if (finalChannels & (1u << kShaderChannelColor))
            CombineColors(instance, data, base, count, colors);
        if (skinned)
            CombineSkin(mesh, destination, out, base, bindPoseBase, rootTaken);
        base += count;
    }
    // The colours were written in plain RGBA order with the device-order flag cleared above. The
    // swizzle has to wait until the last instance is in, since it works on the whole mesh.
    if (finalChannels & (1u << kShaderChannelColor))
        destination.SwizzleVertexColorsIfNeeded(true);
    destination.SetChannelsDirty(finalChannels, false);
    return true;
}

// The caller has to make sure that instance.mesh is not null. vertexBase is read and then
// advanced, so successive calls over a list give each instance its own starting vertex.
uint32_t ExtractMeshIndices(dynamic_array<uint32_t>& scratch, const CombineInstance& instance, bool useVertexOffsets, uint32_t& vertexBase,
                            dynamic_array<uint32_t>& dest)
{
    const Mesh& mesh = *instance.mesh;
    // Leaves vertexBase alone: IsUsable turns down such an instance as well, so the vertex step
    // reserved no block for it.
    if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh.GetSubMeshCount())
        return 0;
    const uint32_t offset = useVertexOffsets ? uint32_t(instance.vertexOffset) : vertexBase;
    // Advances by the whole mesh, not by the vertices the submesh uses, because the vertex step
    // copies whole meshes. Two instances of a 100-vertex mesh get offsets 0 and 100.
    vertexBase += mesh.GetVertexCount();
    mesh.GetTriangles(scratch, uint32_t(instance.subMeshIndex));
    const Matrix3x3f linear(instance.transform);
    const float determinant = linear.GetDeterminant();
    const size_t at = dest.size();
    const size_t n = scratch.size();
    dest.resize_uninitialized(at + n);
    // A negative determinant means the matrix mirrors, which would turn the faces inside out.
    // Reading the list backwards flips the winding: 0, 1, 2, 3, 4, 5 becomes 5, 4, 3, 2, 1, 0. The
    // triangles also come out in reverse order.
    if (determinant >= 0.0f)
        for (size_t i = 0; i < n; ++i)
            dest[at + i] = scratch[i] + offset;
    else
        for (size_t i = 0; i < n; ++i)
            dest[at + i] = scratch[n - 1 - i] + offset;
    return uint32_t(n);
}

// Expects the destination to hold the combined vertices already, since SetIndicesComplex refuses
// indices at or above its current vertex count.
void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useVertexOffsets)
{
    dynamic_array<uint32_t> scratch(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    uint32_t vertexBase = 0;
    // The indices are collected as 32-bit values and handed over as such, so
    // a value past 16 bits is refused by the index check instead of wrapping.
    if (mergeSubMeshes)
    {
        destination.SetSubMeshCount(1, true);
        for (const CombineInstance& instance : instances)
            if (instance.mesh != nullptr)
                ExtractMeshIndices(scratch, instance, useVertexOffsets, vertexBase, indices);
        // Flags of 0 mean 32-bit input, recalculated submesh bounds and no change mark on the
        // collision data.
        destination.SetIndicesComplex(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0);
        return;
    }
    destination.SetSubMeshCount(uint32_t(instances.size()), true);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        // The submesh number is the instance's position in the list, so a null mesh leaves an
        // empty submesh and does not shift the ones after it.
        if (instances[i].mesh == nullptr)
            continue;
        indices.clear();
        ExtractMeshIndices(scratch, instances[i], useVertexOffsets, vertexBase, indices);
        destination.SetIndicesComplex(indices.data(), uint32_t(indices.size()), uint32_t(i), kPrimitiveTriangles, 0);
    }
}

// Checks and filters the input with messages, then runs both steps on what is left. Without
// merging, submesh numbers follow the kept list: if the second of three instances is dropped, the
// third becomes submesh 1.
void CombineMeshes(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useMatrices)
{
    if (!destination.CanAccessFromScript())
    {
        ErrorString(Format("Cannot combine into mesh that does not allow access: %s", destination.GetName()));
        return;
    }
    CombineInstances kept(kMemTempAlloc);
    uint64_t total = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i));
            continue;
        }
        // Refuses the whole call instead of skipping the instance, because the destination is
        // emptied before the sources are read.
        if (mesh == &destination)
        {
            ErrorString(Format("Cannot combine into a mesh that is also in the CombineInstances input: %s", destination.GetName()));
            return;
        }
        if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        {
            WarningString(Format("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()));
            continue;
        }
        if (!mesh->CanAccessFromScript())
        {
            WarningString(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()));
            continue;
        }
        // Skipped without a warning, as an empty mesh adds nothing to the result.
        if (mesh->GetVertexCount() == 0)
            continue;
        // After the checks above, this catches missing vertex data and an additional mesh with a
        // different vertex count.
        if (!IsUsable(instance))
        {
            WarningString(Format("Cannot combine mesh: %s", mesh->GetName()));
            continue;
        }
        kept.push_back(instance);
        total += mesh->GetVertexCount();
    }
    // Indices are 16-bit: refuse before anything changes.
    if (total > kMaxCombinedVertices)
    {
        ErrorString(Format("Cannot combine into mesh %s: the combined mesh would have %llu vertices, more than 65535.",
                           destination.GetName(), static_cast<unsigned long long>(total)));
        return;
    }
    // Taken as a separate string so that the name outlives the clearing and renaming of the
    // destination.
    const std::string name = destination.GetName();
    if (!CombineMeshVerticesForStaticBatching(kept, name.c_str(), destination, useMatrices))
        return;
    CombineMeshIndicesForStaticBatching(kept, destination, mergeSubMeshes, false);
    destination.RecalculateBounds();
    destination.UpdateVertexFormat();
}
