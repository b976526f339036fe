// Limb IK and alignment: random two-bone chains reaching random goals, the
// weights, stretching, the hint's swing, the finger curl, and the
// degenerate chains whose undefined rotations are skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/gaitrix/skeleton/LimbIK.h"

namespace limbiktests
{
using namespace gaitrix::skeleton;
using gaitrix::memory::GaitrixAllocator;
using math::float4;
using math::xform;

namespace
{
GaitrixAllocator& TestAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

const SInt32 kTop = 1, kMiddle = 2, kEnd = 3;

// A root and a three-node chain below it (top 1, middle 2, end 3), each node
// with axes when asked, and its local and global poses.
struct Limb
{
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    explicit Limb(bool withAxes = false)
    {
        skeleton = CreateSkeleton(4, withAxes ? 4 : 0, TestAllocator());
        for (SInt32 i = 0; i < 4; ++i)
        {
            skeleton->m_Node[i].m_ParentId = i - 1;
            skeleton->m_Node[i].m_AxesId = withAxes ? i : -1;
            skeleton->m_ID[i] = UInt32(i);
        }
        local = CreateSkeletonPose(*skeleton, TestAllocator());
        global = CreateSkeletonPose(*skeleton, TestAllocator());
    }
    ~Limb()
    {
        DestroySkeletonPose(global, TestAllocator());
        DestroySkeletonPose(local, TestAllocator());
        DestroySkeleton(skeleton, TestAllocator());
    }
    Limb(const Limb&) = delete;
    Limb& operator=(const Limb&) = delete;

    xform& L(SInt32 i) { return local->m_X[i]; }
    xform& G(SInt32 i) { return global->m_X[i]; }
    void UpdateGlobal() { SkeletonPoseComputeGlobal(*skeleton, *local, *global); }
    // The global positions as a pose from the local one, leaving the solver's
    // global pose alone.
    float4 GlobalPosition(SInt32 i)
    {
        SkeletonPose* fresh = CreateSkeletonPose(*skeleton, TestAllocator());
        SkeletonPoseComputeGlobal(*skeleton, *local, *fresh);
        const float4 t = fresh->m_X[i].t;
        DestroySkeletonPose(fresh, TestAllocator());
        return t;
    }
};

float4 AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f) / std::sqrt(x * x + y * y + z * z);
    return float4(x * s, y * s, z * s, std::cos(radians * 0.5f));
}

double Distance(const float4& a, const float4& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle between two directions, in double precision.
double Angle(const float4& a, const float4& b)
{
    const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
    return std::acos(std::fmax(-1.0, std::fmin(1.0, dot / (la * lb))));
}

bool IsFinite(const xform& x)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!std::isfinite(x.t[i]) || !std::isfinite(x.q[i]) || !std::isfinite(x.s[i]))
            return false;
    }
    return true;
}

