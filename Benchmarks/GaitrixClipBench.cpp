// Clip sampling and freeform blend weights against plain loops on the same
// data: forward playback of a streamed clip of 1,000 curves with 60 keys
// each at 300 steady times (the peer finds each curve's segment by binary
// search and evaluates its cubic), and the freeform directional and
// cartesian weights of a 16-child node at 10,000 points through the
// neighbour lists (the peer takes the same terms over all pairs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Clip.h"

namespace
{
using namespace gaitrix::animation;

// Each curve has 59 keys after its first, spread over 10 s, and the samples are 1/30 s apart. On
// average about 197 of the 1,000 curves enter a new segment per sample, while the others stay
// where they were.
const int kCurves = 1000;
const int kKeys = 60;
const int kSamples = 300;
const float kClipLength = 10.0f;

gaitrix::memory::GaitrixAllocator& BenchAllocator()
{
    static gaitrix::memory::GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// Curves with keys at random times; the stream and, for the peer, each
// curve's key times and cubics.
struct StreamedData
{
    std::vector<cliptest::Curve> curves;
    std::vector<UInt32> words;
    Clip clip;
    // Passed to each EvaluateClip call and kept between calls, so playback state carries over from
    // one sample to the next.
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;

    StreamedData()
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int c = 0; c < kCurves; ++c)
        {
            cliptest::Curve curve;
            std::vector<float> times(kKeys - 1);
            for (float& t : times)
                t = (u(rng) + 1.0f) * 0.5f * kClipLength;
            // The other 59 times are random, for example a draw of -0.5 gives 2.5 s. The added 0
            // sorts to the front, so each sample time has a key at or before it, which the peer's
            // search depends on.
            times.push_back(0.0f);
            std::sort(times.begin(), times.end());
            // A braced list is evaluated left to right, so the four draws go to the coefficients
            // in a fixed order. The segments are independent cubics, so a curve may jump at a key.
            for (float t : times)
                curve.segments.push_back(cliptest::Segment{t, u(rng), u(rng), u(rng), u(rng)});
            curve.end = kClipLength;
            curves.push_back(curve);
        }
        words = cliptest::BuildKeyStream(curves);
        cliptest::SetStream(clip.m_StreamedClip, words, kCurves);
        memory = CreateClipMemory(&clip, BenchAllocator());
        output = CreateClipOutput(&clip, BenchAllocator());
    }
    ~StreamedData()
    {
        DestroyClipMemory(memory, BenchAllocator());
        DestroyClipOutput(output, BenchAllocator());
    }
};

// Built on first use and then shared by both benchmarks, so they read the same curves. The
// allocator's static is completed while this one is being built, so it is destroyed later and is
// still there for the destructor above.
StreamedData& Streamed()
{
    static StreamedData s_Data;
    return s_Data;
}

void StreamedForwardEngine(benchmark::State& state)
{
    StreamedData& d = Streamed();
    ClipInput input;
    for (auto _ : state)
    {
        for (int s = 0; s < kSamples; ++s)
        {
            // Times run from 0 to 299/300 of the length, about 9.97 s, and never reach the end.
            // The next iteration starts at 0 again, so there is one jump back for every 300
            // samples.
            input.m_Time = kClipLength * float(s) / float(kSamples);
            EvaluateClip(&d.clip, &input, d.memory, d.output);
            benchmark::DoNotOptimize(d.output->m_Values[0]);
        }
        benchmark::ClobberMemory();
    }
}

void StreamedForwardNaive(benchmark::State& state)
{
    StreamedData& d = Streamed();
    // The key times are copied into plain float arrays before timing starts, so the binary search
    // does not have to step over the coefficients.
    std::vector<std::vector<float>> times(kCurves);
    for (int c = 0; c < kCurves; ++c)
        for (const cliptest::Segment& s : d.curves[c].segments)
            times[c].push_back(s.time);
    std::vector<float> out(kCurves);
    for (auto _ : state)
    {
        for (int s = 0; s < kSamples; ++s)
        {
            const float t = kClipLength * float(s) / float(kSamples);
            for (int c = 0; c < kCurves; ++c)
            {
                const std::vector<float>& k = times[c];
                // upper_bound finds the first key after t, and one before it is the last key at or
                // before t. With keys 0, 2.5 and 7, t = 2.5 gives 2 - 1 = 1, so a segment begins
                // exactly on its key. Past the last key the final segment is used.
                const size_t i = size_t(std::upper_bound(k.begin(), k.end(), t) - k.begin()) - 1;
                const cliptest::Segment& seg = d.curves[c].segments[i];
                const float x = t - seg.time;
                // The cubic is in the time since the segment's start. With a, b, c, d = 1, 2, 3, 4
                // and x = 2 it gives ((2 + 2) * 2 + 3) * 2 + 4 = 26.
                out[c] = ((seg.a * x + seg.b) * x + seg.c) * x + seg.d;
            }
            benchmark::DoNotOptimize(out[0]);
        }
        benchmark::ClobberMemory();
    }
}

const int kChildren = 16;
const int kPoints = 10000;

struct FreeformData
{
    BlendTreeNodeConstant* directional;
    BlendTreeNodeConstant* cartesian;
    std::vector<Vector2f> points;

