// The particle system's and the legacy particle components' script calls
// driven from the C# probes of ParticleSystemProbes.cs and
// LegacyParticleProbes.cs in the real runtime: both registration tables, the
// job sync, the particle arrays, the byte bools, the collision events and
// their colliders, the renderers' fields and the legacy components' clamps,
// arrays and exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Shared by both probe classes, whose name is the first parameter. Objects are added before
// integers, so the C# methods have to take their parameters in that order.
MonoObject* ParticleProbeCall(const char* probes, const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", probes, method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

MonoObject* PsProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    return ParticleProbeCall("ParticleSystemProbes", method, std::move(objects), std::move(ints));
}

std::string PsText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(PsProbe(method, std::move(objects)));
}

MonoObject* LegacyProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    return ParticleProbeCall("LegacyParticleProbes", method, std::move(objects), std::move(ints));
}

std::string LegacyProbeText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(LegacyProbe(method, std::move(objects)));
}

template <class T> T* ParticleNative(MonoObject* wrapper)
{
    return ReadOnlyScriptingObjectOfType<T>(wrapper).GetPtr();
}

class ParticleCalls : public ManagedRuntimeTest
{
protected:
    // Jobs still under way are finished before the probes clear away what they made, since the
    // jobs work on those particle systems. The base's TearDown comes last, when no probe is left
    // to call.
    void TearDown() override
    {
        if (!IsSkipped())
        {
            ParticleSystem::SyncJobs();
            PsProbe("Clear");
            LegacyProbe("Clear");
        }
        ManagedRuntimeTest::TearDown();
    }
};

// A frame of 0.02 s whose particle jobs can run: a job system (the bindings
// tests start none) while the scope lives.
struct ParticleFrameScope
{
    ParticleFrameScope() : ownJobs(!HasJobSystem()), previous(GetTimeManager().GetDeltaTime())
    {
        if (ownJobs)
            CreateJobSystem(1);
        GetTimeManager().SetDeltaTimeHack(0.02f);
    }
    // The jobs are finished while their job system still exists, and that system is destroyed only
    // if this scope made it. A test that begins a frame calls EndUpdateAll itself before the scope
    // ends.
    ~ParticleFrameScope()
    {
        ParticleSystem::SyncJobs();
        GetTimeManager().SetDeltaTimeHack(previous);
        if (ownJobs)
            DestroyJobSystem();
    }
    // A copy would put the delta time back and destroy the job system a second time.
    ParticleFrameScope(const ParticleFrameScope&) = delete;
    ParticleFrameScope& operator=(const ParticleFrameScope&) = delete;

    const bool ownJobs;
    const float previous;
};

} // namespace

TEST_F(ParticleCalls, BothTablesRegisterWhatTheAssemblyDeclaresInTheirOrder)
{
    const RegisteredRun system =
        ExpectRegisteredAsDeclared({"OrvikEngine.ParticleSystem", "OrvikEngine.ParticleSystemRenderer",
                                    "OrvikEngine.ParticleCollisionEvent", "OrvikEngine.ParticleSystemExtensionsImpl"});
    // A call added to or taken from either table changes these counts. Other modules may register
    // theirs between the two runs, so the last check asks for order and not for adjacency.
    EXPECT_EQ(63, system.end - system.first);
    const RegisteredRun legacy =
        ExpectRegisteredAsDeclared({"OrvikEngine.ParticleEmitter", "OrvikEngine.ParticleAnimator", "OrvikEngine.ParticleRenderer"});
    EXPECT_EQ(75, legacy.end - legacy.first);
    // The modules register in the module table's order.
    EXPECT_LE(system.end, legacy.first);
}

TEST_F(ParticleCalls, SetParticlesTakesTheSizeOnlyWithinTheArray)
{
    // Each pair is the size asked for and the count that results. -1 and 25 both give 10, the
    // whole array, while 4 and 0 are taken as they are; a null array gives 0.
    EXPECT_EQ("-1:10 4:4 25:10 0:0 null:0", PsText("SetParticlesSizes"));
}

TEST_F(ParticleCalls, GetParticlesFillsNoMoreThanTheSystemAndTheArrayHold)
{
    EXPECT_EQ("30 filled 30 untouched 70; short 4 last x 3; null 0", PsText("GetParticlesFills"));
}

TEST_F(ParticleCalls, AnyNonZeroByteIsTrue)
{
    // Comparing the byte with 1 would turn 2 and 255 into false.
    EXPECT_EQ("2:True 0:False 255:True", PsText("LoopFromBytes"));
}

