/*
 * Keeps particles as parallel arrays, one per channel, where index i is the same particle
 * throughout. Resizing, swapping and element assignment go through one visitor over the channels
 * in use, so optional channels keep step with the rest. Enabling such a channel fills it with a
 * creation value, and copies from a buffer that lacks it fall back on the same value. Growth
 * leaves new elements unset, so whoever grows the buffer writes them. Block-wise copies translate
 * to and from ParticleSystemParticle records but never resize, so the buffer must have its count
 * before records are read into it.
 */
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
const Vector3f kDefaultAxisOfRotation(0.0f, 1.0f, 0.0f);

// Calls visit(array) for every present channel.
template <class Visit> void ForEachPresentChannel(ParticleSystemParticles& p, Visit&& visit)
{
    // The arrays differ in element type, so the visitor has to be generic, as the lambdas taking
    // auto& below are.
    p.ForEachChannel(visit);
}

// The slice of one channel taken from the front of an outside block.
template <class T> void TakeSlice(dynamic_array<T>& array, unsigned char*& cursor, size_t n)
{
    // Slices follow each other without padding: for n = 10 a vector channel moves the cursor by
    // 120 bytes, a float channel by 40. The element sizes are multiples of 4, so a block aligned
    // to 4 bytes keeps the slices aligned.
    T* begin = reinterpret_cast<T*>(cursor);
    array.assign_external(begin, begin + n);
    cursor += n * sizeof(T);
}

// A channel the source may lack: its values where it has them, the
// channel's creation value elsewhere, so that no array is read past its end.
template <class T>
void CopyOptionalChannel(dynamic_array<T>& to, size_t at, const dynamic_array<T>& from, bool sourceHasIt, size_t count, const T& fill)
{
    // With count 5 and a source array of 3, three values are copied and the last two take fill; a
    // source without the channel gives five fills.
    const size_t have = sourceHasIt ? std::min(count, from.size()) : 0;
    std::copy(from.begin(), from.begin() + have, to.begin() + at);
    std::fill(to.begin() + at + have, to.begin() + at + count, fill);
}

// Nothing is clamped here: from must hold count elements and to must already reach at + count.
template <class T> void CopyChannel(dynamic_array<T>& to, size_t at, const dynamic_array<T>& from, size_t count)
{
    std::copy(from.begin(), from.begin() + count, to.begin() + at);
}

inline float Blend(float a, float b, float t)
{
    // This form gives a at t = 0 and b at t = 1 without rounding error for finite values; t is not
    // clamped. For a = 2, b = 6, t = 0.25 it is 1.5 + 1.5 = 3.
    return a * (1.0f - t) + b * t;
}

inline Vector3f Blend(const Vector3f& a, const Vector3f& b, float t)
{
    return a * (1.0f - t) + b * t;
}
} // namespace

ParticleSystemParticles::ParticleSystemParticles()
    : usesAxisOfRotation(false), usesRotationalSpeed(false), usesCollisionEvents(false), numEmitAccumulators(0)
{
}

void ParticleSystemParticles::array_resize(size_t n)
{
    // New elements hold no defined value until they are written, which is why AddParticle stores
    // into each channel in use.
    ForEachPresentChannel(*this, [n](auto& array) { array.resize_uninitialized(n); });
}

void ParticleSystemParticles::array_reserve(size_t n)
{
    // The position array's capacity answers for all channels: if it suffices, none of them is
    // touched.
    if (n > position.capacity())
        ForEachPresentChannel(*this, [n](auto& array) { array.reserve(n); });
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    // The flag makes the channel take part in later resizes and swaps. There is no early return,
    // so a second call resets axes already stored to the default.
    usesAxisOfRotation = true;
    axisOfRotation.resize_uninitialized(array_size());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), kDefaultAxisOfRotation);
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    // As with the axis, calling this on a buffer that already has speeds sets them back to zero.
    usesRotationalSpeed = true;
    rotationalSpeed.resize_uninitialized(array_size());
    std::fill(rotationalSpeed.begin(), rotationalSpeed.end(), 0.0f);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    if (uses == usesCollisionEvents)
        return;
    // Turning the channel off drops the recorded events, so turning it on again does not bring old
    // ones back.
    usesCollisionEvents = uses;
    if (!uses)
        collisionEvents.Clear();
}

