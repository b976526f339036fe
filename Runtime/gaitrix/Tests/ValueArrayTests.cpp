// Value arrays: slots, initial values, copies by layout and under masks, and
// the arithmetic of layers (blend, add, subtract, loop), with the dampers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/gaitrix/generic/Damp.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace valuearraytests
{
using namespace gaitrix;
using gaitrix::memory::GaitrixAllocator;
using math::float4;

namespace
{
GaitrixAllocator& TestAllocator()
{
    // Built on the first call and shared from then on, so a block is returned to the same
    // allocator that handed it out.
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// A layout of the given types, its identifiers 1000 + i, with one value
// array (or more) and a mask made from it; all freed at the end.
struct Values
{
    ValueArrayConstant* layout;
    std::vector<ValueArray*> arrays;
    ValueArrayMask* mask;

    // The arrays, the mask and the layout are created in that dependency order. Each of the
    // arrayCount arrays has its own storage over the one layout, so a test can write to one and
    // check that another did not change.
    explicit Values(const std::vector<UInt32>& types, int arrayCount = 1)
    {
        layout = CreateValueArrayConstant(types.data(), UInt32(types.size()), TestAllocator());
        // Identifiers are set by hand after creation and differ from the entry number, so one
        // cannot be taken for the other: entry 2 has identifier 1002.
        for (UInt32 i = 0; i < layout->m_Count; ++i)
            layout->m_ValueArray[i].m_ID = 1000 + i;
        for (int i = 0; i < arrayCount; ++i)
            arrays.push_back(CreateValueArray(layout, TestAllocator()));
        mask = CreateValueArrayMask(layout, TestAllocator());
    }
    // Frees what was made from the layout before the layout itself. A test that creates a further
    // mask from this layout has to destroy it on its own, as it is not tracked here.
    ~Values()
    {
        DestroyValueArrayMask(mask, TestAllocator());
        for (ValueArray* a : arrays)
            DestroyValueArray(a, TestAllocator());
        DestroyValueArrayConstant(layout, TestAllocator());
    }
    // The members are raw owning pointers, so a copied Values would free the same blocks a second
    // time.
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;

    // No range check: i must be below the arrayCount given to the constructor, which is 1 unless a
    // test asks for more.
    ValueArray& operator[](int i) { return *arrays[i]; }
};

// Compares all four lanes, so the w of a position or scale counts too. The bound is inclusive: a
// tolerance of 0 asks for equal values and still passes when they are.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " lane " << i;
}

// The same rotation, either sign.
void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance, const char* what)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and q and -q differ only in its sign. A tolerance of 1e-5 lets through about 0.009 radians.
    // Only a lower bound is checked, so a result that is too long could pass; length needs its own
    // check. A tolerance of 0 would fail even for equal inputs, as the comparison is strict.
    EXPECT_GT(std::fabs(math::Dot(actual, expected)), 1.0f - tolerance) << what;
}

// The axis may have any length except zero, which would divide by zero. For axis (1, 1, 0) the
// sine is divided by about 1.414, so the quaternion still comes out with unit length.
float4 AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f) / std::sqrt(x * x + y * y + z * z);
    return float4(x * s, y * s, z * s, std::cos(radians * 0.5f));
}

// Hamilton product in double precision, b applied first.
float4 Mul(const float4& a, const float4& b)
{
    // The products and sums run in double and are rounded to float once per lane, which keeps the
    // error of the expected value well under the tolerances. The order of a and b matters, since
    // the product does not commute.
    const double ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
    return float4(float(aw * bx + ax * bw + ay * bz - az * by), float(aw * by - ax * bz + ay * bw + az * bx),
                  float(aw * bz + ax * by - ay * bx + az * bw), float(aw * bw - ax * bx - ay * by - az * bz));
}

// Equals the inverse rotation only for a unit quaternion; a longer or shorter one would also need
// dividing by its squared length.
float4 Conj(const float4& q)
{
    return float4(-q.x, -q.y, -q.z, q.w);
}

// The input must not be all zero, or the division has no meaningful result.
float4 Unit(const float4& q)
{
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return float4(q.x / n, q.y / n, q.z / n, q.w / n);
}
} // namespace

