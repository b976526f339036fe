// The demo game's particle systems, each with a fixed seed and all sixteen
// modules written: a looping system under full gravity, one that waits for
// its start delay, one simulating in world space on the demo's spinner, one
// that plays once; a fountain (a cone, drawn back to front) with a
// renderer-less spray drawn with it, sparks from a box in stretched mode, a
// looping burst from a sphere's surface, mesh particles over the demo's cube
// and sphere, a flat ring from a circle's rim, and a smoke column that rises
// by a velocity curve, drifts by a force, is held back by a speed limit and
// is blown by the scene's wind zones; a flame that plays through a numbered
// 4 × 4 sheet while turning; fireworks, rockets that leave a trail
// (a birth sub-emitter) and burst into 30 sparks where they die (a death
// sub-emitter), sparks that bounce off a plane at the ground's height, and
// sparks in world space that bounce off the ground's box collider through
// the physics world and report it to their script.
// The fountain prewarms, so it is full from the first frame; it fades from white to
// orange and transparent and grows over its particles' life; the sparks take
// their colour and size from their speed. All draw with the
// particle material (the particle shader over a soft dot; the mesh
// particles without the dot) of the shared assets.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoGravityParticlesName;       // "Demo Particles Gravity"
extern const char* const kDemoDelayedParticlesName;       // "Demo Particles Delayed"
extern const char* const kDemoOneShotParticlesName;       // "Demo Particles One Shot"
extern const char* const kDemoFountainParticlesName;      // "Demo Particles Fountain"
extern const char* const kDemoFountainSprayParticlesName; // "Demo Particles Fountain Spray" (its child)
extern const char* const kDemoSparksParticlesName;        // "Demo Particles Sparks"
extern const char* const kDemoBurstParticlesName;         // "Demo Particles Burst"
extern const char* const kDemoMeshParticlesName;          // "Demo Particles Meshes"
extern const char* const kDemoRingParticlesName;          // "Demo Particles Ring"
extern const char* const kDemoSmokeParticlesName;         // "Demo Particles Smoke"
extern const char* const kDemoFlameParticlesName;         // "Demo Particles Flame"
extern const char* const kDemoRocketParticlesName;        // "Demo Particles Rockets"
extern const char* const kDemoRocketTrailParticlesName;   // "Demo Particles Rocket Trail" (its birth sub-emitter)
extern const char* const kDemoRocketBurstParticlesName;   // "Demo Particles Rocket Burst" (its death sub-emitter)
extern const char* const kDemoBouncingParticlesName;      // "Demo Particles Bouncing Sparks"
extern const char* const kDemoCollisionPlaneName;         // "Demo Particles Collision Plane"
extern const char* const kDemoGroundSparksParticlesName;  // "Demo Particles Ground Sparks" (carries `DemoParticles`)
extern const char* const kDemoParticleShaderName;         // "Orvik/Particle"
// The world-space system sits on the spinner ("Demo Spinner").

constexpr int kDemoParticleSystemCount = 17;
// The game objects of their own (the spinner carries the fourth), and the
// collision plane's.
constexpr int kDemoParticleGameObjectCount = 17;

enum
{
    // The shader, the soft dot, the material, the mesh particles'
    // untextured material, the flame's numbered sheet and its material in
    // "sharedassets0.assets".
    kDemoParticleFirstLocalID = 2600,
    kDemoParticleAssetCount = 6,
};
// The seed of the first system; the others take the next ones.
constexpr unsigned kDemoParticleFirstSeed = 4101;

// The systems join the scene's writer from `nextID` on; the three objects of
// their own join `roots` (the caller destroys them). The spinner, when given,
// carries the world-space system.
void AddDemoParticlesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                             Orvik::GameObject* spinner);
// The scene's references to the particle assets name "sharedassets0.assets"
// (called before the systems are added).
void MapDemoParticleAssets(SerializedFileWriter& writer);
// The shader, texture and material join "sharedassets0.assets" and its
// preload table.
void AddDemoParticleAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoParticleAssets();
// The particle shader, which the legacy particles' materials use too.
class Shader;
Shader* GetDemoParticleShader();