// The same rotation, either sign.
void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance, const char* what)
{
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_GT(std::fabs(dot), 1.0f - tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") against (" << expected.x << ", "
        << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

// Hamilton product and the normalised sign-aligned blend, in double precision.
float4 Mul(const float4& a, const float4& b)
{
    const double ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
    return float4(float(aw * bx + ax * bw + ay * bz - az * by), float(aw * by - ax * bz + ay * bw + az * bx),
                  float(aw * bz + ax * by - ay * bx + az * bw), float(aw * bw - ax * bx - ay * by - az * bz));
}

float4 Conj(const float4& q)
{
    return float4(-q.x, -q.y, -q.z, q.w);
}

float4 Blend(const float4& from, const float4& to, double k)
{
    const double dot = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z + double(from.w) * to.w;
    const double sign = dot < 0 ? -1.0 : 1.0;
    double r[4];
    double n = 0;
    for (int i = 0; i < 4; ++i)
    {
        r[i] = from[i] + (sign * to[i] - from[i]) * k;
        n += r[i] * r[i];
    }
    n = std::sqrt(n);
    return float4(float(r[0] / n), float(r[1] / n), float(r[2] / n), float(r[3] / n));
}

// The shortest rotation from u to v, in double precision.
float4 ShortestArc(const float4& u, const float4& v)
{
    const double ux = u.x, uy = u.y, uz = u.z, vx = v.x, vy = v.y, vz = v.z;
    const double c[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const double w = ux * vx + uy * vy + uz * vz + std::sqrt((ux * ux + uy * uy + uz * uz) * (vx * vx + vy * vy + vz * vz));
    const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + w * w);
    return float4(float(c[0] / n), float(c[1] / n), float(c[2] / n), float(w / n));
}

// An arm: the root somewhere, the top at the root's origin, the middle bent
// about z by `bend` radians and twisted a little.
void SetArm(Limb& limb, std::mt19937& random, float upper, float lower, float bend)
{
    std::uniform_real_distribution<float> u(-1, 1);
    limb.L(0) =
        xform(float4(u(random), u(random), u(random), 0), math::Normalize(float4(u(random), u(random), u(random), 2)), float4(1, 1, 1, 1));
    limb.L(kTop) = xform(float4(0, 0, 0, 0), math::Normalize(float4(u(random), u(random), u(random), 1.5f)), float4(1, 1, 1, 1));
    limb.L(kMiddle) =
        xform(float4(upper, 0, 0, 0), math::Normalize(math::QuatMul(AxisAngle(0, 0, 1, bend), AxisAngle(1, 0, 0, 0.2f * u(random)))),
              float4(1, 1, 1, 1));
    limb.L(kEnd) = xform(float4(lower, 0, 0, 0), math::QuatIdentity(), float4(1, 1, 1, 1));
    limb.UpdateGlobal();
}
} // namespace

TEST(GaitrixLimbIK, ApproximationsOfTheSolvers)
{
    EXPECT_EQ(LimbPow4(0.0f), 0.0f);
    EXPECT_EQ(LimbPow4(1.0f), 1.0f);
    EXPECT_EQ(LimbPow4(0.5f), 0.0625f);
    for (int i = 0; i <= 1000; ++i)
    {
        const float b = float(i) / 1000.0f;
        EXPECT_NEAR(LimbPow4(b), std::pow(double(b), 4.0), 0.004) << b;
        const float x = float(i - 500) / 500.0f;
        EXPECT_NEAR(LimbAcos(x), std::acos(double(x)), 0.0012) << x;
    }
}

TEST(GaitrixLimbIK, TwoBoneChainsReachRandomGoals)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> length(0.4f, 2.0f), bend(0.3f, 2.6f), unit(-1, 1), share(0, 1);
    double worst = 0;
    for (int round = 0; round < 200; ++round)
    {
        Limb limb(round % 2 == 1);
        const float upper = length(random), lower = length(random);
        SetArm(limb, random, upper, lower, bend(random));
        // A reachable distance, not too near the limits, in a random direction.
        const float nearest = std::fabs(upper - lower) + 0.05f * (upper + lower);
        const float farthest = 0.95f * (upper + lower);
        const float reach = nearest + share(random) * (farthest - nearest);
        const float4 direction = math::Normalize(float4(unit(random), unit(random), unit(random), 0));
        const float4 goal = limb.G(kTop).t + direction * reach;

        Skeleton2BoneIK(*limb.skeleton, kTop, kMiddle, kEnd, goal, 1.0f, *limb.local, *limb.global);
        const double miss = Distance(limb.GlobalPosition(kEnd), goal) / (upper + lower);
        worst = std::fmax(worst, miss);
        // The arc sine is within 0.001 radians and the sine within 0.0004:
        // a few thousandths of the limb's length.
        EXPECT_LT(miss, 0.002) << "round " << round;
    }
    RecordProperty("worst_relative_miss", std::to_string(worst));
}

TEST(GaitrixLimbIK, TwoBoneWeights)
{
    Limb full, none, half;
    for (Limb* limb : {&full, &none, &half})
    {
        std::mt19937 same(5);
        SetArm(*limb, same, 1.0f, 0.8f, 1.2f);
    }
    const float4 goal = full.G(kTop).t + math::Normalize(float4(0.3f, -1, 0.5f, 0)) * 1.1f;
    const float4 qa0 = full.L(kTop).q, qb0 = full.L(kMiddle).q;
    Skeleton2BoneIK(*full.skeleton, kTop, kMiddle, kEnd, goal, 1.0f, *full.local, *full.global);
    Skeleton2BoneIK(*none.skeleton, kTop, kMiddle, kEnd, goal, 0.0f, *none.local, *none.global);
    Skeleton2BoneIK(*half.skeleton, kTop, kMiddle, kEnd, goal, 0.5f, *half.local, *half.global);

    // Weight 0: the incoming rotations.
    ExpectSameRotation(none.L(kTop).q, qa0, 1e-6f, "top at weight 0");
    ExpectSameRotation(none.L(kMiddle).q, qb0, 1e-6f, "middle at weight 0");
    EXPECT_GT(Distance(none.GlobalPosition(kEnd), goal), 0.1);

    // Weight 0.5: the middle halfway to its full solution; the top 0.9375 of
    // the way to the swing that takes the half-bent chain onto the goal.
    ExpectSameRotation(half.L(kMiddle).q, Blend(qb0, full.L(kMiddle).q, 0.5), 1e-5f, "middle halfway");
    const float4 solved = half.L(kTop).q;
    half.L(kTop).q = qa0;
    half.UpdateGlobal();
    const float4 A = half.G(kTop).t;
    const float4 swing = ShortestArc(half.G(kEnd).t - A, goal - A);
    const float4 topSolution = Mul(Conj(half.G(0).q), Mul(swing, half.G(kTop).q));
    ExpectSameRotation(solved, Blend(topSolution, qa0, 0.0625), 2e-6f, "top at 1 - 0.5^4");
}