TEST(GaitrixValueArray, SlotsAreDensePerListAndStartAtTheirInitialValues)
{
    Values v({kValueTypeFloat, kValueTypeBool, kValueTypeFloat, kValueTypeTrigger, kValueTypeQuaternion});
    // Slots are counted per list, not per entry. The second float gets slot 1 although it is entry
    // 2, the trigger gets slot 1 because it shares the bool list, and the quaternion starts its
    // own list at 0.
    const UInt32 expectedIndex[] = {0, 0, 1, 1, 0};
    for (UInt32 i = 0; i < 5; ++i)
        EXPECT_EQ(v.layout->m_ValueArray[i].m_Index, expectedIndex[i]) << "entry " << i;
    EXPECT_EQ(v[0].m_FloatCount, 2u);
    EXPECT_EQ(v[0].m_BoolCount, 2u);
    EXPECT_EQ(v[0].m_QuaternionCount, 1u);
    EXPECT_EQ(v[0].m_IntCount + v[0].m_PositionCount + v[0].m_ScaleCount, 0u);
    // A list with no values has a null pointer as well as a count of 0, so code must go by the
    // count before it reads.
    EXPECT_TRUE(v[0].m_IntValues.IsNull());
    ExpectNear4(v[0].m_QuaternionValues[0], float4(0, 0, 0, 1), 0, "quaternion");

    // Every list: its initial value, its alignment, and a mask without bool flags.
    Values all({kValueTypeInt, kValueTypePosition, kValueTypeScale, kValueTypeBool, kValueTypeUnset, 2, 5});
    EXPECT_EQ(all[0].m_IntValues[0], 0);
    EXPECT_FALSE(all[0].m_BoolValues[0]);
    ExpectNear4(all[0].m_PositionValues[0], float4(0, 0, 0, 0), 0, "position");
    ExpectNear4(all[0].m_ScaleValues[0], float4(1, 1, 1, 1), 0, "scale");
    // Float4 lists must start on a 16-byte boundary even when lists with smaller elements are
    // allocated beside them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(all[0].m_PositionValues.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(all[0].m_ScaleValues.Get()) % 16, 0u);
    // Entries 4 to 6 own no slot, yet their index is 0, the same as a real first slot. The index
    // alone cannot tell whether a value exists; the type has to be looked at first.
    for (UInt32 i = 4; i < 7; ++i)
        EXPECT_EQ(all.layout->m_ValueArray[i].m_Index, 0u) << "entry without storage " << i;
    // The layout does hold a bool, but the mask made from it has no flag for it. The sum of 3
    // below is the int, the position and the scale.
    EXPECT_EQ(all.mask->m_BoolCount, 0u);
    EXPECT_EQ(all.mask->m_IntCount + all.mask->m_PositionCount + all.mask->m_ScaleCount, 3u);
    EXPECT_FALSE(all.mask->m_IntValues[0]);
}

TEST(GaitrixValueArray, LayoutsOfOneTypeCopiesAndLookUps)
{
    // This overload repeats one type for a given count. Slots run 0, 1, 2 and the identifiers stay
    // 0 until the caller sets them.
    ValueArrayConstant* one = CreateValueArrayConstant(kValueTypeScale, 3, TestAllocator());
    ASSERT_EQ(one->m_Count, 3u);
    for (UInt32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(one->m_ValueArray[i].m_Type, UInt32(kValueTypeScale));
        EXPECT_EQ(one->m_ValueArray[i].m_Index, i);
        EXPECT_EQ(one->m_ValueArray[i].m_ID, 0u);
    }
    one->m_ValueArray[0].m_ID = 7;
    one->m_ValueArray[1].m_ID = 9;
    // The identifier 9 is now there twice; the look-up must return the first match, entry 1. An
    // unknown identifier and a null layout both give -1.
    one->m_ValueArray[2].m_ID = 9;
    EXPECT_EQ(FindValueIndex(one, 9), 1);
    EXPECT_EQ(FindValueIndex(one, 8), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 7), -1);

    // Copies only the first 2 of the 3 entries, into storage of its own, so both layouts must be
    // destroyed separately.
    ValueArrayConstant* copy = CreateValueArrayConstantCopy(one, 2, TestAllocator());
    ASSERT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 9u);
    EXPECT_NE(copy->m_ValueArray.Get(), one->m_ValueArray.Get());

    // A count of 0 still yields a layout object, with a null entry list, and a value array can be
    // made from it. Both need destroying as usual.
    ValueArrayConstant* empty = CreateValueArrayConstant(kValueTypeFloat, 0, TestAllocator());
    EXPECT_EQ(empty->m_Count, 0u);
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    ValueArray* none = CreateValueArray(empty, TestAllocator());
    EXPECT_EQ(none->m_FloatCount, 0u);
    DestroyValueArray(none, TestAllocator());
    // Destroying null must do nothing.
    DestroyValueArray(nullptr, TestAllocator());
    DestroyValueArrayConstant(empty, TestAllocator());
    DestroyValueArrayConstant(copy, TestAllocator());
    DestroyValueArrayConstant(one, TestAllocator());
}

