#include "Runtime/gaitrix/skeleton/LimbIK.h"

#include <cmath>
#include <cstring>

namespace gaitrix
{
namespace skeleton
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
// Below this share of the product of their lengths, two directions count as
// parallel or opposite: the cross product is rounding noise.
const float kParallel = 1e-10f;
// A bend or hint direction shorter than this share of the limb's reach lies
// on the limb's line.
const float kOnTheLine = 1e-5f;

// NaN gives `low`.
float Clamp(float x, float low, float high)
{
    return x > low ? (x < high ? x : high) : low;
}

// A weight in 0..1; NaN gives 0.
float ClampWeight(float w)
{
    return w > 0.0f ? std::fmin(w, 1.0f) : 0.0f;
}

bool IsFinitePoint(const float4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float4 Direction(const float4& v)
{
    return float4(v.x, v.y, v.z, 0.0f);
}

float LengthSquared(const float4& v)
{
    return math::Dot(v, v);
}

// The shortest rotation taking direction u onto v: normalise(u × v, u·v +
// |u||v|). False, leaving q, when it has no defined axis (a zero or
// non-finite direction, or directions exactly opposite).
bool Arc(const float4& u, const float4& v, float4& q)
{
    const float lengths = LengthSquared(u) * LengthSquared(v);
    if (!(lengths > 0.0f) || !std::isfinite(lengths))
        return false;
    const float4 c = math::Cross(u, v);
    const float4 r(c.x, c.y, c.z, math::Dot(u, v) + std::sqrt(lengths));
    const float size = LengthSquared(r);
    if (!(size > kParallel * lengths) || !std::isfinite(size))
        return false;
    q = math::Normalize(r);
    return true;
}

// The node's local transform from its global one and its parent's.
void LocalFromGlobal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 index)
{
    const SInt32 parent = skeleton.m_Node[index].m_ParentId;
    if (parent == -1)
        local.m_X[index] = global.m_X[index];
    else
        math::simd::XformLocalFromGlobal(global.m_X[index], global.m_X[parent], local.m_X[index]);
}

// The global transforms from the middle down to the end. A limb's end is
// normally the middle's child: then these are two products.
void MiddleAndEndGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 middle, SInt32 end)
{
    const Node* nodes = skeleton.m_Node.Get();
    if (nodes[end].m_ParentId != middle)
    {
        SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);
        return;
    }
    const xform* L = local.m_X.Get();
    xform* G = global.m_X.Get();
    const SInt32 parent = nodes[middle].m_ParentId;
    if (parent == -1)
        G[middle] = L[middle];
    else
        math::simd::XformMul(G[parent], L[middle], G[middle]);
    math::simd::XformMul(G[middle], L[end], G[end]);
}

UInt32 FloatBits(float f)
{
    UInt32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

float BitsFloat(UInt32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}
} // namespace

float LimbAcos(float x)
{
    return math::kHalfPi - math::Asin(x);
}

float LimbPow4(float b)
{
    const UInt32 bits = FloatBits(Clamp(b, 0.0f, 1.0f));
    // log2: the exponent plus a cubic in the mantissa's fraction.
    const float e = float(SInt32((bits >> 23) & 0xFFu) - 127);
    const float m = BitsFloat((bits & 0x007FFFFFu) | 0x3F800000u) - 1.0f;
    const float log2 = e + m * (1.4379071f + m * (-0.6322882f + m * 0.19438113f));
    // exp2: a power of two from the exponent field times a quadratic in the rest.
    const float y = std::fmax(4.0f * log2, -127.0f);
    float i = math::NearestInteger(y);
    if (i > y)
        i -= 1.0f;
    const float f = y - i;
    const float power = BitsFloat(UInt32(SInt32(i) + 127) << 23);
    return power * (1.0f + f * (0.6822701f + f * 0.31772992f));
}

