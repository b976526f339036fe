// The benchmarks' managed runtime, started once for the program (with the
// engine assembly and Benchmarks/Scripts as Assembly-CSharp.dll); null when
// it did not start.
#pragma once

class MonoManager;

MonoManager* GetBenchMonoManager();