TEST(GaitrixValueArray, CopyByLayoutFollowsTheMapAndSkipsTypesWithoutStorage)
{
    // Source: float, int, type 2, quaternion, bool, type 10.
    Values source({kValueTypeFloat, kValueTypeInt, 2, kValueTypeQuaternion, kValueTypeBool, kValueTypeUnset});
    source[0].m_FloatValues[0] = 1.5f;
    source[0].m_IntValues[0] = 42;
    source[0].m_QuaternionValues[0] = AxisAngle(0, 1, 0, 1);
    source[0].m_BoolValues[0] = true;
    // Destination: bool, type 2, quaternion, float, int (read from the
    // source's float: types differ), type 10.
    Values destination({kValueTypeBool, 2, kValueTypeQuaternion, kValueTypeFloat, kValueTypeInt, kValueTypeUnset});
    // Indexed by destination entry, each number naming the source entry to read. These are layout
    // entries, not slots: the destination's bool reads entry 4, whose value lies in slot 0 of the
    // source's bool list.
    const SInt32 map[] = {4, 2, 3, 0, 0, 5};
    ValueArrayCopy(source.layout, &source[0], destination.layout, &destination[0], map);
    EXPECT_TRUE(destination[0].m_BoolValues[0]);
    ExpectNear4(destination[0].m_QuaternionValues[0], source[0].m_QuaternionValues[0], 0, "quaternion");
    EXPECT_EQ(destination[0].m_FloatValues[0], 1.5f);
    // The source float holds 1.5, so a converting copy would give 1. The int keeps its initial 0
    // because the types differ.
    EXPECT_EQ(destination[0].m_IntValues[0], 0) << "an int is not filled from a float";

    // The reverse walk: map indexed by the source entry.
    Values back({kValueTypeBool, 2, kValueTypeQuaternion, kValueTypeFloat, kValueTypeInt, kValueTypeUnset});
    // Here position i is the source entry and the number is the destination entry: the float goes
    // to entry 3, the int to entry 4, the bool to entry 0. The -1 skips the quaternion, which
    // therefore keeps its identity.
    const SInt32 reverse[] = {3, 4, 1, -1, 0, 5};
    ValueArrayReverseCopy(source.layout, &source[0], back.layout, &back[0], reverse);
    EXPECT_EQ(back[0].m_FloatValues[0], 1.5f);
    EXPECT_EQ(back[0].m_IntValues[0], 42);
    EXPECT_TRUE(back[0].m_BoolValues[0]);
    ExpectNear4(back[0].m_QuaternionValues[0], float4(0, 0, 0, 1), 0, "unmapped quaternion");
}

TEST(GaitrixValueArray, WholeAndMaskedCopies)
{
    Values v({kValueTypeFloat, kValueTypeFloat, kValueTypeInt, kValueTypePosition, kValueTypeBool, kValueTypeBool}, 3);
    v[0].m_FloatValues[0] = 1;
    v[0].m_FloatValues[1] = 2;
    v[0].m_IntValues[0] = 3;
    v[0].m_PositionValues[0] = float4(4, 5, 6, 0);
    v[0].m_BoolValues[0] = true;
    v[0].m_BoolValues[1] = true;

    // Without a mask every list is copied, the bools included, unlike the masked copies that
    // follow.
    ValueArrayCopy(&v[0], &v[1]);
    EXPECT_EQ(v[1].m_FloatValues[1], 2.0f);
    EXPECT_EQ(v[1].m_IntValues[0], 3);
    EXPECT_TRUE(v[1].m_BoolValues[1]);

    // The mask made from the layout has no bool flags, so its copies walk no
    // bool value (under AddressSanitizer a read past the mask would show).
    v.mask->m_FloatValues[1] = true;
    v.mask->m_PositionValues[0] = true;
    ValueArrayCopy(&v[0], &v[2], v.mask);
    EXPECT_EQ(v[2].m_FloatValues[0], 0.0f);
    EXPECT_EQ(v[2].m_FloatValues[1], 2.0f);
    EXPECT_EQ(v[2].m_IntValues[0], 0);
    ExpectNear4(v[2].m_PositionValues[0], float4(4, 5, 6, 0), 0, "position");
    EXPECT_FALSE(v[2].m_BoolValues[0]);

    // Fills in what the masked copy left out: float slot 0 and the int. The bools still stay
    // false, because a mask with no bool flags gives the walk nothing to invert.
    ValueArrayCopyInverseMask(&v[0], &v[2], v.mask);
    EXPECT_EQ(v[2].m_FloatValues[0], 1.0f);
    EXPECT_EQ(v[2].m_IntValues[0], 3);
    EXPECT_FALSE(v[2].m_BoolValues[1]);

    // A mask with bool flags of its own copies the flagged bools.
    ValueArrayMask withBools;
    // The mask borrows this stack array, so it must not outlive it and is never passed to
    // DestroyValueArrayMask.
    bool boolFlags[2] = {false, true};
    withBools.m_BoolCount = 2;
    withBools.m_BoolValues = boolFlags;
    ValueArrayCopy(&v[0], &v[2], &withBools);
    EXPECT_FALSE(v[2].m_BoolValues[0]);
    EXPECT_TRUE(v[2].m_BoolValues[1]);
}

