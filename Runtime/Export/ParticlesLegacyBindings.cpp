// "OrvikEngine.ParticleEmitter", "OrvikEngine.ParticleAnimator" and
// "OrvikEngine.ParticleRenderer": the legacy particle components from
// scripts, in one table of 75 registered in order (the emitter's 39, the
// animator's 18, the renderer's 18).
//
// A call on a null or destroyed component raises the null-reference exception
// with an empty message and does nothing else. Bools arrive as bytes, any
// non-zero byte true; vectors travel by reference. Particles reach scripts as
// the 60-byte managed Particle (rotations in degrees, colours in floats).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// One wrapper type for each of the three components. The bindings in this table act on the
// resolved component at once: there is no job wait like the one the modular particle system's
// calls make.
typedef ReadOnlyScriptingObjectOfType<ParticleEmitter> LegacyEmitterArg;
typedef ReadOnlyScriptingObjectOfType<ParticleAnimator> LegacyAnimatorArg;
typedef ReadOnlyScriptingObjectOfType<ParticleRenderer> LegacyRendererArg;

// One explicit particle as a script's Emit passes it.
struct MonoInternalEmitParticleArguments
{
    // The field order is a contract with the managed struct. The offsets run position 0, velocity
    // 12, size 24, energy 28, color 32, rotation 48 and angularVelocity 52, ending at 56 bytes.
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    // Four floats here, although the emitter takes bytes; Emit3 converts each channel before it
    // passes the colour on.
    ColorRGBAf color;
    float rotation;        // degrees
    float angularVelocity; // degrees per second
};
// Catches a field added, removed or changed in size. It cannot catch two fields of equal size
// being swapped, such as size and energy, so the order still has to be compared with the managed
// struct by eye.
static_assert(sizeof(MonoInternalEmitParticleArguments) == 56, "scripts pass a 56-byte record");

