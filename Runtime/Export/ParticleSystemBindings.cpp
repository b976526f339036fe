// "OrvikEngine.ParticleSystem", "OrvikEngine.ParticleSystemRenderer",
// "OrvikEngine.ParticleCollisionEvent" and
// "OrvikEngine.ParticleSystemExtensionsImpl": the modular particle system from
// scripts, in one table of 63 registered in order.
//
// A call on a null or destroyed component raises the null-reference exception
// with an empty message and does nothing else. Every system call but the
// collision-event ones first finishes the frame's particle jobs and resolves
// its component again, so that a script never reads or writes particles an
// update job is working on. The renderer calls read and write the renderer's
// draw settings as they stand (the next draw uses them). Bools arrive as
// bytes, any non-zero byte true; a null array counts as empty.
#include <algorithm>
#include <iterator>

#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// Each binding wraps its managed argument in one of these as a short-lived temporary. Going
// through * or -> turns the managed reference into the native component and raises when there is
// none, so the bindings below can use the result at once. The wrapper is rebuilt on each call, and
// no native pointer is kept between calls.
typedef ReadOnlyScriptingObjectOfType<ParticleSystem> ParticleSystemArg;
typedef ReadOnlyScriptingObjectOfType<ParticleSystemRenderer> ParticleSystemRendererArg;

// The system behind self after the frame's jobs; a missing one raises before
// anything waits.
ParticleSystem& SyncedParticleSystem(MonoObject* self)
{
    // IsNull asks without raising, which lets the exception be raised here, ahead of the wait.
    // With the test placed after SyncJobs, a script calling on a dead component would first stall
    // on the frame's jobs for nothing.
    if (ParticleSystemArg(self).IsNull())
        Scripting::RaiseNullExceptionObject(self);
    // The wait names no system: it is a static call, so its cost does not depend on which
    // component the script touched. After the first call has waited, later calls in the same
    // script find less or nothing left to wait for, unless new jobs were started in between.
    ParticleSystem::SyncJobs();
    // A second wrapper resolves the component afresh instead of reusing something looked up before
    // the wait. The reference returned is meant for immediate use within the one binding; storing
    // it would carry it past the point where the jobs are known to be finished.
    return *ParticleSystemArg(self);
}

// Scripts read a bool as one byte, and this gives exactly 0 or 1. The setters go the other way
// with value != 0, so a byte of 2 sets true and reads back as 1.
unsigned char ParticleBool(bool value)
{
    return value ? 1 : 0;
}

