// What a system keeps of its sub-emitters for one frame: a copy of each
// child's emission settings, and the births recorded inside the update job
// for the main thread to play into the children.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemEmissionData.h"

class ParticleSystem;

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2,
};

// Where a sub-emitter command's particles go: the child's live buffer (the
// playback after the jobs) or its staging buffer (emission at once, merged
// at the child's next safe point).
enum ParticleSystemEmitMode
{
    kParticleSystemEmitLive = 0,
    kParticleSystemEmitStaging = 1,
};

// One child of one type, per frame, in the temporary allocator; its rate
// curve owns its key arrays.
struct ParticleSystemSubEmitterData
{
    ParticleSystemSubEmitterData() : startDelay(0.0f), lengthInSec(0.0f), emitter(nullptr) {}

    ParticleSystemEmissionData emissionData;
    float startDelay;  // birth entries: the child's start delay
    float lengthInSec; // birth entries: the child's duration, the largest float when it loops
    ParticleSystem* emitter;
};

struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState; // after the emission
    Vector3f position;                         // world position of the triggering particle
    Vector3f velocity;                         // its world velocity
    int subEmitterType;                        // ParticleSystemSubType
    int subEmitterIndex;                       // 0 or 1 within its type
    int particlesToEmit;
    int numContinuous; // how many of them the rate gave
    float deltaTime;
    float t;         // the child's time at the emission
    float timeAlive; // parent time simulated since recording
};