// ---- ParticleEmitter
unsigned char ParticleEmitter_Get_Custom_PropEmit(MonoObject* self)
{
    return LegacyEmitterArg(self)->IsEmitting() ? 1 : 0;
}
void ParticleEmitter_Set_Custom_PropEmit(MonoObject* self, unsigned char value)
{
    // Emission goes through methods on the emitter, where most of the properties below are plain
    // fields read and written in place.
    LegacyEmitterArg(self)->SetEmit(value != 0);
}
float ParticleEmitter_Get_Custom_PropMinSize(MonoObject* self)
{
    return LegacyEmitterArg(self)->minSize;
}
void ParticleEmitter_Set_Custom_PropMinSize(MonoObject* self, float value)
{
    // Negative sizes are raised to 0: -2 is stored as 0, and 0.5 stays 0.5. The order of the
    // arguments matters, since std::max returns its first argument when the comparison fails; a
    // NaN from a script therefore becomes 0. With the arguments swapped the NaN would be stored.
    LegacyEmitterArg(self)->minSize = std::max(0.0f, value);
}
float ParticleEmitter_Get_Custom_PropMaxSize(MonoObject* self)
{
    return LegacyEmitterArg(self)->maxSize;
}
void ParticleEmitter_Set_Custom_PropMaxSize(MonoObject* self, float value)
{
    // Each bound is limited on its own and neither is compared with the other. Setting a minimum
    // of 5 and a maximum of 2 leaves both as given, so code that uses the pair cannot rely on
    // their order from here.
    LegacyEmitterArg(self)->maxSize = std::max(0.0f, value);
}
float ParticleEmitter_Get_Custom_PropMinEnergy(MonoObject* self)
{
    return LegacyEmitterArg(self)->minEnergy;
}
void ParticleEmitter_Set_Custom_PropMinEnergy(MonoObject* self, float value)
{
    // Energy follows the same rule as size: nothing below 0 gets in through scripts.
    LegacyEmitterArg(self)->minEnergy = std::max(0.0f, value);
}
float ParticleEmitter_Get_Custom_PropMaxEnergy(MonoObject* self)
{
    return LegacyEmitterArg(self)->maxEnergy;
}
void ParticleEmitter_Set_Custom_PropMaxEnergy(MonoObject* self, float value)
{
    // Also independent of its partner; raising minEnergy above this value does not move it.
    LegacyEmitterArg(self)->maxEnergy = std::max(0.0f, value);
}
float ParticleEmitter_Get_Custom_PropMinEmission(MonoObject* self)
{
    return LegacyEmitterArg(self)->minEmission;
}
void ParticleEmitter_Set_Custom_PropMinEmission(MonoObject* self, float value)
{
    // The floor of 0 keeps a negative number of particles from ever being asked for by way of this
    // property.
    LegacyEmitterArg(self)->minEmission = std::max(0.0f, value);
}
float ParticleEmitter_Get_Custom_PropMaxEmission(MonoObject* self)
{
    return LegacyEmitterArg(self)->maxEmission;
}
void ParticleEmitter_Set_Custom_PropMaxEmission(MonoObject* self, float value)
{
    // Stored as a float, so fractional amounts such as 2.5 are kept as they are.
    LegacyEmitterArg(self)->maxEmission = std::max(0.0f, value);
}
float ParticleEmitter_Get_Custom_PropEmitterVelocityScale(MonoObject* self)
{
    return LegacyEmitterArg(self)->emitterVelocityScale;
}
void ParticleEmitter_Set_Custom_PropEmitterVelocityScale(MonoObject* self, float value)
{
    // No floor here, unlike the size, energy and emission limits. A negative factor is stored as
    // given.
    LegacyEmitterArg(self)->emitterVelocityScale = value;
}
// Vectors come back through an address the script supplies. The emitter is resolved as part of the
// assignment, so with a missing emitter the exception comes first and the script's vector is left
// untouched.
void ParticleEmitter_CUSTOM_INTERNAL_get_worldVelocity(MonoObject* self, Vector3f* value)
{
    *value = LegacyEmitterArg(self)->worldVelocity;
}
void ParticleEmitter_CUSTOM_INTERNAL_set_worldVelocity(MonoObject* self, const Vector3f* value)
{
    // The three floats are copied into the emitter. Later changes to the script's own vector have
    // no effect until it is set again.
    LegacyEmitterArg(self)->worldVelocity = *value;
}
void ParticleEmitter_CUSTOM_INTERNAL_get_localVelocity(MonoObject* self, Vector3f* value)
{
    *value = LegacyEmitterArg(self)->localVelocity;
}
void ParticleEmitter_CUSTOM_INTERNAL_set_localVelocity(MonoObject* self, const Vector3f* value)
{
    // World, local and random velocity are three separate fields, and writing one does not
    // recompute the others.
    LegacyEmitterArg(self)->localVelocity = *value;
}
void ParticleEmitter_CUSTOM_INTERNAL_get_rndVelocity(MonoObject* self, Vector3f* value)
{
    *value = LegacyEmitterArg(self)->rndVelocity;
}
void ParticleEmitter_CUSTOM_INTERNAL_set_rndVelocity(MonoObject* self, const Vector3f* value)
{
    // Negative components are accepted and stored; the limit at 0 applies to the scalar ranges and
    // to rndAngularVelocity, not to vectors.
    LegacyEmitterArg(self)->rndVelocity = *value;
}
unsigned char ParticleEmitter_Get_Custom_PropUseWorldSpace(MonoObject* self)
{
    return LegacyEmitterArg(self)->useWorldSpace ? 1 : 0;
}
void ParticleEmitter_Set_Custom_PropUseWorldSpace(MonoObject* self, unsigned char value)
{
    // Only the flag changes. This binding does not convert the positions of particles that already
    // exist from one space to the other.
    LegacyEmitterArg(self)->useWorldSpace = value != 0;
}
unsigned char ParticleEmitter_Get_Custom_PropRndRotation(MonoObject* self)
{
    return LegacyEmitterArg(self)->rndRotation ? 1 : 0;
}
void ParticleEmitter_Set_Custom_PropRndRotation(MonoObject* self, unsigned char value)
{
    LegacyEmitterArg(self)->rndRotation = value != 0;
}
float ParticleEmitter_Get_Custom_PropAngularVelocity(MonoObject* self)
{
    return LegacyEmitterArg(self)->angularVelocity;
}
void ParticleEmitter_Set_Custom_PropAngularVelocity(MonoObject* self, float value)
{
    // Signed, so a script can ask for a spin in either direction; the value is stored without a
    // limit.
    LegacyEmitterArg(self)->angularVelocity = value;
}
float ParticleEmitter_Get_Custom_PropRndAngularVelocity(MonoObject* self)
{
    return LegacyEmitterArg(self)->rndAngularVelocity;
}
void ParticleEmitter_Set_Custom_PropRndAngularVelocity(MonoObject* self, float value)
{
    // This one is held at 0 or above, in contrast to angularVelocity: -30 is stored as 0, while
    // -30 in angularVelocity stays -30.
    LegacyEmitterArg(self)->rndAngularVelocity = std::max(0.0f, value);
}
// A new array of every particle, rotations in degrees, colours in floats.
MonoArray* ParticleEmitter_Get_Custom_PropParticles(MonoObject* self)
{
    // The emitter is resolved once and before the array is made, so a missing emitter raises
    // without allocating anything.
    ParticleEmitter& emitter = *LegacyEmitterArg(self);
    // One count serves both the array's length and the copy, which keeps the two in agreement.
    const int count = emitter.GetParticleCount();
    // The element size given here has to be that of the managed Particle, because the native
    // records are written over the elements directly. With no particles the script receives an
    // array of length 0, not null, and can loop over it without a test.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().particle, sizeof(SimpleParticle), static_cast<uintptr_t>(count));
    // Skipped for an empty array, which has no element 0 to point at. The copy starts at particle
    // 0 and takes all of them.
    if (count > 0)
        emitter.ReadParticles(static_cast<SimpleParticle*>(scripting_array_element_ptr(array, 0, sizeof(SimpleParticle))), 0, count);
    // The array is a snapshot. Changing its elements does nothing to the emitter until the script
    // assigns the array back, and each read of the property allocates another one, so a loop
    // should read it once.
    return array;
}
// Replaces every particle; a null array removes them all.
void ParticleEmitter_Set_Custom_PropParticles(MonoObject* self, MonoArray* particles)
{
    // Resolved ahead of the array, so a missing emitter raises whatever the array is.
    ParticleEmitter& emitter = *LegacyEmitterArg(self);
    // A null array gives 0 here, which is what makes null and empty behave alike.
    const int count = mono_array_length_safe_wrapper(particles);
    // Called for a count of 0 as well, with a null pointer. That call is what empties the emitter;
    // an early return for an empty array would leave the old particles in place.
    emitter.WriteParticles(
        count > 0 ? static_cast<const SimpleParticle*>(scripting_array_element_ptr(particles, 0, sizeof(SimpleParticle))) : nullptr, count);
}
int ParticleEmitter_Get_Custom_PropParticleCount(MonoObject* self)
{
    // Much cheaper than the length of the particles array, as nothing is allocated or copied.
    return LegacyEmitterArg(self)->GetParticleCount();
}
void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(MonoObject* self)
{
    // Has the same aim as assigning an empty particles array, but without passing through the
    // managed array path.
    LegacyEmitterArg(self)->ClearParticles();
}
// A batch from where the emitter stands now, with no share of its movement;
// the count is taken unsigned (the emitter stops at its limit).
void ParticleEmitter_CUSTOM_Emit2(MonoObject* self, int count)
{
    ParticleEmitter& emitter = *LegacyEmitterArg(self);
    // Has to run before Emit. It makes the emitter's present place the starting point, so that the
    // distance moved since the last update is not spread over the batch.
    emitter.ResetEmitterPos();
    // The cast wraps negative counts: -1 becomes 4294967295, which asks for as many as the
    // emitter's limit allows and not for none.
    emitter.Emit(static_cast<unsigned>(count), 0.0f);
}
void ParticleEmitter_CUSTOM_Emit3(MonoObject* self, const MonoInternalEmitParticleArguments* args)
{
    ParticleEmitter& emitter = *LegacyEmitterArg(self);
    // Each float channel is reduced to one byte, in the order r, g, b, a. Some precision goes with
    // it, so a colour read back through the particles array may differ slightly from the one
    // emitted.
    const ColorRGBA32 color(LegacyChannelToByte(args->color.r), LegacyChannelToByte(args->color.g), LegacyChannelToByte(args->color.b),
                            LegacyChannelToByte(args->color.a));
    // Chooses the overload that takes one fully described particle. ResetEmitterPos is not needed
    // as it is in Emit2, because the position comes from the record. Rotation and angular velocity
    // are passed in the record's degrees; no conversion happens here.
    emitter.Emit(args->position, args->velocity, args->size, args->energy, color, args->rotation, args->angularVelocity);
}
// One whole update with the script's time, paused game or not.
void ParticleEmitter_CUSTOM_Simulate(MonoObject* self, float deltaTime)
{
    // The time step is the script's own, so calling this in addition to the regular frame update
    // moves the particles further than one frame's worth.
    LegacyEmitterArg(self)->UpdateParticleSystem(deltaTime);
}
unsigned char ParticleEmitter_Get_Custom_PropEnabled(MonoObject* self)
{
    return LegacyEmitterArg(self)->GetEnabled() ? 1 : 0;
}
void ParticleEmitter_Set_Custom_PropEnabled(MonoObject* self, unsigned char value)
{
    // Goes through SetEnabled and not a field, so the component can react to being switched on or
    // off. It is a different switch from emit, which has its own pair of bindings.
    LegacyEmitterArg(self)->SetEnabled(value != 0);
}

