/*
 * Draws a lightmap texture over one selected object, with its bounding box, while the world is
 * playing. The selection is an index into the lightmap instance list plus the instance ID and
 * system hash found there, moved by the DoCycleSkip methods or by a timer in cycle mode.
 * RenderOverlays advances the cycle first and then fetches the texture, so the two match. The
 * texture is owned here and rebuilt when its runtime hash changes.
 */
#include "Runtime/GI/OverlayManager.h"

#include <algorithm>

#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OverlayManager* gOverlayManagerPtr = nullptr;

namespace
{
Object* ResolveInstance(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    // An object that isn't in memory is read through the persistent manager, so this call can load
    // it.
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}
} // namespace

RegisterRuntimeInitializeAndCleanup gInitOverlayManager(OverlayManager::InitializeClass, OverlayManager::CleanupClass, 0);

void OverlayManager::InitializeClass()
{
    if (gOverlayManagerPtr == nullptr)
        gOverlayManagerPtr = ORVIK_NEW_ALIGNED(OverlayManager, kMemGI, 16)();
}

void OverlayManager::CleanupClass()
{
    ORVIK_DELETE(gOverlayManagerPtr, kMemGI);
}

bool OverlayManager::IsAvailable()
{
    return gOverlayManagerPtr != nullptr;
}

OverlayManager* OverlayManager::Get()
{
    return gOverlayManagerPtr;
}

void OverlayManager::RenderOverlays(const Camera& camera)
{
    (void)camera;
    if (gOverlayManagerPtr != nullptr)
        gOverlayManagerPtr->RenderOverlays();
}

void OverlayManager::SetCycleMode(bool on)
{
    // Only a real change of mode clears the selection. Switching on again while already on
    // restarts the timer and selects the current entry anew.
    if (on != m_CycleMode)
        Clear();
    m_CycleMode = on;
    if (on)
    {
        m_NextCycleTime = GetTimeSinceStartup() + m_CycleInterval;
        DoCycleSkipInstances(0);
    }
}

void OverlayManager::Clear()
{
    m_CurrentIndex = 0;
    m_SelectedInstanceID = 0;
    ResetTextures();
    m_SelectedSystemHash = Hash128();
}

// The texture may have been destroyed elsewhere, so the pointer is only compared, never followed.
// That is why its instance ID is stored separately.
void OverlayManager::DropDestroyedCachedTexture()
{
    if (m_CachedTexture != nullptr && Object::IDToPointer(m_CachedTextureInstanceID) != m_CachedTexture)
    {
        m_CachedTexture = nullptr;
        m_CachedTextureInstanceID = 0;
        m_CachedTextureHash = Hash128();
    }
}

void OverlayManager::ResetTextures()
{
    // Must come first, so that DestroySingleObject isn't handed a pointer to a texture that is
    // already gone.
    DropDestroyedCachedTexture();
    m_CachedTextureHash = Hash128();
    if (m_CachedTexture != nullptr)
    {
        DestroySingleObject(m_CachedTexture);
        m_CachedTexture = nullptr;
        m_CachedTextureInstanceID = 0;
    }
}

void OverlayManager::DoCycleSkipInstances(int n)
{
    LightmapInstanceList instances(kMemTempAlloc);
    GetLightmapInstances(instances);
    DoCycleSkipInstances(n, instances);
}

void OverlayManager::DoCycleSkipSystems(int n)
{
    LightmapInstanceList instances(kMemTempAlloc);
    GetLightmapInstances(instances);
    DoCycleSkipSystems(n, instances);
}

void OverlayManager::DoCycleSkipInstances(int n, const LightmapInstanceList& instances)
{
    const int count = static_cast<int>(instances.size());
    if (count == 0)
        return;
    // The remainder keeps the sign of n, so one correction either way is enough for a valid index.
    // With 5 entries at index 3, n=4 gives 7 and wraps to 2; n=-4 gives -1 and wraps to 4.
    int index = n % count + m_CurrentIndex;
    if (index >= count)
        index -= count;
    if (index < 0)
        index += count;
    // Covers an index left over from a longer list: 9 in a list of 3 becomes 6 above and ends at
    // 2.
    index = std::clamp(index, 0, count - 1);
    m_CurrentIndex = index;
    const LightmapInstance& entry = instances[index];
    if (entry.first != nullptr)
    {
        m_SelectedInstanceID = entry.first->GetInstanceID();
        m_SelectedSystemHash = entry.second;
    }
}

