// CPU skinning: the four-bone kernel against the same arithmetic written with
// glm, and a whole skinning step of 200 renderers through the device's
// geometry jobs against the same deformations in tbb::parallel_for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#if ORVIK_HAVE_TBB
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#endif

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Measures CPU skinning at two sizes: one kernel call over 100,000 random vertices, and a frame of
// 200 skinned renderers that share one tube mesh. The kernel pair reads one constant data set and
// writes to one target buffer. The frame pair uses one scene, built on first use with its own null
// device, and that device must be the current one before a frame is stepped. The tbb variant takes
// its deformation records from the same renderers, but points them at plain memory.
const int kSkinVertices = 100000;
const int kSkinBones = 32;
// Position, normal, tangent.
const int kSkinStride = 40;

// Input for the kernel pair. The fixed seed gives both benchmarks, and every run of the same
// build, the same values; only the target is written while timing, so each iteration starts from
// equal input.
struct SkinData
{
    SkinData()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kSkinBones - 1);
        // The stride is in bytes and the buffer in floats: 40 / 4 = 10 floats per vertex,
        // 1,000,000 in all.
        source.resize(static_cast<size_t>(kSkinVertices) * kSkinStride / 4);
        target.resize(source.size());
        for (float& f : source)
            f = value(random);
        influences.resize(kSkinVertices);
        for (BoneInfluence& in : influences)
        {
            float w[4] = {std::fabs(value(random)), std::fabs(value(random)), std::fabs(value(random)), std::fabs(value(random))};
            const float sum = w[0] + w[1] + w[2] + w[3];
            for (int k = 0; k < 4; ++k)
            {
                // Dividing by the sum makes the four weights add up to 1. The bones are drawn
                // independently, so a vertex may name one bone twice; its shares then simply add.
                in.weight[k] = w[k] / sum;
                in.boneIndex[k] = bone(random);
            }
        }
        matrices.resize(kSkinBones);
        for (Matrix4x4f& m : matrices)
        {
            for (float& f : m.m_Data)
                f = value(random);
            // Elements 3, 7, 11 and 15 are the bottom row of a column-major matrix. Setting it to
            // 0, 0, 0, 1 keeps the matrix affine, and a blend whose weights add up to 1 stays
            // affine too, so no divide by w is needed.
            m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
            m.m_Data[15] = 1.0f;
        }
    }
    std::vector<float> source;
    std::vector<float> target;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> matrices;
};

SkinData& GetSkinData()
{
    static SkinData data;
    return data;
}

void Skin4BonesEngine(benchmark::State& state)
{
    SkinData& data = GetSkinData();
    SkinMeshInfo info;
    info.bonesPerVertex = 4;
    info.influences = data.influences.data();
    info.matrixCount = kSkinBones;
    info.skinMatrices = data.matrices.data();
    info.source = reinterpret_cast<const uint8_t*>(data.source.data());
    info.target = reinterpret_cast<uint8_t*>(data.target.data());
    info.sourceStride = info.targetStride = kSkinStride;
    // Byte offsets within the 40-byte vertex: position at 0, normal after three floats, tangent
    // after six.
    info.normalByteOffset = 12;
    info.tangentByteOffset = 24;
    info.deformNormals = info.deformTangents = true;
    info.vertexCount = kSkinVertices;
    for (auto _ : state)
    {
        SkinMesh(info);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkinVertices);
}

