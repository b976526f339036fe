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
// The calls in their registration order.
const char* const kParticleSystemCalls[] = {
    "OrvikEngine.ParticleSystem::get_startDelay",
    "OrvikEngine.ParticleSystem::set_startDelay",
    "OrvikEngine.ParticleSystem::get_isPlaying",
    "OrvikEngine.ParticleSystem::get_isStopped",
    "OrvikEngine.ParticleSystem::get_isPaused",
    "OrvikEngine.ParticleSystem::get_loop",
    "OrvikEngine.ParticleSystem::set_loop",
    "OrvikEngine.ParticleSystem::get_playOnAwake",
    "OrvikEngine.ParticleSystem::set_playOnAwake",
    "OrvikEngine.ParticleSystem::get_time",
    "OrvikEngine.ParticleSystem::set_time",
    "OrvikEngine.ParticleSystem::get_duration",
    "OrvikEngine.ParticleSystem::get_playbackSpeed",
    "OrvikEngine.ParticleSystem::set_playbackSpeed",
    "OrvikEngine.ParticleSystem::get_particleCount",
    "OrvikEngine.ParticleSystem::get_safeCollisionEventSize",
    "OrvikEngine.ParticleSystem::get_enableEmission",
    "OrvikEngine.ParticleSystem::set_enableEmission",
    "OrvikEngine.ParticleSystem::get_emissionRate",
    "OrvikEngine.ParticleSystem::set_emissionRate",
    "OrvikEngine.ParticleSystem::get_startSpeed",
    "OrvikEngine.ParticleSystem::set_startSpeed",
    "OrvikEngine.ParticleSystem::get_startSize",
    "OrvikEngine.ParticleSystem::set_startSize",
    "OrvikEngine.ParticleSystem::INTERNAL_get_startColor",
    "OrvikEngine.ParticleSystem::INTERNAL_set_startColor",
    "OrvikEngine.ParticleSystem::get_startRotation",
    "OrvikEngine.ParticleSystem::set_startRotation",
    "OrvikEngine.ParticleSystem::get_startLifetime",
    "OrvikEngine.ParticleSystem::set_startLifetime",
    "OrvikEngine.ParticleSystem::get_gravityModifier",
    "OrvikEngine.ParticleSystem::set_gravityModifier",
    "OrvikEngine.ParticleSystem::get_maxParticles",
    "OrvikEngine.ParticleSystem::set_maxParticles",
    "OrvikEngine.ParticleSystem::get_simulationSpace",
    "OrvikEngine.ParticleSystem::set_simulationSpace",
    "OrvikEngine.ParticleSystem::get_randomSeed",
    "OrvikEngine.ParticleSystem::set_randomSeed",
    "OrvikEngine.ParticleSystem::SetParticles",
    "OrvikEngine.ParticleSystem::GetParticles",
    "OrvikEngine.ParticleSystem::Internal_Simulate",
    "OrvikEngine.ParticleSystem::Internal_Play",
    "OrvikEngine.ParticleSystem::Internal_Stop",
    "OrvikEngine.ParticleSystem::Internal_Pause",
    "OrvikEngine.ParticleSystem::Internal_Clear",
    "OrvikEngine.ParticleSystem::Internal_IsAlive",
    "OrvikEngine.ParticleSystem::INTERNAL_CALL_Emit",
    "OrvikEngine.ParticleSystem::Internal_Emit",
    "OrvikEngine.ParticleSystemRenderer::get_renderMode",
    "OrvikEngine.ParticleSystemRenderer::set_renderMode",
    "OrvikEngine.ParticleSystemRenderer::get_lengthScale",
    "OrvikEngine.ParticleSystemRenderer::set_lengthScale",
    "OrvikEngine.ParticleSystemRenderer::get_velocityScale",
    "OrvikEngine.ParticleSystemRenderer::set_velocityScale",
    "OrvikEngine.ParticleSystemRenderer::get_cameraVelocityScale",
    "OrvikEngine.ParticleSystemRenderer::set_cameraVelocityScale",
    "OrvikEngine.ParticleSystemRenderer::get_maxParticleSize",
    "OrvikEngine.ParticleSystemRenderer::set_maxParticleSize",
    "OrvikEngine.ParticleSystemRenderer::get_mesh",
    "OrvikEngine.ParticleSystemRenderer::set_mesh",
    "OrvikEngine.ParticleCollisionEvent::InstanceIDToCollider",
    "OrvikEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize",
    "OrvikEngine.ParticleSystemExtensionsImpl::GetCollisionEvents",
};

