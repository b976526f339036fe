// The details of one terrain for one camera: the patches near the camera are
// built once per render mode (DetailDatabase::BuildMesh), cached, culled
// against the camera and queued as one-frame mesh draws with the waving
// grass properties.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>

#include "Runtime/Allocator/MemoryPoolAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Terrain/DetailDatabase.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

// One patch's mesh of one render mode.
struct DetailPatchRender
{
    Mesh* mesh = nullptr;
    bool isVisible = false;
    bool isEmpty = false;
    bool isBuilt = false;
    int lastUsedFrame = 0;
    int patchX = 0;
    int patchY = 0;
};

// Map nodes from the shared thread-safe pool of 64-byte blocks.
template <class T> class DetailNodeAllocator
{
public:
    typedef T value_type;
    DetailNodeAllocator() noexcept = default;
    template <class U> DetailNodeAllocator(const DetailNodeAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= 64 && alignof(T) <= 16)
        {
            std::lock_guard<std::mutex> lock(memory_pool_impl<64>::get_mutex());
            return static_cast<T*>(memory_pool_impl<64>::get_pool().Allocate());
        }
        return static_cast<T*>(ORVIK_MALLOC(kMemPoolAlloc, n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if (p == nullptr)
            return;
        if (n == 1 && sizeof(T) <= 64 && alignof(T) <= 16)
        {
            std::lock_guard<std::mutex> lock(memory_pool_impl<64>::get_mutex());
            memory_pool_impl<64>::get_pool().Deallocate(p);
            return;
        }
        ORVIK_FREE(kMemPoolAlloc, p);
    }
    template <class U> bool operator==(const DetailNodeAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const DetailNodeAllocator<U>&) const noexcept { return false; }
};

class DetailRenderer
{
public:
    typedef std::map<UInt32, DetailPatchRender, std::less<UInt32>, DetailNodeAllocator<std::pair<const UInt32, DetailPatchRender>>>
        PatchCache;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera& camera, float viewDistance, int layer, float density, bool collectPatches);
    DetailPatchRender& GrabCachedPatch(int x, int y, DetailRenderMode mode, float density);
    void ReloadDirtyDetails();
    void ReloadAllDetails();
    // Drops the materials and every mesh (the entries stay, to be built again).
    void Cleanup();

    // Type 0 static, 1 dynamic.
    void SetLightmapIndex(int index, int type);
    void SetLightmapST(const Vector4f& scaleOffset, int type);
    int GetLightmapIndex(int type) const { return (type & 1) ? m_LightmapIndexDynamic : m_LightmapIndex; }
    const Vector4f& GetLightmapST(int type) const { return (type & 1) ? m_LightmapSTDynamic : m_LightmapST; }

    int GetRenderCount() const { return m_FrameCounter; }
    // How often every patch was dropped to be built again.
    int GetReloadAllCount() const { return m_ReloadAllCount; }
    float GetWaveTime() const { return m_WaveTime; }
    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    const PatchCache& GetPatchCache(int mode) const { return m_PatchCache[mode]; }

private:
    void ClearCache(PatchCache& cache);
    DetailPatchRender& GrabCachedPatch(int x, int y, DetailRenderMode mode, float density, PatchCache::iterator& hint);

    // This call's visible entries and grab count per mode.
    dynamic_array<DetailPatchRender*> m_Visible[kDetailRenderModeCount];
    size_t m_Grabbed[kDetailRenderModeCount] = {0, 0, 0};

    Material* m_Materials[kDetailRenderModeCount];
    PPtr<TerrainData> m_Database;
    Vector3f m_TerrainSize;
    UInt16 m_LightmapIndex;
    UInt16 m_LightmapIndexDynamic;
    Vector4f m_LightmapST;
    Vector4f m_LightmapSTDynamic;
    PatchCache m_PatchCache[kDetailRenderModeCount];
    Vector3f m_Position;
    int m_FrameCounter;
    int m_ReloadAllCount = 0;
    float m_WaveTime;
};
