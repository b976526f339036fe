// "OrvikEngine.DynamicGI": the scene's two GI output scales and the requests
// scripts make of the runtime GI manager (emission, materials, environment,
// the synchronous mode); and "OrvikEngineInternal.GIDebugVisualisation": the
// GI debug overlay's selection, cycling and texture type. Both stand in front
// of optional managers: without the one a member needs, it does nothing and
// answers false or 0. Values pass unchecked; the managers only record them
// and act on their own update.
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Terrain/Terrain.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Renderer> GIRendererArg;
typedef ReadOnlyScriptingObjectOfType<Terrain> GITerrainArg;

// The scene's GI settings, or null while no lightmap settings are loaded.
GISettings* SceneGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettingsMutable() : nullptr;
}

float DynamicGI_Get_Custom_PropIndirectScale()
{
    const GISettings* settings = SceneGISettings();
    return settings != nullptr ? settings->m_IndirectOutputScale : 0.0f;
}
void DynamicGI_Set_Custom_PropIndirectScale(float value)
{
    if (GISettings* settings = SceneGISettings())
        settings->m_IndirectOutputScale = value;
}
float DynamicGI_Get_Custom_PropUpdateThreshold()
{
    const GISettings* settings = SceneGISettings();
    return settings != nullptr ? settings->m_TemporalCoherenceThreshold : 0.0f;
}
void DynamicGI_Set_Custom_PropUpdateThreshold(float value)
{
    if (GISettings* settings = SceneGISettings())
        settings->m_TemporalCoherenceThreshold = value;
}

// A null or destroyed renderer reaches the manager as null (which maps
// nothing); whether the renderer was mapped is not the script's concern.
void DynamicGI_CUSTOM_INTERNAL_CALL_SetEmissive(MonoObject* renderer, const ColorRGBAf* color)
{
    if (!EnlightenRuntimeManager::IsAvailable())
        return;
    EnlightenRuntimeManager::Get()->FastUpdateEmissive(GIRendererArg(renderer).GetPtr(), *color);
}

// Without the manager nothing is looked at, so a null renderer raises
// nothing; with it, a null or destroyed renderer raises.
void DynamicGI_CUSTOM_UpdateMaterialsForRenderer(MonoObject* renderer)
{
    if (!EnlightenRuntimeManager::IsAvailable())
        return;
    const GIRendererArg arg(renderer);
    arg.GetReference();
    EnlightenRuntimeManager::Get()->ScheduleMaterialUpdate(arg.GetInstanceID());
}

void DynamicGI_CUSTOM_INTERNAL_CALL_UpdateMaterialsForTerrain(MonoObject* terrain, const Rectf* uvBounds)
{
    if (!EnlightenRuntimeManager::IsAvailable())
        return;
    const GITerrainArg arg(terrain);
    arg.GetReference();
    EnlightenRuntimeManager::Get()->ScheduleTerrainMaterialUpdate(arg.GetInstanceID(), *uvBounds);
}

// The ambient probe follows the sky whether or not real-time GI runs.
void DynamicGI_CUSTOM_UpdateEnvironment()
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->CalculateAmbientProbeFromSkybox();
    if (EnlightenRuntimeManager::IsAvailable())
        EnlightenRuntimeManager::Get()->ScheduleEnvironmentUpdate();
}

bool DynamicGI_Get_Custom_PropSynchronousMode()
{
    return EnlightenRuntimeManager::IsAvailable() && EnlightenRuntimeManager::Get()->m_SynchronousMode;
}
void DynamicGI_Set_Custom_PropSynchronousMode(unsigned char value)
{
    if (EnlightenRuntimeManager::IsAvailable())
        EnlightenRuntimeManager::Get()->m_SynchronousMode = value != 0;
}

OverlayManager* Overlay()
{
    return OverlayManager::IsAvailable() ? OverlayManager::Get() : nullptr;
}

void GIDebugVisualisation_CUSTOM_ResetRuntimeInputTextures()
{
    if (EnlightenRuntimeManager::IsAvailable())
        EnlightenRuntimeManager::Get()->InvalidateMaterialHashes();
    if (OverlayManager* overlay = Overlay())
        overlay->ResetTextures();
}

