// The managed runtime's reachability walk: it reports, in batches, every live
// managed object of a class that is reachable from the roots it is given.
// The walk follows object fields (of the class and its bases, through value
// types stored inline) and array elements, from the given objects and from
// the static reference fields of every loaded assembly outside the framework
// (mscorlib, System*, Mono.*). It does not see references held only by
// native code other than the roots passed in, by thread stacks or by
// thread-static fields of threads other than the caller's. Without a running
// runtime no calculation is begun and nothing is reported.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct ScriptingLivenessState;

typedef void ScriptingLivenessReportCallback(MonoObject** objects, int count, void* userData);

// Null when no calculation could be begun; the other calls accept null.
ScriptingLivenessState* scripting_liveness_calculation_begin(MonoClass* filterClass, int maxCount,
                                                             ScriptingLivenessReportCallback* callback, void* userData);
void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state);
void scripting_liveness_calculation_from_root(MonoObject* root, ScriptingLivenessState* state);
void scripting_liveness_calculation_end(ScriptingLivenessState* state);
