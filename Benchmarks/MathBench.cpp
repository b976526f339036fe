// Math and geometry kernels against glm, F16C and plain loops on the same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <cpuid.h>
#include <glm/gtc/type_ptr.hpp>
#include <immintrin.h>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Measures engine kernels for matrices, points, box culling, curves and half floats next to a glm,
// F16C or plain-loop counterpart. Both sides of a pair build their input from the same fixed
// seeds, so they work on equal data, and this setup stays ahead of the state loop, outside the
// timed region. One iteration runs a whole batch, and DoNotOptimize, with ClobberMemory where
// results land in arrays, stops the compiler from removing work whose results nobody reads. Items
// processed is iterations times batch size, which makes the rates per element.
const int kMatrices = 1024;
const int kPoints = 10000;
const int kBoxes = 10000;
const int kHalves = 65536;

// The seed alone decides the result within one build, and that is what lets two benchmarks ask for
// the same matrices separately. The order in which function arguments are evaluated is not fixed
// by C++, so another compiler may draw different matrices from the same seed.
std::vector<Matrix4x4f> RandomMatrices(uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Matrix4x4f> matrices(kMatrices);
    for (Matrix4x4f& m : matrices)
    {
        // The fourth component lies between 1 and 3, so the length is at least 1 and normalizing
        // can't divide by something close to zero.
        Quaternionf q = Normalize(Quaternionf(u(engine), u(engine), u(engine), u(engine) + 2.0f));
        // Scales stay between 0.5 and 2.5, so no axis collapses and the 3x3 part stays invertible;
        // translations reach 10 units either way.
        m.SetTRS(Vector3f(u(engine), u(engine), u(engine)) * 10.0f, q, Vector3f(1.5f + u(engine), 1.5f + u(engine), 1.5f + u(engine)));
        m.Get(3, 0) = u(engine) * 0.1f; // not affine: the general inverse has work to do
    }
    return matrices;
}

// 4x4 products -----------------------------------------------------------------------

