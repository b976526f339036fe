#include "Runtime/gaitrix/skeleton/LimbIK.h"

#include <cmath>
#include <cstring>

// The C library's arc tangent on four lanes (its vector math library, within
// a few units in the last place of std::atan).
extern "C" __m128 _ZGVbN4v_atanf(__m128);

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
// Nearest to pi/2 that a muscle's half angle may come (as in the muscle
// conversion): its tangent stays finite.
const float kHalfAngleLimit = 1.5707954f;

// NaN gives `low`.
float Clamp(float x, float low, float high)
{
    return x > low ? (x < high ? x : high) : low;
}

// A weight in 0..1; NaN gives 0.
float ClampWeight(float w)
{
    return w > 0.0f ? (w < 1.0f ? w : 1.0f) : 0.0f;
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

// The same on registers, for the two-bone solve.
namespace simd = math::simd;

__m128 Direction(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}

float First(__m128 v)
{
    return _mm_cvtss_f32(v);
}

template <int i> float Lane(__m128 v)
{
    return _mm_cvtss_f32(simd::Lane<i>(v));
}

// Per lane: b where the mask is set, else a.
__m128 WithMask(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_andnot_ps(mask, a), _mm_and_ps(mask, b));
}

// v with x's x lane.
__m128 WithX(__m128 v, __m128 x, __m128 xLane)
{
    return WithMask(xLane, v, x);
}

// v's x, y, z with w's w.
__m128 WithW(__m128 v, __m128 w)
{
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_or_ps(_mm_and_ps(xyz, v), _mm_andnot_ps(xyz, w));
}

// (a·a, b·b, c·c, d·d), each summed as simd::Dot sums it.
__m128 Dots(__m128 a, __m128 b, __m128 c, __m128 d)
{
    __m128 pa = _mm_mul_ps(a, a), pb = _mm_mul_ps(b, b), pc = _mm_mul_ps(c, c), pd = _mm_mul_ps(d, d);
    _MM_TRANSPOSE4_PS(pa, pb, pc, pd);
    return _mm_add_ps(_mm_add_ps(pa, pb), _mm_add_ps(pc, pd));
}

// The core's Asin per lane, for |x| <= 1 (LimbAcos is pi/2 less it).
__m128 AsinLanes(__m128 x)
{
    const __m128 sign = _mm_and_ps(x, simd::Splat(-0.0f));
    const __m128 X = _mm_min_ps(_mm_andnot_ps(simd::Splat(-0.0f), x), simd::Splat(1.0f));
    const __m128 c = simd::Splat(1.5704600f);
    const __m128 series =
        _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(simd::Splat(0.20275500f), X)), _mm_mul_ps(simd::Splat(0.047259599f), _mm_mul_ps(X, X)));
    const __m128 magnitude = _mm_sub_ps(c, _mm_mul_ps(_mm_sqrt_ps(_mm_sub_ps(simd::Splat(1.0f), X)), series));
    return _mm_or_ps(_mm_andnot_ps(simd::Splat(-0.0f), magnitude), sign);
}

// simd::QuatMul with its four terms summed in pairs, and simd::Normalize
// with the halved vector formed beside the Newton step: the same values up
// to rounding, sooner.
__m128 Product(__m128 a, __m128 b)
{
    const __m128 bw = _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 1, 2, 3)); // (w, z, y, x)
    const __m128 bz = _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 3, 2)); // (z, w, x, y)
    const __m128 by = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)); // (y, x, w, z)
    const __m128 r0 =
        _mm_add_ps(_mm_mul_ps(simd::Lane<3>(a), b), _mm_mul_ps(simd::Lane<0>(a), simd::FlipSigns(bw, 0.0f, -0.0f, 0.0f, -0.0f)));
    const __m128 r1 = _mm_add_ps(_mm_mul_ps(simd::Lane<1>(a), simd::FlipSigns(bz, 0.0f, 0.0f, -0.0f, -0.0f)),
                                 _mm_mul_ps(simd::Lane<2>(a), simd::FlipSigns(by, -0.0f, 0.0f, 0.0f, -0.0f)));
    return _mm_add_ps(r0, r1);
}