const char* const kLegacyParticleCalls[] = {
    "OrvikEngine.ParticleEmitter::get_emit",
    "OrvikEngine.ParticleEmitter::set_emit",
    "OrvikEngine.ParticleEmitter::get_minSize",
    "OrvikEngine.ParticleEmitter::set_minSize",
    "OrvikEngine.ParticleEmitter::get_maxSize",
    "OrvikEngine.ParticleEmitter::set_maxSize",
    "OrvikEngine.ParticleEmitter::get_minEnergy",
    "OrvikEngine.ParticleEmitter::set_minEnergy",
    "OrvikEngine.ParticleEmitter::get_maxEnergy",
    "OrvikEngine.ParticleEmitter::set_maxEnergy",
    "OrvikEngine.ParticleEmitter::get_minEmission",
    "OrvikEngine.ParticleEmitter::set_minEmission",
    "OrvikEngine.ParticleEmitter::get_maxEmission",
    "OrvikEngine.ParticleEmitter::set_maxEmission",
    "OrvikEngine.ParticleEmitter::get_emitterVelocityScale",
    "OrvikEngine.ParticleEmitter::set_emitterVelocityScale",
    "OrvikEngine.ParticleEmitter::INTERNAL_get_worldVelocity",
    "OrvikEngine.ParticleEmitter::INTERNAL_set_worldVelocity",
    "OrvikEngine.ParticleEmitter::INTERNAL_get_localVelocity",
    "OrvikEngine.ParticleEmitter::INTERNAL_set_localVelocity",
    "OrvikEngine.ParticleEmitter::INTERNAL_get_rndVelocity",
    "OrvikEngine.ParticleEmitter::INTERNAL_set_rndVelocity",
    "OrvikEngine.ParticleEmitter::get_useWorldSpace",
    "OrvikEngine.ParticleEmitter::set_useWorldSpace",
    "OrvikEngine.ParticleEmitter::get_rndRotation",
    "OrvikEngine.ParticleEmitter::set_rndRotation",
    "OrvikEngine.ParticleEmitter::get_angularVelocity",
    "OrvikEngine.ParticleEmitter::set_angularVelocity",
    "OrvikEngine.ParticleEmitter::get_rndAngularVelocity",
    "OrvikEngine.ParticleEmitter::set_rndAngularVelocity",
    "OrvikEngine.ParticleEmitter::get_particles",
    "OrvikEngine.ParticleEmitter::set_particles",
    "OrvikEngine.ParticleEmitter::get_particleCount",
    "OrvikEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles",
    "OrvikEngine.ParticleEmitter::Emit2",
    "OrvikEngine.ParticleEmitter::Emit3",
    "OrvikEngine.ParticleEmitter::Simulate",
    "OrvikEngine.ParticleEmitter::get_enabled",
    "OrvikEngine.ParticleEmitter::set_enabled",
    "OrvikEngine.ParticleAnimator::get_doesAnimateColor",
    "OrvikEngine.ParticleAnimator::set_doesAnimateColor",
    "OrvikEngine.ParticleAnimator::INTERNAL_get_worldRotationAxis",
    "OrvikEngine.ParticleAnimator::INTERNAL_set_worldRotationAxis",
    "OrvikEngine.ParticleAnimator::INTERNAL_get_localRotationAxis",
    "OrvikEngine.ParticleAnimator::INTERNAL_set_localRotationAxis",
    "OrvikEngine.ParticleAnimator::get_sizeGrow",
    "OrvikEngine.ParticleAnimator::set_sizeGrow",
    "OrvikEngine.ParticleAnimator::INTERNAL_get_rndForce",
    "OrvikEngine.ParticleAnimator::INTERNAL_set_rndForce",
    "OrvikEngine.ParticleAnimator::INTERNAL_get_force",
    "OrvikEngine.ParticleAnimator::INTERNAL_set_force",
    "OrvikEngine.ParticleAnimator::get_damping",
    "OrvikEngine.ParticleAnimator::set_damping",
    "OrvikEngine.ParticleAnimator::get_autodestruct",
    "OrvikEngine.ParticleAnimator::set_autodestruct",
    "OrvikEngine.ParticleAnimator::get_colorAnimation",
    "OrvikEngine.ParticleAnimator::set_colorAnimation",
    "OrvikEngine.ParticleRenderer::get_particleRenderMode",
    "OrvikEngine.ParticleRenderer::set_particleRenderMode",
    "OrvikEngine.ParticleRenderer::get_lengthScale",
    "OrvikEngine.ParticleRenderer::set_lengthScale",
    "OrvikEngine.ParticleRenderer::get_velocityScale",
    "OrvikEngine.ParticleRenderer::set_velocityScale",
    "OrvikEngine.ParticleRenderer::get_cameraVelocityScale",
    "OrvikEngine.ParticleRenderer::set_cameraVelocityScale",
    "OrvikEngine.ParticleRenderer::get_maxParticleSize",
    "OrvikEngine.ParticleRenderer::set_maxParticleSize",
    "OrvikEngine.ParticleRenderer::get_uvAnimationXTile",
    "OrvikEngine.ParticleRenderer::set_uvAnimationXTile",
    "OrvikEngine.ParticleRenderer::get_uvAnimationYTile",
    "OrvikEngine.ParticleRenderer::set_uvAnimationYTile",
    "OrvikEngine.ParticleRenderer::get_uvAnimationCycles",
    "OrvikEngine.ParticleRenderer::set_uvAnimationCycles",
    "OrvikEngine.ParticleRenderer::get_uvTiles",
    "OrvikEngine.ParticleRenderer::set_uvTiles",
};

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
    ~ParticleFrameScope()
    {
        ParticleSystem::SyncJobs();
        GetTimeManager().SetDeltaTimeHack(previous);
        if (ownJobs)
            DestroyJobSystem();
    }
    ParticleFrameScope(const ParticleFrameScope&) = delete;
    ParticleFrameScope& operator=(const ParticleFrameScope&) = delete;

    const bool ownJobs;
    const float previous;
};