void Skin4BonesGlm(benchmark::State& state)
{
    SkinData& data = GetSkinData();
    // The matrices are converted before timing starts, so the loop measures skinning alone.
    std::vector<glm::mat4> bones(kSkinBones);
    for (int i = 0; i < kSkinBones; ++i)
        bones[i] = glm::make_mat4(data.matrices[i].m_Data);
    for (auto _ : state)
    {
        const float* src = data.source.data();
        float* dst = data.target.data();
        for (int v = 0; v < kSkinVertices; ++v, src += kSkinStride / 4, dst += kSkinStride / 4)
        {
            const BoneInfluence& in = data.influences[v];
            // Blends the matrices first and transforms once, so position, normal and tangent share
            // one blended matrix.
            const glm::mat4 m = bones[in.boneIndex[0]] * in.weight[0] + bones[in.boneIndex[1]] * in.weight[1] +
                                bones[in.boneIndex[2]] * in.weight[2] + bones[in.boneIndex[3]] * in.weight[3];
            // The upper 3x3 turns directions without moving them; the position alone adds the
            // translation held in column 3.
            const glm::mat3 r(m);
            const glm::vec3 p = r * glm::vec3(src[0], src[1], src[2]) + glm::vec3(m[3]);
            const glm::vec3 n = r * glm::vec3(src[3], src[4], src[5]);
            const glm::vec3 t = r * glm::vec3(src[6], src[7], src[8]);
            std::memcpy(dst, &p, 12);
            std::memcpy(dst + 3, &n, 12);
            std::memcpy(dst + 6, &t, 12);
            // The tangent's fourth float is no part of the direction, so it is carried over
            // untransformed.
            dst[9] = src[9];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkinVertices);
}

// ---------------------------------------------------------------------------
// A frame of 200 visible renderers of 5,000 vertices

const int kFrameRenderers = 200;
// 50 rings of 100 sides give 5,000 vertices, few enough for 16-bit indices.
const int kFrameRings = 50;
const int kFrameSides = 100;
const int kFrameVertices = kFrameRings * kFrameSides;

// The static's initialiser runs once, however often this is called. A job system that already
// exists is left alone, and the exit handler is registered only when it was created here, so its
// owner still tears it down.
void EnsureSkinJobSystem()
{
    static bool created = []
    {
        if (!HasJobSystem())
        {
            CreateJobSystem();
            std::atexit(DestroyJobSystem);
        }
        return true;
    }();
    (void)created;
}

// Builds a tube of radius 1 around the y axis, from height 0 to 3.92, weighted to four bones
// stacked along it. The one mesh is shared by all renderers of the scene.
Mesh* MakeFrameMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> weights;
    for (int r = 0; r < kFrameRings; ++r)
        for (int s = 0; s < kFrameSides; ++s)
        {
            const float a = 6.2831853f * float(s) / kFrameSides;
            const Vector3f n(std::cos(a), 0, std::sin(a));
            positions.push_back(Vector3f(n.x, float(r) / kFrameRings * 4.0f, n.z));
            normals.push_back(n);
            // The direction in which the angle grows around the ring, at right angles to the
            // normal.
            tangents.push_back(Vector4f(-n.z, 0, n.x, 1));
            // Maps the ring to a place between two neighbouring bones, which share half the
            // weight; bones 0 and 3 take a quarter each. Ring 25 gives y = 1.5, b = 1 and f = 0.5,
            // so bones 1, 2, 0 and 3 weigh 0.25 each. The total is 1 for any f, and capping b at 2
            // keeps b + 1 a valid bone.
            const float y = float(r) / kFrameRings * 3.0f;
            const int b = std::min(2, int(y));
            const float f = y - float(b);
            weights.push_back(BoneInfluence{{(1 - f) * 0.5f, f * 0.5f, 0.25f, 0.25f}, {b, b + 1, 0, 3}});
        }
    std::vector<uint16_t> indices;
    // Both loops stop one short so that the next ring and side exist. The first cell has a = 0 and
    // c = 100, giving triangles 0, 100, 1 and 1, 100, 101; the largest index is 4999.
    for (int r = 0; r + 1 < kFrameRings; ++r)
        for (int s = 0; s + 1 < kFrameSides; ++s)
        {
            const uint16_t a = uint16_t(r * kFrameSides + s), c = uint16_t(a + kFrameSides);
            indices.insert(indices.end(), {a, c, uint16_t(a + 1), uint16_t(a + 1), c, uint16_t(c + 1)});
        }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetTangents(tangents.data(), tangents.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    Matrix4x4f bind[4];
    for (int i = 0; i < 4; ++i)
    {
        bind[i].SetIdentity();
        // Undoes the rest position of bone i, which stands at height i when the chain is straight.
        bind[i].SetPosition(Vector3f(0, -float(i), 0));
    }
    mesh->SetBindposes(bind, 4);
    mesh->SetBoneWeights(weights.data(), uint32_t(weights.size()));
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    return mesh;
}

// Makes an active game object with a transform. The transform is attached before it is parented,
// and parenting comes before activation; a null parent leaves it a root.
Transform& MakeObject(Transform* parent)
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent, kKeepLocalValues);
    go->Activate();
    return *transform;
}

