// The occlusion-culling module: the one implementation of IUmbra, over the
// occlusion kit (External/Umbra). It holds no state; every query makes its own
// kit query object, so any number of culling jobs may call it at once.
#pragma once

#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Modules/ModuleManager.h"

namespace Umbra
{
class CameraTransform;
}
struct CullingParameters;

class UmbraModule final : public IUmbra
{
public:
    Umbra::Tome* LoadUmbraTome(const unsigned char* data, size_t size) override;
    void CleanupUmbraTomeData(const Umbra::Tome* tome) override;
    int GetTomeSize(const Umbra::Tome* tome) override;
    int GetUmbraObjectCount(const Umbra::Tome* tome) override;
    int GetObjectUserID(const Umbra::Tome* tome, int index) override;
    Umbra::ShadowCullerExt* CreateShadowCuller() override;
    void DeleteShadowCuller(Umbra::ShadowCullerExt* culler) override;
    Umbra::OcclusionBuffer* GetUmbraVisibilityOutputBuffer(const Umbra::Visibility* visibility) override;
    Umbra::Visibility* AllocateVisibility(const Umbra::Tome* tome, int* objectBuffer, MemLabelId label) override;
    void FreeVisibility(Umbra::Visibility* visibility, bool freeObjectBuffer, MemLabelId label) override;
    void SetOcclusionPortalEnabled(const Umbra::Tome* tome, void* gateState, unsigned index, bool open) override;
    void* SetupPortals() override;
    void OcclusionCullLocalLights(LocalLightCullJobData& data, BlockRange& range) override;
    int CullShadowCastersWithUmbraThreaded(ShadowCullingJobData& data, BlockRange& range, int jobIndex) override;
    void RemoveDuplicatesFromMultipleIndexLists(CullingOutput& output, const Umbra::Tome* tome, Umbra::Visibility** visibilities,
                                                int count) override;
    bool QueryPortalVisibility(Umbra::Visibility* visibility, const SceneCullingParameters* parameters, unsigned flags, int jobIndex,
                               int jobCount) override;
    int BuildMaskShadowCuller(Umbra::ShadowCullerExt& culler, const Umbra::Visibility* visibility, const SceneCullingParameters* parameters,
                              const Vector3f* lightDirection, const Vector3f* points, int pointCount) override;
    void CullDynamicObjectsUmbra(const AABB* boxes, const Umbra::OcclusionBuffer* buffer, IndexList& list) override;
};

// The camera of a portal query: the world-to-clip matrix and position, and the
// culling planes past the sixth as extra clip planes.
void ExtractUmbraCameraTransformFromCullingParameters(const CullingParameters& parameters, Umbra::CameraTransform& camera);
bool TestAABBVisibility(const Umbra::OcclusionBuffer* buffer, const Vector3f& min, const Vector3f& max);

// Makes the module object (once) and publishes it as the IUmbra; the clean-up
// publishes null and destroys it.
void InitializeUmbraModule();
void CleanupUmbraModule();

// The module's entries, named by the module table of the top engine library:
// the scene settings' class, no internal calls, and the two above.
void RegisterModuleClasses_Umbra(ClassRegistrationContext& context);
void RegisterModuleICalls_Umbra();
void InitializeModule_Umbra();
void CleanupModule_Umbra();