void MultiplyEngine(benchmark::State& state)
{
    // The output is allocated here, once, so the loop times the products and no allocation.
    std::vector<Matrix4x4f> a = RandomMatrices(1), b = RandomMatrices(2), out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            MultiplyMatrices4x4(&a[i], &b[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void MultiplyGlm(benchmark::State& state)
{
    std::vector<Matrix4x4f> ea = RandomMatrices(1), eb = RandomMatrices(2);
    std::vector<glm::mat4> a(kMatrices), b(kMatrices), out(kMatrices);
    for (int i = 0; i < kMatrices; ++i)
    {
        // make_mat4 reads sixteen consecutive floats as four columns. Converting up front keeps
        // the copy into glm's type out of the measurement.
        a[i] = glm::make_mat4(ea[i].m_Data);
        b[i] = glm::make_mat4(eb[i].m_Data);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

// 4x4 inverses -----------------------------------------------------------------------

void InverseEngine(benchmark::State& state)
{
    std::vector<Matrix4x4f> a = RandomMatrices(3), out(kMatrices);
    for (auto _ : state)
    {
        // Results go to a separate array. Inverting in place would feed each iteration the
        // previous one's output instead of the same matrices.
        for (int i = 0; i < kMatrices; ++i)
            InvertMatrix4x4_Full(a[i].m_Data, out[i].m_Data);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void InverseGlm(benchmark::State& state)
{
    std::vector<Matrix4x4f> ea = RandomMatrices(3);
    std::vector<glm::mat4> a(kMatrices), out(kMatrices);
    for (int i = 0; i < kMatrices; ++i)
        a[i] = glm::make_mat4(ea[i].m_Data);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            out[i] = glm::inverse(a[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void InverseAffineEngine(benchmark::State& state)
{
    std::vector<Matrix4x4f> a = RandomMatrices(4), out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            InvertMatrix4x4_General3D(a[i].m_Data, out[i].m_Data);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void InverseAffineGlm(benchmark::State& state)
{
    std::vector<Matrix4x4f> ea = RandomMatrices(4);
    std::vector<glm::mat4> a(kMatrices), out(kMatrices);
    for (int i = 0; i < kMatrices; ++i)
        a[i] = glm::make_mat4(ea[i].m_Data);
    for (auto _ : state)
    {
        // affineInverse inverts the 3x3 part and derives the translation from it, taking the last
        // row as 0, 0, 0, 1, so it has less to do than glm::inverse.
        for (int i = 0; i < kMatrices; ++i)
            out[i] = glm::affineInverse(a[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

// Strided point transforms over interleaved vertices ----------------------------------

struct Vertex
{
    // The transforms read and write only this field. The normal and uv behind it widen the stride
    // to 32 bytes (12 + 12 + 8), so stepping from one position to the next skips 20 bytes.
    Vector3f position;
    Vector3f normal;
    float uv[2];
};

std::vector<Vertex> RandomVertices()
{
    std::mt19937 engine(5u);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    std::vector<Vertex> vertices(kPoints);
    for (Vertex& v : vertices)
        v.position = Vector3f(u(engine), u(engine), u(engine));
    return vertices;
}

void TransformPointsEngine(benchmark::State& state)
{
    std::vector<Vertex> in = RandomVertices(), out(kPoints);
    // The element is copied out of the temporary vector, which is destroyed at the end of this
    // statement.
    Matrix4x4f m = RandomMatrices(6)[0];
    for (auto _ : state)
    {
        TransformPoints3x4(m, &in[0].position, sizeof(Vertex), &out[0].position, sizeof(Vertex), kPoints);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void TransformPointsGlm(benchmark::State& state)
{
    std::vector<Vertex> in = RandomVertices(), out(kPoints);
    // The pointer into the temporary vector is valid until the end of the full expression, by
    // which time make_mat4 has copied the sixteen floats.
    glm::mat4 m = glm::make_mat4(RandomMatrices(6)[0].m_Data);
    for (auto _ : state)
    {
        for (int i = 0; i < kPoints; ++i)
        {
            // The point is widened with w = 1 so the translation applies. Only x, y and z of the
            // product are stored, with no division by w.
            const Vector3f& p = in[i].position;
            glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
            out[i].position = Vector3f(r.x, r.y, r.z);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Box culling against six camera planes -------------------------------------------------

struct CullData
{
    std::vector<AABB> boxes;
    Plane planes[6];
};

CullData MakeCullData()
{
    CullData data;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 200.0f);
    Matrix4x4f view;
    view.SetTRInverse(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f::yAxis, 0.3f));
    // The view is applied first and the projection second, so the planes come out in world space,
    // where the boxes are. Planes of the projection alone would be in camera space and miss the
    // camera's rotation.
    ExtractProjectionPlanes(projection * view, data.planes);
    // Boxes all around the camera: roughly a fifth are visible.
    std::mt19937 engine(7u);
    std::uniform_real_distribution<float> position(-150.0f, 150.0f), size(0.2f, 4.0f);
    data.boxes.resize(kBoxes);
    // Heights are squeezed to -30..30 while the other two axes span -150..150, which spreads the
    // boxes in a flat slab around the camera.
    for (AABB& b : data.boxes)
        b = AABB(Vector3f(position(engine), position(engine) * 0.2f, position(engine)), Vector3f(size(engine), size(engine), size(engine)));
    return data;
}

// A rate counter is divided by elapsed seconds, so boxes / 1000 per second equals boxes per
// millisecond. For example, 100 iterations give 100 * 10000 / 1000 = 1000, and over half a second
// that reports 2000. The visible count is published so the two culling versions can be compared
// for equal results.
void SetBoxesPerMillisecond(benchmark::State& state, int visible)
{
    state.SetItemsProcessed(state.iterations() * kBoxes);
    state.counters["boxes_per_ms"] = benchmark::Counter(state.iterations() * kBoxes / 1000.0, benchmark::Counter::kIsRate);
    state.counters["visible"] = visible;
}

void CullBoxesEngine(benchmark::State& state)
{
    CullData data = MakeCullData();
    // Room for eight groups of four floats, on the 16-byte boundary that aligned SSE loads need.
    // The planes are repacked once, before timing, and the returned count must go with the buffer
    // into each test.
    alignas(16) float packed[8 * 4];
    int count = PrepareOptimizedPlanes(data.planes, 6, packed);
    int visible = 0;
    for (auto _ : state)
    {
        // Reset in each iteration, so the value left after the loop is the count of one pass and
        // not a running total.
        visible = 0;
        for (const AABB& box : data.boxes)
            visible += IntersectAABBPlaneBoundsOptimized(box, packed, count);
        benchmark::DoNotOptimize(visible);
    }
    SetBoxesPerMillisecond(state, visible);
}

void CullBoxesNaive(benchmark::State& state)
{
    CullData data = MakeCullData();
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const AABB& box : data.boxes)
            visible += IntersectAABBPlaneBounds(box, data.planes, 6);
        benchmark::DoNotOptimize(visible);
    }
    SetBoxesPerMillisecond(state, visible);
}

// Curve evaluation at steadily advancing times (animation playback) ---------------------

const int kCurveKeys = 64;
const int kCurveSamples = 4096;

AnimationCurve MakeCurve()
{
    std::mt19937 engine(8u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    AnimationCurve curve;
    for (int i = 0; i < kCurveKeys; ++i)
    {
        // Key times are 0.25 apart and move by at most 0.05, so they keep ascending: key 3 is at
        // 0.80 at the latest, key 4 at 0.95 at the earliest. EvaluateNaive depends on sorted keys
        // for its binary search.
        Keyframe k(i * 0.25f + u(engine) * 0.05f, u(engine));
        k.inSlope = u(engine);
        k.outSlope = u(engine);
        curve.AddKey(k);
    }
    return curve;
}

void CurveEvalEngine(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const float end = curve.GetRange().second;
    for (auto _ : state)
    {
        float sum = 0.0f;
        // Sample times climb evenly from 0 to just below the last key. The product is a float, so
        // the division by the sample count doesn't truncate.
        for (int i = 0; i < kCurveSamples; ++i)
            sum += curve.Evaluate(end * i / kCurveSamples);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveSamples);
}

// The plain way: binary search for the segment, then the Hermite basis.
float EvaluateNaive(const Keyframe* keys, int count, float t)
{
    // Finds the first key strictly later than t, so a time exactly on a key starts the segment at
    // that key, with s = 0. The keys must be sorted and count must be at least 1, since both
    // clamps below read a key.
    const Keyframe* right = std::upper_bound(keys, keys + count, t, [](float time, const Keyframe& k) { return time < k.time; });
    if (right == keys)
        return keys[0].value;
    if (right == keys + count)
        return keys[count - 1].value;
    // The two clamps guarantee a key on each side here. With l.time <= t < r.time, dx is above
    // zero even if some keys share a time.
    const Keyframe& l = right[-1];
    const Keyframe& r = right[0];
    float dx = r.time - l.time;
    float s = (t - l.time) / dx;
    float s2 = s * s, s3 = s2 * s;
    // The slopes are per unit of time while s runs from 0 to 1, hence the factor dx. At s = 0.5
    // the four weights are 0.5, 0.125, 0.5 and -0.125: values 0 and 1 with flat slopes give 0.5,
    // and an outSlope of 1 over dx = 0.25 adds 0.03125.
    return (2 * s3 - 3 * s2 + 1) * l.value + (s3 - 2 * s2 + s) * dx * l.outSlope + (-2 * s3 + 3 * s2) * r.value +
           (s3 - s2) * dx * r.inSlope;
}

void CurveEvalNaive(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const float end = curve.GetRange().second;
    // The pointer stays usable because the curve isn't modified after this. Passing kCurveKeys as
    // the count relies on AddKey having kept all 64 keys.
    const Keyframe* keys = curve.GetKeys().data();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCurveSamples; ++i)
            sum += EvaluateNaive(keys, kCurveKeys, end * i / kCurveSamples);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveSamples);
}

// Half floats ---------------------------------------------------------------------------

std::vector<uint16_t> AllFiniteHalves()
{
    std::vector<uint16_t> halves;
    halves.reserve(kHalves);
    // An exponent field of all ones marks infinities and NaNs. Skipping those 2048 patterns leaves
    // 63,488 values, zeros and subnormals included, which is why the callers count in.size() and
    // not kHalves.
    for (uint32_t h = 0; h < kHalves; ++h)
        if ((h & 0x7C00) != 0x7C00)
            halves.push_back((uint16_t)h);
    std::shuffle(halves.begin(), halves.end(), std::mt19937(9u)); // no predictable branch pattern
    return halves;
}

std::vector<float> FloatsInHalfRange()
{
    std::mt19937 engine(10u);
    std::uniform_real_distribution<float> exponent(-20.0f, 15.0f);
    std::vector<float> floats(kHalves);
    // Drawing the exponent evenly spreads magnitudes over the whole range instead of crowding them
    // near the top. They run from 2^-20 to 2^15, below the largest half (65504), so none
    // overflows; those under 2^-14 exercise the subnormal path.
    for (float& f : floats)
        f = std::exp2(exponent(engine)) * (engine() & 1 ? -1.0f : 1.0f);
    return floats;
}

void HalfToFloatEngine(benchmark::State& state)
{
    std::vector<uint16_t> in = AllFiniteHalves();
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = HalfToFloat(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}

// Whether the processor converts halves (F16C) and the system keeps the
// vector state its VEX-encoded instructions use: asked through CPUID and
// XGETBV, which both compilers accept (their feature-name tests differ).
bool HasF16C()
{
    const unsigned kOSXSAVE = 1u << 27;
    const unsigned kF16C = 1u << 29;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // The OSXSAVE bit has to be confirmed before the xgetbv below, which raises an invalid-opcode
    // fault without it. A zero return means the CPUID leaf isn't available.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & (kOSXSAVE | kF16C)) != (kOSXSAVE | kF16C))
        return false;
    // XCR0: bit 1 the SSE state, bit 2 the AVX state.
    unsigned low = 0, high = 0;
    // ECX = 0 selects XCR0, returned in EDX:EAX. Both state bits are required: a low word of 7
    // passes, while 3 (no AVX state) fails.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 6u) == 6u;
}

// The target attribute allows the F16C instructions in this function without enabling them for the
// whole file, so call it only after HasF16C returned true. The loop is inside so that a batch
// costs one call, not one per element.
__attribute__((target("f16c"))) void HalfToFloatF16C(const uint16_t* in, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = _cvtsh_ss(in[i]);
}

__attribute__((target("f16c"))) void FloatToHalfF16C(const float* in, uint16_t* out, size_t count)
{
    // Near 1 the steps of a half are 2^-10, so 1.0009 becomes 1.0 here, where rounding to nearest
    // would give 1.0009766.
    for (size_t i = 0; i < count; ++i)
        out[i] = _cvtss_sh(in[i], _MM_FROUND_TO_ZERO); // truncating, as the engine does
}

void HalfToFloatPeer(benchmark::State& state)
{
    if (!HasF16C())
    {
        // Returning right after the skip keeps the F16C loop from being reached on a processor
        // that can't run it.
        state.SkipWithError("no F16C on this processor");
        return;
    }
    std::vector<uint16_t> in = AllFiniteHalves();
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        HalfToFloatF16C(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}

void FloatToHalfEngine(benchmark::State& state)
{
    std::vector<float> in = FloatsInHalfRange();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = FloatToHalf(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}

void FloatToHalfPeer(benchmark::State& state)
{
    if (!HasF16C())
    {
        state.SkipWithError("no F16C on this processor");
        return;
    }
    std::vector<float> in = FloatsInHalfRange();
    std::vector<uint16_t> out(in.size());
    for (auto _ : state)
    {
        FloatToHalfF16C(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}
} // namespace

// The two sides of a pair share the name up to the last slash, so a filter such as math/curve_eval
// runs both.
BENCHMARK(MultiplyEngine)->Name("math/multiply_4x4/engine");
BENCHMARK(MultiplyGlm)->Name("math/multiply_4x4/glm");
BENCHMARK(InverseEngine)->Name("math/inverse_4x4/engine");
BENCHMARK(InverseGlm)->Name("math/inverse_4x4/glm");
BENCHMARK(InverseAffineEngine)->Name("math/inverse_affine_4x4/engine");
BENCHMARK(InverseAffineGlm)->Name("math/inverse_affine_4x4/glm");
BENCHMARK(TransformPointsEngine)->Name("math/transform_points_strided/engine");
BENCHMARK(TransformPointsGlm)->Name("math/transform_points_strided/glm");
BENCHMARK(CullBoxesEngine)->Name("geometry/cull_boxes/engine");
BENCHMARK(CullBoxesNaive)->Name("geometry/cull_boxes/naive");
BENCHMARK(CurveEvalEngine)->Name("math/curve_eval/engine");
BENCHMARK(CurveEvalNaive)->Name("math/curve_eval/naive");
BENCHMARK(HalfToFloatEngine)->Name("math/half_to_float/engine");
BENCHMARK(HalfToFloatPeer)->Name("math/half_to_float/f16c");
BENCHMARK(FloatToHalfEngine)->Name("math/float_to_half/engine");
BENCHMARK(FloatToHalfPeer)->Name("math/float_to_half/f16c");
