// The classes the real-time GI tests meet beside the scene tests' own: the
// lightmapped plane's mesh and its mesh renderer, and the script mapper the
// overlays find their shaders through, which also finds the default material's
// shader, and the light probes the probe sets light.
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Testing/SceneTestSupport.h"

namespace
{
void RegisterEnlightenTestClasses()
{
    RegisterClass_Mesh();
    RegisterClass_MeshRenderer();
    RegisterClass_ScriptMapper();
    RegisterClass_LightProbes();
}

const bool s_Registered = (gSceneTestRegisterMoreClasses = RegisterEnlightenTestClasses, true);
} // namespace
