// The classes the animation tests run with, and the managed runtime they
// start once for the whole program (the test scripts' Assembly-CSharp.dll
// loaded before the first test).
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// The object model's classes, the time manager and the renderers whose
// curve bindings the tests reach, and the scripting host's (registered, not
// yet initialised).
void RegisterAnimationTestClasses();
// A class of the test scripts, global namespace; null when none.
MonoClass* AnimationTestScriptClass(const char* name);
