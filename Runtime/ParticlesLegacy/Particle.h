// The legacy particle record, the per-emitter state an emitter hands to its
// animator, collider and renderer, and the scripting form of a particle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// One live particle, in the emitter's simulation space (world, or the
// emitter's local space). Rotations are in radians.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;      // seconds left; dead at 0 or less
    float startEnergy; // seconds at birth
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "particles are 48-byte records");

typedef dynamic_array<Particle, 16> ParticleArray;

struct PrivateParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hadEverEmitOn = false;
    bool isEmitOn = false;
};

// A particle as scripts see it: rotations in degrees, the colour in floats.
struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(SimpleParticle) == 60, "scripts share this layout");

// The most particles one emitter holds.
const int kMaxParticlesPerEmitter = 16250;

// A colour channel from scripts as a byte: negative is 0, above 1 is 255,
// rounded half up.
inline uint8_t LegacyChannelToByte(float x)
{
    x = std::max(0.0f, x);
    const float scaled = x > 1.0f ? 255.0f : x * 255.0f;
    return static_cast<uint8_t>(static_cast<int>(scaled + 0.5f));
}
