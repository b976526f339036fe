// The animation core's skeleton passes against the same work written with
// glm's vectors and quaternions in plain loops, on the same data: the global
// pose of a 1,000-node skeleton, the muscle values of 1,000 joints with
// type-1 axes (the glm side with the exact std::atan), and the two-bone IK of
// 10,000 arms reaching for goals (the glm side a law-of-cosines solve with
// std::acos and std::sin), and the blend of four human poses (the peer a
// plain loop over the same floats with sign-aligned quaternions).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/LimbIK.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
using namespace gaitrix::skeleton;
using math::float4;
using math::xform;

const UInt32 kNodes = 1000;

// glm's constructor takes w first, while float4 keeps it last. Passing the components in storage
// order would compile and give a wrong rotation.
glm::quat ToGlm(const float4& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}
glm::vec3 ToGlm3(const float4& v)
{
    return glm::vec3(v.x, v.y, v.z);
}

// A skeleton of 1,000 nodes, parents before children, with type-1 axes and a
// local pose; the same data as glm values beside it.
struct Scene
{
    // Declared before the objects made from it, so it is constructed first and is still alive when
    // the destructor returns them to it.
    gaitrix::memory::GaitrixAllocator allocator{kMemTempAlloc};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    std::vector<int> parents;
    std::vector<glm::vec3> t, s;
    std::vector<glm::quat> q;
    // Results of the glm pass. They are sized in the constructor, so the timed loop does not
    // allocate.
    std::vector<glm::vec3> gt, gs;
    std::vector<glm::quat> gq;

    Scene()
    {
        // The fixed seed makes every Scene in the process identical, so the engine and glm cases
        // work on the same numbers.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> u(-1, 1);
        skeleton = CreateSkeleton(kNodes, kNodes, allocator);
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        for (UInt32 i = 0; i < kNodes; ++i)
        {
            // The parent is one of the up to eight nodes before this one: node 20 draws from 12 to
            // 19, node 1 can only get 0. A parent's index is always lower than its child's, which
            // lets a single forward pass compute global poses. Node 0 is handled first because i -
            // 1 would wrap around in unsigned arithmetic.
            const int parent = i == 0 ? -1 : int(std::uniform_int_distribution<UInt32>(i > 8 ? i - 8 : 0, i - 1)(random));
            skeleton->m_Node[i].m_ParentId = parent;
            skeleton->m_Node[i].m_AxesId = SInt32(i);
            math::Axes& axes = skeleton->m_AxesArray[i];
            axes.m_Type = 1;
            // The fixed w of 2 keeps the length at 2 or more, so normalising is well defined, and
            // it limits the rotation: with x, y and z at most 1 in size, the angle stays below
            // about 82 degrees.
            axes.m_PreQ = math::Normalize(float4(u(random), u(random), u(random), 2));
            axes.m_PostQ = math::Normalize(float4(u(random), u(random), u(random), 2));
            axes.m_Sgn = float4(1, -1, 1, 1);
            // The lower limits are negative, the upper ones positive, and the two differ in size,
            // so each sign of an angle is scaled by its own factor.
            axes.m_Limit.m_Min = float4(-1.2f, -0.8f, -1.5f, 0);
            axes.m_Limit.m_Max = float4(0.9f, 1.4f, 0.6f, 0);
            // Shared by x and z, and between 0.9 and 1.1; y gets its own value between 0.95 and
            // 1.05. The scales are thus slightly uneven but stay positive.
            const float scale = 1.0f + 0.1f * u(random);
            local->m_X[i] =
                xform(float4(u(random), u(random), u(random), 0), math::Normalize(float4(u(random), u(random), u(random), 1.5f)),
                      float4(scale, 1.0f + 0.05f * u(random), scale, 1));
            // The glm arrays are filled from the engine's stored values and not from new random
            // draws, so both sides hold the same pose.
            parents.push_back(parent);
            t.push_back(ToGlm3(local->m_X[i].t));
            q.push_back(ToGlm(local->m_X[i].q));
            s.push_back(ToGlm3(local->m_X[i].s));
        }
        gt.resize(kNodes);
        gq.resize(kNodes);
        gs.resize(kNodes);
    }
    ~Scene()
    {
        // The poses and the skeleton go back to the allocator that made them, in reverse order of
        // creation.
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
    }
};

