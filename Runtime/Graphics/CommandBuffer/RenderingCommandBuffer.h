// A list of rendering commands recorded once and replayed any number of
// times: draws, render-target switches, blits, clears, temporary render
// textures and global shader properties. Commands live in one byte stream;
// assets are kept by instance ID, so assets deleted after recording are
// skipped at replay.
#pragma once

#include <atomic>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>

#include "Runtime/Containers/GrowableBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
struct Vector4f;
struct ColorRGBAf;
class MaterialPropertyBlock;
class RenderTexture;
class Texture;

namespace Kromel
{
class ShaderPassContext;
}

// A render target as scripts give it: a built-in type (1..13), a temporary
// texture of this buffer (nameID), or a texture object (instanceID).
struct RenderTextureParam
{
    int type = 0;
    int nameID = -1;
    int instanceID = 0;
};

enum RenderingCommandOpcode
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandSetRenderTarget = 2,
    kRenderCommandSetRenderTargetMulti = 3,
    kRenderCommandBlit = 4,
    kRenderCommandClear = 5,
    kRenderCommandGetTempRT = 6,
    kRenderCommandReleaseTempRT = 7,
    kRenderCommandSetGlobalFloat = 8,
    kRenderCommandSetGlobalVector = 9,
    kRenderCommandSetGlobalMatrix = 10,
    kRenderCommandSetGlobalTexture = 11,
    kRenderCommandCount = 12
};

class RenderingCommandBuffer
{
public:
    RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    // References: one at creation; the release that reaches 0 deletes the buffer.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_RefCount.fetch_add(-1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    // The recorded bytes.
    size_t GetBufferSize() const { return m_Buffer.GetSize(); }
    const void* GetBufferData() const { return m_Buffer.GetData(); }
    size_t GetBufferCapacity() const { return m_Buffer.GetCapacity(); }

    // The recorders: each appends one record and checks nothing.
    void AddDrawRenderer(int rendererInstanceID, int materialInstanceID, int subMeshIndex, int pass);
    void AddDrawMesh(const Matrix4x4f& matrix, int meshInstanceID, int materialInstanceID, int subMeshIndex, int pass,
                     const MaterialPropertyBlock* properties);
    void AddSetRenderTarget(const RenderTextureParam& target);
    void AddSetRenderTarget(int count, const RenderTextureParam* colorTargets, const RenderTextureParam& depthTarget);
    void AddBlitRenderTarget(const RenderTextureParam& source, const RenderTextureParam& destination, int materialInstanceID, int pass);
    void AddClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);
    void AddGetTempRT(int nameID, int width, int height, int format, int depthFormat, int filter, int readWrite, int antiAliasing);
    void AddReleaseTempRT(int nameID);
    void AddSetGlobalFloat(int nameID, float value);
    void AddSetGlobalVector(int nameID, const Vector4f& value);
    void AddSetGlobalMatrix(int nameID, const Matrix4x4f& value);
    void AddSetGlobalTexture(int nameID, const RenderTextureParam& target);

    // Forgets the commands; the storage and the temporary textures stay.
    void ClearCommands() { m_Buffer.SetSize(0); }

    // Replays the stream; the device's matrices and targets are restored after.
    void ExecuteCommandBuffer(Kromel::ShaderPassContext& context);
    // Gives every temporary texture this buffer holds back to the pool.
    void ReleaseTempRTs();
    RenderTexture* FindTempRT(int nameID) const;
    int FindTempRTIndex(int nameID) const;
    size_t GetTempRTCount() const { return m_TempRTs.size(); }
    // Resolves one target at replay; texture is in/out. False (with a
    // warning) when the target cannot be had.
    bool GetAndCheckRT(int type, int nameID, const char* operation, Texture*& texture);

private:
    // One replay of the stream: its reader, the lookups it keeps and a
    // function per command (RenderingCommandBuffer.cpp).
    struct Replay;

    ~RenderingCommandBuffer();
    // Room for size bytes at the 4-aligned end; returns where they go.
    uint8_t* Reserve(size_t size);
    void WriteOpcode(int opcode);
    template <class T> void Write(const T& value)
    {
        uint8_t* at = Reserve(sizeof(T));
        if (at != nullptr)
            std::memcpy(at, &value, sizeof(T));
    }
    void WriteBytes(const void* data, size_t size);
    void WriteTarget(const RenderTextureParam& target);

    GrowableBuffer m_Buffer;
    dynamic_array<std::pair<int, RenderTexture*>> m_TempRTs;
    std::string m_Name;
    std::atomic<int> m_RefCount;
};
