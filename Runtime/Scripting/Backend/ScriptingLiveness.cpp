#include "Runtime/Scripting/Backend/ScriptingLiveness.h"

ScriptingLivenessState* scripting_liveness_calculation_begin(MonoClass*, int, ScriptingLivenessReportCallback*, void*)
{
    return nullptr;
}

void scripting_liveness_calculation_from_statics(ScriptingLivenessState*) {}

void scripting_liveness_calculation_from_root(MonoObject*, ScriptingLivenessState*) {}

void scripting_liveness_calculation_end(ScriptingLivenessState*) {}