TEST(GaitrixValueArray, MaskOperations)
{
    Values v({kValueTypeFloat, kValueTypeFloat, kValueTypeInt, kValueTypeQuaternion, kValueTypeScale, kValueTypePosition});
    ValueArrayMask* other = CreateValueArrayMask(v.layout, TestAllocator());
    SetValueMask(v.mask, true);
    for (bool* list : {v.mask->m_FloatValues.Get(), v.mask->m_IntValues.Get(), v.mask->m_QuaternionValues.Get(),
                       v.mask->m_ScaleValues.Get(), v.mask->m_PositionValues.Get()})
        EXPECT_TRUE(list[0]);
    other->m_FloatValues[1] = true;
    // The result goes into the first argument. The float flags {true, true} and {false, true} give
    // {false, true}, and lists with no flag set in the other mask become false.
    AndValueMask(v.mask, other);
    EXPECT_FALSE(v.mask->m_FloatValues[0]);
    EXPECT_TRUE(v.mask->m_FloatValues[1]);
    EXPECT_FALSE(v.mask->m_ScaleValues[0]);
    other->m_ScaleValues[0] = true;
    OrValueMask(v.mask, other);
    EXPECT_TRUE(v.mask->m_ScaleValues[0]);
    EXPECT_FALSE(v.mask->m_IntValues[0]);
    // Before this only float slot 1 and the scale are set, so afterwards exactly those two are
    // clear.
    InvertValueMask(v.mask);
    EXPECT_TRUE(v.mask->m_FloatValues[0]);
    EXPECT_FALSE(v.mask->m_FloatValues[1]);
    EXPECT_TRUE(v.mask->m_IntValues[0]);
    EXPECT_FALSE(v.mask->m_ScaleValues[0]);
    // The first argument is the destination. After the inversion its flags are the opposite of the
    // other mask's here, so a copy in the wrong direction would show.
    CopyValueMask(v.mask, other);
    EXPECT_FALSE(v.mask->m_FloatValues[0]);
    EXPECT_TRUE(v.mask->m_FloatValues[1]);
    EXPECT_FALSE(v.mask->m_IntValues[0]);
    DestroyValueArrayMask(other, TestAllocator());
}

