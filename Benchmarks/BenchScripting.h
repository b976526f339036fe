// The benchmarks' managed runtime, started once for the program (with the
// engine assembly and Benchmarks/Scripts as Assembly-CSharp.dll); null when
// it did not start.
#pragma once

#include <benchmark/benchmark.h>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

class MonoManager;

MonoManager* GetBenchMonoManager();

// One call of a static managed method of the benchmarks; an exception stops
// the benchmark with the exception's text, and the call answers false.
bool InvokeBenchMethod(benchmark::State& state, MonoMethod* method, void** arguments);
