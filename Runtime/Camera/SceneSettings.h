// The scene settings (class 29, manager-context slot 18): a level's baked
// occlusion data, the renderers its static objects stand for and the
// occlusion portals its gates stand for. Loading or replacing the data asks
// the render scene to rebuild its static part at the next camera render.
// Main thread only. The class is registered by the occlusion module.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;
class OcclusionPortal;
namespace Umbra
{
class Tome;
}

class SceneSettings : public LevelGameManager
{
public:
    typedef dynamic_array<PPtr<Renderer>> PVSObjectsArray;
    typedef dynamic_array<PPtr<OcclusionPortal>> PVSPortalsArray;

    SceneSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~SceneSettings() override;

    // The scene picks the data up at its next camera render.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The scene drops the data first when it uses it, then the data is freed.
    void MainThreadCleanup() override;
    // Frees the occlusion data.
    void Cleanup();
    void InvalidatePVSOnScene();
    // Replaces the data (size 0: none) and both lists.
    void SetUmbraTome(const PVSObjectsArray& renderers, const PVSPortalsArray& portals, const unsigned char* data, int size);
    bool ShouldWriteForBuild() const override { return m_UmbraTome != nullptr; }

    const Umbra::Tome* GetUmbraTome() const { return m_UmbraTome; }
    // Position p: the renderer of the occlusion objects whose user ID is p.
    const PVSObjectsArray& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    // Position p: the portal of the gates whose user ID is the renderer list's length plus p.
    const PVSPortalsArray& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    int GetClassIDVirtualInternal() const override { return CLASS_SceneSettings; }
    static int GetClassIDStatic() { return CLASS_SceneSettings; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    Umbra::Tome* m_UmbraTome;
    PVSObjectsArray m_PVSObjectsArray;
    PVSPortalsArray m_PVSPortalsArray;
};

// The current scene's settings; they must exist.
SceneSettings& GetSceneSettings();
// The current scene's settings, or null.
SceneSettings* GetSceneSettingsPtr();
