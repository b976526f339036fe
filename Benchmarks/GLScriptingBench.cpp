// bindings/gl_immediate_10000: 10,000 vertices of one triangle list through
// GL.Begin, GL.Vertex3 and GL.End from C#, against the same vertices sent by
// native code straight to the device's immediate calls (the peer "naive"),
// on the OpenGL device (Mesa llvmpipe through EGL).
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchScripting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const int kGLImmediateVertices = 10000;

// The device is created once, but installed again on each call, so that a case which installed
// another device in between does not leave it current. Returns null when creation fails, and the
// callers then skip.
GfxDeviceGL* GLScriptingBenchDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// Gives both cases the same starting point: no cached state, a small viewport and no shader
// channels left over from an earlier pass.
void PrepareImmediateFrame(GfxDevice& device)
{
    device.InvalidateState();
    device.SetViewport(RectT<int>(0, 0, 64, 64));
    ScriptingImmediate::s_ScriptingCurrentChannels = nullptr;
}

void GLImmediateEngine(benchmark::State& state)
{
    GfxDeviceGL* device = GLScriptingBenchDevice();
    MonoManager* manager = GetBenchMonoManager();
    // Each lookup runs only if the one before it succeeded, so a null method covers a missing
    // runtime, class or method. The 1 is the method's parameter count.
    MonoClass* bench = manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchGL", "", "Assembly-CSharp.dll") : nullptr;
    MonoMethod* method = bench != nullptr ? mono::class_get_method_from_name(bench, "Immediate", 1) : nullptr;
    if (device == nullptr || method == nullptr)
    {
        state.SkipWithError(device == nullptr ? "no GL device" : "the managed runtime did not start");
        return;
    }
    PrepareImmediateFrame(*device);
    int count = kGLImmediateVertices;
    for (auto _ : state)
    {
        // Mono takes a value-type argument as a pointer to the value, so count must outlive the
        // call. One managed call sends the whole vertex list.
        void* arguments[1] = {&count};
        if (!InvokeBenchMethod(state, method, arguments))
            return;
    }
    // Placed after the loop, so the wait for outstanding rendering is not timed; the loop measures
    // submission.
    device->FinishRendering();
    state.SetItemsProcessed(state.iterations() * kGLImmediateVertices);
}
BENCHMARK(GLImmediateEngine)->Name("bindings/gl_immediate_10000/engine");

void GLImmediateNaive(benchmark::State& state)
{
    GfxDeviceGL* device = GLScriptingBenchDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    PrepareImmediateFrame(*device);
    GfxDevice& calls = *device;
    for (auto _ : state)
    {
        calls.ImmediateBegin(kPrimitiveTriangles, nullptr);
        // The vertices differ only in z, which cycles from 0 to 0.07 (i = 7 gives 0.07, i = 8
        // gives 0 again). Every triangle therefore collapses to a line, and filling pixels adds
        // next to nothing to the vertex cost.
        for (int i = 0; i < kGLImmediateVertices; ++i)
            calls.ImmediateVertex(0.25f, 0.25f, static_cast<float>(i & 7) * 0.01f);
        calls.ImmediateEnd();
    }
    device->FinishRendering();
    state.SetItemsProcessed(state.iterations() * kGLImmediateVertices);
}
BENCHMARK(GLImmediateNaive)->Name("bindings/gl_immediate_10000/naive");
} // namespace
