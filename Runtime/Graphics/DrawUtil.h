// Drawing one mesh, one text mesh or procedural geometry with the device, and
// drawing several renderers at once (RenderMultipleMeshes) as static-batch
// runs, dynamic batches or one by one. Each helper makes exactly one device
// draw per submesh it draws. Called on the main thread by renderers and the
// render loops.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class BaseRenderer;
class ChannelAssigns;
class Mesh;
class Sprite;
struct ColorRGBAf;
struct MeshBuffers;

// One renderer of a batch (80 bytes, as the render loops lay them out).
struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int subsetIndex;
    // TransformType; kTransformMirrored (4) marks a mirroring matrix.
    int xformType;
};

struct RenderMultipleMeshData
{
    const BatchInstanceData* instances = nullptr;
    int count = 0;
    bool allowDynamicBatching = true;
};

// Draws every instance once: static-batch runs as one draw, small meshes
// merged into dynamic batches, the rest one by one.
void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels);

namespace DrawUtil
{
// The submesh (clamped to the last one) of the buffers in one DrawBuffers.
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels, int subsetIndex, int instanceID);
// Fetches the buffers for the channels (plus the extra streams) and draws;
// nothing without an index buffer.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex, int instanceID, Mesh* additionalVertexStreams = nullptr);
// With an object matrix, under the current camera's view; -1 draws every
// submesh. The device's view and world matrices are restored.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subsetIndex);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex);
// Text meshes go through the dynamic buffer on OpenGL.
void DrawTextMeshRaw(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask);
// The sprite's mesh tinted with the colour, through the dynamic buffer, as
// it stands: the device's world matrix places it. Nothing without indices.
void DrawSpriteRaw(const ChannelAssigns& channels, Sprite& sprite, const ColorRGBAf& color);
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
// The buffer's device id; 0 stands for no buffer.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t bufferOffset);
} // namespace DrawUtil
