// The shader system's process-wide services that start-up, the frame and
// shutdown call. No shaders can be loaded yet: there are no defaults to
// load, no shader can fail to compile and nothing is cached to release.
#pragma once

namespace Kromel
{
// Starts the shader system (graphics start-up stage).
inline void InitKromel() {}
// Re-derives the global shader values from the settings managers; -1 keeps
// the current time values.
inline void UpdateGlobalShaderProperties(float time)
{
    (void)time;
}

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
inline void CleanupShaders() {}
