// Fuzzes the particle curves, gradients and system settings from data: a
// MinMaxCurve, a MinMaxGradient and a ParticleSystemReadOnlyState read (by
// the reader the first byte picks), made consistent and their polynomial
// forms rebuilt as the modules do, then evaluated at a table of times and
// random values in both forms, with every range search, and the settings
// driving a system's cycle time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Fuzz/FuzzParticleRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kTimes[] = {
    -1.0f, 0.0f, 0.1f, 0.25f, 0.5f, 0.999f, 1.0f, 1.005f, 1.01f, 2.0f, kInfinity, -kInfinity, std::numeric_limits<float>::quiet_NaN()};
const float kRandoms[] = {0.0f, 0.3f, 1.0f};

volatile float s_Sink;
volatile uint32_t s_IntegerSink;

template <class T> const TypeTree& TreeOf()
{
    static TypeTree* s_Tree = nullptr;
    if (s_Tree == nullptr)
    {
        s_Tree = new TypeTree();
        T prototype;
        ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, &prototype, sizeof(T));
        proxy.Transfer(prototype, "Base");
    }
    return *s_Tree;
}

template <class T> void Read(T& value, uint8_t reader, const uint8_t* data, size_t size)
{
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), TreeOf<T>(), data, size, [&](auto& read) { read.Transfer(value, "Base"); });
}

void Sink(float value)
{
    s_Sink = value;
    // Values like these end up as counts and indices.
    s_IntegerSink =
        static_cast<uint32_t>(ClampedFloatToInt32(value)) ^ ClampedFloatToUInt32(value) ^ static_cast<uint32_t>(ClampedFloatToSize(value));
}

void Sink(const Vector2f& range)
{
    Sink(range.x);
    Sink(range.y);
}

void EvaluateGeneralForms(const MinMaxCurve& curve)
{
    MinMaxPolyCurves plain;
    BuildCurves(plain, curve.editorCurves, curve.scalar, curve.minMaxState);
    MinMaxPolyCurves once = plain, twice = plain;
    once.Integrate();
    twice.DoubleIntegrate();
    for (float t : kTimes)
    {
        Sink(plain.max.Evaluate(t));
        Sink(once.min.EvaluateIntegrated(t));
        Sink(twice.max.EvaluateDoubleIntegrated(t));
    }
    Sink(once.FindMinMaxIntegrated());
    Sink(twice.FindMinMaxDoubleIntegrated());
}

void ExerciseCurve(MinMaxCurve& curve)
{
    // What a module's consistency check does: rebuild the forms.
    BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    const bool procedural = CurvesSupportProcedural(curve.editorCurves, curve.minMaxState);
    for (float t : kTimes)
    {
        for (float r : kRandoms)
        {
            Sink(Evaluate(curve, t, r));
            Sink(EvaluateCurveInMode<kCurveEvalSlow>(curve, t, r));
            if (curve.isOptimizedCurve)
                Sink(EvaluateCurveInMode<kCurveEvalOptimizedMinMax>(curve, t, r));
        }
    }
    Sink(curve.FindMinMax());
    Sink(curve.FindMinMaxIntegrated());
    Sink(curve.FindMinMaxDoubleIntegrated());
    if (procedural)
        EvaluateGeneralForms(curve);
}

void ExerciseGradient(const MinMaxGradient& gradient)
{
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    for (float t : kTimes)
        for (uint32_t m : {0u, 128u, 255u})
            s_IntegerSink = Evaluate(gradient, t, m).AsUInt32();
}

void ExerciseSettings(ParticleSystemReadOnlyState& settings)
{
    settings.CheckConsistency();
    ParticleSystemState state;
    for (float dt : {0.02f, 0.5f, 3.0f, settings.lengthInSec, settings.speed * 0.03f, settings.startDelay})
    {
        state.Tick(settings, dt);
        Sink(state.t / settings.lengthInSec);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzEngine(kFuzzWithClasses);
    if (size < kFuzzParticleCurvesHeaderSize)
        return 0;
    const uint8_t reader = data[0] % 4;
    uint32_t curveSize, gradientSize;
    std::memcpy(&curveSize, data + 1, 4);
    std::memcpy(&gradientSize, data + 5, 4);
    const uint8_t* records = data + kFuzzParticleCurvesHeaderSize;
    size_t rest = size - kFuzzParticleCurvesHeaderSize;
    if (curveSize > rest)
        curveSize = static_cast<uint32_t>(rest);
    rest -= curveSize;
    if (gradientSize > rest)
        gradientSize = static_cast<uint32_t>(rest);
    rest -= gradientSize;

    MinMaxCurve curve;
    MinMaxGradient gradient;
    ParticleSystemReadOnlyState settings;
    Read(curve, reader, records, curveSize);
    Read(gradient, reader, records + curveSize, gradientSize);
    Read(settings, reader, records + curveSize + gradientSize, rest);
    ExerciseCurve(curve);
    ExerciseGradient(gradient);
    ExerciseSettings(settings);
    return 0;
}