// The names of a table registered one after the other from its first, each
// once, and no other name of its classes.
void ExpectRegisteredInOrder(const char* const* table, size_t count)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto first = std::find(names.begin(), names.end(), table[0]);
    ASSERT_NE(names.end(), first);
    ASSERT_GE(static_cast<size_t>(names.end() - first), count);
    std::set<std::string> classes;
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(table[i], first[static_cast<long>(i)]) << i;
        EXPECT_EQ(1, std::count(names.begin(), names.end(), table[i])) << table[i];
        const std::string name = table[i];
        classes.insert(name.substr(0, name.find("::")));
    }
    const std::set<std::string> listed(table, table + count);
    for (const std::string& name : names)
    {
        if (classes.count(name.substr(0, name.find("::"))) == 0)
            continue;
        EXPECT_EQ(1u, listed.count(name)) << name << " is registered but not in the table";
    }
}
} // namespace

TEST_F(ParticleCalls, BothTablesAreRegisteredOnceEachInTheirOrder)
{
    static_assert(std::size(kParticleSystemCalls) == 63);
    static_assert(std::size(kLegacyParticleCalls) == 75);
    ExpectRegisteredInOrder(kParticleSystemCalls, std::size(kParticleSystemCalls));
    ExpectRegisteredInOrder(kLegacyParticleCalls, std::size(kLegacyParticleCalls));
    // The modules register in the module table's order.
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    EXPECT_LT(std::find(names.begin(), names.end(), kParticleSystemCalls[62]),
              std::find(names.begin(), names.end(), kLegacyParticleCalls[0]));
}

TEST_F(ParticleCalls, SetParticlesTakesTheSizeOnlyWithinTheArray)
{
    EXPECT_EQ("-1:10 4:4 25:10 0:0 null:0", PsText("SetParticlesSizes"));
}

TEST_F(ParticleCalls, GetParticlesFillsNoMoreThanTheSystemAndTheArrayHold)
{
    EXPECT_EQ("30 filled 30 untouched 70; short 4 last x 3; null 0", PsText("GetParticlesFills"));
}