void ParticleSystemParticles::SetUsesEmitAccumulator(int n)
{
    // The clamp keeps the loop below inside the fixed array of accumulators, and turns a negative
    // request into none.
    n = std::clamp(n, 0, static_cast<int>(kMaxNumEmitAccumulators));
    // Only accumulators that come into use are zeroed: going from 1 to 2 initializes index 1 and
    // keeps the running values of index 0. Lowering the number leaves the arrays alone, and
    // raising it again zeroes them.
    for (int i = numEmitAccumulators; i < n; ++i)
        InitializeEmitAccumulator(emitAccumulator[i], array_size());
    numEmitAccumulators = n;
}

void ParticleSystemParticles::InitializeEmitAccumulator(dynamic_array<float>& array, size_t count)
{
    array.resize_uninitialized(count);
    std::fill(array.begin(), array.end(), 0.0f);
}

void ParticleSystemParticles::AddParticle(const ParticleSystemParticle* record)
{
    // The old count is the new particle's index, so it has to be read before the resize.
    const size_t i = array_size();
    array_resize(i + 1);
    // A failed growth (reported by the array) adds nothing.
    if (array_size() != i + 1)
        return;
    position[i] = record->position;
    velocity[i] = record->velocity;
    lifetime[i] = record->lifetime;
    startLifetime[i] = record->startLifetime;
    size[i] = record->size;
    rotation[i] = record->rotation;
    color[i] = record->color;
    randomSeed[i] = record->randomSeed;
    // The record's own animated velocity is not taken over: a new particle starts with none, and
    // its accumulators start at zero below.
    animatedVelocity[i] = Vector3f::zero;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = record->rotationalSpeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = record->axisOfRotation;
    for (int a = 0; a < numEmitAccumulators; ++a)
        emitAccumulator[a][i] = 0.0f;
}

// The channels as plain pointers, so that the copy loops keep them in
// registers: a colour is bytes, and a byte store may alias any member.
namespace
{
template <class Records, class Particles> struct AOSChannels
{
    // A const buffer yields const pointers, so one struct serves both directions and the copy out
    // of a const buffer cannot write to it.
    template <class T> using Ptr = std::conditional_t<std::is_const_v<Particles>, const T*, T*>;
    Ptr<Vector3f> position, velocity, animatedVelocity, axisOfRotation;
    Ptr<float> rotation, rotationalSpeed, size, lifetime, startLifetime, first, second;
    Ptr<ColorRGBA32> color;
    Ptr<uint32_t> randomSeed;
    size_t n, axes, speeds, firsts, seconds;

    // The pointers are taken once, here. Resizing a channel while this object is in use would
    // leave them pointing at old storage.
    AOSChannels(Particles& p, size_t count)
        : position(p.position.data()), velocity(p.velocity.data()), animatedVelocity(p.animatedVelocity.data()),
          axisOfRotation(p.axisOfRotation.data()), rotation(p.rotation.data()), rotationalSpeed(p.rotationalSpeed.data()),
          size(p.size.data()), lifetime(p.lifetime.data()), startLifetime(p.startLifetime.data()), first(p.emitAccumulator[0].data()),
          second(p.emitAccumulator[1].data()), color(p.color.data()), randomSeed(p.randomSeed.data())
    {
        // Never past the count: a channel the caller did not create, or an
        // accumulator out of use (not resized), is copied only where it has
        // room.
        n = std::min(count, p.array_size());
        // These limits let an absent channel drop out without a test per particle: with an empty
        // axis array axes is 0 and its loops run no step. The axis and the accumulators go by
        // array size alone, the speeds by their flag as well.
        axes = std::min(n, p.axisOfRotation.size());
        speeds = p.usesRotationalSpeed ? std::min(n, p.rotationalSpeed.size()) : 0;
        firsts = std::min(n, p.emitAccumulator[0].size());
        seconds = std::min(n, p.emitAccumulator[1].size());
    }
};
} // namespace