// The pattern for the plain system properties: sync, resolve, then one call on the native system.
// The binding holds no state of its own, so what a getter returns is whatever the system reports
// after the jobs.
float ParticleSystem_Get_Custom_PropStartDelay(MonoObject* self)
{
    return SyncedParticleSystem(self).GetStartDelay();
}
void ParticleSystem_Set_Custom_PropStartDelay(MonoObject* self, float value)
{
    // The value is handed on as the script gave it. Any limit on the range belongs to the native
    // setter, and the same holds for the other float setters of the system below.
    SyncedParticleSystem(self).SetStartDelay(value);
}
unsigned char ParticleSystem_Get_Custom_PropIsPlaying(MonoObject* self)
{
    // Playing, stopped and paused are three separate questions to the system. None is worked out
    // here from the others, so a change to one state's meaning has to be made in ParticleSystem,
    // not in these bindings.
    return ParticleBool(SyncedParticleSystem(self).IsPlaying());
}
unsigned char ParticleSystem_Get_Custom_PropIsStopped(MonoObject* self)
{
    return ParticleBool(SyncedParticleSystem(self).IsStopped());
}
unsigned char ParticleSystem_Get_Custom_PropIsPaused(MonoObject* self)
{
    return ParticleBool(SyncedParticleSystem(self).IsPaused());
}
unsigned char ParticleSystem_Get_Custom_PropLoop(MonoObject* self)
{
    return ParticleBool(SyncedParticleSystem(self).GetLoop());
}
void ParticleSystem_Set_Custom_PropLoop(MonoObject* self, unsigned char value)
{
    // Comparing with 0 instead of casting the byte keeps the rule that any non-zero byte is true
    // in plain sight, and hands the native side a real bool.
    SyncedParticleSystem(self).SetLoop(value != 0);
}
unsigned char ParticleSystem_Get_Custom_PropPlayOnAwake(MonoObject* self)
{
    return ParticleBool(SyncedParticleSystem(self).GetPlayOnAwake());
}
void ParticleSystem_Set_Custom_PropPlayOnAwake(MonoObject* self, unsigned char value)
{
    SyncedParticleSystem(self).SetPlayOnAwake(value != 0);
}
float ParticleSystem_Get_Custom_PropTime(MonoObject* self)
{
    // The script's time is the system's position in seconds, the same unit as the duration below.
    return SyncedParticleSystem(self).GetSecPosition();
}
void ParticleSystem_Set_Custom_PropTime(MonoObject* self, float value)
{
    // This only moves the position; the binding runs no simulation step to go with it. A script
    // that wants particles advanced calls Internal_Simulate.
    SyncedParticleSystem(self).SetSecPosition(value);
}
float ParticleSystem_Get_Custom_PropDuration(MonoObject* self)
{
    // Read-only for scripts: the table has a get_duration entry and no setter to match.
    return SyncedParticleSystem(self).GetLengthInSec();
}
float ParticleSystem_Get_Custom_PropPlaybackSpeed(MonoObject* self)
{
    return SyncedParticleSystem(self).GetPlaybackSpeed();
}
void ParticleSystem_Set_Custom_PropPlaybackSpeed(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetPlaybackSpeed(value);
}
int ParticleSystem_Get_Custom_PropParticleCount(MonoObject* self)
{
    // The native count is wider than the managed int, hence the explicit narrowing. The sync
    // matters here, since an update job may add or remove particles while it runs.
    return static_cast<int>(SyncedParticleSystem(self).GetParticleCount());
}
// The collision events as the last end-update left them: no wait.
int ParticleSystem_Get_Custom_PropSafeCollisionEventSize(MonoObject* self)
{
    // Resolved directly through ParticleSystemArg and not through SyncedParticleSystem. A null
    // system still raises, in the dereference. Scripts use the figure to size the array they pass
    // to GetCollisionEvents.
    return static_cast<int>(ParticleSystemArg(self)->GetSafeCollisionEventSize());
}
unsigned char ParticleSystem_Get_Custom_PropEnableEmission(MonoObject* self)
{
    return ParticleBool(SyncedParticleSystem(self).GetEnableEmission());
}
void ParticleSystem_Set_Custom_PropEnableEmission(MonoObject* self, unsigned char value)
{
    // A change takes effect on a system with no update job in flight, because the sync comes
    // first; the job never sees the flag flip halfway through.
    SyncedParticleSystem(self).SetEnableEmission(value != 0);
}
float ParticleSystem_Get_Custom_PropEmissionRate(MonoObject* self)
{
    return SyncedParticleSystem(self).GetEmissionRate();
}
void ParticleSystem_Set_Custom_PropEmissionRate(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetEmissionRate(value);
}
float ParticleSystem_Get_Custom_PropStartSpeed(MonoObject* self)
{
    return SyncedParticleSystem(self).GetStartSpeed();
}
void ParticleSystem_Set_Custom_PropStartSpeed(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetStartSpeed(value);
}
float ParticleSystem_Get_Custom_PropStartSize(MonoObject* self)
{
    return SyncedParticleSystem(self).GetStartSize();
}
void ParticleSystem_Set_Custom_PropStartSize(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetStartSize(value);
}
// Colours do not travel as return values: the script passes the address of its own struct and the
// binding fills it. If the component is missing the raise comes before the assignment, so the
// script's struct keeps its old contents.
void ParticleSystem_CUSTOM_INTERNAL_get_startColor(MonoObject* self, ColorRGBAf* value)
{
    *value = SyncedParticleSystem(self).GetStartColor();
}
void ParticleSystem_CUSTOM_INTERNAL_set_startColor(MonoObject* self, const ColorRGBAf* value)
{
    // The colour is read through the pointer during the call only; the binding does not hold on to
    // the script's address.
    SyncedParticleSystem(self).SetStartColor(*value);
}
float ParticleSystem_Get_Custom_PropStartRotation(MonoObject* self)
{
    return SyncedParticleSystem(self).GetStartRotation();
}
void ParticleSystem_Set_Custom_PropStartRotation(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetStartRotation(value);
}
float ParticleSystem_Get_Custom_PropStartLifetime(MonoObject* self)
{
    // The managed name and the native one differ in spelling (Lifetime against LifeTime). The
    // managed spelling is the one the table entry has to match.
    return SyncedParticleSystem(self).GetStartLifeTime();
}
void ParticleSystem_Set_Custom_PropStartLifetime(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetStartLifeTime(value);
}
float ParticleSystem_Get_Custom_PropGravityModifier(MonoObject* self)
{
    return SyncedParticleSystem(self).GetGravityModifier();
}
void ParticleSystem_Set_Custom_PropGravityModifier(MonoObject* self, float value)
{
    SyncedParticleSystem(self).SetGravityModifier(value);
}
int ParticleSystem_Get_Custom_PropMaxParticles(MonoObject* self)
{
    // This is the limit on particles, not the number alive; PropParticleCount gives the latter.
    return SyncedParticleSystem(self).GetMaxNumParticles();
}
void ParticleSystem_Set_Custom_PropMaxParticles(MonoObject* self, int value)
{
    // The sync is needed before the limit changes, since a running job could be working on the
    // particle storage that the limit governs.
    SyncedParticleSystem(self).SetMaxNumParticles(value);
}
int ParticleSystem_Get_Custom_PropSimulationSpace(MonoObject* self)
{
    // The managed enum crosses as a plain int. Its numbering is therefore shared between the
    // script side and the native side, and renumbering one alone would silently change what
    // scripts get.
    return SyncedParticleSystem(self).GetSimulationSpace();
}
void ParticleSystem_Set_Custom_PropSimulationSpace(MonoObject* self, int value)
{
    SyncedParticleSystem(self).SetSimulationSpace(value);
}
uint32_t ParticleSystem_Get_Custom_PropRandomSeed(MonoObject* self)
{
    // The seed is a full 32-bit unsigned value in both directions. Passing it through a signed int
    // would turn seeds from 2147483648 upwards into negative numbers on the way.
    return SyncedParticleSystem(self).GetRandomSeed();
}
void ParticleSystem_Set_Custom_PropRandomSeed(MonoObject* self, uint32_t value)
{
    SyncedParticleSystem(self).SetRandomSeed(value);
}

