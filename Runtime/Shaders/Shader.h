// The shader asset's class-wide operations that start-up, the frame and
// shutdown call. No shaders can be loaded yet: there are no defaults to
// load and no shader can fail to compile. The shader system's start-up and
// per-frame values are in ShaderSystem.h.
#pragma once

#include "Runtime/Shaders/ShaderSystem.h"

namespace Kromel
{
class Pass
{
public:
    // Told when every temporary render texture was released.
    static void DidClearAllTempRenderTextures() {}
};
} // namespace Kromel

// The shader asset class (48) is still a row of the placeholder table; these
// are its class-wide operations.
class Shader
{
public:
    static void LoadDefaultShaders() {}
    // Once per frame: reports shaders whose compilation failed.
    static void HandleShadersWithErrors() {}
};

// Releases every shader-system resource at shutdown.
inline void CleanupShaders()
{
    Kromel::CleanupKromel();
}