TEST(GaitrixValueArray, BlendWeighsInputsAndTheDefault)
{
    // Arrays 0 and 1 are the inputs, 2 the defaults, 3 the output.
    Values v({kValueTypePosition, kValueTypeScale, kValueTypeFloat, kValueTypeInt, kValueTypeQuaternion, kValueTypeBool}, 4);
    v[0].m_PositionValues[0] = float4(1, 0, 0, 0);
    v[1].m_PositionValues[0] = float4(0, 2, 0, 0);
    v[2].m_PositionValues[0] = float4(0, 0, 10, 0);
    v[0].m_ScaleValues[0] = float4(2, 2, 2, 1);
    v[1].m_ScaleValues[0] = float4(4, 4, 4, 1);
    v[0].m_FloatValues[0] = 1;
    v[1].m_FloatValues[0] = 3;
    v[2].m_FloatValues[0] = 5;
    v[0].m_IntValues[0] = 11;
    v[1].m_IntValues[0] = 22;
    v[2].m_IntValues[0] = 33;
    // Set in the output only; both inputs hold false, so a blend that touched bools would clear
    // it.
    v[3].m_BoolValues[0] = true;
    const ValueArray* inputs[] = {&v[0], &v[1]};
    SetValueMask(v.mask, true);

    struct Case
    {
        float w0, w1;
        bool withDefaults;
        float4 position;
        float floatValue;
        SInt32 intValue;
    };
    // The default takes what the weights leave of 1. With 0.3 and 0.3 it gets 0.4: the float is
    // 0.3 * 1 + 0.3 * 3 + 0.4 * 5 = 3.2. Without defaults the sum is not rescaled and stays 1.2.
    // Ints are not mixed: the input with the larger weight wins, and the default does not compete,
    // as 11 wins at 0.3 against a remainder of 0.4.
    const Case cases[] = {
        {0.3f, 0.3f, true, float4(0.3f, 0.6f, 4.0f, 0), 0.3f + 0.9f + 2.0f, 11},
        {0.3f, 0.3f, false, float4(0.3f, 0.6f, 0, 0), 1.2f, 11},
        {0.6f, 0.6f, true, float4(0.6f, 1.2f, 0, 0), 2.4f, 11}, // summing past 1: no default
        {0.5f, 0.5f, true, float4(0.5f, 1.0f, 0, 0), 2.0f, 11}, // equal weights: the first int
        {0.4f, 0.6f, true, float4(0.4f, 1.2f, 0, 0), 2.2f, 22},
    };
    for (const Case& c : cases)
    {
        // All cases write to the same output, so a blend that added to the old contents instead of
        // replacing them would fail from the second case on.
        const float weights[] = {c.w0, c.w1};
        ValueArrayBlend(c.withDefaults ? &v[2] : nullptr, &v[3], inputs, weights, 2, v.mask);
        ExpectNear4(v[3].m_PositionValues[0], c.position, 1e-6f, "position");
        EXPECT_NEAR(v[3].m_FloatValues[0], c.floatValue, 1e-6f);
        EXPECT_EQ(v[3].m_IntValues[0], c.intValue) << c.w0 << " " << c.w1;
        EXPECT_TRUE(v[3].m_BoolValues[0]) << "bools are not blended";
    }
    const float half[] = {0.5f, 0.5f};
    ValueArrayBlend(&v[2], &v[3], inputs, half, 2, v.mask);
    ExpectNear4(v[3].m_ScaleValues[0], float4(3, 3, 3, 1), 1e-6f, "scale");

    // With no inputs: the default, else zero (ints included).
    ValueArrayBlend(&v[2], &v[3], inputs, half, 0, v.mask);
    // A count of 0 leaves the default the whole weight, and here the int does come from it.
    EXPECT_EQ(v[3].m_IntValues[0], 33);
    EXPECT_EQ(v[3].m_FloatValues[0], 5.0f);
    ExpectNear4(v[3].m_PositionValues[0], float4(0, 0, 10, 0), 0, "position");
    // The output still holds 33 and 5 from the call above, so the zeros must be written, not just
    // left.
    ValueArrayBlend(nullptr, &v[3], inputs, half, 0, v.mask);
    EXPECT_EQ(v[3].m_IntValues[0], 0);
    EXPECT_EQ(v[3].m_FloatValues[0], 0.0f);

    // An unmasked value is left as it is.
    v.mask->m_FloatValues[0] = false;
    // The blend would give 2 here, so -7 can only survive if the value is skipped.
    v[3].m_FloatValues[0] = -7;
    ValueArrayBlend(&v[2], &v[3], inputs, half, 2, v.mask);
    EXPECT_EQ(v[3].m_FloatValues[0], -7.0f);
}

TEST(GaitrixValueArray, BlendedQuaternionsTakeTheShortWay)
{
    Values v({kValueTypeQuaternion}, 4);
    const float4 a = AxisAngle(0, 0, 1, 0.4f);
    const float4 b = AxisAngle(0, 0, 1, 1.2f);
    const float4 d = AxisAngle(1, 0, 0, 0.6f);
    v[0].m_QuaternionValues[0] = a;
    v[1].m_QuaternionValues[0] = -b; // the same rotation as b, other sign
    v[2].m_QuaternionValues[0] = -d;
    const ValueArray* inputs[] = {&v[0], &v[1]};
    SetValueMask(v.mask, true);

    // The inputs lie on opposite sides, so adding them as stored would nearly cancel and turn the
    // wrong way. With the second flipped, equal weights give the rotation midway between 0.4 and
    // 1.2, which is 0.8.
    const float even[] = {0.5f, 0.5f};
    ValueArrayBlend(nullptr, &v[3], inputs, even, 2, v.mask);
    ExpectSameRotation(v[3].m_QuaternionValues[0], AxisAngle(0, 0, 1, 0.8f), 1e-5f, "halfway");
    // Checked separately because ExpectSameRotation does not reject a quaternion that is too long.
    EXPECT_NEAR(math::Length(v[3].m_QuaternionValues[0]), 1.0f, 1e-5f);

    // A quarter left to the default, which is added on the sum's side.
    const float part[] = {0.25f, 0.5f};
    ValueArrayBlend(&v[2], &v[3], inputs, part, 2, v.mask);
    // Written with b and d although -b and -d are stored: the blend has to flip both. The
    // default's share is 1 - 0.75 = 0.25.
    const float4 sum = a * 0.25f + b * 0.5f + d * 0.25f;
    ExpectSameRotation(v[3].m_QuaternionValues[0], Unit(sum), 1e-5f, "with the default");
}