// The first size records of the array (all of them when size is negative or
// beyond its length).
void ParticleSystem_CUSTOM_SetParticles(MonoObject* self, MonoArray* particles, int size)
{
    // The system is resolved before the array is looked at, so a missing component raises even
    // when the array is null or empty.
    ParticleSystem& system = SyncedParticleSystem(self);
    const int length = mono_array_length_safe_wrapper(particles);
    // Worked through for an array of 10: size 4 gives 4, size 0 gives 0, size -1 gives 10 and size
    // 12 gives 10. The result never exceeds the array's length, which keeps the native read inside
    // it. A null array has length 0, so any size gives 0.
    const int count = size >= 0 && size <= length ? size : length;
    // Element 0 exists only when the array has something in it, so its address is taken only for a
    // positive count. The records are read straight out of the managed array, which requires the
    // managed Particle struct to have the same size and field order as ParticleSystemParticle;
    // sizeof serves as the element stride.
    ParticleSystemParticle* records =
        count > 0 ? static_cast<ParticleSystemParticle*>(scripting_array_element_ptr(particles, 0, sizeof(ParticleSystemParticle)))
                  : nullptr;
    // Called even when count is 0, with a null pointer. An empty array is thus a real request to
    // the system and not a call that gets skipped.
    system.SetParticlesExternal(records, count);
}

