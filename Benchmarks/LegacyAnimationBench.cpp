// 500 legacy animation components, each playing one clip of 30 transform
// curves (position, rotation and scale of ten transforms in a chain below
// its game object): one animation manager pass per frame, with the states'
// advance, sampling, layer weights, the blend, the writes and the change
// notifications, against a plain loop that evaluates the same curves with
// EvaluateClamp at the same wrapped time and writes the same transforms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kComponents = 500;
const int kChain = 10;
// The curve keys span exactly this many seconds, and the plain loop wraps its time by the same
// constant, so the two benchmarks sample the same moments only while both use it.
const float kClipLength = 2.0f;

struct LegacyScene
{
    AnimationClip* clip = nullptr;
    // Filled in step with chains: components[c] animates the transforms in chains[c].
    std::vector<Animation*> components;
    // Per component, the chain's transforms in the clip's path order.
    std::vector<std::vector<Transform*>> chains;
    TimeManager* time = nullptr;
    // Seconds since the scene was built. Both benchmarks advance it and nothing sets it back, so
    // the second one to run continues from the time the first one reached.
    double now = 0.0;
};

// Makes nine keys, 0.25 seconds apart: k = 3 gives t = 2 * 3 / 8 = 0.75, and k = 8 lands on the
// clip's end. The phase shifts the waves in x and y so that the bones differ, while z stays at
// base.
AnimationCurveVec3 VectorCurve(float phase, float base)
{
    AnimationCurveVec3 curve;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = kClipLength * k / 8.0f;
        curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(base + std::sin(t + phase), std::cos(t * 2 + phase), base)));
    }
    return curve;
}

// Turns about the y axis. The variable a is the half angle a quaternion needs, so the full turn is
// t + phase radians: t = 1 with phase 0 stores sin(0.5) and cos(0.5), a turn of 1 radian. Each key
// has unit length because sin² + cos² = 1.
AnimationCurveQuat RotationCurve(float phase)
{
    AnimationCurveQuat curve;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = kClipLength * k / 8.0f;
        const float a = 0.5f * (t + phase);
        curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, std::sin(a), 0, std::cos(a))));
    }
    return curve;
}

// Builds the scene on the first call and returns the same one afterwards, so the setup cost stays
// out of the timed loops and both benchmarks write to the same transforms.
LegacyScene& Scene()
{
    static LegacyScene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    StartEngineCoreForBenchmarks();
    if (GetAnimationManager() == nullptr)
        Animation::InitializeClass();
    SetIsWorldPlaying(true);
    s_Scene = new LegacyScene();
    LegacyScene& scene = *s_Scene;
    // The scene's own clock, kept in the context for the whole run.
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    // Fetched from the context in either case, so a time manager that was already there is used
    // just like one made above.
    scene.time = &GetTimeManager();

    scene.clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
    scene.clip->SetName("bench");
    scene.clip->SetLegacy(true);
    scene.clip->m_WrapMode = 2;
    std::string path;
    for (int i = 0; i < kChain; ++i)
    {
        // The path grows from bone to bone and is not cleared: i = 0 gives Bone0, i = 2 gives
        // Bone0/Bone1/Bone2. The root's name is left out because the paths start below the
        // component's object.
        if (i > 0)
            path.push_back('/');
        path.append("Bone");
        path.append(std::to_string(i));
        // One curve of each kind per bone, in chain order. The plain loop relies on this when it
        // uses the bone's number as the index into all three curve lists.
        scene.clip->AddPositionCurve(VectorCurve(0.3f * i, 1.0f), path.c_str());
        scene.clip->AddRotationCurve(RotationCurve(0.2f * i), path.c_str());
        scene.clip->AddScaleCurve(VectorCurve(0.1f * i, 1.0f), path.c_str());
    }

    for (int c = 0; c < kComponents; ++c)
    {
        Transform* parent = nullptr;
        GameObject* root = nullptr;
        std::vector<Transform*> chain;
        // Eleven objects: i = 0 is the root and i = 1 to 10 are Bone0 to Bone9. The names must
        // match the parts of the clip's paths, or the curves have no transform to drive.
        for (int i = 0; i <= kChain; ++i)
        {
            GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            go.Reset();
            std::string name = "Root";
            if (i > 0)
                name = "Bone" + std::to_string(i - 1);
            go.SetName(name.c_str());
            go.AwakeFromLoad(kAwakeCreatedFromCode);
            Transform& t = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            t.Reset();
            go.AddComponentInternal(&t);
            if (parent != nullptr)
                t.SetParent(parent, kKeepLocalValues);
            else
                root = &go;
            // The root has no curves and stays out, so chain[0] is Bone0, the target of curve 0.
            if (i > 0)
                chain.push_back(&t);
            parent = &t;
        }
        root->Activate();
        Animation& animation = *static_cast<Animation*>(Object::Produce(CLASS_Animation, 0, kMemBaseObject, kCreateRegistered));
        animation.Reset();
        // The clip is in place before the component joins the object and awakes.
        animation.SetClips({PPtr<AnimationClip>(scene.clip)});
        animation.SetClip(PPtr<AnimationClip>(scene.clip));
        root->AddComponentInternal(&animation);
        animation.AwakeFromLoad(kAwakeCreatedFromCode);
        scene.components.push_back(&animation);
        scene.chains.push_back(chain);
    }
    return scene;
}