TEST_F(ParticleCalls, EveryCallOfADestroyedSystemRaisesWithAnEmptyMessageAndNeverWaits)
{
    MonoObject* managed = PsProbe("NewSystem");
    ParticleSystem* system = ParticleNative<ParticleSystem>(managed);
    ASSERT_NE(nullptr, system);
    DestroyObjectHighLevel(system->GetGameObjectPtr(), true);
    // With the frame's jobs pending, as between its two halves.
    ParticleFrameScope frame;
    ParticleSystem::BeginUpdateAll();
    ASSERT_TRUE(ParticleSystem::GetNeedSync());
    // The count is taken after the frame's jobs have begun. Unchanged after the 49 calls, it shows
    // that none of them waited, which the flag still asking for a sync confirms.
    const int syncs = ParticleSystem::GetSyncJobsCallCountForTesting();
    EXPECT_EQ("49 NullReferenceException[]", PsText("EveryCallOnDestroyed", {managed}));
    EXPECT_EQ(syncs, ParticleSystem::GetSyncJobsCallCountForTesting());
    EXPECT_TRUE(ParticleSystem::GetNeedSync());
    // Ends the frame begun above before the scope's destructor takes its job system away.
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleCalls, APropertyReadBetweenTheFramesHalvesSeesTheParticlesOfTheFramesJobs)
{
    ParticleFrameScope frame;
    MonoObject* managed = PsProbe("EmittingSystem");
    ParticleSystem& system = *ParticleNative<ParticleSystem>(managed);
    ParticleSystem::BeginUpdateAll();
    ASSERT_TRUE(ParticleSystem::GetNeedSync());
    const int syncs = ParticleSystem::GetSyncJobsCallCountForTesting();

    // The collision-event calls read the events as they stand.
    EXPECT_EQ("0 0 0", PsText("CollisionCountsUnsynced", {managed}));
    EXPECT_TRUE(ParticleSystem::GetNeedSync());
    EXPECT_EQ(syncs, ParticleSystem::GetSyncJobsCallCountForTesting());

    // Anything else waits for the jobs and sees what the frame emitted.
    MonoObject* count = PsProbe("ParticleCount", {managed});
    EXPECT_FALSE(ParticleSystem::GetNeedSync());
    EXPECT_GT(ParticleSystem::GetSyncJobsCallCountForTesting(), syncs);
    EXPECT_EQ(20, *static_cast<int*>(scripting_object_unbox(count)));
    EXPECT_EQ(20u, system.GetParticleCount());
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleCalls, StartColorTravelsInBytes)
{
    // 0.502 is 128 of 255 and 0.251 is 64 of 255: the colour is kept in steps of one byte, so a
    // half or a quarter cannot come back exactly.
    EXPECT_EQ("0.502 1 0 0.251", PsText("StartColorInBytes"));
}

TEST_F(ParticleCalls, SimulationSpaceOneIsWorldAndANegativeLimitEmitsNothing)
{
    ParticleSystem* system = ParticleNative<ParticleSystem>(PsProbe("WorldSpace"));
    ASSERT_NE(nullptr, system);
    EXPECT_FALSE(system->GetReadOnlyState().moveWithTransform);
    EXPECT_EQ("-5 0 Local", PsText("NegativeLimit"));
}

TEST_F(ParticleCalls, NaNTimesLeaveTheSystemUsable)
{
    EXPECT_EQ("True 5 True", PsText("NaNTimes"));
}

TEST_F(ParticleCalls, TheRendererStoresAnyValueAndANullMeshRepacksTheOthers)
{
    MonoObject* managed = PsProbe("NewSystem");
    MonoObject* rendererObject = PsProbe("RendererOf", {managed});
    ParticleSystemRenderer* renderer = ParticleNative<ParticleSystemRenderer>(rendererObject);
    ASSERT_NE(nullptr, renderer);
    // 7 and the negative values pass unclamped, and the native render mode is 7 as well, so code
    // that reads it cannot count on finding a known mode.
    EXPECT_EQ("7 -3 4 -1 0.5", PsText("RendererStoresAnything", {rendererObject}));
    EXPECT_EQ(7, renderer->GetData().renderMode);

    MonoObject* first = PsProbe("Triangle");
    MonoObject* second = PsProbe("Triangle");
    PsProbe("SetMesh", {rendererObject, first});
    EXPECT_EQ(first, PsProbe("GetMesh", {rendererObject}));
    EXPECT_EQ(ParticleNative<Mesh>(first), renderer->GetData().cachedMesh[0]);
    // The second slot is filled natively, past the script call, so the cache has to be rebuilt by
    // hand.
    renderer->GetMeshReference(1) = PPtr<Mesh>(ParticleNative<Mesh>(second)->GetInstanceID());
    renderer->UpdateCachedMesh();
    // Clearing slot 0 leaves its reference empty in place, but the cache is packed: the mesh of
    // slot 1 moves to index 0 and index 1 becomes null. Cache indices therefore do not stand for
    // slots.
    PsProbe("SetMesh", {rendererObject, nullptr});
    EXPECT_EQ(0, renderer->GetMeshReference(0).GetInstanceID());
    EXPECT_EQ(nullptr, PsProbe("GetMesh", {rendererObject}));
    EXPECT_EQ(ParticleNative<Mesh>(second), renderer->GetData().cachedMesh[0]);
    EXPECT_EQ(nullptr, renderer->GetData().cachedMesh[1]);
}

