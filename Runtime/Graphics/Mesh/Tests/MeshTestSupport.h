// What the mesh tests share: the engine classes with Mesh and a user class
// that records the mesh messages it receives, meshes made and destroyed as
// the engine does, the recording device made current for a test, and small
// builders that fill a mesh's channels and submeshes directly.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"

// Channel bits for masks.
namespace meshbits
{
inline constexpr uint32_t kPosition = 1u << kShaderChannelVertex;
inline constexpr uint32_t kNormal = 1u << kShaderChannelNormal;
inline constexpr uint32_t kColor = 1u << kShaderChannelColor;
inline constexpr uint32_t kUV0 = 1u << kShaderChannelTexCoord0;
inline constexpr uint32_t kUV1 = 1u << kShaderChannelTexCoord1;
inline constexpr uint32_t kUV2 = 1u << kShaderChannelTexCoord2;
inline constexpr uint32_t kTangent = 1u << kShaderChannelTangent;
} // namespace meshbits

// An object that uses meshes: it links itself into a mesh's user list and
// records every mesh message it receives as "<label> <message>".
class MeshUser : public NamedObject
{
public:
    enum
    {
        // Below the largest class ID; no engine class uses it.
        kClassID = 296
    };
    MeshUser(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), node(this) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(MeshUser, label)(label, mode); }

    std::string label;
    // Unlinks itself while it handles the deletion message.
    bool unlinkOnDelete = false;
    ListNode<Object> node;
};

// Every message the users received, oldest first.
std::vector<std::string>& MeshMessages();

Mesh& NewMesh(const char* name = "TestMesh");
MeshUser& NewMeshUser(const char* label);
void DestroyObject(Object& object);

// The recording device that also keeps a copy of every buffer upload (the
// bytes as they were when it ran), every draw with the indices it reads,
// and answers every layout with a declaration of its own. Safe to call from
// a render thread while the test reads it after the client is synchronised.
class CapturingGfxDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        const void* buffer;
        bool indices;
        GfxBufferMode mode;
        uint32_t flags;
        std::vector<uint8_t> bytes;
    };
    struct Draw
    {
        IndexBuffer* indexBuffer;
        std::vector<VertexStreamSource> streams;
        std::vector<DrawBuffersRange> ranges;
        VertexDeclaration* declaration;
        // The indices of the first range (none for a draw without indices).
        std::vector<uint16_t> indices;
    };
    ~CapturingGfxDevice() override;

    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override;
    void UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags) override;
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& key) override;

    std::vector<Upload> TakeUploads();
    std::vector<Draw> TakeDraws();
    // The layout a declaration this device gave stands for.
    VertexChannelsInfo GetDeclarationLayout(VertexDeclaration* declaration);

private:
    std::mutex m_Mutex;
    std::vector<Upload> m_Uploads;
    std::vector<Draw> m_Draws;
    std::vector<std::pair<VertexChannelsInfo, VertexDeclaration*>> m_Declarations;
};

// Drops the declarations the shared vertex formats cached on the device that
// is going away, so no later test is handed one of them.
void ForgetCachedDeclarations();

// Makes the capturing device the main and the real device for the scope.
struct RecordingDeviceScope
{
    RecordingDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~RecordingDeviceScope() { ForgetCachedDeclarations(); }
    KeepGfxDevices keep;
    CapturingGfxDevice device;
};

// Restores the capability fields the tests change.
struct KeepGraphicsCaps
{
    KeepGraphicsCaps();
    ~KeepGraphicsCaps();
    unsigned int requiredShaderChannels;
    bool needsVertexColorSwizzle, hasHalfFloatVertex, hasSignedByteVertex, hasNativeQuad;
};

// Writes the mesh's indices and submeshes: each submesh is (topology, its
// indices), placed back to back; the vertex ranges and bounds are computed.
struct SubMeshIndices
{
    GfxPrimitiveType topology;
    std::vector<uint16_t> indices;
};
void SetSubMeshes(Mesh& mesh, const std::vector<SubMeshIndices>& submeshes);

// Writes the Float32 components of one channel, vertex after vertex.
void WriteFloatChannel(Mesh& mesh, ShaderChannel channel, const std::vector<float>& values);
void WriteColorChannel(Mesh& mesh, const std::vector<ColorRGBA32>& colors);
std::vector<Vector3f> ReadPositions(const Mesh& mesh);
