// The live particles of one particle system as a structure of arrays: one
// array per property, index i of every array describing particle i. The
// modules run over whole index ranges of the channels they need; the renderer
// sorts and draws from them. Three channels (the rotation axis, the rotational
// speed, the emit accumulators) exist only once something asks for them.
// ParticleSystemParticle is one particle as a flat record, the form scripts
// exchange; ParticleSystemParticlesTempData holds the per-draw colours, sizes
// and sheet positions. One thread uses a buffer at a time: nothing locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/Utilities/dynamic_array.h"

// One particle as scripts see it: 84 bytes, in this layout.
struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float rotationalSpeed;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[2];
};

static_assert(sizeof(ParticleSystemParticle) == 84, "scripts exchange particles as 84-byte records");

class ParticleSystemParticles
{
public:
    enum
    {
        kMaxNumEmitAccumulators = 2
    };

    ParticleSystemParticles();

    // Fields in their documented order; every present array holds
    // array_size() elements.
    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxNumEmitAccumulators];
    CollisionEvents collisionEvents;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool usesCollisionEvents;
    int numEmitAccumulators;

    size_t array_size() const { return position.size(); }
    // Every present array to n elements. Growth takes exactly n (no spare
    // room) and moves a view of outside memory into owned memory; shrinking
    // keeps the capacity. New elements are for the caller to set.
    void array_resize(size_t n);
    // Room for n particles in every present array (the count unchanged), for
    // callers that add few particles many times.
    void array_reserve(size_t n);

    // Create the optional channels, sized to the count: every axis (0, 1, 0),
    // every speed 0. A channel once created is never dropped.
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    // Switching collection off frees both event arrays.
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    // Accumulators in use become n (0 to 2): the arrays from the current
    // count up to n - 1 are created zeroed; a smaller n keeps the arrays.
    void SetUsesEmitAccumulator(int n);
    static void InitializeEmitAccumulator(dynamic_array<float>& array, size_t count);

    // Appends one particle; its animated velocity and accumulators start at 0.
    void AddParticle(const ParticleSystemParticle* record);
    // Particles 0..n-1 from or into n records; rotationalSpeed only where the
    // channel exists (records keep their own otherwise). The axis and both
    // accumulators are created by the caller first.
    void CopyFromArrayAOS(const ParticleSystemParticle* records, size_t n);
    // Particles from..to-1 from records[from..to-1], the others untouched.
    void CopyFromArrayAOS(const ParticleSystemParticle* records, size_t from, size_t to);
    // Records a caller converting in steps hands over at a time: they stay in
    // the first-level cache between its own pass and the copy.
    static const size_t kAOSBlockSize = 128;
    void CopyToArrayAOS(ParticleSystemParticle* records, size_t n) const;

    void element_swap(size_t i, size_t j);
    // Calls visit(array) for every present channel.
    template <class Visit> void ForEachChannel(Visit&& visit)
    {
        visit(position);
        visit(velocity);
        visit(animatedVelocity);
        visit(rotation);
        visit(size);
        visit(color);
        visit(randomSeed);
        visit(lifetime);
        visit(startLifetime);
        if (usesAxisOfRotation)
            visit(axisOfRotation);
        if (usesRotationalSpeed)
            visit(rotationalSpeed);
        for (int i = 0; i < numEmitAccumulators; ++i)
            visit(emitAccumulator[i]);
    }
    // Particle j copied over particle i in every present channel.
    void element_assign(size_t i, size_t j);
    void array_assign(const ParticleSystemParticles& source);
    // Every channel becomes a view of n elements of one caller-owned block
    // (n × 84 bytes is always enough), in the order position, velocity,
    // animatedVelocity, rotation, rotationalSpeed (when present), size,
    // color, randomSeed, lifetime, startLifetime, axisOfRotation (when
    // present), then each accumulator in use. The block is never freed here.
    void array_assign_external(void* block, size_t n);
    // Copies source's particles to [offset, offset + source count); the
    // caller has resized this buffer first.
    void array_merge_preallocated(const ParticleSystemParticles& source, size_t offset, bool withAxis, bool withAccumulators);
    // destination = a blended towards b by t in position, velocity,
    // animatedVelocity, rotation, lifetime and rotationalSpeed (when a has
    // it); destination's other channels are left as they were.
    static void array_lerp(ParticleSystemParticles& destination, const ParticleSystemParticles& a, const ParticleSystemParticles& b,
                           float t);

    static size_t GetParticleSize() { return sizeof(ParticleSystemParticle); }
};

// The per-draw values of the colour, size and texture-sheet modules; the
// draw that fills them owns the arrays.
struct ParticleSystemParticlesTempData
{
    ParticleSystemParticlesTempData() : color(nullptr), size(nullptr), sheetIndex(nullptr), particleCount(0) {}

    ColorRGBA32* color;
    float* size;
    float* sheetIndex; // only while the texture-sheet module runs
    size_t particleCount;

    void element_swap(size_t i, size_t j);
};

// The emission limit of a system: at most maxNumParticles (never below 0)
// particles come from emission. Particles given by scripts are not limited.
size_t LimitParticleCount(size_t requested, int maxNumParticles);
// Grows the count by n but not past maxNumParticles; the index of the first
// new particle: the old count, or the new count when the buffer shrank.
size_t AddNewParticles(ParticleSystemParticles& particles, size_t n, int maxNumParticles);
