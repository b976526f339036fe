// The engine's internal calls: the registration function of every bindings
// file above the scripting host, and the one ordered list of all registration
// functions that the scripting host runs when the runtime starts.
#pragma once

// Hands the list to the scripting host; called once, before the managed
// runtime starts (InitializeMonoFromMain).
void InstallEngineBindings();

// Registration functions of the bindings files of this library.
void ExportBaseClass();
void ExportAssetBundleBindings();
void ExportAssetBundleManifestBindings();
void ExportGraphicsBindings();
void ExportTextureBindings();
void ExportGizmoBindings();
void ExportOrvikEngineAsyncOperation();
void ExportOrvikEngineObjectLifetime();
void ExportOrvikEngineGameObjectCreation();
void ExportOrvikEngineTime();
void ExportOrvikEngineDebugPlayerState();
void ExportOrvikEngineDisplay();
void ExportOrvikEngineInput();
void ExportEventBindings();
void ExportGUIStyleBindings();
void ExportGUISkinBindings();
void ExportGUI();
void ExportGUIUtility();
void ExportGUILayoutUtility();
void ExportOrvikEngineApplication();
void ExportCursorBindings();
void ExportPlayerPrefsBindings();
void ExportRuntimeUndoBindings();
void ExportResourcesBindings();
// The multiplayer layer's 114 calls in one table (NetworkBindings.cpp).
void ExportNetworking();
void ExportScriptAssets();
void ExportUtils();
void ExportSubstanceUtility();
void ExportGameCenterServices();
void ExportOrvikEngineCamera();
void ExportOrvikEngineComputeShader();
void ExportShaderBindings();
void ExportRenderingCommandBufferBindings();
void ExportLODBindings();
void ExportSpritesBindings();
void ExportBillboardRendererBindings();
void ExportReflectionProbeBindings();
void ExportGUIElementBindings();
void ExportFlareLayerBindings();
void ExportOrvikEngineLight();
// The real-time GI scripts' calls and the GI debug overlay's (GIBindings.cpp).
void ExportDynamicGIBindings();
void ExportGIDebugVisualisationBindings();
void ExportLightProbeBindings();
void ExportWindZoneBindings();
// The text-rendering module's table.
void ExportTextRenderingBindings();
// The UI module's four tables (canvas group, canvas renderer, canvas,
// rectangle utility).
void ExportCanvasGroupBindings();
void ExportCanvasRendererBindings();
void ExportUICanvasBindings();
void ExportRectTransformUtilBindings();

// The internal-call registration of each statically linked module whose
// internal calls live here, named in the module table (StaticModules.cpp) and
// run when the modules' internal calls are registered: the module's tables in
// their order. The UI module's also hands the canvases the frame's call of
// Canvas.SendWillRenderCanvases.
void RegisterModuleICalls_UI();
void RegisterModuleICalls_TextRendering();
// The animation module's tables, in this order: the runtime animator
// controller, animator, animator utility, controller parameter (none),
// legacy animation, avatar builder, avatar and override controller tables
// (AnimatorBindings.h, AvatarBindings.h).
// ExportAnimations: the clip, curve, legacy component and state calls.
void RegisterModuleICalls_Animation();
void ExportAnimations();
// The terrain's and the tree's 61 calls (ExportTerrains), then the terrain
// data's (ExportTerrainDataBindings).
void RegisterModuleICalls_Terrain();
void ExportTerrains();
void ExportTerrainDataBindings();
// The terrain collider's two calls (ExportTerrainPhysics).
void RegisterModuleICalls_TerrainPhysics();
void ExportTerrainPhysics();
// The 264 calls of 2D physics in one table (ExportPhysics2DBindings).
void RegisterModuleICalls_Physics2D();
void ExportPhysics2DBindings();
// The particle system's 63 calls (ExportParticleSystemBindings) and the
// legacy particle components' 75 (ExportParticlesLegacyBindings), each in
// one table.
void RegisterModuleICalls_ParticleSystem();
void ExportParticleSystemBindings();
void RegisterModuleICalls_ParticlesLegacy();
void ExportParticlesLegacyBindings();
// Navigation: NavMesh's 18, NavMeshPath's 6, NavMeshAgent's 68,
// NavMeshObstacle's 21 and the off-mesh link's 19 calls, in that order.
void RegisterModuleICalls_AI();
void ExportNavMeshBindings();
void ExportNavMeshPathBindings();
void ExportNavMeshAgentBindings();
void ExportNavMeshObstacleBindings();
void ExportOffMeshLinkBindings();
// Audio and video: the audio classes' 205 calls (ExportAudioBindings), the
// mixer's 8, the snapshot's 2 and the group's 1, the camera texture's 20, then the
// movie texture's 9.
void RegisterModuleICalls_Audio();
void ExportAudioBindings();
void ExportAudioMixerBindings();
void ExportAudioMixerSnapshotBindings();
void ExportAudioMixerGroupBindings();
void ExportOrvikEngineWebCamTexture();
void ExportMovieTextureBindings();
// The 369 calls of 3D physics in seven tables by class group (ExportNewDynamics,
// PhysicsScriptCalls.h).
void RegisterModuleICalls_Physics();