void SkeletonAlign(const Skeleton& skeleton, const float4& reference, float4& rotation, SInt32 index)
{
    const SInt32 axes = skeleton.m_Node[index].m_AxesId;
    if (axes < 0)
        return;
    const float4& post = skeleton.m_AxesArray[axes].m_PostQ;
    const float4 target = math::QuatXAxis(math::Normalize(math::QuatMul(reference, post)));
    const float4 current = math::QuatXAxis(math::Normalize(math::QuatMul(rotation, post)));
    float4 turn;
    if (Arc(current, target, turn))
        rotation = math::Normalize(math::QuatMul(turn, rotation));
}

void SkeletonAlign(const Skeleton& skeleton, const SkeletonPose& referencePose, SkeletonPose& pose, SInt32 index)
{
    SkeletonAlign(skeleton, referencePose.m_X[index].q, pose.m_X[index].q, index);
}

void Skeleton2BoneAdjustLength(const Skeleton&, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, const float1& threshold,
                               SkeletonPose& local, const SkeletonPose& global)
{
    const xform* G = global.m_X.Get();
    const float4 A = Direction(G[top].t);
    const float4 B = Direction(G[middle].t);
    const float4 C = Direction(G[end].t);
    const float length = math::Length(C - B) + math::Length(B - A);
    const float t = threshold.value();
    if (!(length > 0.0f) || !(t > 0.0f) || !IsFinitePoint(goal))
        return;
    const float ratio = math::Length(Direction(goal) - A) / length;
    if (!(ratio > 1.0f - t))
        return;
    const float k = Clamp((ratio - (1.0f - t)) / (2.0f * t), 0.0f, 1.0f);
    const float factor = 1.0f + t * k * k;
    local.m_X[middle].t = local.m_X[middle].t * factor;
    local.m_X[end].t = local.m_X[end].t * factor;
}

void Skeleton2BoneIK(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, float weight, SkeletonPose& local,
                     SkeletonPose& global)
{
    if (!IsFinitePoint(goal))
        return;
    const float w = ClampWeight(weight);
    xform* L = local.m_X.Get();
    xform* G = global.m_X.Get();
    const float4 qa0 = L[top].q;
    const float4 qb0 = L[middle].q;

    // Pre-bend: the middle's twist kept, its second muscle cleared and its
    // bend eased, so that the solve starts from a plain hinge.
    SkeletonSetDoF(skeleton, local, SkeletonGetDoF(skeleton, local, middle) * float4(1, 0, 0.9f, 0), middle);
    MiddleAndEndGlobal(skeleton, local, global, middle, end);

    // The middle opens or closes about the bend axis until the top-to-end
    // distance is the goal's.
    const float4 A = Direction(G[top].t);
    const float4 g = Direction(goal) - A;
    const float4 upperBone = Direction(G[middle].t) - A;
    const float4 lowerBone = Direction(G[end].t) - Direction(G[middle].t);
    const float upper = math::Length(upperBone);
    const float lower = math::Length(lowerBone);
    const float4 bend = math::Cross(upperBone, lowerBone);
    const float bendSize = LengthSquared(bend);
    const float lengths = upper * lower;
    if (lengths > 0.0f && bendSize > kParallel * lengths * lengths && std::isfinite(bendSize))
    {
        const float4 n = math::Normalize(bend);
        const float reach = LengthSquared(upperBone + lowerBone);
        const float sides = upper * upper + lower * lower;
        const float cosCurrent = Clamp((sides - reach) / lengths * 0.5f, -1.0f, 1.0f);
        const float cosGoal = Clamp((sides - LengthSquared(g)) / lengths * 0.5f, -1.0f, 1.0f);
        const float delta = LimbAcos(cosCurrent) - LimbAcos(cosGoal);
        float s, c;
        math::SinCosTurns(delta * 0.5f * math::kInverseTwoPi, s, c);
        G[middle].q = math::Normalize(math::QuatMul(float4(n.x * s, n.y * s, n.z * s, c), G[middle].q));
    }
    LocalFromGlobal(skeleton, global, local, middle);
    L[middle].q = math::QuatLerp(qb0, L[middle].q, float1(w));
    MiddleAndEndGlobal(skeleton, local, global, middle, end);

    // The top swings the end onto the goal's direction.
    float4 swing;
    if (Arc(Direction(G[end].t) - A, g, swing))
        G[top].q = math::Normalize(math::QuatMul(swing, G[top].q));
    LocalFromGlobal(skeleton, global, local, top);
    L[top].q = math::QuatLerp(L[top].q, qa0, float1(LimbPow4(1.0f - w)));
}

