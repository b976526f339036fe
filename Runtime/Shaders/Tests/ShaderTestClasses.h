// The classes the shader and material tests produce; whichever test of the
// program sets up first registers them all.
#pragma once

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Testing/EngineClasses.h"

inline void RegisterShaderTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_Texture2D();
    RegisterClass_Material();
}

inline void RegisterShaderTestClassesOnce()
{
    RegisterEngineClassesOnce(RegisterShaderTestClasses);
}
