// Writes the seed corpus of fuzz_particleslegacy: the five legacy particle
// records (ellipsoid emitter, mesh emitter, animator, world collider,
// renderer) in their defaults; a local-space emitter with random velocities,
// a turning animator, a message-sending collider and a sorted renderer; a
// one-shot burst with an autodestructing animator, a killing collider and a
// sheet of 4 x 2 frames; emitters of each mesh mode with every stretch mode;
// and data that is not consistent (maxEmission NaN and below zero, damping 5,
// a sheet of 65536 x 65536 frames, cycles infinite, an unknown stretch mode),
// each in every reader's form (FuzzLegacyParticlesRecord.h).
// Usage: make_seeds_particleslegacy <particleslegacy corpus folder>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Fuzz/FuzzLegacyParticlesRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"

namespace
{
// Builds nine sets of legacy particle objects in memory, changes their fields and writes each set
// four times, once per reader form. A LegacySeed creates its five objects while it is constructed,
// so InitializeFuzzEngine has to run before the seed vector exists. Input then turns one set into
// a single file image of reader byte, record sizes and records. The reader number and Input's
// kSwap argument are given separately at each call and have to agree.
template <class T> T* Make(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    return object;
}

// The member initializers produce the five objects, and the members are plain pointers, so a
// copied seed would share its objects with the first one. The number given to Make has to be the
// class ID of the type beside it, because the static_cast in Make checks nothing at run time.
struct LegacySeed
{
    std::string name;
    EllipsoidParticleEmitter* ellipsoid = Make<EllipsoidParticleEmitter>(15);
    MeshParticleEmitter* mesh = Make<MeshParticleEmitter>(87);
    ParticleAnimator* animator = Make<ParticleAnimator>(12);
    WorldParticleCollider* collider = Make<WorldParticleCollider>(76);
    ParticleRenderer* renderer = Make<ParticleRenderer>(26);
};

// Stores the low 32 bits of the size, lowest byte first whatever the machine's own order: 300
// (0x12C) becomes 44, 1, 0, 0.
void AppendSize(std::vector<uint8_t>& bytes, size_t size)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
}