__m128 Unit(__m128 v)
{
    const __m128 d = simd::Dot(v, v);
    __m128 r = _mm_mul_ps(_mm_rsqrt_ps(d), simd::Splat(0.99999982f));
    r = _mm_min_ps(r, simd::Splat(math::kFloatMax));
    const __m128 half = _mm_mul_ps(v, _mm_mul_ps(r, simd::Splat(0.5f)));
    return _mm_mul_ps(half, _mm_sub_ps(simd::Splat(3.0000002f), _mm_mul_ps(d, _mm_mul_ps(r, r))));
}

// The columns of the linear map x -> a · x · b: a · e · b for the units
// e = i, j, k, 1, so that a · x · b = x.x c0 + x.y c1 + x.z c2 + x.w c3.
struct ProductMap
{
    __m128 c0, c1, c2, c3;

    ProductMap(__m128 a, __m128 b)
    {
        c0 = Product(simd::FlipSigns(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3)), 0.0f, 0.0f, -0.0f, -0.0f), b); // a i
        c1 = Product(simd::FlipSigns(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)), -0.0f, 0.0f, 0.0f, -0.0f), b); // a j
        c2 = Product(simd::FlipSigns(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)), 0.0f, -0.0f, 0.0f, -0.0f), b); // a k
        c3 = Product(a, b);
    }
    __m128 operator()(__m128 x) const
    {
        const __m128 xy = _mm_add_ps(_mm_mul_ps(simd::Lane<0>(x), c0), _mm_mul_ps(simd::Lane<1>(x), c1));
        return _mm_add_ps(xy, _mm_add_ps(_mm_mul_ps(simd::Lane<2>(x), c2), _mm_mul_ps(simd::Lane<3>(x), c3)));
    }
};

// The factor simd::Normalize multiplies a vector of length squared d by.
__m128 InverseLength(__m128 d)
{
    __m128 r = _mm_mul_ps(_mm_rsqrt_ps(d), simd::Splat(0.99999982f));
    r = _mm_min_ps(r, simd::Splat(math::kFloatMax));
    return _mm_mul_ps(_mm_mul_ps(r, simd::Splat(0.5f)), _mm_sub_ps(simd::Splat(3.0000002f), _mm_mul_ps(d, _mm_mul_ps(r, r))));
}

// v turned by the normalised q, without normalising q first: q's length
// squared scales what the turn adds to v.
__m128 RotateByUnnormalised(__m128 q, __m128 v)
{
    const __m128 c = simd::Cross(q, v);
    const __m128 turn = _mm_add_ps(_mm_mul_ps(simd::Lane<3>(q), c), simd::Cross(q, c));
    return _mm_add_ps(v, _mm_div_ps(turn, _mm_mul_ps(simd::Dot(q, q), simd::Splat(0.5f))));
}

void StoreXform(xform& x, __m128 t, __m128 q, __m128 s)
{
    _mm_store_ps(&x.t.x, t);
    _mm_store_ps(&x.q.x, q);
    _mm_store_ps(&x.s.x, s);
}

// Arc without the final normalisation: the caller normalises the product it
// is part of. `lengthSquared` is q's length squared,
// 2 |u||v| (u·v + |u||v|).
bool ArcUnnormalised(__m128 u, __m128 v, __m128& q, float& lengthSquared)
{
    const float lengths = First(simd::Dot(u, u)) * First(simd::Dot(v, v));
    if (!(lengths > 0.0f) || !std::isfinite(lengths))
        return false;
    const float root = std::sqrt(lengths);
    const __m128 wLane = _mm_add_ps(simd::Dot(u, v), simd::Splat(root));
    const __m128 r = WithW(simd::Cross(u, v), wLane);
    const float size = First(simd::Dot(r, r));
    if (!(size > kParallel * lengths) || !std::isfinite(size))
        return false;
    q = r;
    lengthSquared = 2.0f * root * First(wLane);
    return true;
}