TEST(GaitrixValueArray, LayersAddOverTheDefaultThenOverEachOther)
{
    // Arrays: 0 defaults, 1 layer, 2 output.
    Values v({kValueTypeFloat, kValueTypeInt, kValueTypePosition, kValueTypeQuaternion, kValueTypeScale, kValueTypeBool}, 3);
    // A true flag means that no layer has written the value yet, so its base is the default.
    // ValueArrayAdd clears the flag when it writes, and the next layer then builds on the output.
    ValueArrayMask* unwritten = CreateValueArrayMask(v.layout, TestAllocator());
    v[0].m_FloatValues[0] = 2;
    v[0].m_IntValues[0] = 5;
    v[0].m_PositionValues[0] = float4(1, 1, 1, 0);
    v[0].m_QuaternionValues[0] = AxisAngle(0, 1, 0, 0.5f);
    v[1].m_FloatValues[0] = 6;
    v[1].m_IntValues[0] = 9;
    v[1].m_PositionValues[0] = float4(3, 1, -1, 0);
    v[1].m_QuaternionValues[0] = AxisAngle(1, 0, 0, 0.7f);
    v[1].m_ScaleValues[0] = float4(2, 2, 2, 1);
    v[1].m_BoolValues[0] = true;
    // Stale output that must be ignored while the value is flagged unwritten. Taken as the base at
    // weight 0.5, it would give 53 instead of 4.
    v[2].m_FloatValues[0] = 100;
    SetValueMask(v.mask, true);

    struct Case
    {
        float weight;
        bool additive;
        float floatValue;
        SInt32 intValue;
        float4 position;
    };
    // Non-additive layers move from the base towards the layer: 2 + (6 - 2) * 0.75 = 5. Additive
    // ones add the scaled layer: 2 + 6 * 0.5 = 5. An int switches to the layer only above 0.5. The
    // rotation check after the loop reads what the last case leaves, so that case must stay
    // additive with weight 0.5.
    const Case cases[] = {
        {1.0f, false, 6, 9, float4(3, 1, -1, 0)}, // weight 1 copies the layer
        {0.5f, false, 4, 5, float4(2, 1, 0, 0)},  // an int keeps the base at exactly 0.5
        {0.75f, false, 5, 9, float4(2.5f, 1, -0.5f, 0)},
        {0.5f, true, 5, 5, float4(2.5f, 1.5f, 0.5f, 0)},
    };
    for (const Case& c : cases)
    {
        // Sets the flags again so that each case starts from the defaults and not from the result
        // of the case before.
        SetValueMask(unwritten, true);
        ValueArrayAdd(&v[0], &v[1], v.mask, c.weight, c.additive, &v[2], unwritten);
        EXPECT_NEAR(v[2].m_FloatValues[0], c.floatValue, 1e-6f) << c.weight << " " << c.additive;
        EXPECT_EQ(v[2].m_IntValues[0], c.intValue) << c.weight << " " << c.additive;
        ExpectNear4(v[2].m_PositionValues[0], c.position, 1e-6f, "position");
        EXPECT_FALSE(unwritten->m_FloatValues[0]);
        EXPECT_FALSE(v[2].m_BoolValues[0]) << "bools are not touched";
    }
    // The layer's vector part scaled by the weight, normalised, on the base's right.
    const float4& layerQ = v[1].m_QuaternionValues[0];
    // Scaling only x, y and z is not the same as halving the angle: the layer's 0.7 radians become
    // about 0.361, not 0.35.
    ExpectSameRotation(v[2].m_QuaternionValues[0],
                       Mul(v[0].m_QuaternionValues[0], Unit(float4(layerQ.x * 0.5f, layerQ.y * 0.5f, layerQ.z * 0.5f, layerQ.w))), 1e-5f,
                       "additive rotation");

    // A second layer over what the first wrote: its base is the output.
    SetValueMask(unwritten, true);
    ValueArrayAdd(&v[0], &v[1], v.mask, 1.0f, false, &v[2], unwritten);
    // The flags are not reset between the two calls. The first leaves 6 and clears them, so this
    // one gives 6 + 6 * 0.5 = 9; from the default it would be 5. Scale is added in full as well, w
    // included: 2 + 2 * 0.5 = 3 and 1 + 0.5 = 1.5.
    ValueArrayAdd(&v[0], &v[1], v.mask, 0.5f, true, &v[2], unwritten);
    EXPECT_NEAR(v[2].m_FloatValues[0], 9.0f, 1e-6f);
    ExpectNear4(v[2].m_ScaleValues[0], float4(3, 3, 3, 1.5f), 1e-6f, "scale");

    // Additive rotations of weight 0 leave the base; non-additive ones below
    // 1 blend on the short side.
    SetValueMask(unwritten, true);
    // At weight 0 the vector part vanishes and normalising leaves the identity, so the product is
    // the default rotation.
    ValueArrayAdd(&v[0], &v[1], v.mask, 0.0f, true, &v[2], unwritten);
    ExpectSameRotation(v[2].m_QuaternionValues[0], v[0].m_QuaternionValues[0], 1e-6f, "weight 0");
    v[1].m_QuaternionValues[0] = -v[1].m_QuaternionValues[0];
    SetValueMask(unwritten, true);
    ValueArrayAdd(&v[0], &v[1], v.mask, 0.5f, false, &v[2], unwritten);
    // Undoes the negation above, giving the sign that lies on the base's side, which the blend has
    // to find by itself.
    const float4 aligned = -v[1].m_QuaternionValues[0];
    ExpectSameRotation(v[2].m_QuaternionValues[0], Unit(v[0].m_QuaternionValues[0] * 0.5f + aligned * 0.5f), 1e-5f, "blend");

    // A value the layer mask leaves out keeps the output and its flag.
    v.mask->m_FloatValues[0] = false;
    v[2].m_FloatValues[0] = -1;
    SetValueMask(unwritten, true);
    ValueArrayAdd(&v[0], &v[1], v.mask, 1.0f, false, &v[2], unwritten);
    EXPECT_EQ(v[2].m_FloatValues[0], -1.0f);
    // The flag stays set, so a later layer that does include this float would still start from the
    // default and not from the -1.
    EXPECT_TRUE(unwritten->m_FloatValues[0]);
    DestroyValueArrayMask(unwritten, TestAllocator());
}