// ---- ParticleAnimator
unsigned char ParticleAnimator_Get_Custom_PropDoesAnimateColor(MonoObject* self)
{
    return LegacyAnimatorArg(self)->doesAnimateColor ? 1 : 0;
}
void ParticleAnimator_Set_Custom_PropDoesAnimateColor(MonoObject* self, unsigned char value)
{
    // Only the flag is touched. The colour keys set through colorAnimation stay as they are, so
    // switching it off and on again does not lose them.
    LegacyAnimatorArg(self)->doesAnimateColor = value != 0;
}
void ParticleAnimator_CUSTOM_INTERNAL_get_worldRotationAxis(MonoObject* self, Vector3f* value)
{
    *value = LegacyAnimatorArg(self)->worldRotationAxis;
}
void ParticleAnimator_CUSTOM_INTERNAL_set_worldRotationAxis(MonoObject* self, const Vector3f* value)
{
    // Stored exactly as passed. The axis is not normalised here, so its length is kept along with
    // its direction.
    LegacyAnimatorArg(self)->worldRotationAxis = *value;
}
void ParticleAnimator_CUSTOM_INTERNAL_get_localRotationAxis(MonoObject* self, Vector3f* value)
{
    *value = LegacyAnimatorArg(self)->localRotationAxis;
}
void ParticleAnimator_CUSTOM_INTERNAL_set_localRotationAxis(MonoObject* self, const Vector3f* value)
{
    // Independent of the world axis; a script that wants just one of the two has to set the other
    // to zero itself.
    LegacyAnimatorArg(self)->localRotationAxis = *value;
}
float ParticleAnimator_Get_Custom_PropSizeGrow(MonoObject* self)
{
    return LegacyAnimatorArg(self)->sizeGrow;
}
void ParticleAnimator_Set_Custom_PropSizeGrow(MonoObject* self, float value)
{
    // No lower limit, so a negative value is stored too.
    LegacyAnimatorArg(self)->sizeGrow = value;
}
void ParticleAnimator_CUSTOM_INTERNAL_get_rndForce(MonoObject* self, Vector3f* value)
{
    *value = LegacyAnimatorArg(self)->rndForce;
}
void ParticleAnimator_CUSTOM_INTERNAL_set_rndForce(MonoObject* self, const Vector3f* value)
{
    // The random force and the constant force below are separate vectors, and neither setter looks
    // at the other.
    LegacyAnimatorArg(self)->rndForce = *value;
}
void ParticleAnimator_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector3f* value)
{
    *value = LegacyAnimatorArg(self)->force;
}
void ParticleAnimator_CUSTOM_INTERNAL_set_force(MonoObject* self, const Vector3f* value)
{
    LegacyAnimatorArg(self)->force = *value;
}
float ParticleAnimator_Get_Custom_PropDamping(MonoObject* self)
{
    return LegacyAnimatorArg(self)->damping;
}
void ParticleAnimator_Set_Custom_PropDamping(MonoObject* self, float value)
{
    // Stored as given; no range is enforced at this point.
    LegacyAnimatorArg(self)->damping = value;
}
unsigned char ParticleAnimator_Get_Custom_PropAutodestruct(MonoObject* self)
{
    // The state is compared with 0, so every non-zero state reads as true and a script cannot tell
    // one from another.
    return LegacyAnimatorArg(self)->GetAutodestructState() != 0 ? 1 : 0;
}
void ParticleAnimator_Set_Custom_PropAutodestruct(MonoObject* self, unsigned char value)
{
    // Scripts have a method of their own for this, so the translation from a bool to the
    // animator's state is in the animator and not here. Writing the state directly would bypass
    // it.
    LegacyAnimatorArg(self)->SetAutodestructFromScript(value != 0);
}
MonoArray* ParticleAnimator_Get_Custom_PropColorAnimation(MonoObject* self)
{
    // Resolving first means a missing animator raises before the array is allocated.
    ParticleAnimator& animator = *LegacyAnimatorArg(self);
    // The length is the fixed number of keys, 5 as the setter's message says, so the array is
    // never empty and element 0 can be used without the count test found in the particles getter.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().color, sizeof(ColorRGBAf), ParticleAnimator::kColorKeys);
    // The colours are written into the new managed array in place, as floats. The script gets its
    // own copy and has to assign it back for a change to count.
    animator.GetColorAnimation(static_cast<ColorRGBAf*>(scripting_array_element_ptr(array, 0, sizeof(ColorRGBAf))));
    return array;
}
// The array is checked before the animator is resolved.
void ParticleAnimator_Set_Custom_PropColorAnimation(MonoObject* self, MonoArray* colors)
{
    // Null is tested by itself because the length helper reports 0 for it; without this test a
    // null array would produce the message about the number of colours instead of the null
    // exception.
    if (colors == nullptr)
        Scripting::RaiseNullException("(null)");
    // The length has to match exactly: 4 colours raise, and so do 6. The raise comes before the
    // animator is touched, so a wrong array leaves the existing keys unchanged. It also ensures
    // that the native side, which is given no length, reads only elements that exist.
    if (mono_array_length_safe_wrapper(colors) != ParticleAnimator::kColorKeys)
        Scripting::RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    // Resolved last, so when the array is wrong and the animator is missing as well, the script
    // sees the complaint about the array.
    LegacyAnimatorArg(self)->SetColorAnimation(static_cast<const ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))));
}