namespace
{
// Records are converted a block at a time, small enough to stay in the
// first-level cache while each field of the block is copied by a loop of its
// own: plain strided copies, no test per particle, and never more than two
// streams at once (thirteen channels walked together fight over the cache).
constexpr size_t kAOSBlock = ParticleSystemParticles::kAOSBlockSize;

// The __restrict qualifiers are a promise that the channel and the records do not overlap; a
// caller breaking it gets undefined behaviour.
template <class T, class Field>
inline void GatherField(T* __restrict to, const ParticleSystemParticle* __restrict records, size_t from, size_t end, Field field)
{
    for (size_t i = from; i < end; ++i)
        to[i] = field(records[i]);
}

// Here field must return a reference into the record, hence the explicit return types of the
// lambdas passed in. One returning by value would hand back a copy, and the store would not reach
// the record.
template <class T, class Field>
inline void ScatterField(ParticleSystemParticle* __restrict records, const T* __restrict from, size_t begin, size_t end, Field field)
{
    for (size_t i = begin; i < end; ++i)
        field(records[i]) = from[i];
}

// A vector is moved as 16 bytes where the 4 past its end may be read and are
// overwritten afterwards: below wideEnd; the rest one vector at a time.
inline void Move16(void* __restrict to, const void* __restrict from)
{
    // A memcpy makes no demand on alignment, which matters because vectors lie 12 bytes apart:
    // element 1 starts at byte 12, not on a 16-byte boundary.
    std::memcpy(to, from, 16);
}

inline void GatherVector(Vector3f* __restrict to, const ParticleSystemParticle* __restrict records, size_t offset, size_t from, size_t end,
                         size_t wideEnd)
{
    // The outer max keeps the tail loop from starting before this block. With from = 512, end =
    // 768 and wideEnd = 0, wide is 512 and the tail copies 512 to 767; without it the tail would
    // start at 0 and overwrite elements outside the requested range.
    const size_t wide = std::max(from, std::min(end, wideEnd));
    for (size_t i = from; i < wide; ++i)
        Move16(to + i, reinterpret_cast<const unsigned char*>(records + i) + offset);
    for (size_t i = wide; i < end; ++i)
        std::memcpy(to + i, reinterpret_cast<const unsigned char*>(records + i) + offset, sizeof(Vector3f));
}

inline void ScatterVector(ParticleSystemParticle* __restrict records, const Vector3f* __restrict from, size_t offset, size_t begin,
                          size_t end, size_t wideEnd)
{
    // The bounds work as in GatherVector, but the spill differs: the 4 extra bytes come from
    // vector i + 1 and land in the record field after this one, not in the next record's vector.
    const size_t wide = std::max(begin, std::min(end, wideEnd));
    for (size_t i = begin; i < wide; ++i)
        Move16(reinterpret_cast<unsigned char*>(records + i) + offset, from + i);
    for (size_t i = wide; i < end; ++i)
        std::memcpy(reinterpret_cast<unsigned char*>(records + i) + offset, from + i, sizeof(Vector3f));
}

// The four vectors lead the record back to back, so the 4 bytes past each
// are the next vector's, or the rotation after the axis.
static_assert(offsetof(ParticleSystemParticle, velocity) == sizeof(Vector3f) &&
                  offsetof(ParticleSystemParticle, animatedVelocity) == 2 * sizeof(Vector3f) &&
                  offsetof(ParticleSystemParticle, axisOfRotation) == 3 * sizeof(Vector3f) &&
                  offsetof(ParticleSystemParticle, rotation) == 4 * sizeof(Vector3f),
              "the record's vectors lead it, back to back");

// One below a limit, never below 0.
inline size_t LastBefore(size_t limit)
{
    // Without the test, 0 - 1 would wrap to the largest size_t and let the wide loop run to the
    // end of the range, past the last element that has a neighbour.
    return limit > 0 ? limit - 1 : 0;
}
} // namespace

void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* records, size_t n)
{
    CopyFromArrayAOS(records, 0, n);
}