// math::SinCosTurns of half an angle in radians, for |angle| below pi: the
// nearest integers it takes are then 0.
void HalfTurnSinCos(float angle, float& sine, float& cosine)
{
    const float h = angle * (0.5f * math::kInverseTwoPi);
    cosine = math::SinTurnsPolynomial(0.25f - std::fabs(h));
    sine = math::SinTurnsPolynomial(0.25f - std::fabs(h - 0.25f));
}

// SinTurnsPolynomial per lane.
__m128 SinTurnsLanes(__m128 x)
{
    const __m128 x2 = _mm_mul_ps(x, x);
    const __m128 p = _mm_sub_ps(simd::Splat(6.2831855f), _mm_mul_ps(simd::Splat(41.283184f), x2));
    return _mm_mul_ps(x, _mm_add_ps(p, _mm_mul_ps(simd::Splat(76.03546f), _mm_mul_ps(x2, x2))));
}

// The middle joint's muscle values read, scaled by (1, 0, 0.9) and written
// back, for axes of type 0 to 2, in one pass: the rotation SkeletonGetDoF and
// SkeletonSetDoF give, up to rounding, in the axes frame and not yet
// normalised (nor of any set length). The muscle angles
// come from the tangents of the half angles, which do not depend on the
// rotation's length, and stay inside pi, so the wrap changes nothing; a lane
// whose limit on its side is 0 is locked at 0.
__m128 PreBendTypesZeroToTwo(const math::Axes& axes, __m128 q)
{
    const __m128 signs = _mm_and_ps(axes.m_Sgn.m(), simd::Splat(-0.0f));
    const __m128 qa = Product(Product(simd::QuatConj(axes.m_PreQ.m()), q), axes.m_PostQ.m());
    const __m128 x = simd::Lane<0>(qa);
    const __m128 w0 = simd::Lane<3>(qa);
    const __m128 w = _mm_or_ps(_mm_andnot_ps(_mm_cmpeq_ps(w0, _mm_setzero_ps()), w0),
                               _mm_and_ps(_mm_cmpeq_ps(w0, _mm_setzero_ps()), simd::Splat(0.000001f)));
    // The tangents of the half angles: (x, y, z) / w, the later two mixed
    // for types 1 and 2 (y' = (y - z x) / (1 + x²) for type 1 with the
    // quotients), as one quotient.
    __m128 numerator = qa, denominator = w;
    if (axes.m_Type != 0)
    {
        numerator = _mm_mul_ps(qa, w);
        const __m128 swapped = _mm_mul_ps(_mm_shuffle_ps(qa, qa, _MM_SHUFFLE(3, 1, 2, 0)), x); // (., z x, y x, .)
        const __m128 mixSigns = axes.m_Type == 1 ? _mm_set_ps(0.0f, 0.0f, -0.0f, 0.0f) : _mm_set_ps(0.0f, -0.0f, 0.0f, 0.0f);
        const __m128 xLane = _mm_castsi128_ps(_mm_set_epi32(0, 0, 0, -1));
        numerator = WithX(_mm_add_ps(numerator, _mm_xor_ps(swapped, mixSigns)), qa, xLane);
        denominator = WithX(_mm_add_ps(_mm_mul_ps(w, w), _mm_mul_ps(x, x)), w, xLane);
    }
    const __m128 tangents = _mm_xor_ps(_mm_div_ps(numerator, denominator), signs);
    // Half of each muscle angle, scaled; the second is cleared.
    const __m128 half =
        _mm_and_ps(_mm_mul_ps(_ZGVbN4v_atanf(tangents), _mm_set_ps(0.0f, 0.9f, 0.0f, 1.0f)), _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, -1)));
    const math::Limit& limit = axes.m_Limit;
    const __m128 zero = _mm_setzero_ps();
    const __m128 side = WithMask(_mm_cmplt_ps(half, zero), limit.m_Max.m(), limit.m_Min.m());
    const __m128 free = _mm_or_ps(_mm_cmplt_ps(side, zero), _mm_cmpgt_ps(side, zero));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_and_ps(half, free), simd::Splat(-kHalfAngleLimit)), simd::Splat(kHalfAngleLimit));
    // Back to tangents through the core's sine and cosine (|h| < 1/4 turn).
    const __m128 h = _mm_mul_ps(clamped, simd::Splat(math::kInverseTwoPi));
    const __m128 sine = SinTurnsLanes(h);
    const __m128 cosine = SinTurnsLanes(_mm_sub_ps(simd::Splat(0.25f), _mm_andnot_ps(simd::Splat(-0.0f), h)));
    // The tangents a = sa / ca and c = sc / cc (signs applied) give the
    // frame (a, b + a c, c - a b, 1) for type 1, (a, b - a c, c + a b, 1)
    // for type 2, with b = 0; taken here times ca cc, which is above 0.
    const __m128 signedSine = _mm_xor_ps(sine, signs);                                                      // (sa, 0, sc, .)
    const __m128 crossed = _mm_mul_ps(signedSine, _mm_shuffle_ps(cosine, cosine, _MM_SHUFFLE(3, 0, 1, 2))); // (sa cc, 0, sc ca, .)
    const __m128 yLane = _mm_castsi128_ps(_mm_set_epi32(0, 0, -1, 0));
    __m128 frame = _mm_andnot_ps(yLane, crossed);
    if (axes.m_Type != 0)
    {
        const __m128 ac = _mm_mul_ps(simd::Lane<0>(signedSine), simd::Lane<2>(signedSine));
        frame = WithMask(yLane, frame, axes.m_Type == 1 ? ac : _mm_xor_ps(ac, simd::Splat(-0.0f)));
    }
    return WithW(frame, _mm_mul_ps(simd::Lane<0>(cosine), simd::Lane<2>(cosine)));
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