TEST(GaitrixValueArray, SubtractAndLoopKeepTheirOperandOrder)
{
    // Arrays: 0 reference or start, 1 values, 2 stop.
    Values v({kValueTypeFloat, kValueTypePosition, kValueTypeQuaternion, kValueTypeScale, kValueTypeInt, kValueTypeBool}, 3);
    SetValueMask(v.mask, true);
    const float4 ref = AxisAngle(0, 0, 1, 0.9f);
    const float4 value = AxisAngle(1, 0, 0, 0.6f);
    v[0].m_FloatValues[0] = 1;
    v[0].m_PositionValues[0] = float4(1, 2, 3, 0);
    v[0].m_QuaternionValues[0] = ref;
    v[0].m_ScaleValues[0] = float4(1, 1, 2, 1);
    v[0].m_IntValues[0] = 4;
    v[1].m_FloatValues[0] = 5;
    v[1].m_PositionValues[0] = float4(2, 2, 2, 0);
    v[1].m_QuaternionValues[0] = value;
    v[1].m_ScaleValues[0] = float4(3, 3, 3, 1);
    v[1].m_IntValues[0] = 6;
    v[1].m_BoolValues[0] = true;

    // Writes to the second argument: values less reference, 5 - 1 = 4. Scales are subtracted per
    // lane like positions, so w becomes 1 - 1 = 0. Ints and bools are left alone even though the
    // mask flags the int.
    ValueArraySub(v[0], v[1], v.mask);
    EXPECT_EQ(v[1].m_FloatValues[0], 4.0f);
    ExpectNear4(v[1].m_PositionValues[0], float4(1, 0, -1, 0), 0, "position");
    ExpectNear4(v[1].m_ScaleValues[0], float4(2, 2, 1, 0), 0, "scale");
    ExpectSameRotation(v[1].m_QuaternionValues[0], Mul(Conj(ref), value), 1e-5f, "conjugate(reference) value");
    EXPECT_EQ(v[1].m_IntValues[0], 6);
    EXPECT_TRUE(v[1].m_BoolValues[0]);

    // An array less itself: zeros and identity rotations.
    ValueArraySub(v[0], v[0], v.mask);
    // Reference and destination are the same array here, so a result must not depend on a
    // reference lane that has already been overwritten.
    EXPECT_EQ(v[0].m_FloatValues[0], 0.0f);
    ExpectNear4(v[0].m_PositionValues[0], float4(0, 0, 0, 0), 0, "position");
    ExpectNear4(v[0].m_ScaleValues[0], float4(0, 0, 0, 0), 0, "scale");
    ExpectSameRotation(v[0].m_QuaternionValues[0], float4(0, 0, 0, 1), 1e-6f, "identity");
    EXPECT_EQ(v[0].m_IntValues[0], 4);

    // Loop: start in array 0, stop in array 2, values in array 1.
    const float4 start = AxisAngle(0, 1, 0, 0.8f);
    const float4 stop = AxisAngle(1, 1, 0, 0.3f);
    v[0].m_FloatValues[0] = 3;
    v[0].m_PositionValues[0] = float4(1, 0, 0, 0);
    v[0].m_QuaternionValues[0] = start;
    v[2].m_FloatValues[0] = 1;
    v[2].m_PositionValues[0] = float4(0, 4, 0, 0);
    v[2].m_QuaternionValues[0] = stop;
    v[1].m_FloatValues[0] = 10;
    v[1].m_PositionValues[0] = float4(1, 1, 1, 0);
    v[1].m_QuaternionValues[0] = value;
    v[1].m_IntValues[0] = 6;

    // The arguments are start, stop, then the values changed in place. At t = 0 nothing may
    // change, and the next call relies on that, as it continues with the same values.
    ValueArrayLoop(v[0], v[2], v[1], 0.0f, *v.mask);
    EXPECT_EQ(v[1].m_FloatValues[0], 10.0f);
    ExpectNear4(v[1].m_PositionValues[0], float4(1, 1, 1, 0), 0, "position");
    ExpectSameRotation(v[1].m_QuaternionValues[0], value, 1e-6f, "t = 0");
    ValueArrayLoop(v[0], v[2], v[1], 1.0f, *v.mask);
    // The gap from stop to start is added in proportion to t: 10 + (3 - 1) * 1 = 12. Position y is
    // likewise 1 + (0 - 4) = -3.
    EXPECT_EQ(v[1].m_FloatValues[0], 12.0f);
    ExpectNear4(v[1].m_PositionValues[0], float4(2, -3, 1, 0), 0, "position");
    // With the gap on the right, a value equal to stop would land exactly on start, since stop
    // times its conjugate cancels. On the left it would give another rotation, as the axes differ.
    ExpectSameRotation(v[1].m_QuaternionValues[0], Mul(value, Unit(Mul(Conj(stop), start))), 1e-5f, "the gap on the right");
    EXPECT_EQ(v[1].m_IntValues[0], 6);
}

