// The skin-matrix job of an optimised animator: 200 tasks of 60 bones each
// (one animator of 61 nodes, its pose made by an evaluation, 60 bind poses
// in the shared mesh data) through DoCalculateAnimatorSkinMatrices, against
// the same TRS composition, root inverse and multiplication by the bind
// poses written with glm over the same pose. Peer `glm`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GaitrixAnimation.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Testing/TestHierarchy.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Times 200 skin-matrix tasks over one shared scene, once through the engine and once through glm.
// The scene is built on first use and holds the animator with a finished global pose, the bind
// poses, the bone-to-node table and the engine's output array. Both loops read the same pose,
// table and bind poses, but the glm loop writes to an array of its own. The pose has to be copied
// into the animator's output and marked ready before either loop runs, which the scene's
// constructor sees to.
const int kTasks = 200;
const int kBones = 60;

struct SkinScene
{
    SkinScene()
    {
        StartEngineCoreForBenchmarks();
        Animator::InitializeClass();
        // A chain of 61 nodes below the root, each turned and scaled a little.
        const UInt32 count = kBones + 1;
        gaitrix::skeleton::Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(count, 0, chain);
        UInt32* names = gaitrix::memory::ConstructArray<UInt32>(count, chain);
        // The ID array gets the hash of the full path and the name array the hash of the last part
        // alone: node 2 has the path "b1/b2" and the name "b2". Starting the path afresh for i <=
        // 1 keeps node 1 at "b1", not "/b1".
        std::string path;
        for (UInt32 i = 0; i < count; ++i)
        {
            char name[16] = "";
            if (i > 0)
                std::snprintf(name, sizeof(name), "b%u", unsigned(i));
            path = i <= 1 ? std::string(name) : path + "/" + name;
            // Each node hangs from the one before it, and node 0 gets -1 for no parent. The cast
            // comes first so that 0 - 1 is a signed subtraction.
            skeleton->m_Node[i].m_ParentId = SInt32(i) - 1;
            skeleton->m_ID[i] = gaitrix::processCRC32(path.c_str());
            names[i] = gaitrix::processCRC32(name);
        }
        gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(*skeleton, chain);
        // Node 0 keeps the transform CreateSkeletonPose left in it. The quaternions are only close
        // to unit length (at i = 4 the squares add up to about 1.005), so the glm loop normalises
        // them before use.
        for (UInt32 i = 1; i < count; ++i)
            pose->m_X[i] = math::xform(math::float4(0.01f * i, 0.1f, 0.02f, 0), math::float4(0.05f, 0.02f * (i % 5), 0.01f, 0.998f),
                                       math::float4(1.0f + 0.001f * i, 1, 1, 1));
        gaitrix::animation::AvatarConstant* constant =
            gaitrix::animation::CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, math::xform(), chain);
        constant->m_SkeletonNameIDCount = count;
        constant->m_SkeletonNameIDArray = names;
        avatar = ProduceObject<Avatar>();
        avatar->SetAsset(constant, Avatar::TOSVector());
        Transform& root = scene.Add("Character");
        root.SetPosition(Vector3f(1, 0, 2));
        animator = &scene.AddComponent<Animator>(root, CLASS_Animator);
        // The avatar and the hierarchy flag are in place before CreateObject runs.
        animator->SetAvatar(PPtr<Avatar>(avatar));
        animator->SetHasTransformHierarchy(false);
        animator->CreateObject();
        // The pose an evaluation leaves: the global pose, ready for readers.
        gaitrix::skeleton::SkeletonPose* temp = nullptr;
        gaitrix::skeleton::SkeletonPose* global = animator->GetGlobalSpaceSkeletonPose(&temp);
        const Animator::GaitrixDataSet& set = animator->GetDataSet();
        for (UInt32 i = 0; i < count; ++i)
            set.m_AvatarOutput->m_SkeletonPose->m_X[i] = global->m_X[i];
        // Freed only after the copy above, since the global pose may lie in this temporary.
        Animator::FreeGlobalSpaceSkeletonPose(temp);
        set.m_AvatarMemory->m_SkeletonPoseOutputReady = true;