namespace
{
// The top's step of the two-bone solve: it swings the limb's reach (top to
// end) onto the goal's direction g, then its rotation is made local again
// and blended with the incoming one (qa0, blend weight k).
void SwingLimbTop(const Node* nodes, xform* L, xform* G, SInt32 top, const __m128 reach, const __m128 g, const __m128 qa0, float k)
{
    const SInt32 topParent = nodes[top].m_ParentId;
    const __m128 topQ0 = G[top].q.m();
    __m128 topQ = topQ0;
    __m128 swing = _mm_set_ps(1, 0, 0, 0);
    float swingSquared = 1.0f;
    if (ArcUnnormalised(reach, g, swing, swingSquared))
    {
        topQ = Product(swing, topQ);
        _mm_store_ps(&G[top].q.x, Unit(topQ));
    }
    // The local rotation before normalisation; the blend then takes
    // normalise(x (1 - k) + qa0' k |x|).
    __m128 topLocal;
    if (topParent == -1)
    {
        L[top].t = G[top].t;
        L[top].s = G[top].s;
        topLocal = topQ;
    }
    else
    {
        const xform& p = G[topParent];
        const __m128 pq = simd::QuatConj(p.q.m());
        const __m128 ps = p.s.m();
        _mm_store_ps(&L[top].t.x, _mm_div_ps(simd::QuatRotate(pq, _mm_sub_ps(G[top].t.m(), p.t.m())), ps));
        _mm_store_ps(&L[top].s.x, _mm_div_ps(G[top].s.m(), ps));
        topLocal = ProductMap(pq, topQ0)(swing);
    }
    // x's length is the swing's times those of the rotations around it. At
    // full weight (k = 0) the top takes the solution as it is.
    __m128 topBlend = topLocal;
    if (k > 0.0f)
    {
        const __m128 incomingTop = _mm_xor_ps(qa0, _mm_and_ps(simd::Dot(topLocal, qa0), simd::Splat(-0.0f)));
        const __m128 around =
            _mm_mul_ps(simd::Dot(topQ0, topQ0), topParent == -1 ? simd::Splat(1.0f) : simd::Dot(G[topParent].q.m(), G[topParent].q.m()));
        const __m128 topLength = _mm_sqrt_ps(_mm_mul_ps(simd::Splat(swingSquared), around));
        topBlend = _mm_add_ps(_mm_mul_ps(topLocal, simd::Splat(1.0f - k)), _mm_mul_ps(incomingTop, _mm_mul_ps(topLength, simd::Splat(k))));
    }
    _mm_store_ps(&L[top].q.x, Unit(topBlend));
}
} // namespace