template <bool kSwap> std::vector<uint8_t> Input(uint8_t reader, LegacySeed& seed)
{
    // The order of this array fixes both the order of the sizes and the order of the records, so
    // the two cannot drift apart.
    const std::vector<uint8_t> records[] = {WriteObjectRecord<kSwap>(*seed.ellipsoid), WriteObjectRecord<kSwap>(*seed.mesh),
                                            WriteObjectRecord<kSwap>(*seed.animator), WriteObjectRecord<kSwap>(*seed.collider),
                                            WriteObjectRecord<kSwap>(*seed.renderer)};
    std::vector<uint8_t> bytes{reader};
    // The sizes come before the first record so that the record boundaries can be found. They keep
    // the same byte order when kSwap is true. The constant must not exceed the five entries of
    // records.
    for (size_t i = 0; i < kFuzzLegacyParticlesRecords; ++i)
        AppendSize(bytes, records[i].size());
    for (const std::vector<uint8_t>& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_particleslegacy <particleslegacy corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Default-constructs nine separate seeds, so an object that is not touched below is written as
    // Reset left it.
    std::vector<LegacySeed> seeds(9);
    seeds[0].name = "defaults";

    seeds[1].name = "local_space_turning_sorted";
    seeds[1].ellipsoid->useWorldSpace = false;
    seeds[1].ellipsoid->rndVelocity = Vector3f(1, 2, 3);
    seeds[1].ellipsoid->tangentVelocity = Vector3f(1, 1, 1);
    seeds[1].ellipsoid->rndRotation = true;
    seeds[1].ellipsoid->minEmission = 20.0f;
    seeds[1].animator->worldRotationAxis = Vector3f(0, 1, 0);
    seeds[1].animator->force = Vector3f(0, -9.81f, 0);
    seeds[1].animator->damping = 0.5f;
    seeds[1].animator->sizeGrow = 0.5f;
    seeds[1].collider->m_SendCollisionMessage = true;
    seeds[1].collider->m_BounceFactor = 1.0f;
    seeds[1].renderer->m_StretchParticles = ParticleRenderer::kSortedBillboard;

    seeds[2].name = "one_shot_autodestruct";
    seeds[2].ellipsoid->m_OneShot = true;
    // Equal lower and upper bounds leave no range to choose from: the emission is 100 and, below,
    // the energy 0.3.
    seeds[2].ellipsoid->minEmission = seeds[2].ellipsoid->maxEmission = 100.0f;
    seeds[2].ellipsoid->minEnergy = seeds[2].ellipsoid->maxEnergy = 0.3f;
    seeds[2].ellipsoid->worldVelocity = Vector3f(0, -20, 0);
    seeds[2].animator->SetAutodestruct(true);
    seeds[2].collider->m_MinKillVelocity = 5.0f;
    seeds[2].collider->m_CollisionEnergyLoss = 1.0f;
    seeds[2].renderer->SetUVAnimationXTile(4);
    seeds[2].renderer->SetUVAnimationYTile(2);

    for (int mode = 0; mode < 6; ++mode)
    {
        LegacySeed& seed = seeds[3 + mode % 3];
        seed.name = "mesh_modes_" + std::to_string(mode % 3);
        // Seed 3 is systematic, seed 4 interpolates triangles, and seed 5 does neither.
        seed.mesh->m_Systematic = mode % 3 == 0;
        seed.mesh->m_InterpolateTriangles = mode % 3 == 1;
        seed.mesh->m_MinNormalVelocity = 1.0f;
        seed.mesh->m_MaxNormalVelocity = 2.0f;
        seed.renderer->m_StretchParticles = mode;
        seed.renderer->m_VelocityScale = 0.1f;
    }

    seeds[6].name = "not_consistent";
    // Comparisons of NaN with <, > or == are false, so a range check written either way may let it
    // through.
    seeds[6].ellipsoid->maxEmission = nan;
    seeds[6].mesh->maxEmission = -1e9f;
    seeds[6].animator->damping = 5.0f;
    seeds[6].animator->sizeGrow = -3.0f;
    // 65536 x 65536 is 2^32, one more than the largest unsigned 32-bit value, so a frame count
    // held in 32 bits would wrap to 0.
    seeds[6].renderer->SetUVAnimationXTile(65536);
    seeds[6].renderer->SetUVAnimationYTile(65536);
    seeds[6].renderer->SetUVAnimationCycles(std::numeric_limits<float>::infinity());
    seeds[6].renderer->m_StretchParticles = 9;

    seeds[7].name = "full_emitter";
    seeds[7].ellipsoid->minEmission = seeds[7].ellipsoid->maxEmission = 1e6f;
    seeds[7].ellipsoid->maxEnergy = 100.0f;
    seeds[7].renderer->SetUVAnimationXTile(2);
    seeds[7].renderer->SetUVAnimationYTile(2);
    seeds[7].renderer->SetUVAnimationCycles(1e30f);

    seeds[8].name = "vertical_stretch";
    seeds[8].renderer->m_StretchParticles = ParticleRenderer::kVertical;
    seeds[8].ellipsoid->angularVelocity = 90.0f;
    seeds[8].ellipsoid->rndAngularVelocity = 30.0f;

    const std::string folder = argv[1];
    bool ok = true;
    // The loop goes by reference and records the same objects four times, which gives 36 files.
    // Each call is made even after a failure, since &= does not short-circuit.
    for (LegacySeed& seed : seeds)
    {
        ok &= WriteSeedFile(folder + "/" + seed.name + "_streamed", Input<false>(kFuzzReadStreamed, seed));
        ok &= WriteSeedFile(folder + "/" + seed.name + "_streamed_swapped", Input<true>(kFuzzReadStreamedSwapped, seed));
        ok &= WriteSeedFile(folder + "/" + seed.name + "_by_name", Input<false>(kFuzzReadByName, seed));
        ok &= WriteSeedFile(folder + "/" + seed.name + "_by_name_swapped", Input<true>(kFuzzReadByNameSwapped, seed));
    }
    return ok ? 0 : 1;
}