// ---- ParticleRenderer
int ParticleRenderer_Get_Custom_PropParticleRenderMode(MonoObject* self)
{
    // The field's name reads like a flag, but it holds the whole render mode as an int, and the
    // value goes out as it is.
    return LegacyRendererArg(self)->m_StretchParticles;
}
void ParticleRenderer_Set_Custom_PropParticleRenderMode(MonoObject* self, int value)
{
    // Any int is stored. The numbers are shared with the managed enum, so the two have to be
    // changed together.
    LegacyRendererArg(self)->m_StretchParticles = value;
}
float ParticleRenderer_Get_Custom_PropLengthScale(MonoObject* self)
{
    return LegacyRendererArg(self)->m_LengthScale;
}
void ParticleRenderer_Set_Custom_PropLengthScale(MonoObject* self, float value)
{
    // Length, velocity and camera velocity scales are stored unclamped, and negative values are
    // kept.
    LegacyRendererArg(self)->m_LengthScale = value;
}
float ParticleRenderer_Get_Custom_PropVelocityScale(MonoObject* self)
{
    return LegacyRendererArg(self)->m_VelocityScale;
}
void ParticleRenderer_Set_Custom_PropVelocityScale(MonoObject* self, float value)
{
    LegacyRendererArg(self)->m_VelocityScale = value;
}
float ParticleRenderer_Get_Custom_PropCameraVelocityScale(MonoObject* self)
{
    return LegacyRendererArg(self)->m_CameraVelocityScale;
}
void ParticleRenderer_Set_Custom_PropCameraVelocityScale(MonoObject* self, float value)
{
    LegacyRendererArg(self)->m_CameraVelocityScale = value;
}
float ParticleRenderer_Get_Custom_PropMaxParticleSize(MonoObject* self)
{
    return LegacyRendererArg(self)->m_MaxParticleSize;
}
void ParticleRenderer_Set_Custom_PropMaxParticleSize(MonoObject* self, float value)
{
    // Stored without a limit as well; a script reads back exactly what it wrote.
    LegacyRendererArg(self)->m_MaxParticleSize = value;
}
int ParticleRenderer_Get_Custom_PropUvAnimationXTile(MonoObject* self)
{
    return LegacyRendererArg(self)->GetXTile();
}
void ParticleRenderer_Set_Custom_PropUvAnimationXTile(MonoObject* self, int value)
{
    // The tile counts and cycles go through methods where the settings above are bare fields, so
    // whatever the renderer does in response to a change happens inside the setter. The property
    // may read back a different number if the setter adjusts it.
    LegacyRendererArg(self)->SetUVAnimationXTile(value);
}
int ParticleRenderer_Get_Custom_PropUvAnimationYTile(MonoObject* self)
{
    return LegacyRendererArg(self)->GetYTile();
}
void ParticleRenderer_Set_Custom_PropUvAnimationYTile(MonoObject* self, int value)
{
    // X and Y are set by separate calls, so between the two the renderer holds a new X with an old
    // Y.
    LegacyRendererArg(self)->SetUVAnimationYTile(value);
}
float ParticleRenderer_Get_Custom_PropUvAnimationCycles(MonoObject* self)
{
    return LegacyRendererArg(self)->GetCycles();
}
void ParticleRenderer_Set_Custom_PropUvAnimationCycles(MonoObject* self, float value)
{
    // Passed on as a float; fractional cycles such as 0.5 reach the renderer unrounded.
    LegacyRendererArg(self)->SetUVAnimationCycles(value);
}
// A copy of the frame table; empty without one.
MonoArray* ParticleRenderer_Get_Custom_PropUvTiles(MonoObject* self)
{
    ParticleRenderer& renderer = *LegacyRendererArg(self);
    // No table counts as 0 whatever the stored count says, and a negative count is raised to 0.
    // The latter matters for the cast on the next line, where -1 would become an enormous unsigned
    // length.
    const int count = renderer.GetUVFrames() != nullptr ? std::max(renderer.GetUVFrameCount(), 0) : 0;
    // A script always receives an array, of length 0 when there are no frames, and never null.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().rect, sizeof(Rectf), static_cast<uintptr_t>(count));
    // Skipped for 0 frames, when there is neither a source table nor an element 0 to give memcpy.
    // The raw copy relies on the managed rect having the same layout as Rectf.
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Rectf)), renderer.GetUVFrames(),
                    sizeof(Rectf) * static_cast<size_t>(count));
    // The script owns this copy. Editing its rectangles leaves the renderer's table alone until
    // the array is assigned back.
    return array;
}
void ParticleRenderer_Set_Custom_PropUvTiles(MonoObject* self, MonoArray* frames)
{
    // Null raises here, while the emitter's particles setter takes null to mean none. The test
    // comes before the renderer is resolved, so a null array is reported even on a missing
    // renderer.
    if (frames == nullptr)
        Scripting::RaiseNullException("(null)");
    ParticleRenderer& renderer = *LegacyRendererArg(self);
    const int count = mono_array_length_safe_wrapper(frames);
    // An empty array is accepted and reaches the renderer as a null pointer with a count of 0.
    // That is the way for a script to hand over a table without frames, since null is refused
    // above.
    renderer.SetUVFrames(count > 0 ? static_cast<const Rectf*>(scripting_array_element_ptr(frames, 0, sizeof(Rectf))) : nullptr, count);
}