void Skeleton2BoneIK(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const float4& goal, float weight, SkeletonPose& local,
                     SkeletonPose& global)
{
    if (!IsFinitePoint(goal))
        return;
    const float w = ClampWeight(weight);
    // The top's blend weight, before any value waits in a register.
    const float k = LimbPow4(1.0f - w);
    const Node* nodes = skeleton.m_Node.Get();
    xform* L = local.m_X.Get();
    xform* G = global.m_X.Get();
    const __m128 qa0 = L[top].q.m();
    const __m128 qb0 = L[middle].q.m();
    const SInt32 parent = nodes[middle].m_ParentId;
    const bool endBelowMiddle = nodes[end].m_ParentId == middle;
    // The middle's parent's global rotation; the identity for a root.
    const __m128 parentQ = parent == -1 ? _mm_set_ps(1, 0, 0, 0) : G[parent].q.m();

    // Pre-bend: the middle's twist kept, its second muscle cleared and its
    // bend eased, so that the solve starts from a plain hinge. `bent` is the
    // middle's new local rotation, not yet normalised.
    const SInt32 middleAxes = nodes[middle].m_AxesId;
    __m128 bent, bentGlobalUnnormalised;
    if (middleAxes >= 0 && skeleton.m_AxesArray[middleAxes].m_Type <= 2)
    {
        const math::Axes& axes = skeleton.m_AxesArray[middleAxes];
        const __m128 frame = PreBendTypesZeroToTwo(axes, qb0);
        const __m128 pre = axes.m_PreQ.m(), post = simd::QuatConj(axes.m_PostQ.m());
        bent = Product(Product(pre, frame), post);
        bentGlobalUnnormalised = ProductMap(Product(parentQ, pre), post)(frame);
    }
    else
    {
        SkeletonSetDoF(skeleton, local, SkeletonGetDoF(skeleton, local, middle) * float4(1, 0, 0.9f, 0), middle);
        bent = L[middle].q.m();
        bentGlobalUnnormalised = Product(parentQ, bent);
    }
    const __m128 bentLocal = Unit(bent);
    const __m128 bentGlobal = Unit(bentGlobalUnnormalised);

    // The middle's and end's global transforms. A limb's end is normally the
    // middle's child: then they are made here, the end's only as far as the
    // solve reads it.
    // The end's position relative to the middle's.
    __m128 middleT, middleS, endFromMiddle;
    if (endBelowMiddle)
    {
        if (parent == -1)
        {
            middleT = L[middle].t.m();
            middleS = L[middle].s.m();
        }
        else
        {
            const __m128 parentS = G[parent].s.m();
            middleT = _mm_add_ps(G[parent].t.m(), simd::QuatRotate(parentQ, _mm_mul_ps(parentS, L[middle].t.m())));
            middleS = _mm_mul_ps(parentS, L[middle].s.m());
        }
        endFromMiddle = RotateByUnnormalised(bentGlobalUnnormalised, _mm_mul_ps(middleS, L[end].t.m()));
    }
    else
    {
        _mm_store_ps(&L[middle].q.x, bentLocal);
        SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);
        middleT = G[middle].t.m();
        middleS = G[middle].s.m();
        endFromMiddle = _mm_sub_ps(G[end].t.m(), middleT);
    }

    // The middle opens or closes about the bend axis until the top-to-end
    // distance is the goal's.
    const __m128 A = Direction(G[top].t.m());
    const __m128 g = _mm_sub_ps(Direction(goal.m()), A);
    const __m128 B = Direction(middleT);
    const __m128 upperBone = _mm_sub_ps(B, A);
    const __m128 lowerBone = Direction(endFromMiddle);
    // (upper², lower², reach², goal²), and the product of the bones'
    // lengths squared.
    const __m128 squares = Dots(upperBone, lowerBone, _mm_add_ps(upperBone, lowerBone), g);
    const __m128 bend = simd::Cross(upperBone, lowerBone);
    const float bendSize = First(simd::Dot(bend, bend));
    const __m128 lengthsSquared = _mm_mul_ps(simd::Lane<0>(squares), simd::Lane<1>(squares));
    const float lengths2 = First(lengthsSquared);
    // The solved middle rotation is s (n, 0) · bent + c bent for the turn
    // (n sin, cos) of half the change about the bend axis n: in local space
    // s U + c V, in global space s U' + c V'.
    __m128 U = _mm_setzero_ps(), globalU = _mm_setzero_ps();
    float s = 0.0f, c = 1.0f;
    if (lengths2 > 0.0f && bendSize > kParallel * lengths2 && std::isfinite(bendSize))
    {
        const __m128 n = Unit(bend);
        globalU = Product(n, bentGlobal);
        U = Product(simd::QuatConj(parentQ), globalU);
        const __m128 sides = _mm_add_ps(simd::Lane<0>(squares), simd::Lane<1>(squares));
        // (cos current, cos goal) of the angle at the middle.
        const __m128 differences = _mm_sub_ps(sides, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 3, 3, 2)));
        const __m128 half = _mm_mul_ps(InverseLength(lengthsSquared), simd::Splat(0.5f));
        const __m128 cosines = _mm_min_ps(_mm_max_ps(_mm_mul_ps(differences, half), simd::Splat(-1.0f)), simd::Splat(1.0f));
        // acos(current) - acos(goal), the pi/2 of each LimbAcos cancelling.
        const __m128 asin = AsinLanes(cosines);
        HalfTurnSinCos(Lane<1>(asin) - First(asin), s, c);
    }
    const __m128 S = simd::Splat(s), C = simd::Splat(c);
    const __m128 solvedLocal = _mm_add_ps(_mm_mul_ps(S, U), _mm_mul_ps(C, bentLocal));
    const __m128 solvedGlobal = _mm_add_ps(_mm_mul_ps(S, globalU), _mm_mul_ps(C, bentGlobal));

    // Blended from the incoming rotation, both in local space (stored) and
    // in global space (where the end is made from). The middle's translation
    // and scale are those its global transform was just made from.
    const __m128 weightLanes = simd::Splat(w);
    const __m128 sign = _mm_and_ps(simd::Dot(qb0, solvedLocal), simd::Splat(-0.0f));
    // The blends are taken times the solved rotation's length: both its
    // parts are unit and at right angles, so it is that of (s, c). A full
    // weight takes the solved rotation as it is.
    __m128 rest = _mm_setzero_ps();
    if (w < 1.0f)
        rest = _mm_mul_ps(simd::Splat(1.0f - w), _mm_sqrt_ps(simd::Splat(s * s + c * c)));
    const __m128 blended = _mm_add_ps(_mm_mul_ps(qb0, rest), _mm_mul_ps(_mm_xor_ps(solvedLocal, sign), weightLanes));
    _mm_store_ps(&L[middle].q.x, simd::Normalize(blended));
    if (endBelowMiddle)
    {
        const __m128 incoming = Product(parentQ, qb0);
        const __m128 blendedGlobal = _mm_add_ps(_mm_mul_ps(incoming, rest), _mm_mul_ps(_mm_xor_ps(solvedGlobal, sign), weightLanes));
        const __m128 middleQ = simd::Normalize(blendedGlobal);
        endFromMiddle = RotateByUnnormalised(blendedGlobal, _mm_mul_ps(middleS, L[end].t.m()));
        const __m128 endT = _mm_add_ps(middleT, endFromMiddle);
        StoreXform(G[middle], middleT, middleQ, middleS);
        StoreXform(G[end], endT, simd::Normalize(simd::QuatMul(middleQ, L[end].q.m())), _mm_mul_ps(middleS, L[end].s.m()));
    }
    else
    {
        SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);
        endFromMiddle = _mm_sub_ps(G[end].t.m(), middleT);
    }

    // The top swings the end onto the goal's direction, then back to local
    // and blended.
    SwingLimbTop(nodes, L, G, top, _mm_add_ps(upperBone, Direction(endFromMiddle)), g, qa0, k);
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