TEST(GaitrixLimbIK, TwoBoneSkipsRotationsWithoutAnAxis)
{
    struct Case
    {
        const char* what;
        float4 middleT, endT;
        float4 goal;       // relative to the top
        bool topUnchanged; // the swing has no axis
    };
    const Case cases[] = {
        {"straight bones", float4(1, 0, 0, 0), float4(1, 0, 0, 0), float4(0.5f, 1.0f, 0, 0), false},
        {"zero-length lower bone", float4(1, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0.7f, 0.7f, 0), false},
        {"zero-length upper bone", float4(0, 0, 0, 0), float4(1, 0, 0, 0), float4(0, 0.7f, 0.7f, 0), false},
        {"goal on the top node", float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 0, 0), true},
        {"goal on the top, straight", float4(1, 0, 0, 0), float4(1, 0, 0, 0), float4(0, 0, 0, 0), true},
        {"goal not a number", float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(NAN, 0, 0, 0), true},
        {"goal at infinity", float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, INFINITY, 0, 0), true},
    };
    for (const Case& c : cases)
    {
        Limb limb;
        limb.L(0).t = float4(0.5f, -1, 2, 0);
        limb.L(kTop).q = AxisAngle(0, 1, 1, 0.4f);
        limb.L(kMiddle).t = c.middleT; // the middle's rotation is the identity
        limb.L(kEnd).t = c.endT;
        limb.UpdateGlobal();
        const float4 qa0 = limb.L(kTop).q;
        Skeleton2BoneIK(*limb.skeleton, kTop, kMiddle, kEnd, limb.G(kTop).t + c.goal, 1.0f, *limb.local, *limb.global);
        for (SInt32 i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(IsFinite(limb.L(i))) << c.what << " local " << i;
            EXPECT_TRUE(IsFinite(limb.G(i))) << c.what << " global " << i;
        }
        if (!std::isfinite(c.goal.x + c.goal.y))
        {
            // Refused: the pose as it came.
            ExpectSameRotation(limb.L(kMiddle).q, math::QuatIdentity(), 1e-6f, c.what);
            Skeleton3BoneIK(*limb.skeleton, kTop, kMiddle, kEnd, c.goal, 1.0f, *limb.local, *limb.global);
            Skeleton2BoneAdjustLength(*limb.skeleton, kTop, kMiddle, kEnd, c.goal, math::float1(0.05f), *limb.local, *limb.global);
            Skeleton2BoneAdjustHint(*limb.skeleton, kTop, kMiddle, kEnd, c.goal, 1.0f, *limb.local, *limb.global, 0.05f);
            for (SInt32 i = 0; i < 4; ++i)
                EXPECT_TRUE(IsFinite(limb.L(i)) && IsFinite(limb.G(i))) << c.what << " node " << i;
            EXPECT_EQ(limb.L(kEnd).t.y, 1.0f) << c.what;
        }
        else if (c.endT.y == 0 && c.goal.x + c.goal.y + c.goal.z != 0)
        {
            // No bend axis: the middle stays; the top still points the limb at the goal.
            ExpectSameRotation(limb.L(kMiddle).q, math::QuatIdentity(), 1e-6f, c.what);
            const float4 A = limb.GlobalPosition(kTop);
            EXPECT_LT(Angle(limb.GlobalPosition(kEnd) - A, c.goal), 2e-3) << c.what;
        }
        if (c.topUnchanged)
            ExpectSameRotation(limb.L(kTop).q, qa0, 1e-6f, c.what);
    }
}

