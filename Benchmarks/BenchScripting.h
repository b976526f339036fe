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

// Runs the benchmark class's managed loop `loop(subject, count)` once per
// iteration, counting `count` items each time; skipped when the class, the
// loop or the subject is missing.
void RunManagedBenchLoop(benchmark::State& state, MonoClass* benchClass, const char* loop, MonoObject* subject, int count);