void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* records, size_t from, size_t to)
{
    using R = const ParticleSystemParticle&;
    // The parameter to is an end index, not a count, and records and channels share their indices.
    // With 100 particles in the buffer, a call for 90 to 120 fills 90 to 99 and ignores the rest.
    const AOSChannels<const ParticleSystemParticle, ParticleSystemParticles> c(*this, to);
    // A wide store spills into the next element, which a later step writes.
    const size_t wide = LastBefore(c.n);
    // A wide store at the end of a block touches the first vector of the next block, which is
    // written afterwards. Blocks must therefore run in ascending order.
    for (size_t b = from; b < c.n; b += kAOSBlock)
    {
        const size_t e = std::min(c.n, b + kAOSBlock);
        GatherVector(c.position, records, offsetof(ParticleSystemParticle, position), b, e, wide);
        GatherVector(c.velocity, records, offsetof(ParticleSystemParticle, velocity), b, e, wide);
        // The extra bytes read here are the record's axis and lie inside the record; the narrower
        // limit only hands more vectors to the 12-byte loop.
        GatherVector(c.animatedVelocity, records, offsetof(ParticleSystemParticle, animatedVelocity), b, e, std::min(wide, c.axes));
        GatherVector(c.axisOfRotation, records, offsetof(ParticleSystemParticle, axisOfRotation), b, std::min(e, c.axes),
                     LastBefore(c.axes));
        GatherField(c.rotation, records, b, e, [](R r) { return r.rotation; });
        GatherField(c.size, records, b, e, [](R r) { return r.size; });
        GatherField(c.color, records, b, e, [](R r) { return r.color; });
        GatherField(c.randomSeed, records, b, e, [](R r) { return r.randomSeed; });
        GatherField(c.lifetime, records, b, e, [](R r) { return r.lifetime; });
        GatherField(c.startLifetime, records, b, e, [](R r) { return r.startLifetime; });
        GatherField(c.rotationalSpeed, records, b, std::min(e, c.speeds), [](R r) { return r.rotationalSpeed; });
        GatherField(c.first, records, b, std::min(e, c.firsts), [](R r) { return r.emitAccumulator[0]; });
        GatherField(c.second, records, b, std::min(e, c.seconds), [](R r) { return r.emitAccumulator[1]; });
    }
}

// Record fields whose channel is absent keep what they held, so a caller that reads them has to
// set them beforehand.
void ParticleSystemParticles::CopyToArrayAOS(ParticleSystemParticle* records, size_t n) const
{
    using R = ParticleSystemParticle&;
    const AOSChannels<ParticleSystemParticle, const ParticleSystemParticles> c(*this, n);
    // A wide read takes the next element, so stops one before the end; its
    // spill lands in the record's next field, written by the following step
    // (the animated velocity's in the axis only where the axis is copied).
    const size_t wide = LastBefore(c.n);
    for (size_t b = 0; b < c.n; b += kAOSBlock)
    {
        const size_t e = std::min(c.n, b + kAOSBlock);
        // The order of these steps is part of the result: position spills into velocity, velocity
        // into animated velocity, and the axis into rotation. Moving a field's step ahead of the
        // one that spills into it would leave 4 wrong bytes in the record.
        ScatterVector(records, c.position, offsetof(ParticleSystemParticle, position), b, e, wide);
        ScatterVector(records, c.velocity, offsetof(ParticleSystemParticle, velocity), b, e, wide);
        // Where no axis is copied, nothing would repair a spill into the record's axis, so with
        // axes = 0 each animated velocity is moved as exactly 12 bytes.
        ScatterVector(records, c.animatedVelocity, offsetof(ParticleSystemParticle, animatedVelocity), b, e, std::min(wide, c.axes));
        ScatterVector(records, c.axisOfRotation, offsetof(ParticleSystemParticle, axisOfRotation), b, std::min(e, c.axes),
                      LastBefore(c.axes));
        ScatterField(records, c.rotation, b, e, [](R r) -> float& { return r.rotation; });
        ScatterField(records, c.size, b, e, [](R r) -> float& { return r.size; });
        ScatterField(records, c.color, b, e, [](R r) -> ColorRGBA32& { return r.color; });
        ScatterField(records, c.randomSeed, b, e, [](R r) -> uint32_t& { return r.randomSeed; });
        ScatterField(records, c.lifetime, b, e, [](R r) -> float& { return r.lifetime; });
        ScatterField(records, c.startLifetime, b, e, [](R r) -> float& { return r.startLifetime; });
        ScatterField(records, c.rotationalSpeed, b, std::min(e, c.speeds), [](R r) -> float& { return r.rotationalSpeed; });
        ScatterField(records, c.first, b, std::min(e, c.firsts), [](R r) -> float& { return r.emitAccumulator[0]; });
        ScatterField(records, c.second, b, std::min(e, c.seconds), [](R r) -> float& { return r.emitAccumulator[1]; });
    }
}

void ParticleSystemParticles::element_swap(size_t i, size_t j)
{
    ForEachPresentChannel(*this, [i, j](auto& array) { std::swap(array[i], array[j]); });
}