TEST(GaitrixLimbIK, TwoBonePreBendsThroughTheMuscleValues)
{
    // With the goal where the pre-bent end lies, the solve has nothing left
    // to do: the middle keeps the pre-bent rotation, whose muscle values are
    // the incoming ones with the second cleared and the third times 0.9.
    struct Case
    {
        const char* what;
        int type; // of the middle's axes; -1 for none
        bool lockedBend;
    };
    const Case cases[] = {
        {"no axes", -1, false},
        {"type 0", 0, false},
        {"type 1", 1, false},
        {"type 2", 2, false},
        {"type 3", 3, false},
        {"type 1, bend locked", 1, true},
        {"type 2, bend locked", 2, true},
    };
    std::mt19937 random(41);
    std::uniform_real_distribution<float> u(-1, 1), length(0.5f, 1.5f), bend(0.6f, 2.2f);
    for (const Case& c : cases)
    {
        for (int round = 0; round < 20; ++round)
        {
            Limb limb(true);
            if (c.type < 0)
                limb.skeleton->m_Node[kMiddle].m_AxesId = -1;
            else
            {
                math::Axes& axes = limb.skeleton->m_AxesArray[kMiddle];
                axes.m_Type = UInt32(c.type);
                axes.m_PreQ = math::Normalize(float4(u(random), u(random), u(random), 1.5f));
                axes.m_PostQ = math::Normalize(float4(u(random), u(random), u(random), 1.5f));
                axes.m_Sgn = float4(u(random), u(random), u(random), 1);
                // Type 3 reads its values as raw angles: it keeps the
                // default limits, which project nothing.
                if (c.type != 3)
                {
                    axes.m_Limit.m_Min = float4(-1.5f, -0.8f, c.lockedBend ? 0.0f : -2.4f, 0);
                    axes.m_Limit.m_Max = float4(1.5f, 0.8f, c.lockedBend ? 0.0f : 0.6f, 0);
                }
            }
            SetArm(limb, random, length(random), length(random), bend(random));
            const float4 qa0 = limb.L(kTop).q, qb0 = limb.L(kMiddle).q;
            const float4 values = SkeletonGetDoF(*limb.skeleton, *limb.local, kMiddle);
            SkeletonSetDoF(*limb.skeleton, *limb.local, values * float4(1, 0, 0.9f, 0), kMiddle);
            const float4 preBent = limb.L(kMiddle).q;
            const float4 goal = limb.GlobalPosition(kEnd);
            limb.L(kMiddle).q = qb0;
            limb.UpdateGlobal();

            Skeleton2BoneIK(*limb.skeleton, kTop, kMiddle, kEnd, goal, 1.0f, *limb.local, *limb.global);
            ExpectSameRotation(limb.L(kMiddle).q, preBent, 1e-6f, c.what);
            ExpectSameRotation(limb.L(kTop).q, qa0, 1e-6f, c.what);
            // Read back through the approximate sine and cosine (and, for
            // type 3, arc tangent).
            const float4 after = SkeletonGetDoF(*limb.skeleton, *limb.local, kMiddle);
            EXPECT_NEAR(after.x, values.x, 0.01f) << c.what << " round " << round;
            EXPECT_NEAR(after.y, 0.0f, 0.01f) << c.what << " round " << round;
            EXPECT_NEAR(after.z, 0.9f * values.z, 0.01f) << c.what << " round " << round;
            EXPECT_LT(Distance(limb.GlobalPosition(kEnd), goal), 1e-4) << c.what << " round " << round;
        }
    }
}

TEST(GaitrixLimbIK, StretchFollowsTheGoalsDistance)
{
    struct Case
    {
        float share; // of the chain's length
        float factor;
    };
    const Case cases[] = {{0.5f, 1.0f}, {0.95f, 1.0f}, {1.0f, 1.0125f}, {1.05f, 1.05f}, {1.6f, 1.05f}};
    for (const Case& c : cases)
    {
        Limb limb;
        limb.L(kMiddle) = xform(float4(1, 0, 0, 0), AxisAngle(0, 0, 1, 1.0f), float4(1, 1, 1, 1));
        limb.L(kEnd).t = float4(0.5f, 0.5f, 0, 0);
        limb.UpdateGlobal();
        const float length = float(Distance(limb.G(kMiddle).t, limb.G(kTop).t) + Distance(limb.G(kEnd).t, limb.G(kMiddle).t));
        const float4 goal = limb.G(kTop).t + float4(0, 0, 1, 0) * (length * c.share);
        Skeleton2BoneAdjustLength(*limb.skeleton, kTop, kMiddle, kEnd, goal, math::float1(0.05f), *limb.local, *limb.global);
        EXPECT_NEAR(limb.L(kMiddle).t.x, c.factor, 1e-5f) << c.share;
        EXPECT_NEAR(limb.L(kEnd).t.x, 0.5f * c.factor, 1e-5f) << c.share;
        EXPECT_NEAR(limb.L(kEnd).t.y, 0.5f * c.factor, 1e-5f) << c.share;
        EXPECT_EQ(limb.L(kTop).t.x, 0.0f);
    }
}