    FreeformData()
    {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> u(-2.0f, 2.0f);
        std::vector<Vector2f> positions(kChildren);
        std::vector<UInt32> children(kChildren);
        for (int i = 0; i < kChildren; ++i)
        {
            positions[i] = Vector2f(u(rng), u(rng));
            children[i] = UInt32(i + 1);
        }
        // One child sits at the origin, where it has no direction, so the directional weights must
        // deal with that case too. It is overwritten after its draws, so the other positions do
        // not change.
        positions[0] = Vector2f(0, 0);
        // Both nodes get the same children and positions and differ only in blend type. The peer
        // reads the magnitudes and pair terms stored in these nodes.
        directional =
            CreateBlendTreeNodeConstant(1, 2, kBlendFreeformDirectional, kChildren, children.data(), positions.data(), BenchAllocator());
        cartesian =
            CreateBlendTreeNodeConstant(1, 2, kBlendFreeformCartesian, kChildren, children.data(), positions.data(), BenchAllocator());
        for (int i = 0; i < kPoints; ++i)
            points.push_back(Vector2f(u(rng), u(rng)));
    }
};

FreeformData& Freeform()
{
    static FreeformData s_Data;
    return s_Data;
}

void FreeformEngine(benchmark::State& state)
{
    FreeformData& d = Freeform();
    // The three arrays need one entry per child. The second call writes over the first one's
    // weights, so each result is consumed straight away.
    float weights[kChildren];
    SInt32 neighbours[kChildren];
    Vector2f vectors[kChildren];
    for (auto _ : state)
    {
        for (const Vector2f& p : d.points)
        {
            GetWeightsFreeformDirectional(*d.directional->m_Blend2dData, weights, neighbours, vectors, p.x, p.y);
            benchmark::DoNotOptimize(weights[0]);
            GetWeightsFreeformCartesian(*d.cartesian->m_Blend2dData, weights, neighbours, vectors, p.x, p.y);
            benchmark::DoNotOptimize(weights[0]);
        }
    }
}

// Scales the weights to sum to 1: 0.5 and 0.25 become 0.667 and 0.333. If all are 0, each child
// gets 1/16 instead of a division by zero.
void Normalise(float* w)
{
    float sum = 0;
    for (int i = 0; i < kChildren; ++i)
        sum += w[i];
    for (int i = 0; i < kChildren; ++i)
        w[i] = sum > 0 ? w[i] / sum : 1.0f / kChildren;
}

void FreeformNaive(benchmark::State& state)
{
    FreeformData& d = Freeform();
    const Blend2dDataConstant& dir = *d.directional->m_Blend2dData;
    const Blend2dDataConstant& car = *d.cartesian->m_Blend2dData;
    float weights[kChildren];
    Vector2f vectors[kChildren];
    for (auto _ : state)
    {
        for (const Vector2f& p : d.points)
        {
            const float length = std::sqrt(p.x * p.x + p.y * p.y);
            for (int i = 0; i < kChildren; ++i)
            {
                const Vector2f& c = dir.m_ChildPositionArray[i];
                float a = 0;
                // A child or a point at the origin has no direction. The angle then stays 0 and
                // the division by a zero length is avoided.
                if ((c.x != 0 || c.y != 0) && length > 0)
                {
                    // Rounding can push the cosine just past 1 or -1, where acos returns NaN, so
                    // it is clamped. The sign comes from the cross product: child (1, 0) and point
                    // (0, 2) give cosine 0 and cross product 2, so the angle is +pi/2.
                    const float cosine =
                        std::fmin(std::fmax((c.x * p.x + c.y * p.y) / (dir.m_ChildMagnitudeArray[i] * length), -1.0f), 1.0f);
                    a = c.x * p.y - c.y * p.x < 0 ? -std::acos(cosine) : std::acos(cosine);
                }
                vectors[i] = Vector2f(a, length - dir.m_ChildMagnitudeArray[i]);
            }
            for (int i = 0; i < kChildren; ++i)
            {
                // The starting weight drops in whole radians: 1 for angles below 1, about 0.68
                // from 1 and 0.36 from 2. The loop then takes the minimum over the other 15
                // children and stops once the weight is 0, as nothing can raise it again.
                float w = 1.0f - std::fabs(std::trunc(vectors[i].x)) / 3.14159265f;
                for (int k = 0; k < kChildren && w > 0; ++k)
                    if (k != i)
                    {
                        const float h = GetWeightFreeformDirectional(dir, vectors, i, k, p);
                        w = h <= 0 ? 0.0f : std::fmin(w, h);
                    }
                weights[i] = w;
            }
            Normalise(weights);
            benchmark::DoNotOptimize(weights[0]);
            for (int i = 0; i < kChildren; ++i)
                vectors[i] = Vector2f(p.x - car.m_ChildPositionArray[i].x, p.y - car.m_ChildPositionArray[i].y);
            for (int i = 0; i < kChildren; ++i)
            {
                float w = 1.0f;
                for (int k = 0; k < kChildren && w > 0; ++k)
                    if (k != i)
                    {
                        // The pair tables are flat, with i as the fast index: i = 2 and k = 3 is
                        // entry 50.
                        const int q = i + k * kChildren;
                        const Vector2f& v = car.m_ChildPairVectorArray[q];
                        // With the point on child i the offset is zero, so h is 1 for each k and
                        // the weight stays 1 before normalising.
                        const float h = 1.0f - (v.x * vectors[i].x + v.y * vectors[i].y) * car.m_ChildPairAvgMagInvArray[q];
                        w = h < 0 ? 0.0f : std::fmin(w, h);
                    }
                weights[i] = w;
            }
            Normalise(weights);
            benchmark::DoNotOptimize(weights[0]);
        }
    }
}
} // namespace

BENCHMARK(StreamedForwardEngine)->Name("gaitrix/streamed_clip_forward/engine");
BENCHMARK(StreamedForwardNaive)->Name("gaitrix/streamed_clip_forward/naive");
BENCHMARK(FreeformEngine)->Name("gaitrix/freeform_blend/engine");
BENCHMARK(FreeformNaive)->Name("gaitrix/freeform_blend/naive");
