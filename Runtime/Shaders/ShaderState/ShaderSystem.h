// The shader system's process-wide values: the global LOD limit, fog mode
// and stencil switch, the default texture slots, the start-up and shutdown of
// the shader registries, the per-frame built-in time and colour-space values
// (read from the time manager and the player settings), and ShaderErrors, the
// messages of one shader load.
#pragma once

#include <set>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"

class Object;

namespace Kromel
{
extern int g_GlobalMaximumShaderLOD;
extern FogMode g_GlobalFogMode;
extern bool g_GlobalAllowShaderStencil;

// The default slot of a dimension (none before start-up).
TexEnv* GetDefaultTexEnv(TextureDimension dim);

// Once per process: the LOD limit and the default texture slots.
void InitKromel();
// At shutdown: the default slots and the name, tag and keyword registries.
void CleanupKromel();

// The player settings' active colour space (uninitialised while there are no
// player settings). Inline: the lights' setters ask on every call.
inline ColorSpace GetShaderColorSpace()
{
    return static_cast<ColorSpace>(GetActiveColorSpace());
}

// Writes the built-in time and colour-space vectors into the device; a time
// below 0 takes the time since the level was loaded. Without a time manager
// the times are 0.
void UpdateGlobalShaderProperties(float time);
} // namespace Kromel

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails;
        std::string file;
        int platform = -1;
        int line = 0;
        bool warning = false;
        bool programError = false;

        // Errors before warnings, then by file, line, platform and message.
        bool operator<(const ShaderError& other) const;
    };
    typedef std::set<ShaderError, std::less<ShaderError>, stl_allocator<ShaderError, kMemShaderId>> ErrorSet;

    void AddShaderError(const std::string& message, int line, bool warning, bool programError);
    void ClearNonProgramErrors();
    bool HasErrors() const;
    // Logs every entry as a warning or an error of the shader.
    void LogErrors(const char* shaderName, const char* file, Object* owner, int instanceID) const;
    const ErrorSet& GetErrors() const { return m_Errors; }

private:
    ErrorSet m_Errors;
};
