// One deformation of one mesh: where the source vertices are, where the
// deformed vertices go, the bone influences and skin matrices, and the
// blend-shape weights. The record, its matrices and its weights share one
// 64-byte aligned block from the temporary job allocator. The code here
// touches no engine object: it reads the mesh's shared data and blend shapes
// through plain pointers, kept alive by the record's references, and writes
// bytes.
#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

struct BlendShapeData;
class SharedBlendShapeData;
class SharedMeshData;
class VertexBuffer;

struct SkinMeshInfo
{
    // Filled in by the device just before a geometry job runs (the mapped
    // buffer); when set it replaces target. Must stay the first field: the
    // device writes it through GeometryJobData.
    void* jobOutput;
    int32_t bonesPerVertex;
    const void* influences;
    int32_t matrixCount;
    const uint8_t* source;
    uint8_t* target;
    int32_t sourceStride;
    int32_t targetStride;
    int32_t normalByteOffset;
    int32_t tangentByteOffset;
    bool deformNormals;
    bool deformTangents;
    int32_t vertexCount;
    Matrix4x4f* skinMatrices;
    float* shapeWeights;
    int32_t shapeWeightCount;
    const BlendShapeData* shapeData;
    JobFence matricesFence;
    bool onGpu;
    VertexBuffer* gpuSource;
    SharedMeshData* meshDataRef;
    // The blend shapes that shapeData points into: a job may run after the
    // mesh has changed them or died.
    SharedBlendShapeData* shapeDataRef;

    SkinMeshInfo();

    // Zero-filled; skinMatrices points at the matrices (one is reserved when
    // both counts are 0), shapeWeights at the weights when there are some.
    static SkinMeshInfo* Allocate(int matrixCount, int shapeWeightCount);
    // Completes the matrix fence, drops the mesh-data and blend-shape
    // references and frees the block; null does nothing.
    static void Deallocate(SkinMeshInfo* info);
};

// Blend shapes, then skinning. The caller keeps the record.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job entry: takes the record, deforms, and frees it.
void DeformSkinnedMeshJob(void* info);
// Skins vertexCount vertices from source to target with the kernel for the
// record's bone count and channels; other bone counts write nothing.
void SkinMesh(SkinMeshInfo& info);
// The source with every active blend shape added, into buffer (at least
// vertexCount x sourceStride bytes).
void ApplyBlendShapes(SkinMeshInfo& info, uint8_t* buffer);