void Skeleton3BoneIK(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, float weight, SkeletonPose& local,
                     SkeletonPose& global)
{
    if (!(weight > 0.0f) || !IsFinitePoint(goal))
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const SInt32 axesTop = nodes[top].m_AxesId;
    const SInt32 axesMiddle = nodes[middle].m_AxesId;
    const SInt32 axesEnd = nodes[end].m_AxesId;
    if (axesTop < 0 || axesMiddle < 0 || axesEnd < 0)
        return;
    const math::Axes* axes = skeleton.m_AxesArray.Get();
    const float length = axes[axesTop].m_Length + axes[axesMiddle].m_Length + axes[axesEnd].m_Length;
    if (!(length > 0.0f))
        return;
    const float w = std::fmin(weight, 1.0f);
    xform* L = local.m_X.Get();
    xform* G = global.m_X.Get();
    const float4 qa0 = L[top].q;
    const float4 qb0 = L[middle].q;
    const float4 qc0 = L[end].q;

    // Curl: fully closed for a goal on the top node, straight at full reach.
    const float4 A = Direction(G[top].t);
    const float4 p = Direction(goal);
    const float r = Clamp(math::Length(A - p) / length, 0.0f, 1.0f);
    const float4 curl(0, 0, 2.0f * LimbPow4(r) - 1.0f, 0);
    SkeletonSetDoF(skeleton, local, curl, middle);
    SkeletonSetDoF(skeleton, local, curl, end);
    MiddleAndEndGlobal(skeleton, local, global, middle, end);

    // The top turns the tip of the last bone toward the goal.
    const float4 tip = Direction(SkeletonNodeEndPoint(skeleton, end, global));
    float4 turn;
    if (Arc(tip - A, p - A, turn))
        G[top].q = math::QuatMul(turn, G[top].q);
    LocalFromGlobal(skeleton, global, local, top);

    L[top].q = math::QuatLerp(qa0, L[top].q, float1(w));
    L[middle].q = math::QuatLerp(qb0, L[middle].q, float1(w));
    L[end].q = math::QuatLerp(qc0, L[end].q, float1(w));
}

void Skeleton2BoneAdjustHint(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& hint, float weight,
                             SkeletonPose& local, SkeletonPose& global, float minimumRatio)
{
    if (!IsFinitePoint(hint))
        return;
    xform* G = global.m_X.Get();
    const float4 T = Direction(G[top].t);
    const float4 M = Direction(G[middle].t);
    const float4 E = Direction(G[end].t);
    const float d = math::Length(E - T);
    if (!(d > 0.0f) || !std::isfinite(d))
        return;
    const float4 u = (E - T) * (1.0f / d);

    // The bend's and the hint's directions across the top-to-end line.
    const float4 toMiddle = M - T;
    const float4 B = toMiddle - u * math::Dot(toMiddle, u);
    const float bend = math::Length(B);
    if (!(bend > kOnTheLine * d))
        return;
    const float4 toHint = Direction(hint) - T;
    const float4 H = toHint - u * math::Dot(toHint, u);
    if (!(math::Length(H) > kOnTheLine * d))
        return;
    const float N = (math::Length(toMiddle) + math::Length(E - M)) * minimumRatio;
    if (!(bend > N))
        return;

    // Fades in as the bend grows from N to 2N.
    float f = bend > 2.0f * N ? 1.0f : 1.0f - (2.0f * N - bend) / (2.0f * N - N);
    f *= ClampWeight(weight);
    float4 swing;
    if (!Arc(B, H, swing))
        return;
    G[top].q = math::Normalize(math::QuatMul(math::QuatWeight(swing, float1(f)), G[top].q));
    LocalFromGlobal(skeleton, global, local, top);
}
} // namespace skeleton
} // namespace gaitrix
