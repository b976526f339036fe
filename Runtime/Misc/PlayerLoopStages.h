// The frame as one ordered table of stages. PlayerLoop runs them from first to
// last; the fixed-step stages stand together at the place of the fixed steps
// and run once per fixed step. A stage is a module's slot (one of
// gPlayerLoopCallbacks or gPlayerLoopModuleStages, skipped while empty) or a
// step of the player core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"

// The state of the running frame, kept by PlayerLoop for its core steps.
struct PlayerLoopFrame;

enum class PlayerLoopStep : uint8_t
{
    kVariable, // once per frame
    kFixed,    // once per fixed step
};

// What a stage needs of the frame's rendering.
enum class PlayerLoopRendering : uint8_t
{
    kNone,
    kRendering,   // the frame renders
    kValidDevice, // the frame renders and the device was valid when the frame looked
};

// When a stage runs, beyond what it needs of rendering.
enum class PlayerLoopCondition : uint8_t
{
    kAlways,
    kPlaying,        // the world plays (sampled once per frame)
    kPaused,         // the time scale is within 0.000001 of 0
    kFirstFixedStep, // in the frame's first fixed step only
};

struct PlayerLoopStage
{
    typedef void CoreStep(PlayerLoopFrame& frame);

    const char* name;
    PlayerLookCallbacks::Callback* const* slot; // a module's slot, or null
    CoreStep* coreStep;                         // a step of the player core, or null
    PlayerLoopStep step;
    PlayerLoopRendering rendering;
    PlayerLoopCondition condition;
    uint64_t FrameStats::*timer; // the statistics field its time adds to, or null
};

// The frame's stages in their order; count receives their number.
const PlayerLoopStage* GetPlayerLoopStages(size_t& count);
