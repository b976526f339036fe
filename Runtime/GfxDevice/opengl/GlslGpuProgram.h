// A GLSL program: one source text holding the vertex and the fragment
// program, compiled into a GL program object. Its parameters and vertex
// inputs are read back from GL, and applying it uploads only the uniforms
// whose values changed (the uniform cache).
#pragma once

#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

struct PropertyNamesSet;

// The last value sent to each uniform location: four floats per location
// for vectors and samplers, sixteen per location, in their own slots, for
// matrices. New entries hold a quiet NaN so that the first value differs.
class UniformCache
{
public:
    UniformCache() : m_Vectors(kMemGfxDevice), m_Matrices(kMemGfxDevice) {}
    // Sized from every value and texture parameter's location, the built-in
    // matrix locations and two more locations (-1: none).
    void Resize(const GpuProgramParameters& params, int extra1, int extra2);
    // True (and the cache updated) when the count of values differ from the
    // cache at the location; false for locations outside the cache.
    bool UpdateVector(int location, const float* values, int count);
    bool UpdateMatrix(int location, const float* values);
    size_t GetVectorLocations() const { return m_Vectors.size() / 4; }
    size_t GetMatrixLocations() const { return m_Matrices.size() / 16; }

private:
    dynamic_array<float> m_Vectors;
    dynamic_array<float> m_Matrices;
};

class GlslGpuProgram : public GpuProgram
{
public:
    // Compiles source (the text after "!!GLSL"); fills the output's
    // parameters and channel assignments on success.
    GlslGpuProgram(const char* source, CreateGpuProgramOutput& output);
    ~GlslGpuProgram() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;

    GLuint GetProgramName() const { return m_Program; }
    // Sends one value through the uniform cache (unless it is off): 1 to 4
    // components, as integers for integer parameters; a 4x4 matrix.
    void SetVectorVal(int location, const float* values, int count, bool isInt);
    void SetMatrixVal(int location, const float* values);
    UniformCache& GetUniformCache() { return m_UniformCache; }
    // Applies with the cache bypassed (benchmarks compare both paths).
    static void SetUniformCacheDisabledForTesting(bool disabled);

private:
    bool Create(const char* source);
    void FillParams(GpuProgramParameters& params, PropertyNamesSet* names);
    void FillChannels(ChannelAssigns& channels);

    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    UniformCache m_UniformCache;
};

namespace gl
{
GLuint CompileShader(GLenum type, const char* source);
// The driver's compile or link log of a shader or program object.
std::string ShaderInfoLog(GLuint shader);
std::string ProgramInfoLog(GLuint program);
// True on error: the log is a warning, the object is deleted and cleared.
bool CheckShaderErrors(GLuint* shader, int stage);
bool CheckProgramErrors(GLuint* program);
} // namespace gl

// Lets CreateGpuProgram make GLSL programs on the OpenGL device.
void InstallGlslGpuProgramFactory();