void GlobalPoseEngine(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(*scene.skeleton, *scene.local, *scene.global);
        // Exposing the pointer and then clobbering memory forces the compiler to complete the
        // writes in each iteration.
        benchmark::DoNotOptimize(scene.global->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void GlobalPoseGlm(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // The root has no parent, so its global values are its local ones. The loop can then start
        // at 1 and always find the parent's result ready.
        scene.gt[0] = scene.t[0];
        scene.gq[0] = scene.q[0];
        scene.gs[0] = scene.s[0];
        for (UInt32 i = 1; i < kNodes; ++i)
        {
            const int p = scene.parents[i];
            // The local translation is scaled by the parent's global scale, then rotated, then
            // offset. With a parent at (1, 0, 0), no rotation and scale 2, a child at (0, 3, 0)
            // ends at (1, 6, 0).
            scene.gt[i] = scene.gt[p] + scene.gq[p] * (scene.gs[p] * scene.t[i]);
            // Normalised at every node so that rounding errors do not build up along a chain.
            scene.gq[i] = glm::normalize(scene.gq[p] * scene.q[i]);
            // Scales multiply component by component, so the shear that an uneven scale and a
            // rotation would produce is not represented.
            scene.gs[i] = scene.gs[p] * scene.s[i];
        }
        benchmark::DoNotOptimize(scene.gt.data());
        benchmark::DoNotOptimize(scene.gq.data());
        benchmark::DoNotOptimize(scene.gs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void MuscleValuesEngine(benchmark::State& state)
{
    Scene scene;
    std::vector<float4> values(kNodes);
    for (auto _ : state)
    {
        // Node i uses axes i in this scene, so the loop reads one joint per set of axes.
        for (UInt32 i = 0; i < kNodes; ++i)
            values[i] = SkeletonGetDoF(*scene.skeleton, *scene.local, SInt32(i));
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

float Project(float v, float min, float max)
{
    if (v < 0)
        return min < 0 ? v / -min : (min > 0 ? v : 0);
    return max > 0 ? v / max : (max < 0 ? v : 0);
}

void MuscleValuesGlm(benchmark::State& state)
{
    Scene scene;
    // The axes converted to glm before timing starts, with pre already inverted, so the loop does
    // only the work that depends on the pose.
    struct Frame
    {
        glm::quat pre, post;
        glm::vec3 sign, min, max;
    };
    std::vector<Frame> frames;
    for (UInt32 i = 0; i < kNodes; ++i)
    {
        const math::Axes& axes = scene.skeleton->m_AxesArray[i];
        // The conjugate is the inverse here because m_PreQ was normalised.
        frames.push_back({glm::conjugate(ToGlm(axes.m_PreQ)), ToGlm(axes.m_PostQ), ToGlm3(axes.m_Sgn), ToGlm3(axes.m_Limit.m_Min),
                          ToGlm3(axes.m_Limit.m_Max)});
    }
    std::vector<glm::vec3> values(kNodes);
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kNodes; ++i)
        {
            const Frame& f = frames[i];
            const glm::quat qa = glm::normalize(f.pre * scene.q[i] * f.post);
            // w is zero at a half turn, where the divisions below would fail; a tiny value keeps
            // them finite and gives an angle close to 180 degrees.
            const float w = qa.w == 0 ? 0.000001f : qa.w;
            // Dividing by w turns the quaternion into tangents of half angles.
            const float x = qa.x / w, y = qa.y / w, z = qa.z / w;
            const float d = 1 + x * x;
            // Splits the rotation into a twist about x followed by a swing about y and z, by
            // solving (1 + y'j + z'k)(1 + xi) for y' and z'. For x = 1, y = 1, z = -1 the divisor
            // is 2, which gives y' = 1 and z' = 0. The divisor is never below 1, so the division
            // is always defined.
            const glm::vec3 v = glm::vec3(x, (y - z * x) / d, (y * x + z) / d) * f.sign;
            // Twice the arc tangent turns each half-angle tangent back into a full angle in
            // radians, the unit of the limits.
            values[i] = glm::vec3(Project(2 * std::atan(v.x), f.min.x, f.max.x), Project(2 * std::atan(v.y), f.min.y, f.max.y),
                                  Project(2 * std::atan(v.z), f.min.z, f.max.z));
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// 10,000 arms below one root: shoulder, elbow (bent, with type-1 axes) and
// hand, each with a reachable goal. Every solve starts from the same pose:
// both sides copy the pristine values a chain's solve reads before solving it.
const UInt32 kArms = 10000;

// Node 0 is the root, and arm a owns nodes 1 + 3a (shoulder), 2 + 3a (elbow) and 3 + 3a (hand);
// arm 2 has 7, 8 and 9. The solves change local and global, while the pristine pair keeps the
// starting pose.
struct Arms
{
    gaitrix::memory::GaitrixAllocator allocator{kMemTempAlloc};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* pristineLocal = nullptr;
    SkeletonPose* pristineGlobal = nullptr;
    std::vector<float4> goals;

    Arms()
    {
        std::mt19937 random(23);
        std::uniform_real_distribution<float> u(-1, 1), share(0.3f, 0.9f);
        // The root and three nodes per arm, 30,001 in all. Only the elbows have axes, so the
        // skeleton gets one set per arm.
        const UInt32 count = 1 + 3 * kArms;
        skeleton = CreateSkeleton(count, kArms, allocator);
        for (UInt32 i = 0; i < count; ++i)
        {
            // A shoulder hangs from the root, the other nodes from the node before them: 7 gets
            // parent 0, 8 gets 7 and 9 gets 8.
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : ((i - 1) % 3 == 0 ? 0 : SInt32(i) - 1);
            // Only elbows pass the test. Node 8 gives 7 % 3 = 1 and takes axes 7 / 3 = 2, the
            // index of its arm; every other node gets -1.
            skeleton->m_Node[i].m_AxesId = i != 0 && (i - 1) % 3 == 1 ? SInt32((i - 1) / 3) : -1;
            skeleton->m_ID[i] = i;
        }
        for (UInt32 a = 0; a < kArms; ++a)
        {
            math::Axes& axes = skeleton->m_AxesArray[a];
            axes.m_Type = 1;
            axes.m_Sgn = float4(1, 1, -1, 1);
            axes.m_Limit.m_Min = float4(-1.5f, -0.8f, -2.4f, 0);
            axes.m_Limit.m_Max = float4(1.5f, 0.8f, 0.1f, 0);
        }
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        pristineLocal = CreateSkeletonPose(*skeleton, allocator);
        pristineGlobal = CreateSkeletonPose(*skeleton, allocator);
        for (UInt32 a = 0; a < kArms; ++a)
        {
            const UInt32 top = 1 + 3 * a;
            // The upper bone is 0.15 to 0.35 long and the lower one 0.14 to 0.30, so neither
            // length can reach zero, by which the glm solve divides.
            const float upper = 0.25f + 0.1f * u(random), lower = 0.22f + 0.08f * u(random);
            local->m_X[top] = xform(float4(u(random), u(random), u(random), 0),
                                    math::Normalize(float4(u(random), u(random), u(random), 1.5f)), float4(1, 1, 1, 1));
            // Half the elbow's angle, between 0 and 1: a value of 0.5 turns the elbow by about 1
            // radian, mostly around z.
            const float bend = 0.5f + 0.5f * u(random);
            local->m_X[top + 1] =
                xform(float4(upper, 0, 0, 0), math::Normalize(float4(0.05f * u(random), 0.05f * u(random), std::sin(bend), std::cos(bend))),
                      float4(1, 1, 1, 1));
            local->m_X[top + 2] = xform(float4(lower, 0, 0, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1));
        }
        // The goals below are placed from global positions, so the global pose has to be computed
        // first.
        SkeletonPoseComputeGlobal(*skeleton, *local, *global);
        for (UInt32 a = 0; a < kArms; ++a)
        {
            const float4 A = global->m_X[1 + 3 * a].t;
            // The length of the fully stretched arm, measured along both bones. The goal lies at
            // 0.3 to 0.9 of it from the shoulder in a random direction: a reach of 0.5 and a share
            // of 0.6 put it 0.3 away.
            const float reach =
                math::Length(global->m_X[2 + 3 * a].t - A) + math::Length(global->m_X[3 + 3 * a].t - global->m_X[2 + 3 * a].t);
            goals.push_back(A + math::Normalize(float4(u(random), u(random), u(random), 0)) * (reach * share(random)));
        }
        // The source comes first and the destination second. The copies are made after the global
        // pass, so both pristine poses belong together.
        SkeletonPoseCopy(*local, *pristineLocal);
        SkeletonPoseCopy(*global, *pristineGlobal);
    }
    ~Arms()
    {
        for (SkeletonPose* pose : {local, global, pristineLocal, pristineGlobal})
            DestroySkeletonPose(pose, allocator);
        DestroySkeleton(skeleton, allocator);
    }
};

void TwoBoneIKEngine(benchmark::State& state)
{
    Arms arms;
    // The pointers are fetched once, outside the timed loop; the poses are not reallocated while
    // it runs.
    xform* L = arms.local->m_X.Get();
    xform* G = arms.global->m_X.Get();
    const xform* L0 = arms.pristineLocal->m_X.Get();
    const xform* G0 = arms.pristineGlobal->m_X.Get();
    for (auto _ : state)
    {
        for (UInt32 a = 0; a < kArms; ++a)
        {
            const SInt32 top = SInt32(1 + 3 * a);
            // What the solve reads before it writes: the chain's local
            // transforms and the top's global one.
            for (SInt32 i = top; i < top + 3; ++i)
                L[i] = L0[i];
            G[top] = G0[top];
            // The three nodes must form a parent chain of shoulder, elbow and hand. The full
            // weight of 1 matches the one in the glm case.
            Skeleton2BoneIK(*arms.skeleton, top, top + 1, top + 2, arms.goals[a], 1.0f, *arms.local, *arms.global);
        }
        benchmark::DoNotOptimize(L);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kArms);
}

// One arm as the glm solve reads it: global positions and rotations of the
// three nodes, the root's rotation, the local rotations of shoulder and elbow.
struct GlmArm
{
    glm::vec3 a, b, c;
    // The member order matters: the arms are filled by position in TwoBoneIKGlm, so moving a
    // member would silently swap rotations.
    glm::quat rootQ, qa, qb, localA, localB;
};

void TwoBoneIKGlm(benchmark::State& state)
{
    Arms arms;
    std::vector<GlmArm> pristine;
    std::vector<glm::vec3> goals;
    const xform* G0 = arms.pristineGlobal->m_X.Get();
    const xform* L0 = arms.pristineLocal->m_X.Get();
    for (UInt32 a = 0; a < kArms; ++a)
    {
        const UInt32 top = 1 + 3 * a;
        pristine.push_back({ToGlm3(G0[top].t), ToGlm3(G0[top + 1].t), ToGlm3(G0[top + 2].t), ToGlm(G0[0].q), ToGlm(G0[top].q),
                            ToGlm(G0[top + 1].q), ToGlm(L0[top].q), ToGlm(L0[top + 1].q)});
        goals.push_back(ToGlm3(arms.goals[a]));
    }
    // Solved arms are written here and reloaded from pristine for each solve, so the timing
    // includes the copy, as on the engine's side.
    std::vector<GlmArm> work(kArms);
    const float weight = 1.0f;
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kArms; ++i)
        {
            GlmArm& arm = work[i];
            arm = pristine[i];
            const glm::vec3 upperBone = arm.b - arm.a, lowerBone = arm.c - arm.b, g = goals[i] - arm.a;
            const float upper = glm::length(upperBone), lower = glm::length(lowerBone);
            const float sides = upper * upper + lower * lower;
            // The law of cosines gives the angle inside the elbow from the two bones and the
            // distance from shoulder to hand. Bones of 3 and 4 with the hand at 5 give (25 - 25) /
            // 24 = 0, or 90 degrees. The clamp guards acos against rounding.
            const float cosCurrent = glm::clamp((sides - glm::dot(arm.c - arm.a, arm.c - arm.a)) / (2 * upper * lower), -1.0f, 1.0f);
            // The same formula with the goal's distance. A goal too far away or too close gives a
            // cosine outside -1 to 1, and the clamp then leaves the arm fully stretched or fully
            // folded.
            const float cosGoal = glm::clamp((sides - glm::dot(g, g)) / (2 * upper * lower), -1.0f, 1.0f);
            // The extra bend needed. It is positive when the elbow has to close and negative when
            // it has to open: from 90 to 120 degrees gives -30.
            const float delta = std::acos(cosCurrent) - std::acos(cosGoal);
            // The bend axis is the normal of the plane of the two bones, so the elbow keeps its
            // plane. This needs an arm that is not straight, as parallel bones have no such
            // normal.
            const glm::vec3 n = glm::normalize(glm::cross(upperBone, lowerBone)) * std::sin(0.5f * delta);
            const glm::quat bend(std::cos(0.5f * delta), n.x, n.y, n.z);
            const glm::quat qb = glm::normalize(bend * arm.qb);
            // The hand as seen from the shoulder after the bend. For a goal within reach it is
            // already at the goal's distance, so what remains is a pure rotation.
            const glm::vec3 e = arm.b + bend * lowerBone - arm.a;
            const glm::vec3 axis = glm::cross(e, g);
            // The shortest rotation from e to g without trigonometry: w is the dot product plus
            // the product of the lengths, and the rest is the cross product. For e = (1, 0, 0) and
            // g = (0, 1, 0) this is w = 1 and axis (0, 0, 1), which normalises to 90 degrees about
            // z.
            const glm::quat swing =
                glm::normalize(glm::quat(glm::dot(e, g) + std::sqrt(glm::dot(e, e) * glm::dot(g, g)), axis.x, axis.y, axis.z));
            const glm::quat qa = glm::normalize(swing * arm.qa);
            // Uses the shoulder's old rotation because qb does not include the swing either. The
            // elbow inherits the swing from its parent, and using the new qa here would cancel it.
            const glm::quat localB = glm::normalize(glm::conjugate(arm.qa) * qb);
            const glm::quat localA = glm::normalize(glm::conjugate(arm.rootQ) * qa);
            arm.localB = glm::normalize(glm::mix(arm.localB, localB, weight));
            // The shoulder follows the weight faster than the elbow: at 0.5 the old rotation keeps
            // a share of 0.5 to the fourth power, 0.0625, while the elbow is blended halfway. At
            // the weight of 1 used here both take the solved rotation.
            arm.localA = glm::normalize(glm::mix(localA, arm.localA, std::pow(1.0f - weight, 4.0f)));
            arm.qa = qa;
            arm.qb = qb;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kArms);
}
// Four human poses with every muscle, goal and root set, and their weights.
struct BlendInputs
{
    gaitrix::human::HumanPose poses[4];
    // Points into this object's own poses, so a copied BlendInputs would still refer to the
    // original.
    gaitrix::human::HumanPose* pointers[4];
    // The sum is 0.85, below 1 on purpose of the case: the remaining 0.15 exercises the handling
    // of missing weight.
    float weights[4] = {0.1f, 0.2f, 0.3f, 0.25f};

    BlendInputs()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int p = 0; p < 4; ++p)
        {
            gaitrix::human::HumanPose& pose = poses[p];
            pointers[p] = &pose;
            // Makes a random rigid transform with unit scale. The captured generator advances with
            // each call, so the root and the goals all differ.
            const auto x = [&]() {
                return xform(float4(u(rng), u(rng), u(rng), 0), math::Normalize(float4(u(rng), u(rng), u(rng), u(rng))),
                             float4(1, 1, 1, 1));
            };
            pose.m_RootX = x();
            for (gaitrix::human::HumanGoal& goal : pose.m_GoalArray)
                goal.m_X = x();
            for (float& m : pose.m_DoFArray)
                m = u(rng);
            for (float& m : pose.m_LeftHandPose.m_DoFArray)
                m = u(rng);
            for (float& m : pose.m_RightHandPose.m_DoFArray)
                m = u(rng);
        }
    }
};

void HumanPoseBlendEngine(benchmark::State& state)
{
    BlendInputs in;
    gaitrix::human::HumanPose out;
    for (auto _ : state)
    {
        // The pointers and weights are parallel arrays, and the 4 is the length of both.
        gaitrix::human::HumanPoseBlend(out, in.pointers, in.weights, 4);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// The same blend written out: weighted sums of the muscles and translations,
// quaternion sums sign-aligned to the running sum, the missing weight added
// to w, then a plain normalisation.
void NaiveXform(xform& out, const xform* const* in, const float* weights, int count, float rest)
{
    float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 0};
    for (int p = 0; p < count; ++p)
    {
        const xform& x = *in[p];
        const float w = weights[p];
        t[0] += w * x.t.x;
        t[1] += w * x.t.y;
        t[2] += w * x.t.z;
        const float dot = q[0] * x.q.x + q[1] * x.q.y + q[2] * x.q.z + q[3] * x.q.w;
        // q and -q are the same rotation, so a pose pointing away from the running sum is
        // subtracted to keep it from cancelling the others. signbit also catches negative zero:
        // for the first pose the sum is still zero, and if all four components are negative the
        // dot product is -0, so the pose is flipped to a positive w.
        const float sw = std::signbit(dot) ? -w : w;
        q[0] += sw * x.q.x;
        q[1] += sw * x.q.y;
        q[2] += sw * x.q.z;
        q[3] += sw * x.q.w;
    }
    // The missing weight counts as the identity rotation, whose only non-zero component is w. The
    // translation needs no such term, as the identity's is zero.
    q[3] += rest;
    const float inv = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    out = xform(float4(t[0], t[1], t[2], 0), float4(q[0] * inv, q[1] * inv, q[2] * inv, q[3] * inv), float4(1, 1, 1, 1));
}

void HumanPoseBlendNaive(benchmark::State& state)
{
    BlendInputs in;
    gaitrix::human::HumanPose out;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int p = 0; p < 4; ++p)
            sum += in.weights[p];
        // The weight missing to 1, here about 0.15. The clamp makes it 0 when the weights add up
        // to more than 1.
        const float rest = std::fmin(std::fmax(1.0f - sum, 0.0f), 1.0f);
        for (int i = 0; i < gaitrix::human::kLastDoF; ++i)
        {
            // The sum is not divided by the total weight, so missing weight pulls a muscle towards
            // 0: four poses at 1 blend to 0.85.
            float m = 0.0f;
            for (int p = 0; p < 4; ++p)
                m += in.weights[p] * in.poses[p].m_DoFArray[i];
            out.m_DoFArray[i] = m;
        }
        for (int i = 0; i < gaitrix::hand::s_DoFCount; ++i)
        {
            float l = 0.0f, r = 0.0f;
            for (int p = 0; p < 4; ++p)
            {
                l += in.weights[p] * in.poses[p].m_LeftHandPose.m_DoFArray[i];
                r += in.weights[p] * in.poses[p].m_RightHandPose.m_DoFArray[i];
            }
            out.m_LeftHandPose.m_DoFArray[i] = l;
            out.m_RightHandPose.m_DoFArray[i] = r;
        }
        // Reused for the root and then for each goal; the four pointers are refilled before every
        // call.
        const xform* xs[4];
        for (int p = 0; p < 4; ++p)
            xs[p] = &in.poses[p].m_RootX;
        NaiveXform(out.m_RootX, xs, in.weights, 4, rest);
        for (int g = 0; g < gaitrix::human::kLastGoal; ++g)
        {
            for (int p = 0; p < 4; ++p)
                xs[p] = &in.poses[p].m_GoalArray[g].m_X;
            NaiveXform(out.m_GoalArray[g].m_X, xs, in.weights, 4, rest);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(GlobalPoseEngine)->Name("gaitrix/skeleton_global_pose/engine");
BENCHMARK(GlobalPoseGlm)->Name("gaitrix/skeleton_global_pose/glm");
BENCHMARK(MuscleValuesEngine)->Name("gaitrix/muscle_values/engine");
BENCHMARK(MuscleValuesGlm)->Name("gaitrix/muscle_values/glm");
BENCHMARK(TwoBoneIKEngine)->Name("gaitrix/two_bone_ik/engine");
BENCHMARK(TwoBoneIKGlm)->Name("gaitrix/two_bone_ik/glm");
BENCHMARK(HumanPoseBlendEngine)->Name("gaitrix/human_pose_blend/engine");
BENCHMARK(HumanPoseBlendNaive)->Name("gaitrix/human_pose_blend/naive");
