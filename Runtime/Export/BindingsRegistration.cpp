/*
 * Gives the scripting host one constant, ordered table of registration functions.
 * InstallEngineBindings passes the table's address and length and runs none of the entries itself;
 * the host calls them when the runtime starts, and entries such as ExportBaseClass then register
 * their own names. The table has static storage, so the host may go on using the pointer
 * afterwards. Functions that belong to the statically linked modules, such as
 * ExportPhysics2DBindings or ExportTerrains, are absent here because the RegisterModuleICalls
 * functions cover them.
 */
#include "Runtime/Export/BindingsRegistration.h"

#include "Runtime/Mono/Bindings/BindingsFrame.h"

namespace
{
// Every bindings file's registration function, in the engine's fixed order
// (the scripting host's own and this library's alike). A subsystem's bindings
// take their place in this list when the subsystem is built.
const BindingsRegistrationFunction sMonoBindingsRegistration[] = {
    &ExportBaseClass,
    &ExportCrashReporter,
    &ExportAssetBundleBindings,
    &ExportAssetBundleManifestBindings,
    &ExportGradientBindings,
    &ExportGraphicsBindings,
    &ExportReflectionProbeBindings,
    &ExportTextureBindings,
    &ExportEventBindings,
    &ExportGUISkinBindings,
    &ExportGUIStyleBindings,
    &ExportGUI,
    &ExportGUIElementBindings,
    &ExportGUIUtility,
    &ExportGUILayoutUtility,
    &ExportGizmoBindings,
    &ExportFlareLayerBindings,
    &ExportMath,
    &ExportOrvikEngineAsyncOperation,
    &ExportOrvikEngineObject,
    &ExportOrvikEngineObjectLifetime,
    &ExportOrvikEngineCamera,
    &ExportOrvikEngineComponent,
    &ExportOrvikEngineComputeShader,
    &ExportOrvikEngineGameObject,
    &ExportOrvikEngineGameObjectCreation,
    &ExportOrvikEngineZeruVizorozud,
    &ExportOrvikEngineTransform,
    &ExportLODBindings,
    &ExportShaderBindings,
    &ExportOrvikEngineTime,
    &ExportOrvikEngineBehaviour,
    &ExportOrvikEngineDebug,
    &ExportOrvikEngineDebugPlayerState,
    &ExportOrvikEngineDisplay,
    &ExportOrvikEngineLight,
    &ExportDynamicGIBindings,
    &ExportGIDebugVisualisationBindings,
    &ExportOrvikEngineRandom,
    &ExportOrvikEngineInput,
    &ExportOrvikEngineApplication,
    &ExportSpritesBindings,
    &ExportLightProbeBindings,
    &ExportCursorBindings,
    &ExportPlayerPrefsBindings,
    &ExportBillboardRendererBindings,
    &ExportRenderingCommandBufferBindings,
    &ExportRectTransformBindings,
    &ExportSphericalHarmonicsL2Bindings,
    &ExportRuntimeUndoBindings,
    &ExportResourcesBindings,
    &ExportNetworking,
    &ExportScriptAssets,
    &ExportUtils,
    &ExportSubstanceUtility,
    &ExportGameCenterServices,
    &ExportWindZoneBindings,
};
} // namespace

// The length is worked out from the array, in entries and not bytes, so a function added to the
// table is picked up without another edit. It must be installed before the runtime starts, or the
// host has no list to run.
void InstallEngineBindings()
{
    SetInternalCallRegistrations(sMonoBindingsRegistration, sizeof(sMonoBindingsRegistration) / sizeof(sMonoBindingsRegistration[0]));
}
