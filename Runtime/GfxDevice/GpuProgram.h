// Device programs made from the texts a shader pass holds per stage. Each
// text starts with a prefix naming the graphics API it was compiled for;
// CheckGpuProgramUsable tells which texts this device can use and
// CreateGpuProgram makes device programs of them.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GpuProgramParameters;

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Binds the program with its prepared parameter values.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }
    // Set when a shader finds the program unusable on this device (too many
    // textures for its units).
    void SetNotSupported() { m_NotSupported = true; }
    // 2 for GLSL, whose fragment part lives in the vertex stage's program.
    int GetKind() const { return m_Kind; }

protected:
    int m_ImplType = -1;
    bool m_NotSupported = false;
    bool m_GpuProgramLevelFlag = false;
    // 0 here; the GLSL program sets 2.
    int m_Kind = 0;
};

// What program creation hands back besides the program; owns what it made.
class CreateGpuProgramOutput
{
public:
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    GpuProgramParameters& CreateParams();
    ChannelAssigns& CreateChannelAssigns();
    GpuProgramParameters* GetParams() const { return m_Params; }
    ChannelAssigns* GetChannelAssigns() const { return m_ChannelAssigns; }
    bool GetPerFogModeParamsEnabled() const { return m_PerFogModeParamsEnabled; }
    void SetPerFogModeParamsEnabled(bool enabled) { m_PerFogModeParamsEnabled = enabled; }

private:
    GpuProgramParameters* m_Params = nullptr;
    ChannelAssigns* m_ChannelAssigns = nullptr;
    bool m_PerFogModeParamsEnabled = false;
};

enum GpuProgramUsability
{
    kGpuProgramUsable = 0,
    // Meant for another graphics API: skipped quietly.
    kGpuProgramOtherAPI = 1,
    // Not supported here (the shader code reports it).
    kGpuProgramUnsupported = 2
};

// For the real device's renderer, and for a given renderer.
GpuProgramUsability CheckGpuProgramUsable(const char* source);
GpuProgramUsability CheckGpuProgramUsable(const char* source, GfxDeviceRenderer renderer);

// A device program for the text, or null (with a message for texts no
// device could use).
GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output);

// The OpenGL device's library sits above this one: it installs the maker of
// GLSL programs (handed the text after "!!GLSL"); null removes it.
typedef GpuProgram* GlslGpuProgramFactory(const char* source, CreateGpuProgramOutput& output);
void SetGlslGpuProgramFactory(GlslGpuProgramFactory* factory);
