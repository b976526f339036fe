/*
 * Builds the deformation record in a single block, runs blend shapes and skinning over it, and
 * tears it down. DeformSkinnedMeshJob hands the record to DeformSkinnedMesh, which completes the
 * matrix fence, lets ApplyBlendShapes write a shaped copy of the source when there are weights,
 * and has SkinMesh choose the kernel that writes the target. Deallocate comes last, because the
 * references it drops keep the source data alive.
 */
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Deformation/SkinGeneric.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
const size_t kBlockAlignment = 64;
const float kShapeWeightEpsilon = 0.0001f;

size_t HeaderSize()
{
    // Rounds up to the next multiple of 64 so the matrices start on an aligned address: a 200-byte
    // record would give (200 + 63) & ~63 = 256.
    return (sizeof(SkinMeshInfo) + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

void ReleaseReferences(SkinMeshInfo& info)
{
    // The fence is completed first: the work behind it may still be using the block that
    // Deallocate frees next.
    if (info.matricesFence.HasFenceBeenUsed())
        CompleteFenceInternal(info.matricesFence);
    if (info.meshDataRef != nullptr)
    {
        info.meshDataRef->Release(kMemVertexData);
        info.meshDataRef = nullptr;
    }
    if (info.shapeDataRef != nullptr)
    {
        info.shapeDataRef->Release(kMemGeometry);
        info.shapeDataRef = nullptr;
    }
}

// Adds one frame with one weight (clamped to 1) into buffer.
void ApplyBlendShape(const BlendShape& shape, const BlendShapeVertices& vertices, float weight, const SkinMeshInfo& info, uint8_t* buffer)
{
    // Also drops zero and negative weights, which ApplyBlendShapes produces at and beyond the ends
    // of a frame range.
    if (weight <= kShapeWeightEpsilon)
        return;
    weight = std::min(weight, 1.0f);
    const bool normals = info.deformNormals && shape.hasNormals;
    // Tangents are added only along with normals, the same rule SkinMesh uses to pick a kernel.
    const bool tangents = normals && info.deformTangents && shape.hasTangents;
    const BlendShapeVertex* record = vertices.data() + shape.firstVertex;
    const BlendShapeVertex* end = record + shape.vertexCount;
    const size_t stride = static_cast<size_t>(info.sourceStride);
    for (; record != end; ++record)
    {
        // The buffer has the source's layout, hence the source stride. The index is used as it is,
        // so each record must name a vertex below vertexCount.
        uint8_t* vertex = buffer + static_cast<size_t>(record->index) * stride;
        float v[3];
        std::memcpy(v, vertex, 12);
        v[0] += weight * record->vertex.x;
        v[1] += weight * record->vertex.y;
        v[2] += weight * record->vertex.z;
        std::memcpy(vertex, v, 12);
        if (normals)
        {
            uint8_t* n = vertex + info.normalByteOffset;
            std::memcpy(v, n, 12);
            v[0] += weight * record->normal.x;
            v[1] += weight * record->normal.y;
            v[2] += weight * record->normal.z;
            std::memcpy(n, v, 12);
        }
        if (tangents)
        {
            uint8_t* t = vertex + info.tangentByteOffset;
            std::memcpy(v, t, 12);
            v[0] += weight * record->tangent.x;
            v[1] += weight * record->tangent.y;
            v[2] += weight * record->tangent.z;
            std::memcpy(t, v, 12);
        }
    }
}
} // namespace

SkinMeshInfo::SkinMeshInfo()
{
    // Clears the record as raw bytes, fence included, so an all-zero fence has to count as unused.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

SkinMeshInfo* SkinMeshInfo::Allocate(int matrixCount, int shapeWeightCount)
{
    // Counts (2, 0) reserve two matrices, (0, 3) none, and (0, 0) one, which DeformSkinnedMesh
    // reads as the root's scale.
    const size_t matrices = matrixCount > 0 ? static_cast<size_t>(matrixCount) : (shapeWeightCount > 0 ? 0 : 1);
    const size_t weights = shapeWeightCount > 0 ? static_cast<size_t>(shapeWeightCount) : 0;
    const size_t size = HeaderSize() + matrices * sizeof(Matrix4x4f) + weights * sizeof(float);
    void* block = ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, size, kBlockAlignment);
    std::memset(block, 0, size);
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    uint8_t* bytes = static_cast<uint8_t*>(block) + HeaderSize();
    if (matrices != 0)
        info->skinMatrices = reinterpret_cast<Matrix4x4f*>(bytes);
    if (weights != 0)
        info->shapeWeights = reinterpret_cast<float*>(bytes + matrices * sizeof(Matrix4x4f));
    return info;
}

void SkinMeshInfo::Deallocate(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    ReleaseReferences(*info);
    ORVIK_FREE(kMemTempJobAlloc, info);
}

void SkinMesh(SkinMeshInfo& info)
{
    const bool normals = info.deformNormals;
    const bool tangents = info.deformNormals && info.deformTangents;
    switch (info.bonesPerVertex)
    {
    case 1:
        if (tangents)
            SkinGeneric<1, true, true>(info);
        else if (normals)
            SkinGeneric<1, true, false>(info);
        else
            SkinGeneric<1, false, false>(info);
        break;
    case 2:
        if (tangents)
            SkinGeneric<2, true, true>(info);
        else if (normals)
            SkinGeneric<2, true, false>(info);
        else
            SkinGeneric<2, false, false>(info);
        break;
    case 4:
        if (tangents)
            SkinGeneric<4, true, true>(info);
        else if (normals)
            SkinGeneric<4, true, false>(info);
        else
            SkinGeneric<4, false, false>(info);
        break;
    default:
        // Any other count (a quality read from data) writes nothing.
        break;
    }
}

void ApplyBlendShapes(SkinMeshInfo& info, uint8_t* buffer)
{
    // Widened before multiplying, so a large mesh does not overflow 32-bit arithmetic.
    const size_t bytes = static_cast<size_t>(info.vertexCount) * static_cast<size_t>(info.sourceStride);
    // A mesh without vertices has nothing to copy or shape.
    if (bytes == 0 || info.source == nullptr)
        return;
    // The whole vertex is copied first; vertices without a record, and channels that are not
    // shaped, pass through unchanged.
    std::memcpy(buffer, info.source, bytes);
    const BlendShapeData& data = *info.shapeData;
    for (int c = 0; c < info.shapeWeightCount; ++c)
    {
        const float w = info.shapeWeights[c];
        if (w <= kShapeWeightEpsilon)
            continue;
        const BlendShapeChannel& channel = data.channels[c];
        const int f = channel.frameIndex;
        const int n = channel.frameCount;
        if (n < 1)
            continue;
        const float* full = data.fullWeights.data() + f;
        // Below the first frame the shape grows from nothing: weight 25 against a full weight of
        // 50 applies 0.5. A single frame also lands here above its full weight, where 100 / 50 = 2
        // is clamped to 1.
        if (w < full[0] || n == 1)
        {
            ApplyBlendShape(data.shapes[f], data.vertices, w / full[0], info, buffer);
            continue;
        }
        // Finds the pair of frames around w; full weights must ascend. With {20, 60, 100} and w =
        // 80, j stops at 1 and t = (80 - 60) / 40 = 0.5, half of each frame. With w = 120, t is
        // 1.5: the lower frame gets -0.5 and is skipped, the upper is clamped to 1, so the last
        // frame holds.
        int j = 0;
        while (j < n - 2 && w > full[j + 1])
            ++j;
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        ApplyBlendShape(data.shapes[f + j], data.vertices, 1.0f - t, info, buffer);
        ApplyBlendShape(data.shapes[f + j + 1], data.vertices, t, info, buffer);
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.matricesFence.HasFenceBeenUsed())
        CompleteFenceInternal(info.matricesFence);
    if (info.target == nullptr)
        return;
    const size_t bytes = static_cast<size_t>(info.vertexCount) * static_cast<size_t>(info.sourceStride);
    // A mesh without vertices (or without their bytes) leaves the target as
    // it was: there is nothing to copy, blend or skin.
    if (bytes == 0 || info.source == nullptr)
        return;
    if (info.matrixCount == 0 && info.shapeWeightCount == 0)
    {
        // This copies with the source's stride, so the target must share the source's layout on
        // this path.
        std::memcpy(info.target, info.source, bytes);
        if (info.skinMatrices != nullptr)
        {
            // A cloth renderer whose mesh is not skinned: positions take the
            // root's world scale.
            const float* m = info.skinMatrices->m_Data;
            const uint8_t* src = info.source;
            uint8_t* dst = info.target;
            for (int i = 0; i < info.vertexCount; ++i, src += info.sourceStride, dst += info.targetStride)
            {
                float p[3];
                std::memcpy(p, src, 12);
                const float out[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2], m[1] * p[0] + m[5] * p[1] + m[9] * p[2],
                                      m[2] * p[0] + m[6] * p[1] + m[10] * p[2]};
                std::memcpy(dst, out, 12);
            }
        }
        return;
    }
    if (info.shapeWeightCount != 0)
    {
        uint8_t* buffer = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(bytes, 16), 16));
        ApplyBlendShapes(info, buffer);
        if (info.matrixCount != 0)
        {
            // The kernels read info.source, so it points at the shaped copy for this one call and
            // is put back for callers that keep the record.
            const uint8_t* source = info.source;
            info.source = buffer;
            SkinMesh(info);
            info.source = source;
        }
        else
        {
            std::memcpy(info.target, buffer, bytes);
        }
        ORVIK_FREE(kMemTempAlloc, buffer);
        return;
    }
    SkinMesh(info);
}

void DeformSkinnedMeshJob(void* data)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(data);
    // Has to come before the deformation, which returns without writing when target is null.
    if (info->jobOutput != nullptr)
        info->target = static_cast<uint8_t*>(info->jobOutput);
    DeformSkinnedMesh(*info);
    // Frees the record itself, so nothing may use info after this call.
    SkinMeshInfo::Deallocate(info);
}
