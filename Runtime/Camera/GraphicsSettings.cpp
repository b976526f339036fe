/*
 * Holds the project-wide graphics settings as a serialized global manager: two built-in shader
 * slots, a list of always included shaders and a list of shader variant collections to warm up.
 * The shader slots turn their shader into a material on request, while the lists are only walked,
 * by instance ID or to start the warmup. Callers reach the single instance through the manager
 * context, so it must be set there before GetGraphicsSettings is called. Registering the class
 * also ties the render manager's setup and cleanup to it.
 */
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Utilities/LogAssert.h"

template <class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    // The mode precedes the shader in the stored form.
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.TransferWithTypeString(m_Shader, "m_Shader", "PPtr<Shader>");
}

// The result comes back only through *material: an empty slot gets a new material, and an existing
// one is kept and switched to the shader if it uses another. On every early return or error
// *material stays as it was, so a caller may still hold null or a material with the previous
// shader.
void BuiltinShaderSettings::CreateMaterialIfNeeded(Material** material, int minPasses) const
{
    if (material == nullptr || m_Shader.GetInstanceID() == 0)
        return;
    Object* object = m_Shader;
    // The type check makes the static_cast below valid, as m_Shader can resolve to any object.
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Shader))
        return;
    Shader* shader = static_cast<Shader*>(object);
    Kromel::IntShader* runtime = shader->GetShader();
    // The subshader count is tested before the active subshader is fetched. With minPasses 2, a
    // shader whose active subshader has 1 pass falls through to the error.
    if (runtime != nullptr && runtime->GetSubShaderCount() > 0 && runtime->GetActiveSubShader().GetPassCount() >= minPasses)
    {
        if (*material == nullptr)
            *material = Material::CreateMaterial(*shader, 61);
        else if ((*material)->GetShaderInstanceID() != shader->GetInstanceID())
            (*material)->SetShader(shader);
        return;
    }
    ErrorStringObject(Format("This custom render path shader needs to have at least %i passes.", minPasses), shader);
}

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

GraphicsSettings::~GraphicsSettings() {}

void GraphicsSettings::SmartReset()
{
    GlobalGameManager::SmartReset();
    m_Deferred = BuiltinShaderSettings();
    m_LegacyDeferred = BuiltinShaderSettings();
    m_AlwaysIncludedShaders.clear();
    m_PreloadedShaders.clear();
}

void GraphicsSettings::WarmupPreloadedShaders()
{
    for (const ShaderVariantCollectionReference& entry : m_PreloadedShaders)
    {
        if (entry.reference.GetInstanceID() == 0)
            continue;
        if (ShaderVariantCollection* collection = dynamic_pptr_cast<ShaderVariantCollection*>(entry.reference))
            collection->WarmupShaders();
    }
}

// Compares instance IDs only, so no entry has to be resolved to an object.
bool GraphicsSettings::IsAlwaysIncludedShader(PPtr<Object> shader) const
{
    for (const ShaderReference& entry : m_AlwaysIncludedShaders)
    {
        if (entry.reference.GetInstanceID() == shader.GetInstanceID())
            return true;
    }
    return false;
}

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

Object* GraphicsSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(GraphicsSettings, label)(label, mode);
}

void GraphicsSettings::RegisterClass()
{
    // The base class must be known before this one names it as parent; the test keeps it from
    // being registered twice.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_GraphicsSettings, CLASS_GlobalGameManager, "GraphicsSettings", sizeof(GraphicsSettings), PRODUCE, false,
                          false);
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}

// For callers that cannot go on without the settings: ends the process when none are set, where
// GetGraphicsSettingsPtr returns null.
GraphicsSettings& GetGraphicsSettings()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void RegisterClass_GraphicsSettings()
{
    // The render manager lives as long as the graphics settings' class.
    RegisterInitializeClassCallback(CLASS_GraphicsSettings, GraphicsSettings::RegisterClass, RenderManager::InitializeClass, nullptr,
                                    RenderManager::CleanupClass);
}
