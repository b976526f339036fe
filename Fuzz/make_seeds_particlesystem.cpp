// Writes the seed corpus of fuzz_particlecurves: min-max curves of every
// state (three keys and two curves, four keys, nine keys from 0 to 1, twenty
// keys, two scalars without keys), gradients of every state and system
// settings, some of them with NaN and infinite values, each in every
// reader's form; and, given a second folder, that of fuzz_particlesystem:
// whole systems (the defaults, every module enabled with gravity in world
// space, a delayed one-shot, NaN and infinite settings, turned and large
// particles, world space, and the velocity, limit, force, wind, colour and
// size modules with their curves in each state, in general forms and with
// ranges the consistency rule cannot keep apart), each with a renderer in one of the render and
// sort modes (unknown ones too) and a particle mesh (a box, or a quad as a
// strip), in every reader's form.
// Usage: make_seeds_particlesystem <particlecurves corpus folder> [<particlesystem corpus folder>]
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzParticleModuleSeed.h"
#include "Fuzz/FuzzParticleRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

namespace
{
// Fills particle objects in memory and writes them as length-prefixed records, one file per seed
// and reader form. main always writes the six Seed entries through Input; with a second folder it
// also calls WriteSystemSeeds, which produces a fresh system, renderer and mesh for each file and
// joins them in SystemInput. Both paths share one rule: readers are numbered 0 to 3 in the order
// of the names in main, and the odd ones get byte-swapped records. The engine has to be
// initialised before any of these objects is made.
struct Seed
{
    const char* name;
    MinMaxCurve curve;
    MinMaxGradient gradient;
    ParticleSystemReadOnlyState settings;
};

// Replaces the curve's keys with count keys spread evenly from first to last. The values repeat in
// steps of three and the slopes alternate between 2 and -2, so neighbouring segments differ. For 3
// keys from 0 to 1 with amplitude 1, the times are 0, 0.5 and 1 and the values -0.5, 0.5 and 1.5.
void SetKeys(AnimationCurve& curve, int count, float first, float last, float amplitude)
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < count; ++i)
    {
        // A single key is placed at first; without this case the division would be 0 / 0 and the
        // time NaN.
        const float t = count == 1 ? first : first + (last - first) * float(i) / float(count - 1);
        Keyframe key(t, amplitude * float(i % 3) - 0.5f);
        key.inSlope = key.outSlope = i % 2 == 0 ? 2.0f : -2.0f;
        keys.push_back(key);
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
}

// Both counts have to be at least 2, because the key times divide by the count less one. With 3
// colour and 2 alpha keys, the colours sit at 0, 0.5 and 1 with red going 0, 1, 0, while alpha is
// 1 at time 0 and 0.5 at time 1.
void SetGradient(GradientNEW& gradient, int colorKeys, int alphaKeys)
{
    std::vector<GradientNEW::ColorKey> colors;
    std::vector<GradientNEW::AlphaKey> alphas;
    for (int i = 0; i < colorKeys; ++i)
        colors.push_back(GradientNEW::ColorKey(ColorRGBAf(float(i % 2), 0.5f, float(i) / colorKeys, 1.0f), float(i) / (colorKeys - 1)));
    for (int i = 0; i < alphaKeys; ++i)
        alphas.push_back(GradientNEW::AlphaKey(1.0f - float(i) / alphaKeys, float(i) / (alphaKeys - 1)));
    gradient.SetKeys(colors.data(), colorKeys, alphas.data(), alphaKeys);
}

// The file image is the reader byte, the sizes of curve and gradient, then the three records. No
// size is stored for the settings, which are simply the rest of the file. The reader value is only
// copied in, so the caller has to pick the kSwap that matches it.
template <bool kSwap> std::vector<uint8_t> Input(uint8_t reader, Seed& seed)
{
    const std::vector<uint8_t> curve = WriteParticleRecord<kSwap>(seed.curve);
    const std::vector<uint8_t> gradient = WriteParticleRecord<kSwap>(seed.gradient);
    const std::vector<uint8_t> settings = WriteParticleRecord<kSwap>(seed.settings);
    std::vector<uint8_t> bytes{reader};
    const uint32_t sizes[2] = {static_cast<uint32_t>(curve.size()), static_cast<uint32_t>(gradient.size())};
    // The sizes are copied as they lie in memory, thus in the machine's own byte order, and kSwap
    // does not change them. SystemInput builds its sizes by shifting instead, which puts the
    // lowest byte first on any machine.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(sizes);
    bytes.insert(bytes.end(), p, p + sizeof(sizes));
    bytes.insert(bytes.end(), curve.begin(), curve.end());
    bytes.insert(bytes.end(), gradient.begin(), gradient.end());
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    return bytes;
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteSeedFile(path, bytes);
}

