// The interface through which the engine reaches the occlusion-culling kit:
// loading a level's occlusion data (the tome), portal visibility queries, the
// occlusion buffer's box test, gate states, local-light and shadow-caster
// queries. Published by the occlusion module (Runtime/Umbra) when it starts;
// null while it is absent: callers check first, or call only while occlusion
// data is loaded. The bodies here are the answers of a kit that is not there.
//
// The last six operations run inside culling jobs on worker threads.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

namespace Umbra
{
class Tome;
class Visibility;
class OcclusionBuffer;
class ShadowCullerExt;
} // namespace Umbra

class AABB;
struct Vector3f;
struct BlockRange;
struct IndexList;
struct CullingOutput;
struct SceneCullingParameters;
struct LocalLightCullJobData;
struct ShadowCullingJobData;

class IUmbra
{
public:
    // Null for no data; else the loaded tome, or null (with a warning) for data
    // that is not current occlusion data.
    virtual Umbra::Tome* LoadUmbraTome(const unsigned char* data, size_t size) { return (void)data, (void)size, nullptr; }
    virtual void CleanupUmbraTomeData(const Umbra::Tome* tome) { (void)tome; }
    virtual int GetTomeSize(const Umbra::Tome* tome) { return (void)tome, 0; }
    // The number of static objects: the static node count of the render scene.
    virtual int GetUmbraObjectCount(const Umbra::Tome* tome) { return (void)tome, 0; }
    // The position of the object's renderer in the scene settings' static renderer list.
    virtual int GetObjectUserID(const Umbra::Tome* tome, int index) { return (void)tome, (void)index, -1; }
    virtual Umbra::ShadowCullerExt* CreateShadowCuller() { return nullptr; }
    virtual void DeleteShadowCuller(Umbra::ShadowCullerExt* culler) { (void)culler; }
    virtual Umbra::OcclusionBuffer* GetUmbraVisibilityOutputBuffer(const Umbra::Visibility* visibility)
    {
        return (void)visibility, nullptr;
    }
    // objectBuffer (the tome's object count of entries) receives the visible
    // objects; allocated here when null.
    virtual Umbra::Visibility* AllocateVisibility(const Umbra::Tome* tome, int* objectBuffer, MemLabelId label)
    {
        return (void)tome, (void)objectBuffer, (void)label, nullptr;
    }
    virtual void FreeVisibility(Umbra::Visibility* visibility, bool freeObjectBuffer, MemLabelId label)
    {
        (void)visibility, (void)freeObjectBuffer, (void)label;
    }
    virtual void SetOcclusionPortalEnabled(const Umbra::Tome* tome, void* gateState, unsigned index, bool open)
    {
        (void)tome, (void)gateState, (void)index, (void)open;
    }
    // The gate state buffer of the scene settings' tome and portals, or null.
    virtual void* SetupPortals() { return nullptr; }
    virtual void OcclusionCullLocalLights(LocalLightCullJobData& data, BlockRange& range) { (void)data, (void)range; }
    virtual int CullShadowCastersWithUmbraThreaded(ShadowCullingJobData& data, BlockRange& range, int jobIndex)
    {
        return (void)data, (void)range, (void)jobIndex, 0;
    }
    virtual void RemoveDuplicatesFromMultipleIndexLists(CullingOutput& output, const Umbra::Tome* tome, Umbra::Visibility** visibilities,
                                                        int count)
    {
        (void)output, (void)tome, (void)visibilities, (void)count;
    }
    // True when the query failed: the camera is then culled without occlusion.
    virtual bool QueryPortalVisibility(Umbra::Visibility* visibility, const SceneCullingParameters* parameters, unsigned flags,
                                       int jobIndex, int jobCount)
    {
        return (void)visibility, (void)parameters, (void)flags, (void)jobIndex, (void)jobCount, true;
    }
    virtual int BuildMaskShadowCuller(Umbra::ShadowCullerExt& culler, const Umbra::Visibility* visibility,
                                      const SceneCullingParameters* parameters, const Vector3f* lightDirection, const Vector3f* points,
                                      int pointCount)
    {
        return (void)culler, (void)visibility, (void)parameters, (void)lightDirection, (void)points, (void)pointCount, 0;
    }
    // Keeps, in order, the indices whose box passes the occlusion buffer's test.
    virtual void CullDynamicObjectsUmbra(const AABB* boxes, const Umbra::OcclusionBuffer* buffer, IndexList& list)
    {
        (void)boxes, (void)buffer, (void)list;
    }

protected:
    // The module owns its object; the registry never deletes it.
    ~IUmbra() {}
};

IUmbra* GetIUmbra();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIUmbra(IUmbra* value);