TEST_F(ParticleCalls, ACollisionEventsColliderIsAColliderOrNull)
{
    Orvik::GameObject& go = CreateGameObject("particle target", "Transform", "BoxCollider", nullptr);
    Collider* collider = go.QueryComponent<Collider>();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    struct Case
    {
        int instanceID;
        MonoObject* expected;
    };
    // An ID counts when its object is a collider. The transform, the texture and the game object
    // exist but are of other types, 0 is no object, and 987654321 belongs to none made here; all
    // five give null and no exception.
    const Case cases[] = {
        {collider->GetInstanceID(), Scripting::ScriptingWrapperFor(collider)},
        {go.GetComponentAtIndex(0).GetInstanceID(), nullptr}, // the transform
        {texture->GetInstanceID(), nullptr},
        {go.GetInstanceID(), nullptr},
        {0, nullptr},
        {987654321, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PsProbe("ColliderOf", {}, {c.instanceID})) << c.instanceID;
    DestroySingleObject(texture);
    DestroyObjectHighLevel(&go, true);
}

TEST_F(ParticleCalls, CollisionEventsWithAnObjectHitThreeTimesStartWithItsFirst)
{
    Orvik::GameObject& go = CreateGameObject("particle wall", "Transform", "BoxCollider", nullptr);
    Collider* collider = go.QueryComponent<Collider>();
    MonoObject* managed = PsProbe("NewSystem");
    ParticleSystem& system = *ParticleNative<ParticleSystem>(managed);
    CollisionEvents& events = system.GetParticles().collisionEvents;
    // The hits of one collider at x 1, 2 and 3 tell the events apart, so the 1,2,0 expected below
    // has to be the first.
    for (int i = 1; i <= 3; ++i)
        events.AddEvent(ParticleCollisionEvent(Vector3f(static_cast<float>(i), 2.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f::zero,
                                               collider->GetInstanceID(), collider->GetInstanceID()));
    // Added events go to one array and are read from the other; without the swap the probe would
    // find none of them.
    events.SwapCollisionEventArrays();
    EXPECT_EQ("1 at 1,2,0 by BoxCollider of particle wall; null array 0; all 3; missing object NullReferenceException[]",
              PsText("FirstCollision", {managed, Scripting::ScriptingWrapperFor(&go)}));
    DestroyObjectHighLevel(&go, true);
}

// ---- the legacy components

TEST_F(ParticleCalls, LegacyParticlesWithoutEnergyAreDroppedAndReadBackInDegreesAndColourSteps)
{
    // 0.502 is 128 of 255 and 0.2 is 51 of 255, which is why a half comes back rounded and a fifth
    // exact.
    EXPECT_EQ("1 1: 2 90 45 1.5 2 0.502 0.2 1; null 0 0", LegacyProbeText("ParticlesRoundTrip"));
}

TEST_F(ParticleCalls, AnExplicitLegacyParticleKeepsWhatItWasGivenWithItsColourInBytes)
{
    EXPECT_EQ("1: 4 0.5 3 30 60 1 0.502 0", LegacyProbeText("EmitExplicit"));
}

TEST_F(ParticleCalls, TheLegacySizeEnergyAndEmissionRangesClampAtZeroAndTheOthersStoreAnything)
{
    // The seven numbers before the bar are the clamped ranges; those after it come back as stored,
    // negative ones included.
    EXPECT_EQ("0 0 0 0 0 0 0 | -1 -1 3 -2 -4 9", LegacyProbeText("Clamps"));
}

TEST_F(ParticleCalls, EmittingNoLegacyParticlesOnlyMovesTheEmitterToItsTransform)
{
    MonoObject* go = LegacyProbe("EmittingEffect");
    ParticleEmitter* emitter = ParticleNative<Orvik::GameObject>(go)->QueryComponent<ParticleEmitter>();
    ASSERT_NE(nullptr, emitter);
    // The emitter still stands at x 0. Asking for no particles brings both its position and its
    // previous position to 3, so the two agree after the call.
    EXPECT_EQ(0.0f, emitter->GetEmitterPos().x);
    LegacyProbe("EmitCount", {go}, {0});
    EXPECT_EQ(0, emitter->GetParticleCount());
    EXPECT_EQ(3.0f, emitter->GetEmitterPos().x);
    EXPECT_EQ(3.0f, emitter->GetPrevEmitterPos().x);
}

TEST_F(ParticleCalls, ALegacyEmitterStopsAtItsLimit)
{
    MonoObject* go = LegacyProbe("NewEffect");
    {
        // One emitter goes through the whole test: filled to 16250 out of 20000, refused one more,
        // cut to 5 and filled again. The braces end the log capture after the warning of the first
        // step.
        LogCapture log;
        EXPECT_EQ(16250, *static_cast<int*>(scripting_object_unbox(LegacyProbe("Assign", {go}, {20000}))));
        EXPECT_EQ(1, log.Count("You are assigning more than 16250 particles"));
    }
    // A full emitter takes no explicit particle.
    EXPECT_EQ(16250, *static_cast<int*>(scripting_object_unbox(LegacyProbe("EmitOne", {go}))));
    // A negative count is a huge unsigned one: the emitter fills up.
    EXPECT_EQ(5, *static_cast<int*>(scripting_object_unbox(LegacyProbe("Assign", {go}, {5}))));
    // -1 read as unsigned is 4294967295, far more than the limit, so the count stops at 16250.
    LegacyProbe("EmitCount", {go}, {-1});
    EXPECT_EQ(16250, ParticleNative<Orvik::GameObject>(go)->QueryComponent<ParticleEmitter>()->GetParticleCount());
}

TEST_F(ParticleCalls, LegacySimulateDoesNothingOnADisabledEmitterOrAnInactiveObject)
{
    EXPECT_EQ("0 False 0 emits", LegacyProbeText("SimulateWhenOff"));
}

TEST_F(ParticleCalls, SwitchingAutodestructOnFromAScriptRearmsTheAnimator)
{
    MonoObject* go = LegacyProbe("NewEffect");
    ParticleAnimator* animator = ParticleNative<Orvik::GameObject>(go)->QueryComponent<ParticleAnimator>();
    ASSERT_NE(nullptr, animator);
    // Setting the flag arms the state and a simulation with particles moves it on. Setting it
    // again, although it is already on, puts it back to armed, so the setter must not return early
    // on an equal value.
    LegacyProbe("SetAutodestruct", {go}, {1});
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animator->GetAutodestructState());
    LegacyProbe("SimulateWithParticles", {go});
    ASSERT_EQ(ParticleAnimator::kAutodestructHadParticles, animator->GetAutodestructState());
    LegacyProbe("SetAutodestruct", {go}, {1});
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animator->GetAutodestructState());
    LegacyProbe("SimulateWithParticles", {go});
    EXPECT_EQ(ParticleAnimator::kAutodestructHadParticles, animator->GetAutodestructState());
    LegacyProbe("SetAutodestruct", {go}, {0});
    EXPECT_EQ(ParticleAnimator::kAutodestructOff, animator->GetAutodestructState());
}