TEST(GaitrixLimbIK, HintSwingsTheBendPlane)
{
    // The top at the origin, the end at (2, 0, 0), the middle raised by
    // `height` in y; the minimum ratio 0.05 of a length near 2 makes N
    // about 0.1.
    struct Case
    {
        const char* what;
        float height;
        float4 endT; // relative to the middle, whose rotation is the identity
        float4 hint;
        float weight;
        bool changes;
    };
    const Case cases[] = {
        {"full", 0.5f, float4(1, -0.5f, 0, 0), float4(1, 0, 5, 0), 1.0f, true},
        {"partial", 0.15f, float4(1, -0.15f, 0, 0), float4(1, 0, 5, 0), 1.0f, true},
        {"half weight", 0.5f, float4(1, -0.5f, 0, 0), float4(1, 0, 5, 0), 0.5f, true},
        {"bend below the minimum", 0.1f, float4(1, -0.1f, 0, 0), float4(1, 0, 5, 0), 1.0f, false},
        {"straight limb", 0.0f, float4(1, 0, 0, 0), float4(1, 0, 5, 0), 1.0f, false},
        {"zero-length limb", 0.5f, float4(-1, -0.5f, 0, 0), float4(1, 0, 5, 0), 1.0f, false},
        {"hint on the line", 0.5f, float4(1, -0.5f, 0, 0), float4(4, 0, 0, 0), 1.0f, false},
        {"hint opposite the bend", 0.5f, float4(1, -0.5f, 0, 0), float4(1, -3, 0, 0), 1.0f, false},
    };
    for (const Case& c : cases)
    {
        Limb limb;
        limb.L(kMiddle).t = float4(1, c.height, 0, 0);
        limb.L(kEnd).t = c.endT;
        limb.UpdateGlobal();
        const float4 q0 = limb.L(kTop).q;
        const float4 end0 = limb.G(kEnd).t;
        Skeleton2BoneAdjustHint(*limb.skeleton, kTop, kMiddle, kEnd, c.hint, c.weight, *limb.local, *limb.global, 0.05f);
        EXPECT_TRUE(IsFinite(limb.L(kTop)) && IsFinite(limb.G(kTop))) << c.what;
        if (!c.changes)
        {
            ExpectSameRotation(limb.L(kTop).q, q0, 1e-6f, c.what);
            continue;
        }
        // The end stays; the bend turns about the limb's line by the weighted
        // share of the angle to the hint (90 degrees here).
        const float4 middle = limb.GlobalPosition(kMiddle);
        EXPECT_LT(Distance(limb.GlobalPosition(kEnd), end0), 1e-4) << c.what;
        const double N = 0.05 * 2.0 * std::sqrt(1.0 + double(c.height) * c.height);
        const double f = (c.height >= 2 * N ? 1.0 : (c.height - N) / N) * c.weight;
        const double expected = 2.0 * std::atan(f * std::tan(M_PI / 4.0));
        EXPECT_NEAR(Angle(float4(0, middle.y, middle.z, 0), float4(0, 1, 0, 0)), expected, 2e-3) << c.what;
        EXPECT_GT(middle.z, 0.0f) << c.what << ": toward the hint";
    }
}