// As many particles as both the array and the system hold; the count copied.
int ParticleSystem_CUSTOM_GetParticles(MonoObject* self, MonoArray* particles)
{
    // Keeping one synced reference for the whole function means the count taken below and the copy
    // that follows describe the same set of particles.
    ParticleSystem& system = SyncedParticleSystem(self);
    const int length = mono_array_length_safe_wrapper(particles);
    // The comparison is done in size_t, the type of the native count, and narrowed afterwards. An
    // array of 100 with 37 particles alive gives 37; an array of 10 with the same system gives 10.
    // The result always fits in an int because it is no larger than length.
    const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(length), system.GetParticleCount()));
    // Covers a null array, an empty array and a system without particles in one test, before the
    // address of element 0 is asked for.
    if (count <= 0)
        return 0;
    // The copy goes directly into the script's array, with no new allocation, so a script can
    // reuse one array every frame. The binding does not clear elements from count onwards; they
    // are left over from earlier use.
    system.GetParticlesExternal(
        static_cast<ParticleSystemParticle*>(scripting_array_element_ptr(particles, 0, sizeof(ParticleSystemParticle))), count);
    // The script has to loop to this number and not to the array's length, because the tail of the
    // array may hold old particles.
    return count;
}

void ParticleSystem_CUSTOM_Internal_Simulate(MonoObject* self, float t, unsigned char restart)
{
    // The step is run by this call itself, which is why the frame's own jobs have to be finished
    // first: two updates must not work on the same particles.
    SyncedParticleSystem(self).Simulate(t, restart != 0);
}
void ParticleSystem_CUSTOM_Internal_Play(MonoObject* self)
{
    // The argument is fixed here, as it is for Clear below; the script-side call has no parameter
    // for it. Stop and Pause take none at all.
    SyncedParticleSystem(self).Play(true);
}
void ParticleSystem_CUSTOM_Internal_Stop(MonoObject* self)
{
    SyncedParticleSystem(self).Stop();
}
void ParticleSystem_CUSTOM_Internal_Pause(MonoObject* self)
{
    SyncedParticleSystem(self).Pause();
}
void ParticleSystem_CUSTOM_Internal_Clear(MonoObject* self)
{
    // Clearing while a job still walked the particles would take them away underneath it, so the
    // sync is essential here.
    SyncedParticleSystem(self).Clear(true);
}
unsigned char ParticleSystem_CUSTOM_Internal_IsAlive(MonoObject* self)
{
    return ParticleBool(SyncedParticleSystem(self).IsAlive());
}
void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(MonoObject* self, int count)
{
    // This overload takes a number and leaves the properties of the new particles to the system;
    // Internal_Emit below takes one particle the script has filled in.
    SyncedParticleSystem(self).Emit(count);
}
void ParticleSystem_CUSTOM_Internal_Emit(MonoObject* self, ParticleSystemParticle* particle)
{
    // The pointer leads to the script's own record and is good for the duration of this call. The
    // record has the same layout as the elements used by SetParticles and GetParticles.
    SyncedParticleSystem(self).EmitParticleExternal(particle);
}

// ---- ParticleSystemRenderer: the draw settings as stored