// The same macro as the modular particle system's table uses, defined locally and removed after
// the table so that the name does not leak. It discards the function's type, so a wrong parameter
// list would show up only when a script makes the call.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Names starting with INTERNAL_ belong to calls that pass vectors by address or are wrapped by a
// managed method; the prefix is part of the name that has to match. Emit2 and Emit3 are separate
// names and not overloads, so each has exactly one entry.
const Scripting::InternalCall kParticlesLegacyInternalCalls[] = {
    {"OrvikEngine.ParticleEmitter::get_emit", ICALL(ParticleEmitter_Get_Custom_PropEmit)},
    {"OrvikEngine.ParticleEmitter::set_emit", ICALL(ParticleEmitter_Set_Custom_PropEmit)},
    {"OrvikEngine.ParticleEmitter::get_minSize", ICALL(ParticleEmitter_Get_Custom_PropMinSize)},
    {"OrvikEngine.ParticleEmitter::set_minSize", ICALL(ParticleEmitter_Set_Custom_PropMinSize)},
    {"OrvikEngine.ParticleEmitter::get_maxSize", ICALL(ParticleEmitter_Get_Custom_PropMaxSize)},
    {"OrvikEngine.ParticleEmitter::set_maxSize", ICALL(ParticleEmitter_Set_Custom_PropMaxSize)},
    {"OrvikEngine.ParticleEmitter::get_minEnergy", ICALL(ParticleEmitter_Get_Custom_PropMinEnergy)},
    {"OrvikEngine.ParticleEmitter::set_minEnergy", ICALL(ParticleEmitter_Set_Custom_PropMinEnergy)},
    {"OrvikEngine.ParticleEmitter::get_maxEnergy", ICALL(ParticleEmitter_Get_Custom_PropMaxEnergy)},
    {"OrvikEngine.ParticleEmitter::set_maxEnergy", ICALL(ParticleEmitter_Set_Custom_PropMaxEnergy)},
    {"OrvikEngine.ParticleEmitter::get_minEmission", ICALL(ParticleEmitter_Get_Custom_PropMinEmission)},
    {"OrvikEngine.ParticleEmitter::set_minEmission", ICALL(ParticleEmitter_Set_Custom_PropMinEmission)},
    {"OrvikEngine.ParticleEmitter::get_maxEmission", ICALL(ParticleEmitter_Get_Custom_PropMaxEmission)},
    {"OrvikEngine.ParticleEmitter::set_maxEmission", ICALL(ParticleEmitter_Set_Custom_PropMaxEmission)},
    {"OrvikEngine.ParticleEmitter::get_emitterVelocityScale", ICALL(ParticleEmitter_Get_Custom_PropEmitterVelocityScale)},
    {"OrvikEngine.ParticleEmitter::set_emitterVelocityScale", ICALL(ParticleEmitter_Set_Custom_PropEmitterVelocityScale)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_get_worldVelocity", ICALL(ParticleEmitter_CUSTOM_INTERNAL_get_worldVelocity)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_set_worldVelocity", ICALL(ParticleEmitter_CUSTOM_INTERNAL_set_worldVelocity)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_get_localVelocity", ICALL(ParticleEmitter_CUSTOM_INTERNAL_get_localVelocity)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_set_localVelocity", ICALL(ParticleEmitter_CUSTOM_INTERNAL_set_localVelocity)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_get_rndVelocity", ICALL(ParticleEmitter_CUSTOM_INTERNAL_get_rndVelocity)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_set_rndVelocity", ICALL(ParticleEmitter_CUSTOM_INTERNAL_set_rndVelocity)},
    {"OrvikEngine.ParticleEmitter::get_useWorldSpace", ICALL(ParticleEmitter_Get_Custom_PropUseWorldSpace)},
    {"OrvikEngine.ParticleEmitter::set_useWorldSpace", ICALL(ParticleEmitter_Set_Custom_PropUseWorldSpace)},
    {"OrvikEngine.ParticleEmitter::get_rndRotation", ICALL(ParticleEmitter_Get_Custom_PropRndRotation)},
    {"OrvikEngine.ParticleEmitter::set_rndRotation", ICALL(ParticleEmitter_Set_Custom_PropRndRotation)},
    {"OrvikEngine.ParticleEmitter::get_angularVelocity", ICALL(ParticleEmitter_Get_Custom_PropAngularVelocity)},
    {"OrvikEngine.ParticleEmitter::set_angularVelocity", ICALL(ParticleEmitter_Set_Custom_PropAngularVelocity)},
    {"OrvikEngine.ParticleEmitter::get_rndAngularVelocity", ICALL(ParticleEmitter_Get_Custom_PropRndAngularVelocity)},
    {"OrvikEngine.ParticleEmitter::set_rndAngularVelocity", ICALL(ParticleEmitter_Set_Custom_PropRndAngularVelocity)},
    {"OrvikEngine.ParticleEmitter::get_particles", ICALL(ParticleEmitter_Get_Custom_PropParticles)},
    {"OrvikEngine.ParticleEmitter::set_particles", ICALL(ParticleEmitter_Set_Custom_PropParticles)},
    {"OrvikEngine.ParticleEmitter::get_particleCount", ICALL(ParticleEmitter_Get_Custom_PropParticleCount)},
    {"OrvikEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles", ICALL(ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles)},
    {"OrvikEngine.ParticleEmitter::Emit2", ICALL(ParticleEmitter_CUSTOM_Emit2)},
    {"OrvikEngine.ParticleEmitter::Emit3", ICALL(ParticleEmitter_CUSTOM_Emit3)},
    {"OrvikEngine.ParticleEmitter::Simulate", ICALL(ParticleEmitter_CUSTOM_Simulate)},
    {"OrvikEngine.ParticleEmitter::get_enabled", ICALL(ParticleEmitter_Get_Custom_PropEnabled)},
    {"OrvikEngine.ParticleEmitter::set_enabled", ICALL(ParticleEmitter_Set_Custom_PropEnabled)},
    {"OrvikEngine.ParticleAnimator::get_doesAnimateColor", ICALL(ParticleAnimator_Get_Custom_PropDoesAnimateColor)},
    {"OrvikEngine.ParticleAnimator::set_doesAnimateColor", ICALL(ParticleAnimator_Set_Custom_PropDoesAnimateColor)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_get_worldRotationAxis", ICALL(ParticleAnimator_CUSTOM_INTERNAL_get_worldRotationAxis)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_set_worldRotationAxis", ICALL(ParticleAnimator_CUSTOM_INTERNAL_set_worldRotationAxis)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_get_localRotationAxis", ICALL(ParticleAnimator_CUSTOM_INTERNAL_get_localRotationAxis)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_set_localRotationAxis", ICALL(ParticleAnimator_CUSTOM_INTERNAL_set_localRotationAxis)},
    {"OrvikEngine.ParticleAnimator::get_sizeGrow", ICALL(ParticleAnimator_Get_Custom_PropSizeGrow)},
    {"OrvikEngine.ParticleAnimator::set_sizeGrow", ICALL(ParticleAnimator_Set_Custom_PropSizeGrow)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_get_rndForce", ICALL(ParticleAnimator_CUSTOM_INTERNAL_get_rndForce)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_set_rndForce", ICALL(ParticleAnimator_CUSTOM_INTERNAL_set_rndForce)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_get_force", ICALL(ParticleAnimator_CUSTOM_INTERNAL_get_force)},
    {"OrvikEngine.ParticleAnimator::INTERNAL_set_force", ICALL(ParticleAnimator_CUSTOM_INTERNAL_set_force)},
    {"OrvikEngine.ParticleAnimator::get_damping", ICALL(ParticleAnimator_Get_Custom_PropDamping)},
    {"OrvikEngine.ParticleAnimator::set_damping", ICALL(ParticleAnimator_Set_Custom_PropDamping)},
    {"OrvikEngine.ParticleAnimator::get_autodestruct", ICALL(ParticleAnimator_Get_Custom_PropAutodestruct)},
    {"OrvikEngine.ParticleAnimator::set_autodestruct", ICALL(ParticleAnimator_Set_Custom_PropAutodestruct)},
    {"OrvikEngine.ParticleAnimator::get_colorAnimation", ICALL(ParticleAnimator_Get_Custom_PropColorAnimation)},
    {"OrvikEngine.ParticleAnimator::set_colorAnimation", ICALL(ParticleAnimator_Set_Custom_PropColorAnimation)},
    {"OrvikEngine.ParticleRenderer::get_particleRenderMode", ICALL(ParticleRenderer_Get_Custom_PropParticleRenderMode)},
    {"OrvikEngine.ParticleRenderer::set_particleRenderMode", ICALL(ParticleRenderer_Set_Custom_PropParticleRenderMode)},
    {"OrvikEngine.ParticleRenderer::get_lengthScale", ICALL(ParticleRenderer_Get_Custom_PropLengthScale)},
    {"OrvikEngine.ParticleRenderer::set_lengthScale", ICALL(ParticleRenderer_Set_Custom_PropLengthScale)},
    {"OrvikEngine.ParticleRenderer::get_velocityScale", ICALL(ParticleRenderer_Get_Custom_PropVelocityScale)},
    {"OrvikEngine.ParticleRenderer::set_velocityScale", ICALL(ParticleRenderer_Set_Custom_PropVelocityScale)},
    {"OrvikEngine.ParticleRenderer::get_cameraVelocityScale", ICALL(ParticleRenderer_Get_Custom_PropCameraVelocityScale)},
    {"OrvikEngine.ParticleRenderer::set_cameraVelocityScale", ICALL(ParticleRenderer_Set_Custom_PropCameraVelocityScale)},
    {"OrvikEngine.ParticleRenderer::get_maxParticleSize", ICALL(ParticleRenderer_Get_Custom_PropMaxParticleSize)},
    {"OrvikEngine.ParticleRenderer::set_maxParticleSize", ICALL(ParticleRenderer_Set_Custom_PropMaxParticleSize)},
    {"OrvikEngine.ParticleRenderer::get_uvAnimationXTile", ICALL(ParticleRenderer_Get_Custom_PropUvAnimationXTile)},
    {"OrvikEngine.ParticleRenderer::set_uvAnimationXTile", ICALL(ParticleRenderer_Set_Custom_PropUvAnimationXTile)},
    {"OrvikEngine.ParticleRenderer::get_uvAnimationYTile", ICALL(ParticleRenderer_Get_Custom_PropUvAnimationYTile)},
    {"OrvikEngine.ParticleRenderer::set_uvAnimationYTile", ICALL(ParticleRenderer_Set_Custom_PropUvAnimationYTile)},
    {"OrvikEngine.ParticleRenderer::get_uvAnimationCycles", ICALL(ParticleRenderer_Get_Custom_PropUvAnimationCycles)},
    {"OrvikEngine.ParticleRenderer::set_uvAnimationCycles", ICALL(ParticleRenderer_Set_Custom_PropUvAnimationCycles)},
    {"OrvikEngine.ParticleRenderer::get_uvTiles", ICALL(ParticleRenderer_Get_Custom_PropUvTiles)},
    {"OrvikEngine.ParticleRenderer::set_uvTiles", ICALL(ParticleRenderer_Set_Custom_PropUvTiles)},
};

#undef ICALL

// Comes to 39 + 18 + 18. A property with both directions adds two lines, so a new one takes the
// number to 77, and the build fails until it is updated here.
static_assert(std::size(kParticlesLegacyInternalCalls) == 75, "the legacy particle components' 75 calls");
} // namespace

// Hands over the whole table in one call, with the length taken from the array's type. It has to
// run before scripts use any of these components, since the managed methods have no native body
// until then.
void ExportParticlesLegacyBindings()
{
    Scripting::RegisterInternalCalls(kParticlesLegacyInternalCalls);
}

// The module's entry point, visible outside the file like the function above and doing no more
// than calling it. A second table for this module would be registered from here.
void RegisterModuleICalls_ParticlesLegacy()
{
    ExportParticlesLegacyBindings();
}