void ParticleSystemParticles::element_assign(size_t i, size_t j)
{
    // Particle i's old values are lost and j keeps its own; the count does not change.
    ForEachPresentChannel(*this, [i, j](auto& array) { array[i] = array[j]; });
}

void ParticleSystemParticles::array_assign(const ParticleSystemParticles& source)
{
    // Position comes first among the assignments that matter for the count: the optional channels
    // below are sized from array_size() after these have taken the source's length. Which optional
    // channels this buffer uses is not changed, nor are its collision events.
    position = source.position;
    velocity = source.velocity;
    animatedVelocity = source.animatedVelocity;
    rotation = source.rotation;
    size = source.size;
    color = source.color;
    randomSeed = source.randomSeed;
    lifetime = source.lifetime;
    startLifetime = source.startLifetime;
    // This buffer's optional channels follow the source where it has them;
    // where it has not, they take their creation value, so that every
    // present channel keeps the count.
    const size_t n = array_size();
    if (usesAxisOfRotation)
    {
        axisOfRotation.resize_uninitialized(n);
        CopyOptionalChannel(axisOfRotation, 0, source.axisOfRotation, source.usesAxisOfRotation, n, kDefaultAxisOfRotation);
    }
    if (usesRotationalSpeed)
    {
        rotationalSpeed.resize_uninitialized(n);
        CopyOptionalChannel(rotationalSpeed, 0, source.rotationalSpeed, source.usesRotationalSpeed, n, 0.0f);
    }
    for (int a = 0; a < numEmitAccumulators; ++a)
    {
        emitAccumulator[a].resize_uninitialized(n);
        CopyOptionalChannel(emitAccumulator[a], 0, source.emitAccumulator[a], a < source.numEmitAccumulators, n, 0.0f);
    }
}

void ParticleSystemParticles::array_assign_external(void* block, size_t n)
{
    // Every owned array goes, accumulators out of use included.
    ForEachPresentChannel(*this, [](auto& array) { array.clear_dealloc(); });
    axisOfRotation.clear_dealloc();
    rotationalSpeed.clear_dealloc();
    for (dynamic_array<float>& accumulator : emitAccumulator)
        accumulator.clear_dealloc();

    // Writer and reader of the block must agree on this order and on the channels in use. The
    // fixed channels take 60 bytes a particle, speeds add 4, an axis 12 and each accumulator 4.
    // For n = 10, velocity starts at byte 120 and rotation at 360. The block's size is not
    // checked, and it has to outlive the arrays' use of it.
    unsigned char* cursor = static_cast<unsigned char*>(block);
    TakeSlice(position, cursor, n);
    TakeSlice(velocity, cursor, n);
    TakeSlice(animatedVelocity, cursor, n);
    TakeSlice(rotation, cursor, n);
    if (usesRotationalSpeed)
        TakeSlice(rotationalSpeed, cursor, n);
    TakeSlice(size, cursor, n);
    TakeSlice(color, cursor, n);
    TakeSlice(randomSeed, cursor, n);
    TakeSlice(lifetime, cursor, n);
    TakeSlice(startLifetime, cursor, n);
    if (usesAxisOfRotation)
        TakeSlice(axisOfRotation, cursor, n);
    for (int a = 0; a < numEmitAccumulators; ++a)
        TakeSlice(emitAccumulator[a], cursor, n);
}