TEST(GaitrixValueArray, DampersMoveTowardTheTarget)
{
    struct Case
    {
        float dampTime, deltaTime, expected;
    };
    // For a positive damp time the expected values fit target * |dt| / (dampTime + |dt|), starting
    // from 0: a damp time of 3 and a step of 1 give 10 * 1 / 4 = 2.5.
    const Case cases[] = {
        {0.0f, 0.1f, 10.0f},  // no damping: jumps
        {-1.0f, 0.1f, 10.0f}, // a negative damp time jumps too
        {1.0f, 1.0f, 5.0f},   // halfway
        {1.0f, -1.0f, 5.0f},  // a negative step moves the same
        {3.0f, 1.0f, 2.5f},   // a quarter
        {1.0f, 0.0f, 0.0f},   // no time, no movement
    };
    for (const Case& c : cases)
    {
        // A new damper for each case, because Evaluate moves m_Value and a reused one would start
        // from the last result.
        dynamics::ScalDamp damp;
        damp.m_DampTime = c.dampTime;
        damp.Evaluate(10.0f, c.deltaTime);
        EXPECT_FLOAT_EQ(damp.m_Value, c.expected) << c.dampTime << " " << c.deltaTime;

        dynamics::VectorDamp vector;
        vector.m_DampTime = c.dampTime;
        vector.Evaluate(float4(10, -20, 40, 0), c.deltaTime);
        // The share of the way covered, taken from the scalar case, so that every lane must move
        // by the same share: 0.25 turns the target (10, -20, 40) into (2.5, -5, 10).
        const float f = c.expected / 10.0f;
        ExpectNear4(vector.m_Value, float4(10 * f, -20 * f, 40 * f, 0), 1e-5f, "vector");
    }
}
} // namespace valuearraytests
