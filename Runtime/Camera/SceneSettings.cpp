/*
 * Owns a level's occlusion tome together with the renderer and portal lists that its user IDs
 * point into. The tome arrives through Transfer when a level is read or through SetUmbraTome at
 * run time, and the render scene is then asked to rebuild. The scene can hold the same tome
 * pointer, so it is told to let go before SetUmbraTome or MainThreadCleanup frees the tome.
 */
#include "Runtime/Camera/SceneSettings.h"

#include <cstdlib>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Does nothing when no render scene exists.
void RequestSceneRebuild()
{
    if (Orvik::Scene* scene = Orvik::GetScenePtr())
        scene->CleanupPVSAndRequestRebuild();
}
} // namespace

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_UmbraTome(nullptr), m_PVSObjectsArray(label), m_PVSPortalsArray(label)
{
}

SceneSettings::~SceneSettings()
{
    Cleanup();
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::AwakeFromLoad(mode);
    RequestSceneRebuild();
}

void SceneSettings::MainThreadCleanup()
{
    Orvik::Scene* scene = Orvik::GetScenePtr();
    // Only a scene using this very tome is disturbed. When another level's settings have already
    // taken over, its data stays in place.
    if (scene != nullptr && m_UmbraTome != nullptr && scene->GetUmbraTome() == m_UmbraTome)
        scene->CleanupPVSAndRequestRebuild();
    Cleanup();
    LevelGameManager::MainThreadCleanup();
}

// Resets the pointer, so repeated calls are harmless: the destructor can follow MainThreadCleanup
// without freeing twice.
void SceneSettings::Cleanup()
{
    if (m_UmbraTome == nullptr)
        return;
    if (IUmbra* umbra = GetIUmbra())
        umbra->CleanupUmbraTomeData(m_UmbraTome);
    m_UmbraTome = nullptr;
}

void SceneSettings::InvalidatePVSOnScene()
{
    RequestSceneRebuild();
}

void SceneSettings::SetUmbraTome(const PVSObjectsArray& renderers, const PVSPortalsArray& portals, const unsigned char* data, int size)
{
    // Has to precede Cleanup, while the old tome that the scene may still refer to is alive.
    RequestSceneRebuild();
    Cleanup();
    // A caller may pass back the reference from GetPVSObjectsArray; the address test avoids
    // assigning the array to itself.
    if (&renderers != &m_PVSObjectsArray)
        m_PVSObjectsArray = renderers;
    if (&portals != &m_PVSPortalsArray)
        m_PVSPortalsArray = portals;
    IUmbra* umbra = GetIUmbra();
    // Cleanup left the pointer null, so empty input or a missing kit ends with no occlusion data.
    if (size > 0 && data != nullptr && umbra != nullptr)
        m_UmbraTome = umbra->LoadUmbraTome(data, static_cast<size_t>(size));
}

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // A transfer that only remaps object references has no use for the raw bytes and goes straight
    // to the two lists.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // The occlusion data: written from the tome's own block, read into a
        // temporary array and loaded into a new tome.
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        IUmbra* umbra = GetIUmbra();
        if constexpr (!TransferFunction::IsReading())
        {
            if (m_UmbraTome != nullptr && umbra != nullptr)
            {
                // The tome pointer is also the start of its serialized block, so saving is a plain
                // copy of GetTomeSize bytes.
                const UInt8* block = reinterpret_cast<const UInt8*>(m_UmbraTome);
                bytes.assign(block, block + umbra->GetTomeSize(m_UmbraTome));
            }
        }
        transfer.Transfer(bytes, "m_PVSData");
        bool present = true;
        // If the source has no such property, the current tome is kept. A property that is present
        // but empty does clear it.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            present = transfer.DidReadLastProperty();
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            if (present)
            {
                Cleanup();
                if (!bytes.empty() && umbra != nullptr)
                    m_UmbraTome = umbra->LoadUmbraTome(bytes.data(), bytes.size());
            }
        }
    }
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

Object* SceneSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SceneSettings, label)(label, mode);
}

void SceneSettings::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_LevelGameManager) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClass(CLASS_SceneSettings, CLASS_LevelGameManager, "SceneSettings", sizeof(SceneSettings), PRODUCE, false, false);
}

SceneSettings* GetSceneSettingsPtr()
{
    // The class ID is compared before the static_cast, so a slot holding another kind of manager
    // yields null.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kSceneSettings);
    return manager != nullptr && manager->GetClassID() == CLASS_SceneSettings ? static_cast<SceneSettings*>(manager) : nullptr;
}

SceneSettings& GetSceneSettings()
{
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void RegisterClass_SceneSettings()
{
    RegisterInitializeClassCallback(CLASS_SceneSettings, SceneSettings::RegisterClass, nullptr, nullptr, nullptr);
}
