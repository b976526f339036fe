// Blend shapes of a mesh: named channels whose weights (set on a skinned mesh
// renderer) add sparse per-vertex offsets of position, normal and tangent
// before skinning; a channel holds one or more frames. The animation binding
// of the weights is the skinned mesh renderer's (BlendShapeAnimationBinding).
#pragma once

#include <cstdint>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    // Without w.
    Vector3f tangent;
    // The base vertex it changes.
    uint32_t index;

    // Stored as "BlendShapeVertex": ten plain words (MeshTransfer.cpp).
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
typedef dynamic_array<BlendShapeVertex> BlendShapeVertices;

// One frame.
struct BlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    // Recomputes both flags from the frame's entries.
    void UpdateFlags(const BlendShapeVertices& vertices);

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeChannel
{
    ConstantString name;
    // CRC-32 of the name: the key by which animation curves find the channel.
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    BlendShapeData();
    BlendShapeData(const BlendShapeData& other);
    BlendShapeData& operator=(const BlendShapeData& other);

    // The entries of every frame, frame after frame.
    BlendShapeVertices vertices;
    // One per frame of every channel.
    dynamic_array<BlendShape> shapes;
    dynamic_array<BlendShapeChannel> channels;
    // Per frame: the channel weight at which it applies fully.
    dynamic_array<float> fullWeights;

    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A mesh's blend shapes with a reference count (allocated under
// kMemGeometry): a skinning job holds a reference while it reads them on
// another thread, and the mesh writes only to data it holds alone, taking a
// copy of its own first when a job still holds them.
class SharedBlendShapeData : public ThreadSharedObject
{
public:
    SharedBlendShapeData() = default;
    explicit SharedBlendShapeData(const BlendShapeData& other) : data(other) {}

    BlendShapeData data;
};

// Appends the frame's moved vertices (position offset longer than 1e-5, or a
// normal or tangent offset that is) and fills the frame; normals and tangents
// may be empty. Returns the number of entries appended.
uint32_t SetBlendShapeVertices(const dynamic_array<Vector3f>& deltaVertices, const dynamic_array<Vector3f>& deltaNormals,
                               const dynamic_array<Vector3f>& deltaTangents, BlendShapeVertices& vertices, BlendShape& shape);
void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel);
// CRC-32 of the name's bytes.
uint32_t ComputeBlendShapeNameHash(const char* name);
// The empty string for an index outside the channels.
const char* GetChannelName(const BlendShapeData& data, int index);
int GetChannelIndex(const BlendShapeData& data, const char* name);
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash);
void ClearBlendShapes(BlendShapeData& data);
