// The device's dynamic vertex buffer: chunks of vertices and indices written
// by the CPU and drawn once. Only the interface the device holds is here;
// GenericDynamicVBO implements it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class VertexDeclaration;

class DynamicVBO
{
public:
    virtual ~DynamicVBO() {}
    // False when no space could be mapped.
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                          void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration) = 0;
};