int ParticleSystemRenderer_Get_Custom_PropRenderMode(MonoObject* self)
{
    // GetData gives a reference to the stored settings, so the getters read and the setters assign
    // the very same fields. No SyncJobs is involved in any renderer binding.
    return ParticleSystemRendererArg(self)->GetData().renderMode;
}
void ParticleSystemRenderer_Set_Custom_PropRenderMode(MonoObject* self, int value)
{
    // The mode is stored as the int the script sent, so the managed enum's numbers have to agree
    // with the ones the renderer's draw code expects.
    ParticleSystemRendererArg(self)->GetData().renderMode = value;
}
float ParticleSystemRenderer_Get_Custom_PropLengthScale(MonoObject* self)
{
    return ParticleSystemRendererArg(self)->GetData().lengthScale;
}
void ParticleSystemRenderer_Set_Custom_PropLengthScale(MonoObject* self, float value)
{
    // Written straight into the field without clamping; a negative or zero scale is stored and
    // read back unchanged. The velocity, camera velocity and maximum size setters below behave
    // alike.
    ParticleSystemRendererArg(self)->GetData().lengthScale = value;
}
float ParticleSystemRenderer_Get_Custom_PropVelocityScale(MonoObject* self)
{
    return ParticleSystemRendererArg(self)->GetData().velocityScale;
}
void ParticleSystemRenderer_Set_Custom_PropVelocityScale(MonoObject* self, float value)
{
    ParticleSystemRendererArg(self)->GetData().velocityScale = value;
}
float ParticleSystemRenderer_Get_Custom_PropCameraVelocityScale(MonoObject* self)
{
    return ParticleSystemRendererArg(self)->GetData().cameraVelocityScale;
}
void ParticleSystemRenderer_Set_Custom_PropCameraVelocityScale(MonoObject* self, float value)
{
    // A factor of its own beside velocityScale: setting one leaves the other alone.
    ParticleSystemRendererArg(self)->GetData().cameraVelocityScale = value;
}
float ParticleSystemRenderer_Get_Custom_PropMaxParticleSize(MonoObject* self)
{
    return ParticleSystemRendererArg(self)->GetData().maxParticleSize;
}
void ParticleSystemRenderer_Set_Custom_PropMaxParticleSize(MonoObject* self, float value)
{
    ParticleSystemRendererArg(self)->GetData().maxParticleSize = value;
}
MonoObject* ParticleSystemRenderer_Get_Custom_PropMesh(MonoObject* self)
{
    // The renderer addresses its meshes by index, and this property stands for index 0 alone. What
    // is stored is a reference by instance ID, which is turned into a pointer here and comes out
    // null when there is no such mesh.
    Mesh* mesh = ParticleSystemRendererArg(self)->GetMeshReference(0);
    // An empty slot becomes a managed null directly, so a wrapper is only ever asked for a mesh
    // that exists.
    return mesh != nullptr ? Scripting::ScriptingWrapperFor(mesh) : nullptr;
}
void ParticleSystemRenderer_Set_Custom_PropMesh(MonoObject* self, MonoObject* mesh)
{
    // Bound first so that a missing renderer raises before anything about the mesh is looked up.
    ParticleSystemRenderer& renderer = *ParticleSystemRendererArg(self);
    // GetMeshReference returns the slot itself, so assigning to it changes the renderer. Instance
    // ID 0 stands for no mesh, which is how passing null empties the slot.
    renderer.GetMeshReference(0) = PPtr<Mesh>(mesh != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(mesh) : 0);
    // Has to come after the slot is written: the cached mesh is brought up to date from the
    // reference, and doing it earlier would leave the renderer with the previous mesh.
    renderer.UpdateCachedMesh();
}

// ---- ParticleCollisionEvent: a collider, and nothing else, by instance ID

MonoObject* ParticleCollisionEvent_CUSTOM_InstanceIDToCollider(int instanceID)
{
    // ID 0 is the value for no object, so it is answered without a lookup.
    if (instanceID == 0)
        return nullptr;
    // Looked up as a plain Object because the script supplies a bare number that could belong to
    // any kind of object. The type is tested afterwards and not assumed.
    Object* object = PPtr<Object>(instanceID);
    // The null test has to stand first, as the type test is a call on the object. A collider
    // destroyed since the event was recorded, or an ID that belongs to a mesh, both end in null
    // instead of an exception.
    if (object == nullptr || !object->IsDerivedFrom<Collider>())
        return nullptr;
    return Scripting::ScriptingWrapperFor(object);
}

// ---- ParticleSystemExtensionsImpl: the collision events as they stand

int ParticleSystemExtensionsImpl_CUSTOM_GetSafeCollisionEventSize(MonoObject* system)
{
    // The same answer as the safeCollisionEventSize property. Here the system arrives as an
    // ordinary argument of a static managed method, hence the parameter name system in place of
    // self.
    return static_cast<int>(ParticleSystemArg(system)->GetSafeCollisionEventSize());
}