TEST(GaitrixLimbIK, FingerCurlsByDistanceAndTurnsToTheGoal)
{
    struct Case
    {
        float weight;
        float distance; // of the goal from the top, over the summed length 3
        bool changes;
    };
    const Case cases[] = {{0.0f, 1.5f, false}, {-1.0f, 1.5f, false}, {1.0f, 1.5f, true}, {1.0f, 4.0f, true}, {1.0f, 0.0f, true}};
    for (const Case& c : cases)
    {
        Limb limb(true);
        limb.L(kTop).q = AxisAngle(0, 0, 1, 0.3f);
        limb.L(kMiddle) = xform(float4(1, 0, 0, 0), AxisAngle(0, 0, 1, 0.2f), float4(1, 1, 1, 1));
        limb.L(kEnd) = xform(float4(1, 0, 0, 0), AxisAngle(0, 0, 1, 0.1f), float4(1, 1, 1, 1));
        limb.UpdateGlobal();
        std::vector<float4> before;
        for (SInt32 i = 0; i < 4; ++i)
            before.push_back(limb.L(i).q);
        const float4 direction = math::Normalize(float4(0.2f, 1, 0.3f, 0));
        const float4 goal = limb.G(kTop).t + direction * c.distance;
        Skeleton3BoneIK(*limb.skeleton, kTop, kMiddle, kEnd, goal, c.weight, *limb.local, *limb.global);
        if (!c.changes)
        {
            for (SInt32 i = 0; i < 4; ++i)
                EXPECT_EQ(std::memcmp(&limb.L(i).q, &before[i], sizeof(float4)), 0) << "weight " << c.weight;
            continue;
        }
        // The curl: 2 r^4 - 1 on the middle and end, r the goal's share of the length.
        const double r = std::fmin(c.distance / 3.0, 1.0);
        const float curl = float(2.0 * std::pow(r, 4.0) - 1.0);
        EXPECT_NEAR(SkeletonGetDoF(*limb.skeleton, *limb.local, kMiddle).z, curl, 0.01f) << c.distance;
        EXPECT_NEAR(SkeletonGetDoF(*limb.skeleton, *limb.local, kEnd).z, curl, 0.01f) << c.distance;
        EXPECT_TRUE(IsFinite(limb.L(kTop))) << c.distance;
        if (c.distance > 0)
        {
            limb.UpdateGlobal();
            const float4 tip = SkeletonNodeEndPoint(*limb.skeleton, kEnd, *limb.global);
            EXPECT_LT(Angle(tip - limb.G(kTop).t, direction), 2e-3) << "the tip turned to the goal, " << c.distance;
        }
    }
}

TEST(GaitrixLimbIK, AlignTurnsTheBoneAxisOnly)
{
    Limb limb(true);
    limb.skeleton->m_AxesArray[kMiddle].m_PostQ = AxisAngle(1, 2, 0.5f, 0.8f);
    limb.skeleton->m_Node[kTop].m_AxesId = -1;
    const float4 post = limb.skeleton->m_AxesArray[kMiddle].m_PostQ;
    const float4 reference = AxisAngle(0.3f, -1, 0.2f, 1.3f);
    const auto boneAxis = [&](const float4& q) { return math::QuatXAxis(math::Normalize(math::QuatMul(q, post))); };

    float4 rotation = AxisAngle(1, 0.4f, -0.6f, 0.7f);
    SkeletonAlign(*limb.skeleton, reference, rotation, kMiddle);
    EXPECT_LT(Angle(boneAxis(rotation), boneAxis(reference)), 1e-3);
    EXPECT_NEAR(math::Length(rotation), 1.0f, 1e-5f);
    // Aligned already: it stays.
    const float4 aligned = rotation;
    SkeletonAlign(*limb.skeleton, reference, rotation, kMiddle);
    ExpectSameRotation(rotation, aligned, 1e-6f, "aligned");
    // A node without axes is left.
    float4 other = AxisAngle(1, 0, 0, 0.5f);
    const float4 other0 = other;
    SkeletonAlign(*limb.skeleton, reference, other, kTop);
    EXPECT_EQ(std::memcmp(&other, &other0, sizeof(float4)), 0);
    // Exactly opposite bone axes have no shortest rotation: left, finite.
    // (reference post) turned half a turn about its own z, post taken off again.
    const float4 opposite0 = Mul(Mul(Mul(reference, post), AxisAngle(0, 0, 1, float(M_PI))), Conj(post));
    float4 opposite = opposite0;
    EXPECT_GT(Angle(boneAxis(opposite), boneAxis(reference)), 3.14);
    SkeletonAlign(*limb.skeleton, reference, opposite, kMiddle);
    EXPECT_TRUE(std::isfinite(opposite.x) && std::isfinite(opposite.w));
    ExpectSameRotation(opposite, opposite0, 1e-5f, "opposite");

    // The pose form reads the reference pose's rotation of the node.
    Limb reference2(true);
    reference2.L(kMiddle).q = reference;
    limb.L(kMiddle).q = AxisAngle(0, 1, 0, -0.9f);
    SkeletonAlign(*limb.skeleton, *reference2.local, *limb.local, kMiddle);
    EXPECT_LT(Angle(boneAxis(limb.L(kMiddle).q), boneAxis(reference)), 1e-3);
}
} // namespace limbiktests
