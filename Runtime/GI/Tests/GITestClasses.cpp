// The classes the GI tests meet beside the scene tests' own: renderers with
// meshes, skinned renderers and light probe groups.
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Testing/SceneTestSupport.h"

namespace
{
void RegisterGITestClasses()
{
    RegisterClass_Mesh();
    RegisterClass_MeshFilter();
    RegisterClass_MeshRenderer();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_LightProbeGroup();
    RegisterClass_ScriptMapper();
}

const bool s_Registered = (gSceneTestRegisterMoreClasses = RegisterGITestClasses, true);
} // namespace