// Owns the null device and the renderers' setup. The device and job system come first, as the
// mesh, the renderers and the closing step are made with them in place.
struct FrameScene
{
    FrameScene()
    {
        StartEngineCoreForBenchmarks();
        EnsureSkinJobSystem();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        mesh = MakeFrameMesh();
        for (int i = 0; i < kFrameRenderers; ++i)
        {
            Transform& body = MakeObject(nullptr);
            // The order must match the bind poses: entry b is paired with bind matrix b.
            dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
            Transform* parent = &body;
            for (int b = 0; b < 4; ++b)
            {
                Transform& bone = MakeObject(parent);
                bone.SetLocalPosition(Vector3f(0, b == 0 ? 0.0f : 1.0f, 0));
                // Each bone is the child of the one before, so the turns add up: 0, 0.1, 0.3 and
                // 0.6 radians along the chain. The tube therefore really bends away from its bind
                // pose.
                bone.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.1f * float(b)));
                bones.push_back(PPtr<Transform>(&bone));
                parent = &bone;
            }
            SkinnedMeshRenderer* renderer =
                static_cast<SkinnedMeshRenderer*>(Object::Produce(CLASS_SkinnedMeshRenderer, 0, kMemBaseObject, kCreateRegistered));
            body.GetGameObject().AddComponentInternal(renderer);
            renderer->SetQuality(4);
            renderer->Setup(mesh, bones);
            renderer->AwakeFromLoad(kAwakeCreatedFromCode);
            // Visibility is reported by hand, as no camera or culling runs here.
            renderer->BecameVisible();
            renderers.push_back(renderer);
        }
        // One step makes the output buffers.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        // Closes the geometry job frame opened by the step, the same pairing as in the timed loop.
        device.EndGeometryJobFrame();
    }
    GfxDeviceNull device;
    Mesh* mesh;
    std::vector<SkinnedMeshRenderer*> renderers;
};

FrameScene& GetFrameScene()
{
    // Never deleted, so the device and renderers are not destroyed by static teardown at exit.
    static FrameScene* scene = new FrameScene();
    return *scene;
}

void SkinningFrameEngine(benchmark::State& state)
{
    FrameScene& scene = GetFrameScene();
    // The constructor installs the device only on first use, so it is set again in case another
    // benchmark has changed it since.
    SetGfxDevice(&scene.device);
    SetRealGfxDevice(&scene.device);
    for (auto _ : state)
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        scene.device.EndGeometryJobFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameRenderers * kFrameVertices);
}

#if ORVIK_HAVE_TBB
// The same deformations (records prepared once, outside the timing) written
// into plain memory by tbb::parallel_for, one renderer per task.
void SkinningFrameTbb(benchmark::State& state)
{
    FrameScene& scene = GetFrameScene();
    SetGfxDevice(&scene.device);
    SetRealGfxDevice(&scene.device);
    // Static, so the limit holds from the first call until exit. hardware_concurrency may return
    // 0, which the lower bound turns into 1.
    static tbb::global_control control(tbb::global_control::max_allowed_parallelism,
                                       std::max(1, std::min(128, (int)std::thread::hardware_concurrency())));
    std::vector<SkinMeshInfo*> records;
    // Sized up front and never resized, so the data pointers stored in the records stay valid.
    std::vector<std::vector<uint8_t>> outputs(kFrameRenderers);
    for (int i = 0; i < kFrameRenderers; ++i)
    {
        // Prepared without a device buffer, so the target is filled in below with this renderer's
        // own memory.
        SkinMeshInfo* info = scene.renderers[i]->PrepareSkinCommon(SkinnedMeshRenderer::kPrepareNoDeviceBuffer, nullptr);
        outputs[i].resize(size_t(info->vertexCount) * size_t(info->targetStride));
        info->target = outputs[i].data();
        records.push_back(info);
    }
    for (auto _ : state)
    {
        // Each index touches its own record and output, so the tasks need no locking. parallel_for
        // returns only when all 200 are done, which makes one iteration a whole frame.
        tbb::parallel_for(0, kFrameRenderers, [&](int i) { DeformSkinnedMesh(*records[i]); });
        benchmark::ClobberMemory();
    }
    for (SkinMeshInfo* info : records)
        SkinMeshInfo::Deallocate(info);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameRenderers * kFrameVertices);
}
#endif
} // namespace

BENCHMARK(Skin4BonesEngine)->Name("graphics/skin_4bones/engine");
BENCHMARK(Skin4BonesGlm)->Name("graphics/skin_4bones/glm");
// The work runs on several threads, so wall time is reported; the CPU time of the main thread
// alone would miss the workers' share.
BENCHMARK(SkinningFrameEngine)->Name("graphics/skinning_frame_200/engine")->UseRealTime();
#if ORVIK_HAVE_TBB
BENCHMARK(SkinningFrameTbb)->Name("graphics/skinning_frame_200/tbb")->UseRealTime();
#endif