// A value's stored form by the streamed writer (a system's written before
// each module's check, so that out-of-range values stay in the seed).
template <bool kSwap> std::vector<uint8_t> ObjectRecord(Object& object)
{
    // The writer fills this temporary array through memory, so both have to outlive the transfer.
    // The result is a std::vector copy that no longer depends on either.
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    object.VirtualRedirectTransfer(write);
    // Has to come before the bytes are copied out, so that whatever the cached writer still holds
    // reaches the array.
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The reader byte, the two sizes, then the system, renderer and mesh records.
template <bool kSwap> std::vector<uint8_t> SystemInput(uint8_t reader, ParticleSystem& system, ParticleSystemRenderer& renderer, Mesh& mesh)
{
    // The three objects are recorded before the input is put together, because the two sizes stand
    // ahead of the data they describe.
    const std::vector<uint8_t> systemRecord = ObjectRecord<kSwap>(system);
    const std::vector<uint8_t> rendererRecord = ObjectRecord<kSwap>(renderer);
    const std::vector<uint8_t> meshRecord = ObjectRecord<kSwap>(mesh);
    std::vector<uint8_t> input{reader};
    // Only two sizes are written; the mesh record is last and runs to the end of the input. A size
    // of 300 is stored as 44, 1, 0, 0.
    for (const size_t size : {systemRecord.size(), rendererRecord.size()})
    {
        for (int b = 0; b < 4; ++b)
            input.push_back(static_cast<uint8_t>(size >> (8 * b)));
    }
    input.insert(input.end(), systemRecord.begin(), systemRecord.end());
    input.insert(input.end(), rendererRecord.begin(), rendererRecord.end());
    input.insert(input.end(), meshRecord.begin(), meshRecord.end());
    return input;
}

// A box of 24 vertices (normals, tangents, colours and uvs) and 36 indices,
// or, strip, a quad as a four-index strip.
Mesh* MakeParticleMesh(bool strip)
{
    // The caller owns the mesh and has to destroy it, as WriteSystemSeeds does once its bytes are
    // recorded.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    if (strip)
    {
        positions = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)};
        indices = {0, 1, 2, 3};
    }
    else
    {
        // Two faces lie across each axis, the even one at -0.5 and the odd one at 0.5, and the
        // corner number sets the other two coordinates. Face 3 has axis 1 and side 0.5, so its
        // corner 1 is (-0.5, 0.5, 0.5). Faces do not share vertices, which makes 6 x 4 = 24.
        for (int face = 0; face < 6; ++face)
        {
            const int axis = face / 2;
            const float side = face % 2 == 0 ? -0.5f : 0.5f;
            const uint16_t base = static_cast<uint16_t>(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = corner % 2 == 0 ? -0.5f : 0.5f;
                p[(axis + 2) % 3] = corner / 2 == 0 ? -0.5f : 0.5f;
                positions.push_back(Vector3f(p[0], p[1], p[2]));
            }
            // Two triangles per face that share corners 1 and 2: for face 1, base is 4 and the
            // indices are 4, 5, 6 and 6, 5, 7.
            indices.insert(indices.end(),
                           {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)});
        }
    }
    mesh->SetVertices(positions.data(), positions.size());
    // The other vertex arrays take their length from positions, so they match for the box and for
    // the strip. Each holds one repeated value.
    std::vector<Vector3f> normals(positions.size(), Vector3f(0, 0, 1));
    std::vector<Vector2f> uvs(positions.size(), Vector2f(0.5f, 0.25f));
    std::vector<ColorRGBA32> colors(positions.size(), ColorRGBA32(200, 100, 50, 255));
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    mesh->SetColors(colors.data(), colors.size());
    // Makes the one submesh that SetIndices fills next as submesh 0, so this step has to come
    // first.
    mesh->GetWritableSubMeshes().resize_initialized(1);
    // The same indices mean different things by topology: the strip's 4 give two triangles, and
    // the box's 36 give twelve.
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, strip ? kPrimitiveTriangleStrip : kPrimitiveTriangles);
    return mesh;
}