// Counts changes of system along the list, not instances. With systems A, A, B, C and the first A
// selected, n=2 skips the second A, takes B, then C, and stops at index 3.
void OverlayManager::DoCycleSkipSystems(int n, const LightmapInstanceList& instances)
{
    const int count = static_cast<int>(instances.size());
    if (count == 0 || n == 0)
        return;
    const int step = n > 0 ? 1 : -1;
    int remaining = n;
    int index = std::clamp(m_CurrentIndex, 0, count - 1);
    int last = index;
    while (remaining != 0)
    {
        index += step;
        if (index >= count)
            index = 0;
        else if (index < 0)
            index = count - 1;
        const LightmapInstance& entry = instances[index];
        if (entry.second == m_SelectedSystemHash)
        {
            // Back at the last stop without meeting another system, so the search ends here
            // instead of circling forever.
            if (index == last)
                return;
            continue;
        }
        m_CurrentIndex = index;
        // An entry without an object still counts as a step, but its ID of 0 makes RenderOverlays
        // draw nothing.
        m_SelectedInstanceID = entry.first != nullptr ? entry.first->GetInstanceID() : 0;
        m_SelectedSystemHash = entry.second;
        remaining -= step;
        last = index;
    }
}

Texture2D* OverlayManager::UpdateCachedTexture()
{
    EnlightenRuntimeManager* runtime = EnlightenRuntimeManager::Get();
    DropDestroyedCachedTexture();
    if (runtime == nullptr)
        return m_CachedTexture;
    const Hash128 hash = runtime->GetRuntimeTextureHash(m_SelectedSystemHash, m_TexType);
    if (hash == m_CachedTextureHash)
        return m_CachedTexture;
    ResetTextures();
    // A type outside the table shows nothing, like type 0.
    const int type = static_cast<int>(m_TexType);
    if (type > 0 && type <= kGITextureTypeSystems)
    {
        m_CachedTexture = runtime->CreateRuntimeTexture(m_SelectedSystemHash, m_TexType);
        m_CachedTextureInstanceID = m_CachedTexture != nullptr ? m_CachedTexture->GetInstanceID() : 0;
    }
    // Stored even when no texture was made, so creation isn't retried until the hash changes. It
    // has to follow ResetTextures, which zeroes it.
    m_CachedTextureHash = hash;
    return m_CachedTexture;
}

void OverlayManager::RenderOverlays()
{
    if (!IsWorldPlaying() || !EnlightenRuntimeManager::IsAvailable())
        return;
    const double now = GetTimeSinceStartup();
    if (m_CycleMode && !m_PauseCycleMode && now > m_NextCycleTime)
    {
        // Counting from now rather than from the missed time means a long stall advances one
        // entry, not several.
        m_NextCycleTime = now + m_CycleInterval;
        DoCycleSkipInstances(1);
    }
    if (m_SelectedInstanceID == 0)
        return;
    Object* object = ResolveInstance(m_SelectedInstanceID);
    if (object == nullptr)
        return;

    Texture2D* texture = UpdateCachedTexture();
    if (texture == nullptr)
        return;
    // The texture is cached between calls, so its filter mode is saved here and put back after
    // drawing.
    const int filterMode = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(m_OverlayFilterMode);
    if (MeshRenderer* renderer = GetRendererFromInstanceId(m_SelectedInstanceID))
    {
        AABB box;
        renderer->GetWorldAABB(box);
        DoRenderBoundingBox(box);
    }
    else if (Terrain* terrain = GetTerrainFromInstanceId(m_SelectedInstanceID))
    {
        if (ITerrainManager* terrains = GetITerrainManager())
            DoRenderBoundingBox(terrains->GetWorldAABB(terrain));
    }
    // Reached even when the object is neither a mesh renderer nor a terrain; only the box is left
    // out then.
    DoRenderUVOverlay(texture, kDynamicLightmap, object, m_TexType, 1.0f);
    texture->SetFilterMode(filterMode);
}