// Fills the script's array with the system's collision events for one game object and returns the
// number the system reports. A script would size the array from GetSafeCollisionEventSize first,
// then read as many entries as this returns.
int ParticleSystemExtensionsImpl_CUSTOM_GetCollisionEvents(MonoObject* system, MonoObject* gameObject, MonoArray* events)
{
    // The system and the game object are both resolved before the array is considered, so either
    // one missing raises even if the array is null.
    ParticleSystem& native = *ParticleSystemArg(system);
    Orvik::GameObject& go = *ReadOnlyScriptingObjectOfType<Orvik::GameObject>(gameObject);
    const int length = mono_array_length_safe_wrapper(events);
    // Without room for a single event there is nothing to fill, and no element 0 to point at.
    if (length <= 0)
        return 0;
    // The game object is passed as its instance ID, the key for choosing events. The length goes
    // along as the capacity of the array, and the events are written in place, so
    // MonoParticleCollisionEvent has to match the managed struct field for field.
    return native.GetCollisionEventsExternal(
        go.GetInstanceID(),
        static_cast<MonoParticleCollisionEvent*>(scripting_array_element_ptr(events, 0, sizeof(MonoParticleCollisionEvent))), length);
}

// Functions of many different signatures have to share one table, so each is reduced to an untyped
// address. The compiler can then no longer compare a binding's parameters with the managed
// declaration; the two have to be kept in step by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Each entry ties a managed method, written as namespace, class, two colons and method name, to
// its native function. The text has to match the managed declaration exactly. A new binding needs
// both its function above and a line here, or scripts cannot reach it.
const Scripting::InternalCall kParticleSystemInternalCalls[] = {
    {"OrvikEngine.ParticleSystem::get_startDelay", ICALL(ParticleSystem_Get_Custom_PropStartDelay)},
    {"OrvikEngine.ParticleSystem::set_startDelay", ICALL(ParticleSystem_Set_Custom_PropStartDelay)},
    {"OrvikEngine.ParticleSystem::get_isPlaying", ICALL(ParticleSystem_Get_Custom_PropIsPlaying)},
    {"OrvikEngine.ParticleSystem::get_isStopped", ICALL(ParticleSystem_Get_Custom_PropIsStopped)},
    {"OrvikEngine.ParticleSystem::get_isPaused", ICALL(ParticleSystem_Get_Custom_PropIsPaused)},
    {"OrvikEngine.ParticleSystem::get_loop", ICALL(ParticleSystem_Get_Custom_PropLoop)},
    {"OrvikEngine.ParticleSystem::set_loop", ICALL(ParticleSystem_Set_Custom_PropLoop)},
    {"OrvikEngine.ParticleSystem::get_playOnAwake", ICALL(ParticleSystem_Get_Custom_PropPlayOnAwake)},
    {"OrvikEngine.ParticleSystem::set_playOnAwake", ICALL(ParticleSystem_Set_Custom_PropPlayOnAwake)},
    {"OrvikEngine.ParticleSystem::get_time", ICALL(ParticleSystem_Get_Custom_PropTime)},
    {"OrvikEngine.ParticleSystem::set_time", ICALL(ParticleSystem_Set_Custom_PropTime)},
    {"OrvikEngine.ParticleSystem::get_duration", ICALL(ParticleSystem_Get_Custom_PropDuration)},
    {"OrvikEngine.ParticleSystem::get_playbackSpeed", ICALL(ParticleSystem_Get_Custom_PropPlaybackSpeed)},
    {"OrvikEngine.ParticleSystem::set_playbackSpeed", ICALL(ParticleSystem_Set_Custom_PropPlaybackSpeed)},
    {"OrvikEngine.ParticleSystem::get_particleCount", ICALL(ParticleSystem_Get_Custom_PropParticleCount)},
    {"OrvikEngine.ParticleSystem::get_safeCollisionEventSize", ICALL(ParticleSystem_Get_Custom_PropSafeCollisionEventSize)},
    {"OrvikEngine.ParticleSystem::get_enableEmission", ICALL(ParticleSystem_Get_Custom_PropEnableEmission)},
    {"OrvikEngine.ParticleSystem::set_enableEmission", ICALL(ParticleSystem_Set_Custom_PropEnableEmission)},
    {"OrvikEngine.ParticleSystem::get_emissionRate", ICALL(ParticleSystem_Get_Custom_PropEmissionRate)},
    {"OrvikEngine.ParticleSystem::set_emissionRate", ICALL(ParticleSystem_Set_Custom_PropEmissionRate)},
    {"OrvikEngine.ParticleSystem::get_startSpeed", ICALL(ParticleSystem_Get_Custom_PropStartSpeed)},
    {"OrvikEngine.ParticleSystem::set_startSpeed", ICALL(ParticleSystem_Set_Custom_PropStartSpeed)},
    {"OrvikEngine.ParticleSystem::get_startSize", ICALL(ParticleSystem_Get_Custom_PropStartSize)},
    {"OrvikEngine.ParticleSystem::set_startSize", ICALL(ParticleSystem_Set_Custom_PropStartSize)},
    {"OrvikEngine.ParticleSystem::INTERNAL_get_startColor", ICALL(ParticleSystem_CUSTOM_INTERNAL_get_startColor)},
    {"OrvikEngine.ParticleSystem::INTERNAL_set_startColor", ICALL(ParticleSystem_CUSTOM_INTERNAL_set_startColor)},
    {"OrvikEngine.ParticleSystem::get_startRotation", ICALL(ParticleSystem_Get_Custom_PropStartRotation)},
    {"OrvikEngine.ParticleSystem::set_startRotation", ICALL(ParticleSystem_Set_Custom_PropStartRotation)},
    {"OrvikEngine.ParticleSystem::get_startLifetime", ICALL(ParticleSystem_Get_Custom_PropStartLifetime)},
    {"OrvikEngine.ParticleSystem::set_startLifetime", ICALL(ParticleSystem_Set_Custom_PropStartLifetime)},
    {"OrvikEngine.ParticleSystem::get_gravityModifier", ICALL(ParticleSystem_Get_Custom_PropGravityModifier)},
    {"OrvikEngine.ParticleSystem::set_gravityModifier", ICALL(ParticleSystem_Set_Custom_PropGravityModifier)},
    {"OrvikEngine.ParticleSystem::get_maxParticles", ICALL(ParticleSystem_Get_Custom_PropMaxParticles)},
    {"OrvikEngine.ParticleSystem::set_maxParticles", ICALL(ParticleSystem_Set_Custom_PropMaxParticles)},
    {"OrvikEngine.ParticleSystem::get_simulationSpace", ICALL(ParticleSystem_Get_Custom_PropSimulationSpace)},
    {"OrvikEngine.ParticleSystem::set_simulationSpace", ICALL(ParticleSystem_Set_Custom_PropSimulationSpace)},
    {"OrvikEngine.ParticleSystem::get_randomSeed", ICALL(ParticleSystem_Get_Custom_PropRandomSeed)},
    {"OrvikEngine.ParticleSystem::set_randomSeed", ICALL(ParticleSystem_Set_Custom_PropRandomSeed)},
    {"OrvikEngine.ParticleSystem::SetParticles", ICALL(ParticleSystem_CUSTOM_SetParticles)},
    {"OrvikEngine.ParticleSystem::GetParticles", ICALL(ParticleSystem_CUSTOM_GetParticles)},
    {"OrvikEngine.ParticleSystem::Internal_Simulate", ICALL(ParticleSystem_CUSTOM_Internal_Simulate)},
    {"OrvikEngine.ParticleSystem::Internal_Play", ICALL(ParticleSystem_CUSTOM_Internal_Play)},
    {"OrvikEngine.ParticleSystem::Internal_Stop", ICALL(ParticleSystem_CUSTOM_Internal_Stop)},
    {"OrvikEngine.ParticleSystem::Internal_Pause", ICALL(ParticleSystem_CUSTOM_Internal_Pause)},
    {"OrvikEngine.ParticleSystem::Internal_Clear", ICALL(ParticleSystem_CUSTOM_Internal_Clear)},
    {"OrvikEngine.ParticleSystem::Internal_IsAlive", ICALL(ParticleSystem_CUSTOM_Internal_IsAlive)},
    {"OrvikEngine.ParticleSystem::INTERNAL_CALL_Emit", ICALL(ParticleSystem_CUSTOM_INTERNAL_CALL_Emit)},
    {"OrvikEngine.ParticleSystem::Internal_Emit", ICALL(ParticleSystem_CUSTOM_Internal_Emit)},
    {"OrvikEngine.ParticleSystemRenderer::get_renderMode", ICALL(ParticleSystemRenderer_Get_Custom_PropRenderMode)},
    {"OrvikEngine.ParticleSystemRenderer::set_renderMode", ICALL(ParticleSystemRenderer_Set_Custom_PropRenderMode)},
    {"OrvikEngine.ParticleSystemRenderer::get_lengthScale", ICALL(ParticleSystemRenderer_Get_Custom_PropLengthScale)},
    {"OrvikEngine.ParticleSystemRenderer::set_lengthScale", ICALL(ParticleSystemRenderer_Set_Custom_PropLengthScale)},
    {"OrvikEngine.ParticleSystemRenderer::get_velocityScale", ICALL(ParticleSystemRenderer_Get_Custom_PropVelocityScale)},
    {"OrvikEngine.ParticleSystemRenderer::set_velocityScale", ICALL(ParticleSystemRenderer_Set_Custom_PropVelocityScale)},
    {"OrvikEngine.ParticleSystemRenderer::get_cameraVelocityScale", ICALL(ParticleSystemRenderer_Get_Custom_PropCameraVelocityScale)},
    {"OrvikEngine.ParticleSystemRenderer::set_cameraVelocityScale", ICALL(ParticleSystemRenderer_Set_Custom_PropCameraVelocityScale)},
    {"OrvikEngine.ParticleSystemRenderer::get_maxParticleSize", ICALL(ParticleSystemRenderer_Get_Custom_PropMaxParticleSize)},
    {"OrvikEngine.ParticleSystemRenderer::set_maxParticleSize", ICALL(ParticleSystemRenderer_Set_Custom_PropMaxParticleSize)},
    {"OrvikEngine.ParticleSystemRenderer::get_mesh", ICALL(ParticleSystemRenderer_Get_Custom_PropMesh)},
    {"OrvikEngine.ParticleSystemRenderer::set_mesh", ICALL(ParticleSystemRenderer_Set_Custom_PropMesh)},
    {"OrvikEngine.ParticleCollisionEvent::InstanceIDToCollider", ICALL(ParticleCollisionEvent_CUSTOM_InstanceIDToCollider)},
    {"OrvikEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize",
     ICALL(ParticleSystemExtensionsImpl_CUSTOM_GetSafeCollisionEventSize)},
    {"OrvikEngine.ParticleSystemExtensionsImpl::GetCollisionEvents", ICALL(ParticleSystemExtensionsImpl_CUSTOM_GetCollisionEvents)},
};

#undef ICALL

// Made up of 48 system entries, 12 for the renderer, 1 for the collision event and 2 for the
// extensions. Adding or dropping a line stops the build until the number is changed too, which
// guards against an entry lost by accident.
static_assert(std::size(kParticleSystemInternalCalls) == 63, "the particle system's 63 calls");
} // namespace

// Only the array is passed, with no separate count, so the table can grow without a change here.
// The table is a constant that lives as long as the program.
void ExportParticleSystemBindings()
{
    Scripting::RegisterInternalCalls(kParticleSystemInternalCalls);
}

// This and the function above are the two names visible outside the file; everything else sits in
// the unnamed namespace. It adds nothing of its own and simply leads to the registration.
void RegisterModuleICalls_ParticleSystem()
{
    ExportParticleSystemBindings();
}