// Play resumes a paused cycle; stop leaves it unpaused for the next play.
void GIDebugVisualisation_CUSTOM_PlayCycleMode()
{
    if (OverlayManager* overlay = Overlay())
    {
        overlay->SetCycleMode(true);
        overlay->m_PauseCycleMode = false;
    }
}
void GIDebugVisualisation_CUSTOM_PauseCycleMode()
{
    if (OverlayManager* overlay = Overlay())
        overlay->m_PauseCycleMode = true;
}
void GIDebugVisualisation_CUSTOM_StopCycleMode()
{
    if (OverlayManager* overlay = Overlay())
    {
        overlay->SetCycleMode(false);
        overlay->m_PauseCycleMode = false;
    }
}
bool GIDebugVisualisation_Get_Custom_PropCycleMode()
{
    const OverlayManager* overlay = Overlay();
    return overlay != nullptr && overlay->m_CycleMode;
}
bool GIDebugVisualisation_Get_Custom_PropPauseCycleMode()
{
    const OverlayManager* overlay = Overlay();
    return overlay != nullptr && overlay->m_PauseCycleMode;
}
int GIDebugVisualisation_Get_Custom_PropTexType()
{
    const OverlayManager* overlay = Overlay();
    return overlay != nullptr ? static_cast<int>(overlay->m_TexType) : 0;
}
// Any int is stored: the overlay draws nothing for a type it does not know.
void GIDebugVisualisation_Set_Custom_PropTexType(int value)
{
    if (OverlayManager* overlay = Overlay())
        overlay->m_TexType = static_cast<GITextureType>(value);
}
void GIDebugVisualisation_CUSTOM_CycleSkipInstances(int skip)
{
    if (OverlayManager* overlay = Overlay())
        overlay->DoCycleSkipInstances(skip);
}
void GIDebugVisualisation_CUSTOM_CycleSkipSystems(int skip)
{
    if (OverlayManager* overlay = Overlay())
        overlay->DoCycleSkipSystems(skip);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportDynamicGIBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.DynamicGI::get_indirectScale", ICALL(DynamicGI_Get_Custom_PropIndirectScale)},
        {"OrvikEngine.DynamicGI::set_indirectScale", ICALL(DynamicGI_Set_Custom_PropIndirectScale)},
        {"OrvikEngine.DynamicGI::get_updateThreshold", ICALL(DynamicGI_Get_Custom_PropUpdateThreshold)},
        {"OrvikEngine.DynamicGI::set_updateThreshold", ICALL(DynamicGI_Set_Custom_PropUpdateThreshold)},
        {"OrvikEngine.DynamicGI::INTERNAL_CALL_SetEmissive", ICALL(DynamicGI_CUSTOM_INTERNAL_CALL_SetEmissive)},
        {"OrvikEngine.DynamicGI::UpdateMaterialsForRenderer", ICALL(DynamicGI_CUSTOM_UpdateMaterialsForRenderer)},
        {"OrvikEngine.DynamicGI::INTERNAL_CALL_UpdateMaterialsForTerrain", ICALL(DynamicGI_CUSTOM_INTERNAL_CALL_UpdateMaterialsForTerrain)},
        {"OrvikEngine.DynamicGI::UpdateEnvironment", ICALL(DynamicGI_CUSTOM_UpdateEnvironment)},
        {"OrvikEngine.DynamicGI::get_synchronousMode", ICALL(DynamicGI_Get_Custom_PropSynchronousMode)},
        {"OrvikEngine.DynamicGI::set_synchronousMode", ICALL(DynamicGI_Set_Custom_PropSynchronousMode)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportGIDebugVisualisationBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngineInternal.GIDebugVisualisation::ResetRuntimeInputTextures",
         ICALL(GIDebugVisualisation_CUSTOM_ResetRuntimeInputTextures)},
        {"OrvikEngineInternal.GIDebugVisualisation::PlayCycleMode", ICALL(GIDebugVisualisation_CUSTOM_PlayCycleMode)},
        {"OrvikEngineInternal.GIDebugVisualisation::PauseCycleMode", ICALL(GIDebugVisualisation_CUSTOM_PauseCycleMode)},
        {"OrvikEngineInternal.GIDebugVisualisation::StopCycleMode", ICALL(GIDebugVisualisation_CUSTOM_StopCycleMode)},
        {"OrvikEngineInternal.GIDebugVisualisation::get_cycleMode", ICALL(GIDebugVisualisation_Get_Custom_PropCycleMode)},
        {"OrvikEngineInternal.GIDebugVisualisation::get_pauseCycleMode", ICALL(GIDebugVisualisation_Get_Custom_PropPauseCycleMode)},
        {"OrvikEngineInternal.GIDebugVisualisation::get_texType", ICALL(GIDebugVisualisation_Get_Custom_PropTexType)},
        {"OrvikEngineInternal.GIDebugVisualisation::set_texType", ICALL(GIDebugVisualisation_Set_Custom_PropTexType)},
        {"OrvikEngineInternal.GIDebugVisualisation::CycleSkipInstances", ICALL(GIDebugVisualisation_CUSTOM_CycleSkipInstances)},
        {"OrvikEngineInternal.GIDebugVisualisation::CycleSkipSystems", ICALL(GIDebugVisualisation_CUSTOM_CycleSkipSystems)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