TEST_F(ParticleCalls, AnyNonZeroByteIsTrue)
{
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
    const int syncs = ParticleSystem::GetSyncJobsCallCountForTesting();
    EXPECT_EQ("49 NullReferenceException[]", PsText("EveryCallOnDestroyed", {managed}));
    EXPECT_EQ(syncs, ParticleSystem::GetSyncJobsCallCountForTesting());
    EXPECT_TRUE(ParticleSystem::GetNeedSync());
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
    EXPECT_EQ("7 -3 4 -1 0.5", PsText("RendererStoresAnything", {rendererObject}));
    EXPECT_EQ(7, renderer->GetData().renderMode);

    MonoObject* first = PsProbe("Triangle");
    MonoObject* second = PsProbe("Triangle");
    PsProbe("SetMesh", {rendererObject, first});
    EXPECT_EQ(first, PsProbe("GetMesh", {rendererObject}));
    EXPECT_EQ(ParticleNative<Mesh>(first), renderer->GetData().cachedMesh[0]);
    renderer->GetMeshReference(1) = PPtr<Mesh>(ParticleNative<Mesh>(second)->GetInstanceID());
    renderer->UpdateCachedMesh();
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
    for (int i = 1; i <= 3; ++i)
        events.AddEvent(ParticleCollisionEvent(Vector3f(static_cast<float>(i), 2.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f::zero,
                                               collider->GetInstanceID(), collider->GetInstanceID()));
    events.SwapCollisionEventArrays();
    EXPECT_EQ("1 at 1,2,0 by BoxCollider of particle wall; null array 0; all 3; missing object NullReferenceException[]",
              PsText("FirstCollision", {managed, Scripting::ScriptingWrapperFor(&go)}));
    DestroyObjectHighLevel(&go, true);
}

// ---- the legacy components

TEST_F(ParticleCalls, LegacyParticlesWithoutEnergyAreDroppedAndReadBackInDegreesAndColourSteps)
{
    EXPECT_EQ("1 1: 2 90 45 1.5 2 0.502 0.2 1; null 0 0", LegacyProbeText("ParticlesRoundTrip"));
}

TEST_F(ParticleCalls, AnExplicitLegacyParticleKeepsWhatItWasGivenWithItsColourInBytes)
{
    EXPECT_EQ("1: 4 0.5 3 30 60 1 0.502 0", LegacyProbeText("EmitExplicit"));
}

TEST_F(ParticleCalls, TheLegacySizeEnergyAndEmissionRangesClampAtZeroAndTheOthersStoreAnything)
{
    EXPECT_EQ("0 0 0 0 0 0 0 | -1 -1 3 -2 -4 9", LegacyProbeText("Clamps"));
}

TEST_F(ParticleCalls, EmittingNoLegacyParticlesOnlyMovesTheEmitterToItsTransform)
{
    MonoObject* go = LegacyProbe("EmittingEffect");
    ParticleEmitter* emitter = ParticleNative<Orvik::GameObject>(go)->QueryComponent<ParticleEmitter>();
    ASSERT_NE(nullptr, emitter);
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
        LogCapture log;
        EXPECT_EQ(16250, *static_cast<int*>(scripting_object_unbox(LegacyProbe("Assign", {go}, {20000}))));
        EXPECT_EQ(1, log.Count("You are assigning more than 16250 particles"));
    }
    // A full emitter takes no explicit particle.
    EXPECT_EQ(16250, *static_cast<int*>(scripting_object_unbox(LegacyProbe("EmitOne", {go}))));
    // A negative count is a huge unsigned one: the emitter fills up.
    EXPECT_EQ(5, *static_cast<int*>(scripting_object_unbox(LegacyProbe("Assign", {go}, {5}))));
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
    EXPECT_EQ("1,0,0,1 0,1,0,1 0,0,1,1 1,1,1,0.502 1,0,0.2,0; NullReferenceException[(null)]; "
              "OrvikEngine.OrvikException[ Array needs to contain exactly 5 Colors for colorAnimation.]; unchanged; "
              "NullReferenceException[(null)]; OrvikEngine.OrvikException[ Array needs to contain exactly 5 Colors for colorAnimation.]; "
              "NullReferenceException[]",
              LegacyProbeText("ColorAnimationChecks"));
}

TEST_F(ParticleCalls, TheLegacyRenderersFramesAreCopiedBothWaysAndNullIsRefused)
{
    // A new renderer has no frame table yet.
    EXPECT_EQ("0[]; 2x2x3 4[0,0.5,0.5,0.5 0.5,0.5,0.5,0.5 0,0,0.5,0.5 0.5,0,0.5,0.5]; NullReferenceException[(null)]; "
              "1[0.5,0,0.5,1]; 0[]",
              LegacyProbeText("UVTiles"));
}

TEST_F(ParticleCalls, EveryLegacyComponentsCallsRaiseWithAnEmptyMessageOnceItIsDestroyed)
{
    EXPECT_EQ("22 NullReferenceException[]", LegacyProbeText("CallsOnDestroyed"));
}