TEST_F(ParticleCalls, AColourAnimationIsCheckedNullFirstThenItsLengthThenTheAnimator)
{
    // The message tells the cases apart: (null) for a null array, an empty one for a missing
    // animator. The second null array and the second wrong length still get their own errors,
    // which shows that the animator is looked at last.
    EXPECT_EQ("1,0,0,1 0,1,0,1 0,0,1,1 1,1,1,0.502 1,0,0.2,0; NullReferenceException[(null)]; "
              "OrvikEngine.OrvikException[ Array needs to contain exactly 5 Colors for colorAnimation.]; unchanged; "
              "NullReferenceException[(null)]; OrvikEngine.OrvikException[ Array needs to contain exactly 5 Colors for colorAnimation.]; "
              "NullReferenceException[]",
              LegacyProbeText("ColorAnimationChecks"));
}

// A grid of 2 by 2 gives 4 frames, each half as wide and half as high as the texture. They run
// from left to right, starting with the row at y 0.5.
TEST_F(ParticleCalls, TheLegacyRenderersFramesAreCopiedBothWaysAndNullIsRefused)
{
    // A new renderer has no frame table yet.
    EXPECT_EQ("0[]; 2x2x3 4[0,0.5,0.5,0.5 0.5,0.5,0.5,0.5 0,0,0.5,0.5 0.5,0,0.5,0.5]; NullReferenceException[(null)]; "
              "1[0.5,0,0.5,1]; 0[]",
              LegacyProbeText("UVTiles"));
}

TEST_F(ParticleCalls, EveryLegacyComponentsCallsRaiseWithAnEmptyMessageOnceItIsDestroyed)
{
    // The 22 calls share one exception with an empty message, the same that ends the colour
    // animation checks above.
    EXPECT_EQ("22 NullReferenceException[]", LegacyProbeText("CallsOnDestroyed"));
}
