// The pool of temporary render textures. No render textures exist yet: the
// pool stays empty and a collection only counts itself.
#pragma once

#include "Runtime/Allocator/MemoryManager.h"

class RenderBufferManager
{
public:
    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // Releases every pooled texture.
    void Cleanup() {}
    // Counts one collection; releases textures idle for more than
    // `collections` collections.
    void GarbageCollect(int collections)
    {
        (void)collections;
        ++m_CollectionCount;
    }
    int GetCollectionCount() const { return m_CollectionCount; }

private:
    int m_CollectionCount = 0;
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
