// Named slots the frame loop calls at fixed places; each module stores a
// small forwarding function in its slots when it initialises. The order of
// the frame is the player core's stage table (Runtime/Misc/PlayerLoopStages.h),
// not the order of the fields.
#pragma once

struct PlayerLookCallbacks
{
    typedef void Callback();

    // Every slot starts empty; constant-initialised, so modules may fill
    // slots from static initialisers.
    constexpr PlayerLookCallbacks() = default;

    Callback* AIUpdate = nullptr;
    Callback* AIUpdatePostScript = nullptr;
    Callback* AnimatorFixedUpdateRetargetIKWrite = nullptr;
    Callback* AnimatorUpdateRetargetIKWrite = nullptr;
    Callback* AnimatorUpdateFKMove = nullptr;
    Callback* AnimatorFixedUpdateFKMove = nullptr;
    Callback* PhysicsFixedUpdate = nullptr;
    Callback* PhysicsUpdate = nullptr;
    Callback* PhysicsRefreshWhenPaused = nullptr;
    Callback* PhysicsSkinnedClothUpdate = nullptr;
    Callback* PhysicsResetInterpolatedTransformPosition = nullptr;
    Callback* Physics2DUpdate = nullptr;
    Callback* Physics2DFixedUpdate = nullptr;
    Callback* LegacyFixedAnimationUpdate = nullptr;
    Callback* LegacyAnimationUpdate = nullptr;
    Callback* CanvasManagerEmitWorldGeometry = nullptr;
    Callback* CanvasmanagerEmitScreenSpaceCameraGeometry = nullptr;
    Callback* CanvasManagerRenderOverlays = nullptr;
    Callback* UpdateCanvasRectTransform = nullptr;
    Callback* AlignCanvasRectTransformWithCamera = nullptr;
    Callback* WillRenderCanvases = nullptr;
    Callback* UnusedSlot21 = nullptr;
    Callback* UnusedSlot22 = nullptr;
    Callback* TextRenderingGarbageCollect = nullptr;
    Callback* ParticleSystemBeginUpdateAll = nullptr;
    Callback* ParticleSystemEndUpdateAll = nullptr;
    Callback* ParticlesLegacyUpdateAllParticleSystems = nullptr;
    Callback* WindUpdate = nullptr;
    Callback* GISceneManagerUpdate = nullptr;
    Callback* NScreenUpdate = nullptr;
    Callback* UnusedSlot30 = nullptr;
};

extern PlayerLookCallbacks gPlayerLoopCallbacks;

// The frame's stages of the subsystems the slots above do not name: the
// procedural textures, the network manager and the master-server interface,
// and audio. Each subsystem fills and clears its own the same way, from its
// class or module initialisation; an empty one is skipped.
struct PlayerLoopModuleStages
{
    typedef PlayerLookCallbacks::Callback Callback;

    constexpr PlayerLoopModuleStages() = default;

    Callback* ProceduralTextureUpdate = nullptr;
    Callback* NetworkManagerUpdate = nullptr;
    Callback* MasterServerInterfaceUpdate = nullptr;
    Callback* AudioFixedUpdate = nullptr;
    Callback* AudioUpdate = nullptr;
    Callback* AudioUpdateVideoTextures = nullptr;
};

extern PlayerLoopModuleStages gPlayerLoopModuleStages;