void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& source, size_t offset, bool withAxis,
                                                       bool withAccumulators)
{
    // The test avoids an unsigned wrap when offset lies past the end. With 10 particles here,
    // offset 8 and a source of 5, available is 2 and only the source's first two are copied; this
    // function never grows the buffer.
    const size_t available = offset < array_size() ? array_size() - offset : 0;
    const size_t n = std::min(source.array_size(), available);
    if (n == 0)
        return;
    CopyChannel(position, offset, source.position, n);
    CopyChannel(velocity, offset, source.velocity, n);
    CopyChannel(animatedVelocity, offset, source.animatedVelocity, n);
    CopyChannel(rotation, offset, source.rotation, n);
    if (usesRotationalSpeed)
        CopyOptionalChannel(rotationalSpeed, offset, source.rotationalSpeed, source.usesRotationalSpeed, n, 0.0f);
    CopyChannel(size, offset, source.size, n);
    CopyChannel(color, offset, source.color, n);
    CopyChannel(randomSeed, offset, source.randomSeed, n);
    CopyChannel(lifetime, offset, source.lifetime, n);
    CopyChannel(startLifetime, offset, source.startLifetime, n);
    // Without withAxis the axes in the target range stay as they are, even when the source has
    // some; the accumulators follow their own switch the same way.
    if (withAxis && usesAxisOfRotation)
        CopyOptionalChannel(axisOfRotation, offset, source.axisOfRotation, source.usesAxisOfRotation, n, kDefaultAxisOfRotation);
    if (withAccumulators)
    {
        for (int a = 0; a < numEmitAccumulators; ++a)
            CopyOptionalChannel(emitAccumulator[a], offset, source.emitAccumulator[a], a < source.numEmitAccumulators, n, 0.0f);
    }
}

void ParticleSystemParticles::array_lerp(ParticleSystemParticles& destination, const ParticleSystemParticles& a,
                                         const ParticleSystemParticles& b, float t)
{
    const size_t n = a.array_size();
    // Only motion, rotation and lifetime are written below. Size, colour, seed, start lifetime,
    // axis and accumulators are not blended here.
    destination.array_resize(n);
    // Past b's count a particle has nothing to blend towards and keeps a's values.
    const size_t m = std::min(n, b.array_size());
    // Both a and the destination need the channel, since one is read and the other written by
    // index. If only b lacks it, the speed blends towards 0.
    const bool speeds = a.usesRotationalSpeed && destination.usesRotationalSpeed;
    for (size_t i = 0; i < m; ++i)
    {
        destination.position[i] = Blend(a.position[i], b.position[i], t);
        destination.velocity[i] = Blend(a.velocity[i], b.velocity[i], t);
        destination.animatedVelocity[i] = Blend(a.animatedVelocity[i], b.animatedVelocity[i], t);
        destination.rotation[i] = Blend(a.rotation[i], b.rotation[i], t);
        destination.lifetime[i] = Blend(a.lifetime[i], b.lifetime[i], t);
        if (speeds)
            destination.rotationalSpeed[i] = Blend(a.rotationalSpeed[i], b.usesRotationalSpeed ? b.rotationalSpeed[i] : 0.0f, t);
    }
    // With 10 particles in a and 7 in b, the first loop blends 0 to 6 and this one copies 7 to 9
    // unchanged.
    for (size_t i = m; i < n; ++i)
    {
        destination.position[i] = a.position[i];
        destination.velocity[i] = a.velocity[i];
        destination.animatedVelocity[i] = a.animatedVelocity[i];
        destination.rotation[i] = a.rotation[i];
        destination.lifetime[i] = a.lifetime[i];
        if (speeds)
            destination.rotationalSpeed[i] = a.rotationalSpeed[i];
    }
}

void ParticleSystemParticlesTempData::element_swap(size_t i, size_t j)
{
    // These arrays run parallel to the particles, so a swap there needs the same swap here. Colour
    // and size are indexed untested and must be present; the sheet index may be null.
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    if (sheetIndex != nullptr)
        std::swap(sheetIndex[i], sheetIndex[j]);
}

size_t LimitParticleCount(size_t requested, int maxNumParticles)
{
    // A negative maximum has to become 0 before the cast, as -1 would turn into the largest size_t
    // and lift the limit altogether.
    const size_t limit = maxNumParticles > 0 ? static_cast<size_t>(maxNumParticles) : 0;
    return std::min(limit, requested);
}

size_t AddNewParticles(ParticleSystemParticles& particles, size_t n, int maxNumParticles)
{
    const size_t oldCount = particles.array_size();
    // The sum saturates instead of wrapping, so a huge n ends at the limit rather than at a small
    // count.
    const size_t wanted = n > SIZE_MAX - oldCount ? SIZE_MAX : oldCount + n;
    const size_t newCount = LimitParticleCount(wanted, maxNumParticles);
    particles.array_resize(newCount);
    // This is the index of the first new particle. With 90 present, n = 20 and a maximum of 100,
    // the count becomes 100 and 90 is returned, so the caller fills 90 to 99. With a maximum of 80
    // the buffer shrinks to 80 and 80 is returned: nothing is new.
    return std::min(oldCount, newCount);
}