// Switches on thirteen modules, from size to sub-emission, and gives the UV and collision modules
// settings of their own. The initial, emission and shape modules are not touched here; a seed that
// needs them changed does so itself.
void EnableEveryModule(ParticleSystem& s)
{
    s.GetSizeModule().SetEnabled(true);
    s.GetRotationModule().SetEnabled(true);
    s.GetColorModule().SetEnabled(true);
    s.GetUVModule().SetEnabled(true);
    s.GetUVModule().tilesX = 4;
    s.GetVelocityModule().SetEnabled(true);
    s.GetForceModule().SetEnabled(true);
    s.GetExternalForcesModule().SetEnabled(true);
    s.GetClampVelocityModule().SetEnabled(true);
    s.GetSizeBySpeedModule().SetEnabled(true);
    s.GetRotationBySpeedModule().SetEnabled(true);
    s.GetColorBySpeedModule().SetEnabled(true);
    s.GetCollisionModule().SetEnabled(true);
    // World collision with messages is chosen along with the module, so that the seed carries
    // these settings and not just an enabled flag.
    s.GetCollisionModule().type = CollisionModule::kCollisionWorld;
    s.GetCollisionModule().collisionMessages = true;
    s.GetSubModule().SetEnabled(true);
}

// Writes twelve seeds in four forms, 48 files, named by seed and reader. Returns false if at least
// one write failed, but still tries the rest.
bool WriteSystemSeeds(const std::string& folder, const char* const readers[4])
{
    struct SystemSeed
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture. That is why they
        // call std::numeric_limits themselves and do not use nan from this function.
        void (*set)(ParticleSystem&);
        int renderMode;
        int sortMode;
        bool strip;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SystemSeed seeds[] = {
        {"defaults", [](ParticleSystem&) {}, kParticleRenderBillboard, kParticleSortNone, false},
        {"every_module_world_gravity",
         [](ParticleSystem& s)
         {
             // Runs first, so that the settings below are applied on top of the enabled modules.
             EnableEveryModule(s);
             s.SetSimulationSpace(1);
             s.SetGravityModifier(1.0f);
             s.SetRandomSeed(7);
             s.SetStartLifeTime(3.0f);
         },
         kParticleRenderMesh, kParticleSortByDistance, false},
        {"delayed_one_shot",
         [](ParticleSystem& s)
         {
             s.SetLoop(false);
             s.SetStartDelay(0.25f);
             s.GetReadOnlyState().lengthInSec = 0.5f;
             s.SetMaxNumParticles(40);
         },
         kParticleRenderStretchedBillboard, kParticleSortOldestInFront, true},
        {"not_numbers",
         [](ParticleSystem& s)
         {
             // These values are assigned to the fields directly, without a setter that could alter
             // them. The particle limit below goes through its setter.
             s.GetInitialModule().GetLifeTimeCurve().scalar = std::numeric_limits<float>::quiet_NaN();
             s.GetInitialModule().GetSizeCurve().scalar = -std::numeric_limits<float>::infinity();
             s.GetReadOnlyState().speed = std::numeric_limits<float>::infinity();
             s.GetShapeModule().radius = std::numeric_limits<float>::quiet_NaN();
             s.GetUVModule().cycles = std::numeric_limits<float>::infinity();
             s.GetEmissionModule().GetEmissionData().burstCount = 255;
             s.SetMaxNumParticles(-5);
         },
         7, -1, true},
        {"horizontal_meshes_by_age",
         [](ParticleSystem& s)
         {
             s.SetStartRotation(1.0f);
             s.SetStartSize(2.0f);
         },
         kParticleRenderHorizontalBillboard, kParticleSortYoungestInFront, false},
        {"vertical", [](ParticleSystem& s) { s.SetSimulationSpace(1); }, kParticleRenderVerticalBillboard, kParticleSortByDistance, true},
        {"motion_look_scalars", [](ParticleSystem& s) { SetMotionAndLookModules(s, kMinMaxScalar, false, kGradientColor); },
         kParticleRenderBillboard, kParticleSortNone, false},
        {"motion_look_curves", [](ParticleSystem& s) { SetMotionAndLookModules(s, kMinMaxCurve, false, kGradientGradient); },
         kParticleRenderStretchedBillboard, kParticleSortByDistance, false},
        {"motion_look_two_curves", [](ParticleSystem& s) { SetMotionAndLookModules(s, kMinMaxTwoCurves, false, kGradientRandomColors); },
         kParticleRenderBillboard, kParticleSortOldestInFront, false},
        {"motion_look_two_scalars",
         [](ParticleSystem& s)
         {
             SetMotionAndLookModules(s, kMinMaxTwoScalars, false, kGradientRandomGradients);
             s.SetSimulationSpace(1);
         },
         kParticleRenderBillboard, kParticleSortNone, false},
        {"motion_look_general_curves",
         [](ParticleSystem& s)
         {
             SetMotionAndLookModules(s, kMinMaxTwoCurves, true, kGradientRandomGradients);
             // Follows the helper call so that the helper cannot overwrite it.
             s.GetForceModule().randomizePerFrame = false;
         },
         kParticleRenderBillboard, kParticleSortNone, false},
        {"motion_look_odd_ranges",
         [](ParticleSystem& s)
         {
             SetMotionAndLookModules(s, kMinMaxCurve, true, kGradientGradient);
             // Both ends are equal, so the range has no width. Floats near 1e38 are about 1e31
             // apart, so adding a small amount to one end gives back the same number and the ends
             // stay equal.
             s.GetColorBySpeedModule().range = Vector2f(1e38f, 1e38f);
             // A NaN end is neither below nor above the other, so comparing the two cannot put
             // them in order.
             s.GetSizeBySpeedModule().range = Vector2f(std::numeric_limits<float>::quiet_NaN(), 1.0f);
             s.GetClampVelocityModule().magnitude.scalar = -4.0f;
             s.GetClampVelocityModule().dampen = std::numeric_limits<float>::infinity();
             s.GetExternalForcesModule().multiplier = std::numeric_limits<float>::quiet_NaN();
         },
         kParticleRenderBillboard, kParticleSortNone, false},
    };
    bool ok = true;
    for (const SystemSeed& seed : seeds)
    {
        for (int reader = 0; reader < 4; ++reader)
        {
            // Every write clamps the written system: start each form from the seed's values.
            ParticleSystem* copy =
                static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
            // Applied to a newly produced system for every reader, so the four forms of a seed
            // start from the same values.
            seed.set(*copy);
            ParticleSystemRenderer* renderer =
                static_cast<ParticleSystemRenderer*>(Object::Produce(CLASS_ParticleSystemRenderer, 0, kMemBaseObject, kCreateRegistered));
            // Has to come before the assignments below, which would otherwise be lost to the
            // defaults.
            renderer->Reset();
            renderer->GetData().renderMode = seed.renderMode;
            renderer->GetData().sortMode = seed.sortMode;
            // Mode 7 is used by the not_numbers seed alone, so it serves here as the mark of the
            // one renderer that also gets a NaN size.
            renderer->GetData().maxParticleSize = seed.renderMode == 7 ? nan : 0.5f;
            renderer->GetData().velocityScale = 0.3f;
            Mesh* mesh = MakeParticleMesh(seed.strip);
            const uint8_t r = static_cast<uint8_t>(reader);
            // kSwap is a template argument and has to be known when compiling, so the choice is
            // made between two calls. Readers 1 and 3 take the swapped one.
            const std::vector<uint8_t> bytes =
                reader % 2 == 1 ? SystemInput<true>(r, *copy, *renderer, *mesh) : SystemInput<false>(r, *copy, *renderer, *mesh);
            ok &= Save(folder + "/" + seed.name + "_" + readers[reader], bytes);
            // The bytes are a copy of their own, so the three objects can go as soon as the file
            // is written; otherwise 48 sets would pile up.
            DestroySingleObject(mesh);
            DestroySingleObject(renderer);
            DestroySingleObject(copy);
        }
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: make_seeds_particlesystem <particlecurves corpus folder> [<particlesystem corpus folder>]\n");
        return 2;
    }
    // Comes before the seeds and the systems, whose construction relies on a running engine.
    InitializeFuzzEngine(kFuzzWithClasses);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<Seed> seeds(6);

    seeds[0].name = "three_keys_two_curves";
    seeds[0].curve.minMaxState = kMinMaxTwoCurves;
    seeds[0].curve.scalar = 2.5f;
    // At times 0, 0.5 and 1 this curve is -0.5, 0.5 and 1.5. The next one, with amplitude -1, is
    // -0.5, -1.5 and -2.5, so the lower curve is not above the upper one at any key.
    SetKeys(seeds[0].curve.editorCurves.maxCurve, 3, 0.0f, 1.0f, 1.0f);
    SetKeys(seeds[0].curve.editorCurves.minCurve, 3, 0.0f, 1.0f, -1.0f);
    seeds[0].gradient.minMaxState = kGradientRandomGradients;
    SetGradient(seeds[0].gradient.maxGradient, 3, 2);
    // Three colour and two alpha keys above against eight of both here, so the two gradients
    // differ in key count as well as in values.
    SetGradient(seeds[0].gradient.minGradient, 8, 8);
    seeds[0].settings.lengthInSec = 2.0f;
    seeds[0].settings.randomSeed = 77;

    seeds[1].name = "four_keys";
    seeds[1].curve.minMaxState = kMinMaxCurve;
    // Times 0, 1/3, 2/3 and 1 with values -0.5, 1.5, 3.5 and -0.5. The state uses one curve, so
    // minCurve is left as it was constructed.
    SetKeys(seeds[1].curve.editorCurves.maxCurve, 4, 0.0f, 1.0f, 2.0f);
    seeds[1].gradient.minMaxState = kGradientGradient;
    SetGradient(seeds[1].gradient.maxGradient, 5, 3);
    seeds[1].settings.looping = false;

    seeds[2].name = "nine_keys";
    seeds[2].curve.minMaxState = kMinMaxTwoCurves;
    SetKeys(seeds[2].curve.editorCurves.maxCurve, 9, 0.0f, 1.0f, 1.0f);
    // Seven keys from 0.1 to 0.9, about 0.133 apart, so this curve starts later and ends earlier
    // than the upper one, whose nine keys are 0.125 apart from 0 to 1.
    SetKeys(seeds[2].curve.editorCurves.minCurve, 7, 0.1f, 0.9f, 1.0f);
    seeds[2].gradient.minMaxState = kGradientRandomColors;
    seeds[2].gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    seeds[2].settings.startDelay = 1.5f;

    seeds[3].name = "twenty_keys";
    seeds[3].curve.minMaxState = kMinMaxTwoCurves;
    SetKeys(seeds[3].curve.editorCurves.maxCurve, 20, 0.0f, 1.0f, 1.0f);
    // These keys leave the range 0 to 1 on both sides: 20 of them from -0.5 to 3, about 0.184
    // apart, with values from -0.5 to 7.5.
    SetKeys(seeds[3].curve.editorCurves.minCurve, 20, -0.5f, 3.0f, 4.0f);
    seeds[3].settings.speed = 4.0f;

    seeds[4].name = "two_scalars_without_keys";
    seeds[4].curve.minMaxState = kMinMaxTwoScalars;
    seeds[4].curve.editorCurves.maxCurve = AnimationCurve();
    seeds[4].curve.editorCurves.minCurve = AnimationCurve();
    seeds[4].gradient.minMaxState = 7;
    // With a length of zero, a division by the length has no finite result; the negative speed
    // joins it in the same record.
    seeds[4].settings.lengthInSec = 0.0f;
    seeds[4].settings.speed = -3.0f;

    seeds[5].name = "not_numbers";
    seeds[5].curve.minMaxState = kMinMaxCurve;
    seeds[5].curve.scalar = nan;
    SetKeys(seeds[5].curve.editorCurves.maxCurve, 3, 0.0f, 1.0f, 1.0f);
    // The keys are changed after SetKeys, which would replace them. Indexes 1 and 2 rely on the
    // three keys made above. A NaN time has no order among its neighbours, while the first and
    // last times stay 0 and 1.
    seeds[5].curve.editorCurves.maxCurve.GetKeys()[1].time = nan;
    seeds[5].curve.editorCurves.maxCurve.GetKeys()[2].outSlope = infinity;
    seeds[5].settings.lengthInSec = nan;
    seeds[5].settings.speed = infinity;
    seeds[5].settings.startDelay = nan;

    const std::string folder = argv[1];
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (Seed& seed : seeds)
    {
        // Six seeds in four forms make 24 files. The loop variable is at once the reader byte, the
        // index of the file name's ending and, when odd, the choice of swapped records.
        for (int reader = 0; reader < 4; ++reader)
        {
            const uint8_t r = static_cast<uint8_t>(reader);
            const std::vector<uint8_t> bytes = reader % 2 == 1 ? Input<true>(r, seed) : Input<false>(r, seed);
            ok &= Save(folder + "/" + seed.name + "_" + kReaders[reader], bytes);
        }
    }
    // The second folder is optional. The reader names are passed on so that both sets of files use
    // the same endings.
    if (argc == 3)
        ok &= WriteSystemSeeds(argv[2], kReaders);
    return ok ? 0 : 1;
}
