/*
 * Creates one default texture slot per dimension at start-up, frees them at shutdown, and fills
 * the device's built-in vectors from the clock and the active colour space. GetDefaultTexEnv has
 * slots to return only between InitKromel and CleanupKromel, which also empties the name, tag and
 * keyword registries. UpdateGlobalShaderProperties reads the clock and writes straight into the
 * current device's parameter values, so it needs neither of them. ShaderErrors stands apart: it
 * gathers messages in an ordered set, whose comparison decides both the logging order and which
 * entries count as duplicates.
 */
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
int g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
FogMode g_GlobalFogMode = kFogDisabled;
bool g_GlobalAllowShaderStencil = true;

namespace
{
// Indexed directly by TextureDimension; the extra element gives kTexDimAny a slot of its own. The
// table owns the slots.
TexEnv* g_DefaultTexEnvs[kTexDimAny + 1] = {};
bool s_KromelInitialized = false;

// The device's built-in vector numbers of the per-frame values.
enum
{
    kShaderVecTime = 68,
    kShaderVecSinTime = 69,
    kShaderVecCosTime = 70,
    kShaderVecPiTime = 71,
    kShaderVecDeltaTime = 72,
    kShaderVecColorSpaceGrey = 82,
    kShaderVecColorSpaceDouble = 83,
    kShaderVecColorSpaceLuminance = 84,
    kShaderVecLightGammaCorrectionConsts = 85,
    kShaderVecColorSpaceDielectricSpec = 96
};

// Keeps a time step within 0.005 to 0.2, so its reciprocal stays between 5 and 200. A step of 0,
// as used without a clock, becomes 0.005 and cannot cause a division by zero.
float ClampDelta(float value)
{
    return value < 0.005f ? 0.005f : (value > 0.2f ? 0.2f : value);
}
} // namespace

TexEnv* GetDefaultTexEnv(TextureDimension dim)
{
    return dim >= 0 && dim <= kTexDimAny ? g_DefaultTexEnvs[dim] : nullptr;
}

void InitKromel()
{
    if (s_KromelInitialized)
        return;
    s_KromelInitialized = true;
    g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
    // The name -1 gives these slots no property to fall back on, and the dimension becomes both
    // their declared and their current one.
    for (int d = 0; d <= kTexDimAny; ++d)
        g_DefaultTexEnvs[d] = ORVIK_NEW(TexEnv, kMemShader)(-1, static_cast<TextureDimension>(d));
}

void CleanupKromel()
{
    // Taken by reference so that the null written below reaches the table itself.
    for (TexEnv*& slot : g_DefaultTexEnvs)
    {
        if (slot != nullptr)
            ORVIK_DELETE(slot, kMemShader);
        slot = nullptr;
    }
    CleanupFastPropertyNames();
    ClearShaderTags();
    keywords::Cleanup();
}

void UpdateGlobalShaderProperties(float time)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const TimeManager* clock = GetTimeManagerPtr();
    const float levelTime = clock != nullptr ? static_cast<float>(clock->GetTimeSinceLevelLoad()) : 0.0f;
    const float t = time >= 0.0f ? time : levelTime;
    const float dt = ClampDelta(clock != nullptr ? clock->GetDeltaTime() : 0.0f);
    const float sdt = ClampDelta(clock != nullptr ? clock->GetSmoothDeltaTime() : 0.0f);
    const float pi = 3.1415927f;

    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // For t = 2 this is (0.1, 2, 4, 6).
    values.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t));
    values.SetVectorParam(kShaderVecSinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    values.SetVectorParam(kShaderVecCosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each multiple is wrapped separately: t = 4 gives about (0.858, 1.717, 2.575, 0.292).
    values.SetVectorParam(kShaderVecPiTime,
                          Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    values.SetVectorParam(kShaderVecDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const ColorSpace space = GetShaderColorSpace();
    if (space == kLinearColorSpace)
    {
        // About 0.214, the linear value of the 0.5 in the other branch by the sRGB curve: (0.5 +
        // 0.055) / 1.055 = 0.5260664, raised to 2.4. The dielectric and luminance colours follow
        // from their gamma counterparts in the same way, so change both branches together.
        const float g = std::pow(0.5260664f, 2.4f);
        values.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(g, g, g, 0.5f));
        const float e = std::exp2(2.2f);
        values.SetVectorParam(kShaderVecColorSpaceDouble, Vector4f(e, e, e, 2.0f));
        const float s = std::pow(0.2615377f, 2.4f);
        values.SetVectorParam(kShaderVecColorSpaceDielectricSpec, Vector4f(s, s, s, 1.0f - s));
        values.SetVectorParam(kShaderVecColorSpaceLuminance,
                              Vector4f(std::pow(0.26066354f, 2.4f), std::pow(0.72227496f, 2.4f), std::pow(0.11943129f, 2.4f), 1.0f));
    }
    else
    {
        values.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        values.SetVectorParam(kShaderVecColorSpaceDouble, Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
        values.SetVectorParam(kShaderVecColorSpaceDielectricSpec, Vector4f(0.22092226f, 0.22092226f, 0.22092226f, 0.77907774f));
        values.SetVectorParam(kShaderVecColorSpaceLuminance, Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    }
    // A separate test from the one above: a colour space that is neither linear nor gamma gets the
    // second set of values from both.
    if (space == kGammaColorSpace)
        values.SetVectorParam(kShaderVecLightGammaCorrectionConsts, Vector4f(std::pow(0.796586f, 2.4f), std::pow(0.20299046f, 2.4f),
                                                                             std::exp2(2.2f), std::pow(0.8084214f, 2.4f)));
    else
        values.SetVectorParam(kShaderVecLightGammaCorrectionConsts, Vector4f(0.7853982f, 0.15915494f, 8.0f, 0.7978845f));
}
} // namespace Kromel

bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return !warning;
    if (file != other.file)
        return file < other.file;
    if (line != other.line)
        return line < other.line;
    if (platform != other.platform)
        return platform < other.platform;
    return message < other.message;
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    // An equal entry already in the set stays as it is and the new one is dropped.
    m_Errors.insert(error);
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        // Erasing invalidates the iterator, so the loop continues from the one that erase returns
        // and advances by itself only past kept entries.
        if (!it->programError)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        if (!error.warning)
            return true;
    }
    return false;
}

void ShaderErrors::LogErrors(const char* shaderName, const char* file, Object* owner, int instanceID) const
{
    (void)owner;
    for (const ShaderError& error : m_Errors)
    {
        std::string text = Format("Shader %s in '%s': %s", error.warning ? "warning" : "error", shaderName, error.message.c_str());
        const char* reportFile = file;
        if (error.line > 0)
        {
            if (!error.file.empty())
            {
                text += Format(" at %s(%i)", error.file.c_str(), error.line);
                reportFile = error.file.c_str();
            }
            else
                text += Format(" at line %i", error.line);
        }
        if (!error.messageDetails.empty())
            text += "\n\n" + error.messageDetails;
        DebugStringToFile(text.c_str(), error.line, reportFile, error.line, error.warning ? kScriptingWarning : kError, instanceID);
    }
}
