// The classes the shader and material tests produce; whichever test of the
// program sets up first registers them all. Programs that register the
// object model's classes their own way add the shader classes alone.
#pragma once

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Testing/EngineClasses.h"

inline void RegisterShaderClasses()
{
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_Texture2D();
    RegisterClass_Material();
    RegisterClass_ShaderVariantCollection();
    RegisterClass_ComputeShader();
}

inline void RegisterShaderTestClasses()
{
    RegisterObjectModelClasses();
    RegisterShaderClasses();
}

inline void RegisterShaderTestClassesOnce()
{
    RegisterEngineClassesOnce(RegisterShaderTestClasses);
}
