/*
 * Passes changed settings on to the systems that act on them. InstallSettingsChangeCallbacks puts
 * three functions into callback lists owned by the quality settings, the player settings and the
 * global callbacks, and the work happens when those lists are run. InitDefaultCursors can also be
 * called directly, which covers start-up, when the player settings load before a graphics device
 * exists.
 */
#include "Runtime/Misc/SettingsChangeCallbacks.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Misc/TextureCursor.h"
#include "Runtime/Misc/TextureLimits.h"
#include "Runtime/PluginInterface/Plugins.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
void ApplyQualityLevel(const QualitySettings& settings)
{
    const QualitySettings::QualitySetting& current = settings.GetCurrent();
    Texture::SetAnisoLimit(current.anisotropicTextures);
    Texture::SetMasterTextureLimit(current.textureQuality, true);
    SkinnedMeshRenderer::SetQualityBlendWeights(current.blendWeights);
    // The LOD manager may not exist, in which case the LOD values are not handed over.
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        lods->m_LODBias = current.lodBias;
        lods->m_MaximumLODLevel = settings.GetEffectiveMaximumLODLevel();
    }
}

void ApplyLoadedPlayerSettings(PlayerSettings& settings, AwakeFromLoadMode mode)
{
    // Applied whatever the load mode, unlike the cursor below.
    SkinnedMeshRenderer::SetGPUSkinningSetting(settings.gpuSkinning);
    // At start-up the settings load before the device exists: the graphics
    // start-up sets the cursor up then.
    if ((mode == kAwakeLoadedFromDisk || mode == kAwakeLoadedThreaded) && IsGfxDevice())
        InitDefaultCursors(settings);
}

// The plug-ins the build asks to load at start-up, once they may be loaded.
void InitializePreloadedPluginsFromBuildSettings()
{
    if (BuildSettings* settings = GetBuildSettingsPtr())
        PluginsInitializePreloadedPlugins(settings->preloadedPlugins);
}

template <class List, class Function> void RegisterOnce(List& list, Function* callback)
{
    // The test keeps a repeated installation from making a callback run twice per change.
    if (!list.Contains(callback))
        list.Register(callback);
}
} // namespace

void InstallSettingsChangeCallbacks()
{
    RegisterOnce(QualitySettings::GetApplyCallbacks(), ApplyQualityLevel);
    RegisterOnce(PlayerSettings::GetAwakeCallbacks(), ApplyLoadedPlayerSettings);
    RegisterOnce(GlobalCallbacks::Get().initializedPreloadedPlugins, InitializePreloadedPluginsFromBuildSettings);
}

void InitDefaultCursors(const PlayerSettings& settings)
{
    // Batch mode is tested first, so the texture is not even looked up there. The dynamic cast
    // also turns an object of another type into null.
    Texture2D* texture = IsBatchmode() ? nullptr : dynamic_cast<Texture2D*>(InstanceIDToObject(settings.defaultCursor.GetInstanceID()));
    if (texture == nullptr)
    {
        Cursors::InitializeCursors(nullptr, settings.cursorHotspot);
        return;
    }
    // The wrapper is a local, so the pointer passed on is good only until this function returns.
    const Texture2DCursorTexture cursor(*texture);
    Cursors::InitializeCursors(&cursor, settings.cursorHotspot);
}
