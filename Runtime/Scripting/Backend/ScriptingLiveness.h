// The managed runtime's reachability walk: it reports, in batches, every live
// managed object of a class that is reachable from the roots it is given.
// Until the runtime is embedded there is no managed heap to walk: no
// calculation is begun and nothing is ever reported.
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
