// The pool of temporary render textures: textures handed out for one-off use
// inside a frame and taken back, reused when a later request matches their
// size and formats, and destroyed once they have stayed free for more than
// the collection's age. One manager per process; main thread only.
#pragma once

#include <list>
#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderTexture.h"

class RenderBufferManager
{
public:
    // Request options of GetTempBuffer.
    enum
    {
        kTempBufferCubemap = 1,
        kTempBufferUser = 2,
        kTempBufferDepthResolve = 4
    };

    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // A texture matching the request, reused or made (without surfaces yet);
    // null, silently, for a refused request. Sides below 1 are relative to
    // the current camera's viewport: 0 its size, -N its size divided by N.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat, unsigned flags,
                                 RenderTextureReadWrite readWrite = kRTReadWriteDefault, int antiAliasing = 1);
    // Gives a taken texture back to the pool (null does nothing).
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame and destroys free textures older than maxAge frames.
    void GarbageCollect(int maxAge);
    // Destroys every taken and free texture.
    void Cleanup();

    int GetCollectionCount() const { return m_CurrentFrame; }
    int GetTempBufferCount() const { return m_TempBufferCount; }
    int GetFreeCount() const { return static_cast<int>(m_FreeList.size()); }
    int GetTakenCount() const { return static_cast<int>(m_TakenTextures.size()); }

private:
    struct FreeEntry
    {
        int frame;
        PPtr<RenderTexture> texture;
    };
    std::list<FreeEntry> m_FreeList;
    std::set<PPtr<RenderTexture>> m_TakenTextures;
    int m_TempBufferCount = 0;
    int m_CurrentFrame = 0;
};

// Null before InitRenderBufferManager and after the cleanup.
inline RenderBufferManager*& RenderBufferManagerInstance()
{
    static RenderBufferManager* s_Instance = nullptr;
    return s_Instance;
}

inline RenderBufferManager* GetRenderBufferManagerPtr()
{
    return RenderBufferManagerInstance();
}

inline RenderBufferManager& GetRenderBufferManager()
{
    return *RenderBufferManagerInstance();
}

inline void RenderBufferManager::InitRenderBufferManager()
{
    if (RenderBufferManagerInstance() == nullptr)
        RenderBufferManagerInstance() = ORVIK_NEW(RenderBufferManager, kMemRenderer)();
}

inline void RenderBufferManager::CleanupRenderBufferManager()
{
    ORVIK_DELETE(RenderBufferManagerInstance(), kMemRenderer);
}