        shared = ORVIK_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData);
        for (int i = 0; i < kBones; ++i)
        {
            Matrix4x4f bind;
            // (0, 0.01i, 0, 1) is longer than 1 for every i above 0, about 1.16 at i = 59, so it
            // is normalised before it becomes a rotation.
            bind.SetTRS(Vector3f(-0.01f * i, -0.1f * i, 0), NormalizeSafe(Quaternionf(0, 0.01f * i, 0, 1)), Vector3f(1, 1, 1));
            shared->m_Skinning.m_BindPose.push_back(bind);
        }
        // Bones map to nodes in reverse: bone 0 reads node 60 and bone 59 reads node 1, which is
        // also the root node of the tasks. Node 0 is not used by a bone.
        for (int i = 0; i < kBones; ++i)
            nodes.push_back(uint16_t(kBones - i));
        output.resize(size_t(kTasks) * kBones);
    }

    // The skeleton, names, pose and avatar constant are allocated from here, so this must live as
    // long as the avatar and animator built on them.
    gaitrix::memory::ChainedAllocator chain{65536};
    TestHierarchy scene;
    Avatar* avatar = nullptr;
    Animator* animator = nullptr;
    SharedMeshData* shared = nullptr;
    std::vector<uint16_t> nodes;
    std::vector<Matrix4x4f> output;
};

SkinScene& Scene()
{
    // Held by a pointer that is never deleted, so no destructor of the scene runs at exit.
    static SkinScene* s_Scene = new SkinScene();
    return *s_Scene;
}

void SkinMatrices200Engine(benchmark::State& state)
{
    SkinScene& scene = Scene();
    for (auto _ : state)
    {
        for (int t = 0; t < kTasks; ++t)
        {
            // The task block is allocated anew for each call and handed over with it, so its cost
            // is part of the measured time.
            CalculateSkinMatricesTask* task =
                static_cast<CalculateSkinMatricesTask*>(ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
            task->animator = scene.animator;
            task->nodeIndices = scene.nodes.data();
            task->rootNode = 1;
            task->boneCount = kBones;
            // One reference is taken per task, before the pointer goes into it.
            scene.shared->AddRef();
            task->bindPoseSource = scene.shared;
            // Each task has its own run of 60 matrices: task 3 writes elements 180 to 239.
            task->output = scene.output.data() + size_t(t) * kBones;
            DoCalculateAnimatorSkinMatrices(task);
        }
        // Makes the results count as used, so the compiler cannot drop the writes.
        benchmark::DoNotOptimize(scene.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTasks * kBones);
}

void SkinMatrices200Glm(benchmark::State& state)
{
    SkinScene& scene = Scene();
    const gaitrix::skeleton::SkeletonPose& pose = *scene.animator->GetDataSet().m_AvatarOutput->m_SkeletonPose;
    // Converted once, outside the timed loop, so only the matrix work is measured.
    std::vector<glm::mat4> binds;
    for (const Matrix4x4f& bind : scene.shared->m_Skinning.m_BindPose)
        binds.push_back(glm::make_mat4(bind.GetPtr()));
    std::vector<glm::mat4> out(size_t(kTasks) * kBones);
    // glm's quaternion constructor takes w first, while the engine stores it last.
    auto quat = [](const math::float4& q) { return glm::normalize(glm::quat(q.w, q.x, q.y, q.z)); };
    for (auto _ : state)
    {
        for (int t = 0; t < kTasks; ++t)
        {
            // The root is node 1, as in the engine's tasks. Translating the conjugate rotation by
            // -t gives R^-1 * T(-t), the inverse of T * R; the root's scale is left out. It is
            // worked out once per task, so 200 times per iteration.
            const math::xform& root = pose.m_X[1];
            // The inverse of the root's translation and rotation.
            const glm::mat4 base = glm::translate(glm::mat4_cast(glm::conjugate(quat(root.q))), -glm::vec3(root.t.x, root.t.y, root.t.z));
            glm::mat4* dst = out.data() + size_t(t) * kBones;
            for (int i = 0; i < kBones; ++i)
            {
                const math::xform& x = pose.m_X[scene.nodes[size_t(i)]];
                // glm's translate and scale multiply on the right, so this is T * R * S: a point
                // is scaled first, then turned, then moved.
                const glm::mat4 trs =
                    glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x.t.x, x.t.y, x.t.z)) * glm::mat4_cast(quat(x.q)),
                               glm::vec3(x.s.x, x.s.y, x.s.z));
                dst[i] = base * trs * binds[size_t(i)];
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTasks * kBones);
}
} // namespace

BENCHMARK(SkinMatrices200Engine)->Name("animation/skin_matrices_200/engine");
BENCHMARK(SkinMatrices200Glm)->Name("animation/skin_matrices_200/glm");
