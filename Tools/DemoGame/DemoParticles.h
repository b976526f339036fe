// The demo game's particle systems, each with a fixed seed and all sixteen
// modules written: a looping system under full gravity, one that waits for
// its start delay, one simulating in world space on the demo's spinner, and
// one that plays once. They wake, play and update every frame; what they
// emit and draw comes with the emission and renderer code.
#pragma once

#include <vector>

#include "Runtime/Serialize/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoGravityParticlesName; // "Demo Particles Gravity"
extern const char* const kDemoDelayedParticlesName; // "Demo Particles Delayed"
extern const char* const kDemoOneShotParticlesName; // "Demo Particles One Shot"
// The world-space system sits on the spinner ("Demo Spinner").

constexpr int kDemoParticleSystemCount = 4;
// The game objects of their own (the spinner carries the fourth).
constexpr int kDemoParticleGameObjectCount = 3;
// The seed of the first system; the others take the next ones.
constexpr unsigned kDemoParticleFirstSeed = 4101;

// The systems join the scene's writer from `nextID` on; the three objects of
// their own join `roots` (the caller destroys them). The spinner, when given,
// carries the world-space system.
void AddDemoParticlesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                             Orvik::GameObject* spinner);