// One frame is a sixtieth of a second, so the 2 second clip repeats after 120 frames. Both
// benchmarks call this inside the timed loop and carry the same small cost.
void LegacyFrame(LegacyScene& scene)
{
    scene.now += 1.0 / 60.0;
    scene.time->SetCurTime(scene.now);
}

void Legacy500Engine(benchmark::State& state)
{
    LegacyScene& scene = Scene();
    AnimationManager& manager = *GetAnimationManager();
    // After SkipWithError the loop below runs no iterations, so an empty pass is never reported as
    // a result.
    if (manager.GetUpdateList().empty())
        state.SkipWithError("no component joined the manager");
    for (auto _ : state)
    {
        LegacyFrame(scene);
        manager.Update();
    }
    benchmark::DoNotOptimize(scene.chains[0][kChain - 1]->GetLocalPosition());
}

// The plain loop: every component's curves evaluated at the wrapped time and
// written into the same transforms.
void Legacy500Naive(benchmark::State& state)
{
    LegacyScene& scene = Scene();
    AnimationClip& clip = *scene.clip;
    for (auto _ : state)
    {
        LegacyFrame(scene);
        // The remainder is taken in double and only then narrowed, so the sampling time stays
        // precise as the clock grows: 2.5 becomes 0.5.
        const float t = static_cast<float>(std::fmod(scene.now, static_cast<double>(kClipLength)));
        for (std::vector<Transform*>& chain : scene.chains)
        {
            for (int i = 0; i < kChain; ++i)
            {
                Transform& target = *chain[i];
                // These setters send no change notification, so that work is counted on the
                // engine's side only.
                target.SetLocalPositionOnCompareWithoutNotification(clip.m_PositionCurves[i].curve.EvaluateClamp(t));
                // A value between two unit keys need not have unit length itself, so it is
                // normalized before it is written.
                target.SetLocalRotationOnCompareWithoutNotification(NormalizeSafe(clip.m_RotationCurves[i].curve.EvaluateClamp(t)));
                target.SetLocalScaleOnCompareWithoutNotification(clip.m_ScaleCurves[i].curve.EvaluateClamp(t));
            }
        }
    }
    benchmark::DoNotOptimize(scene.chains[0][kChain - 1]->GetLocalPosition());
}
} // namespace

BENCHMARK(Legacy500Engine)->Name("animation/legacy_500/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(Legacy500Naive)->Name("animation/legacy_500/naive")->Unit(benchmark::kMicrosecond);
