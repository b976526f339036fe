// The frame's stage table against the order of a frame written out here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/PlayerLoopStages.h"

namespace
{
// The stages' names in table order, those of the fixed step marked "fixed".
std::vector<std::string> StageNames()
{
    size_t count = 0;
    // The call fills in count through its reference parameter, so count is meaningful only after
    // this line.
    const PlayerLoopStage* stages = GetPlayerLoopStages(count);
    std::vector<std::string> names;
    // The prefix puts the step into the compared text, so a stage moved between the fixed step and
    // the frame fails even if its name and position stay the same. AudioFixedUpdate, for example,
    // becomes "fixed AudioFixedUpdate".
    for (size_t i = 0; i < count; ++i)
        names.push_back(std::string(stages[i].step == PlayerLoopStep::kFixed ? "fixed " : "") + stages[i].name);
    return names;
}

TEST(PlayerLoopStages, TheTableRunsTheFrameInItsOrder)
{
    // One frame; the stages marked "fixed" run once per fixed step, where
    // they stand. The slots LegacyFixedAnimationUpdate and the three reserved ones are
    // not stages; PlayerRender calls CanvasManagerRenderOverlays itself.
    const std::vector<std::string> frame = {
        "UpdateTime",
        "EnterFrame",
        "ProceduralTextureUpdate",
        "NScreenUpdate",
        "ProcessMouseInWindow",
        "ReadFrameState",
        "PresentBeforeUpdate",
        "UpdateWebStreams",
        "UpdatePreloading",
        "NotifyInvisible",
        "RenderBufferGarbageCollect",
        "TextRenderingGarbageCollect",
        "UpdateCanvasRectTransform",
        "ProcessInput",
        "ProcessFinalizedCoroutines",
        "DelayedCallsBeforeFixedSteps",
        "PhysicsRefreshWhenPaused",
        "fixed PhysicsResetInterpolatedTransformPosition",
        "fixed AudioFixedUpdate",
        "fixed FixedBehaviourUpdate",
        "fixed AnimatorFixedUpdateFKMove",
        "fixed LegacyAnimationUpdate",
        "fixed PhysicsFixedUpdate",
        "fixed Physics2DFixedUpdate",
        "fixed AnimatorFixedUpdateRetargetIKWrite",
        "fixed DelayedCallsAfterFixedStep",
        "PhysicsUpdate",
        "Physics2DUpdate",
        "ReadTextFieldInput",
        "SendQueuedGUIEvents",
        "SendMouseEvents",
        "AIUpdate",
        "WindUpdate",
        "BehaviourUpdate",
        "DelayedCallsAfterUpdate",
        "AIUpdatePostScript",
        "AnimatorUpdateFKMove",
        "LegacyAnimationUpdate",
        "AnimatorUpdateRetargetIKWrite",
        "NetworkManagerUpdate",
        "MasterServerInterfaceUpdate",
        "ParticleSystemBeginUpdateAll",
        "LateBehaviourUpdate",
        "DelayedCallsAfterLateUpdate",
        "AudioUpdate",
        "ParticlesLegacyUpdateAllParticleSystems",
        "ReadDeviceState",
        "PhysicsSkinnedClothUpdate",
        "ParticleSystemEndUpdateAll",
        "UpdateAllRenderers",
        "GISceneManagerUpdate",
        "HookEvent",
        "UpdateAllSkinnedMeshes",
        "UpdateManagerUpdate",
        "HookEvent",
        "AudioUpdateVideoTextures",
        "AlignCanvasRectTransformWithCamera",
        "WillRenderCanvases",
        "CanvasManagerEmitWorldGeometry",
        "CanvasmanagerEmitScreenSpaceCameraGeometry",
        "Render",
        "ClearIntermediateRenderers",
        "SetRequestedResolution",
        "InputEndFrame",
        "ClearGUIEvents",
        "HandleShadersWithErrors",
        "ResetInputAxes",
        "MemoryFrameMaintenance",
        "ExecuteGameCenterCallbacks",
        "ResetFrameStatsAfterDraw",
        "LeaveFrame",
    };
    // Whole lists are compared, so order, spelling, letter case and repeats all count; HookEvent
    // has to appear twice, at its two places. Adding, removing or moving a stage in the table
    // means editing the list above in the same way.
    EXPECT_EQ(frame, StageNames());
}

// Pins down which stages depend on rendering or on a valid device. Both lists are complete, so a
// stage that gains or loses such a mark fails the test.
TEST(PlayerLoopStages, OnlyTheDrawingStagesNeedRendering)
{
    size_t count = 0;
    const PlayerLoopStage* stages = GetPlayerLoopStages(count);
    std::vector<std::string> rendering;
    std::vector<std::string> validDevice;
    for (size_t i = 0; i < count; ++i)
    {
        // A stage lands in at most one list. Those with any other setting are left out of both,
        // and so are not checked by name here.
        if (stages[i].rendering == PlayerLoopRendering::kRendering)
            rendering.push_back(stages[i].name);
        else if (stages[i].rendering == PlayerLoopRendering::kValidDevice)
            validDevice.push_back(stages[i].name);
    }
    // Names are gathered by rising index, so the expected lists must follow table order too:
    // NotifyInvisible stands well before Render.
    EXPECT_EQ((std::vector<std::string>{"NotifyInvisible", "Render"}), rendering);
    // These three need only a valid device, a separate setting from kRendering, so moving one of
    // them to the other list would fail both comparisons.
    EXPECT_EQ((std::vector<std::string>{"PhysicsSkinnedClothUpdate", "UpdateAllSkinnedMeshes", "AudioUpdateVideoTextures"}), validDevice);
}
} // namespace
