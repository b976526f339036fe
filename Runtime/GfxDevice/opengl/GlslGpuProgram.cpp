/*
 * Builds an OpenGL program from a single GLSL source, reflects its uniforms and attributes into
 * engine parameter and channel tables, and uploads values to it at draw time. Construction runs in
 * a fixed order: compile and link, reflect the parameters, size the uniform cache from them, then
 * bind vertex channels. Applying the program walks a packed byte buffer in the same order as the
 * reflected parameter lists, so list and buffer must agree. Uploads pass through a per-program
 * cache indexed by uniform location, which drops values that have not changed. That works because
 * GL stores uniform values in the program object, so they survive switching to another program and
 * back.
 */
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLSLUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Process-wide switch, combined with the graphics caps flag; either one makes uploads go straight
// to GL.
bool s_UniformCacheDisabled = false;

// Pairs a GLSL built-in attribute name with the engine channel name that feeds it. The position in
// the table below doubles as the vertex component number, so the placeholder in slot 3 must stay:
// without it gl_MultiTexCoord0 would move from slot 4 to slot 3.
struct GLSLAttribute
{
    const char* glName;
    const char* channelName;
};
// The built-in attributes in vertex-input slot order.
const GLSLAttribute s_GLSLAttributes[] = {{"gl_Vertex", "Vertex"},
                                          {"gl_Color", "Color"},
                                          {"gl_Normal", "Normal"},
                                          {"gl__unused__", ""},
                                          {"gl_MultiTexCoord0", "TexCoord"},
                                          {"gl_MultiTexCoord1", "TexCoord1"},
                                          {"gl_MultiTexCoord2", "TexCoord2"},
                                          {"gl_MultiTexCoord3", "TexCoord3"},
                                          {"gl_MultiTexCoord4", "TexCoord4"},
                                          {"gl_MultiTexCoord5", "TexCoord5"},
                                          {"gl_MultiTexCoord6", "TexCoord6"},
                                          {"gl_MultiTexCoord7", "TexCoord7"}};
// Upper bound on the elements expanded from one uniform array; a larger array is reported and cut
// to its elements 0 to 98.
const int kMaxUniformArraySize = 99;
// An IEEE 754 single with all exponent bits and the top mantissa bit set. It marks cache slots
// that have not been written yet.
const uint32_t kQuietNaNBits = 0x7FC00000u;

// Copies the bits instead of converting the number, so the float carries exactly this pattern.
float QuietNaN()
{
    float value;
    std::memcpy(&value, &kQuietNaNBits, sizeof(value));
    return value;
}

// Grows only, never shrinks, so values already cached stay in place. New slots hold NaN, which
// differs bitwise from any ordinary number, so the first real value for a location, zero included,
// is seen as a change and gets sent.
void GrowWithNaN(dynamic_array<float>& values, size_t count)
{
    if (values.size() < count)
        values.resize_initialized(count, QuietNaN());
}

// Uploads one vector of 1 to 4 components to the program currently in use; any other count sends
// nothing. With integer set, all four floats are read whatever the count is, so values must then
// point to at least four.
void SendVector(GLint location, const float* values, int count, bool integer)
{
    if (integer)
    {
        // Integer uniforms are rejected by the float upload calls, so the values are truncated
        // toward zero first; 2.9 becomes 2.
        const GLint ints[4] = {static_cast<GLint>(values[0]), static_cast<GLint>(values[1]), static_cast<GLint>(values[2]),
                               static_cast<GLint>(values[3])};
        switch (count)
        {
        case 1:
            gGL.Uniform1iv(location, 1, ints);
            break;
        case 2:
            gGL.Uniform2iv(location, 1, ints);
            break;
        case 3:
            gGL.Uniform3iv(location, 1, ints);
            break;
        case 4:
            gGL.Uniform4iv(location, 1, ints);
            break;
        default:
            break;
        }
        return;
    }
    switch (count)
    {
    case 1:
        gGL.Uniform1fv(location, 1, values);
        break;
    case 2:
        gGL.Uniform2fv(location, 1, values);
        break;
    case 3:
        gGL.Uniform3fv(location, 1, values);
        break;
    case 4:
        gGL.Uniform4fv(location, 1, values);
        break;
    default:
        break;
    }
}

// Returns a newly allocated program and keeps no reference to it here.
GpuProgram* MakeGlslProgram(const char* source, CreateGpuProgramOutput& output)
{
    return ORVIK_NEW(GlslGpuProgram, kMemGfxDevice)(source, output);
}
} // namespace

// Sizes both stores to cover the highest location in use. Vectors take 4 floats per location and
// matrices 16, each store being indexed directly by location. With a highest vector location of 5,
// the vector store grows to (5 + 1) * 4 = 24 floats. A highest of -1 means none and asks for zero
// floats.
void UniformCache::Resize(const GpuProgramParameters& params, int extra1, int extra2)
{
    int highest = std::max(extra1, extra2);
    int highestMatrix = -1;
    const dynamic_array<GpuProgramParameters::ValueParameter>& values = const_cast<GpuProgramParameters&>(params).GetValueParams();
    for (const GpuProgramParameters::ValueParameter& value : values)
    {
        if (value.m_IsMatrix || value.m_ArraySize > 1)
            highestMatrix = std::max(highestMatrix, value.m_Index);
        else
            highest = std::max(highest, value.m_Index);
    }
    // Sampler locations share the vector store, because the unit number is cached like a
    // one-component vector. The mask strips the texture unit from the upper bits.
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
        highest = std::max(highest, texture.m_Index & 0xFFFFFF);
    for (const BuiltinShaderParamIndices::MatrixParamData& matrix : params.GetBuiltinParams().mat)
        highestMatrix = std::max(highestMatrix, matrix.gpuIndex);
    GrowWithNaN(m_Vectors, static_cast<size_t>(highest + 1) * 4);
    GrowWithNaN(m_Matrices, static_cast<size_t>(highestMatrix + 1) * 16);
}

// Returns true when the caller must send the value to GL. A negative location yields false, so
// nothing is sent. A location past the end of the store yields true, so it is sent each time
// without being remembered: with 24 floats stored, location 6 needs 28 and takes that path.
bool UniformCache::UpdateVector(int location, const float* values, int count)
{
    if (location < 0 || static_cast<size_t>(location) * 4 + 4 > m_Vectors.size() || count < 1 || count > 4)
        return location >= 0;
    float* cached = m_Vectors.data() + static_cast<size_t>(location) * 4;
    // Compares bits, not numbers, and only the first count components. 0.0 and -0.0 therefore
    // count as different, which costs one extra upload at most.
    if (std::memcmp(cached, values, sizeof(float) * count) == 0)
        return false;
    std::memcpy(cached, values, sizeof(float) * count);
    return true;
}

// Same contract as UpdateVector, but with 16 floats per location in a separate store.
bool UniformCache::UpdateMatrix(int location, const float* values)
{
    if (location < 0 || static_cast<size_t>(location) * 16 + 16 > m_Matrices.size())
        return location >= 0;
    float* cached = m_Matrices.data() + static_cast<size_t>(location) * 16;
    if (std::memcmp(cached, values, sizeof(float) * 16) == 0)
        return false;
    std::memcpy(cached, values, sizeof(float) * 16);
    return true;
}

namespace gl
{
// Does not look at the compile result; the caller must pass the returned shader to
// CheckShaderErrors.
GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = gGL.CreateShader(type);
    gGL.ShaderSource(shader, 1, &source, nullptr);
    gGL.CompileShader(shader);
    return shader;
}

std::string ShaderInfoLog(GLuint shader)
{
    GLint length = 0;
    gGL.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the buffer non-empty even when GL reports length 0, so taking the
    // address of its first character and reading it as a C string both work.
    std::string log(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    gGL.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    // Cuts the string at the first terminator, dropping the padding zeros.
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string ProgramInfoLog(GLuint program)
{
    GLint length = 0;
    gGL.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    gGL.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns true on failure, not on success. On failure it logs the compiler output, deletes the
// shader and zeroes the caller's handle, so the destructor does not delete it a second time.
bool CheckShaderErrors(GLuint* shader, int stage)
{
    GLint status = 0;
    gGL.GetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return false;
    WarningString(
        Format("GLSL shader load error (stage %i shader %i):\n%s\n", stage, static_cast<int>(*shader), ShaderInfoLog(*shader).c_str()));
    // The log has to be read before this, since the shader name is no longer usable afterwards.
    gGL.DeleteShader(*shader);
    *shader = 0;
    return true;
}

// Link-stage counterpart of CheckShaderErrors, also returning true on failure and zeroing the
// handle.
bool CheckProgramErrors(GLuint* program)
{
    GLint status = 0;
    gGL.GetProgramiv(*program, GL_LINK_STATUS, &status);
    if (status == 1)
        return false;
    WarningString(Format("GLSL program load error (program %i):\n%s\n", static_cast<int>(*program), ProgramInfoLog(*program).c_str()));
    gGL.DeleteProgram(*program);
    *program = 0;
    return true;
}
} // namespace gl

// Null or empty source returns early without marking the program unsupported, and leaves output
// untouched. A compile or link failure marks it unsupported and likewise creates no parameters or
// channels.
GlslGpuProgram::GlslGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
    m_ImplType = 6;
    m_Kind = 2;
    if (source == nullptr || *source == '\0')
        return;
    if (!Create(source))
    {
        m_NotSupported = true;
        return;
    }
    GpuProgramParameters& params = output.CreateParams();
    PropertyNamesSet names;
    FillParams(params, &names);
    // Must follow FillParams, which supplies the locations. The two -1 arguments add no locations
    // beyond those in params.
    m_UniformCache.Resize(params, -1, -1);
    FillChannels(output.CreateChannelAssigns());
    // Reflection gives each sampler its own unit, so the texture count equals the units needed; 17
    // samplers on hardware with 16 units marks the program unsupported.
    if (static_cast<int>(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
        m_NotSupported = true;
}

GlslGpuProgram::~GlslGpuProgram()
{
    if (m_VertexShader != 0)
        gGL.DeleteShader(m_VertexShader);
    if (m_FragmentShader != 0)
        gGL.DeleteShader(m_FragmentShader);
    if (m_Program != 0)
    {
        // The device is told before the name is released, because GL may hand the same number to a
        // later program. The check skips this when there is no device or another renderer is
        // active.
        if (IsGfxDevice() && GetRealGfxDevice().GetRenderer() == kGfxRendererOpenGL)
            GetRealGfxDeviceGL().ForgetProgramGL(m_Program);
        gGL.DeleteProgram(m_Program);
    }
}

// Compiles the same source twice, with VERTEX or FRAGMENT defined in front so that the text can
// select its stage.
bool GlslGpuProgram::Create(const char* source)
{
    const std::string vertex = std::string("#define VERTEX\n") + source;
    const std::string fragment = std::string("#define FRAGMENT\n") + source;
    m_VertexShader = gl::CompileShader(GL_VERTEX_SHADER, vertex.c_str());
    m_FragmentShader = gl::CompileShader(GL_FRAGMENT_SHADER, fragment.c_str());
    m_Program = gGL.CreateProgram();
    gGL.AttachShader(m_Program, m_VertexShader);
    gGL.AttachShader(m_Program, m_FragmentShader);
    gGL.LinkProgram(m_Program);
    // The checks run after linking and stop at the first failure. Handles not reached by then stay
    // non-zero and are left to the destructor.
    return !gl::CheckShaderErrors(&m_VertexShader, 1) && !gl::CheckShaderErrors(&m_FragmentShader, 2) &&
           !gl::CheckProgramErrors(&m_Program);
}

// Turns the linked program's active uniforms into parameters. Arrays are split into one parameter
// per element, and uniform types not listed in the switch are ignored.
void GlslGpuProgram::FillParams(GpuProgramParameters& params, PropertyNamesSet* names)
{
    GLint count = 0;
    gGL.GetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
    int textureUnit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        char name[1024];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gGL.GetActiveUniform(m_Program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        // Clamps the reported length to 0..1023, so the terminator always lands inside the buffer.
        name[std::min<GLsizei>(std::max<GLsizei>(length, 0), sizeof(name) - 1)] = '\0';
        // Built-in uniforms are supplied by GL itself and cannot be set through a location.
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;

        bool isArrayName = false;
        const bool isArray = IsShaderParameterArray(name, std::strlen(name), size, &isArrayName);
        std::string baseName = name;
        // Drops the three characters of a trailing "[0]", so "weights[0]" becomes "weights".
        if (isArrayName)
            baseName.resize(baseName.size() - 3);
        if (size > kMaxUniformArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxUniformArraySize;
        }
        const int elements = isArray ? std::max(size, 1) : 1;
        for (int element = 0; element < elements; ++element)
        {
            std::string paramName = baseName;
            GLint location;
            if (isArray)
            {
                // The engine name has no brackets while GL is queried with them: element 2 of
                // "weights" is registered as "weights2" but located through "weights[2]".
                paramName += std::to_string(element);
                location = gGL.GetUniformLocation(m_Program, (baseName + "[" + std::to_string(element) + "]").c_str());
            }
            else
                location = gGL.GetUniformLocation(m_Program, name);
            // GL gives no location for elements it does not expose; skipping them also means they
            // use up no texture unit.
            if (location == -1)
                continue;
            switch (type)
            {
            case GL_FLOAT:
                params.AddVectorParam(location, kShaderParamFloat, 1, paramName.c_str(), -1, names);
                break;
            case GL_FLOAT_VEC2:
                params.AddVectorParam(location, kShaderParamFloat, 2, paramName.c_str(), -1, names);
                break;
            case GL_FLOAT_VEC3:
                params.AddVectorParam(location, kShaderParamFloat, 3, paramName.c_str(), -1, names);
                break;
            case GL_FLOAT_VEC4:
                params.AddVectorParam(location, kShaderParamFloat, 4, paramName.c_str(), -1, names);
                break;
            case GL_INT:
                params.AddVectorParam(location, kShaderParamInt, 1, paramName.c_str(), -1, names);
                break;
            case GL_INT_VEC2:
                params.AddVectorParam(location, kShaderParamInt, 2, paramName.c_str(), -1, names);
                break;
            case GL_INT_VEC3:
                params.AddVectorParam(location, kShaderParamInt, 3, paramName.c_str(), -1, names);
                break;
            case GL_INT_VEC4:
                params.AddVectorParam(location, kShaderParamInt, 4, paramName.c_str(), -1, names);
                break;
            case GL_BOOL:
                params.AddVectorParam(location, kShaderParamBool, 1, paramName.c_str(), -1, names);
                break;
            case GL_BOOL_VEC2:
                params.AddVectorParam(location, kShaderParamBool, 2, paramName.c_str(), -1, names);
                break;
            case GL_BOOL_VEC3:
                params.AddVectorParam(location, kShaderParamBool, 3, paramName.c_str(), -1, names);
                break;
            case GL_BOOL_VEC4:
                params.AddVectorParam(location, kShaderParamBool, 4, paramName.c_str(), -1, names);
                break;
            case GL_FLOAT_MAT4:
                params.AddMatrixParam(location, kShaderParamFloat, paramName.c_str(), 4, 4, -1, names);
                break;
            case GL_SAMPLER_2D:
            case GL_SAMPLER_2D_SHADOW:
            case GL_SAMPLER_2D_RECT_ARB:
            case GL_SAMPLER_3D:
            case GL_SAMPLER_CUBE:
            {
                const TextureDimension dim = type == GL_SAMPLER_3D ? kTexDim3D : type == GL_SAMPLER_CUBE ? kTexDimCUBE : kTexDim2D;
                // Packs unit and location into one int: unit 2 at location 5 becomes 0x02000005.
                // ApplyGpuProgram and UniformCache::Resize unpack the same layout, so the three
                // must change together.
                params.AddTextureParam((textureUnit << 24) | (location & 0xFFFFFF), -1, paramName.c_str(), dim, names);
                ++textureUnit;
                break;
            }
            default:
                break;
            }
        }
    }
    params.MakeReady();
}

// Maps active vertex attributes to engine channels. Built-ins take their slot from the table;
// custom attributes take it from their GL location, and their own name must be a known channel
// name.
void GlslGpuProgram::FillChannels(ChannelAssigns& channels)
{
    GLint count = 0;
    gGL.GetProgramiv(m_Program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[1024];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gGL.GetActiveAttrib(m_Program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        name[std::min<GLsizei>(std::max<GLsizei>(length, 0), sizeof(name) - 1)] = '\0';
        int slot = -1;
        const char* channelName = name;
        if (std::strncmp(name, "gl_", 3) != 0)
        {
            const GLint location = gGL.GetAttribLocation(m_Program, name);
            // Locations outside 0 to 15 leave the slot at -1, and the attribute is then not bound.
            if (location >= 0 && location < 16)
                slot = kVertexCompAttrib0 + location;
        }
        else
        {
            for (int s = 0; s < static_cast<int>(sizeof(s_GLSLAttributes) / sizeof(s_GLSLAttributes[0])); ++s)
            {
                if (std::strncmp(name, s_GLSLAttributes[s].glName, std::strlen(s_GLSLAttributes[s].glName)) == 0)
                {
                    slot = s;
                    channelName = s_GLSLAttributes[s].channelName;
                    break;
                }
            }
            if (slot == -1)
            {
                ErrorString(std::string("Unrecognized vertex attribute: ") + name);
                continue;
            }
        }
        const ShaderChannel channel = GetShaderChannelFromName(channelName);
        if (channel != kShaderChannelNone && slot >= 0)
            channels.Bind(channel, static_cast<VertexComponent>(slot));
    }
}

// Reads buffer as one entry per value parameter followed by one entry per texture, in list order.
// Entries carry no tag, so each branch must advance by exactly its own entry size or later reads
// land on the wrong data.
void GlslGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    if (m_Program == 0)
        return;
    // Has to come first: the glUniform calls below act on whichever program is current.
    GetRealGfxDeviceGL().UseProgramGL(m_Program);
    const bool cached = !gGraphicsCaps.disableUniformCache && !s_UniformCacheDisabled;
    const uint8_t* p = buffer;
    const dynamic_array<GpuProgramParameters::ValueParameter>& values = const_cast<GpuProgramParameters&>(params).GetValueParams();
    for (const GpuProgramParameters::ValueParameter& value : values)
    {
        if (value.m_RowCount > 1 || value.m_ArraySize > 1 || value.m_IsMatrix)
        {
            int floatCount = 0;
            std::memcpy(&floatCount, p, sizeof(int));
            float matrix[16];
            // The 16 floats sit behind a leading int. Copying them out avoids relying on the
            // alignment of the byte buffer.
            std::memcpy(matrix, p + sizeof(int), sizeof(matrix));
            if (!cached || m_UniformCache.UpdateMatrix(value.m_Index, matrix))
                gGL.UniformMatrix4fv(value.m_Index, 1, GL_FALSE, matrix);
            p += GpuProgramParameters::kMatrixEntrySize;
            continue;
        }
        float vector[4];
        std::memcpy(vector, p, sizeof(vector));
        // Int and bool parameters both go through the integer upload.
        if (!cached || m_UniformCache.UpdateVector(value.m_Index, vector, value.m_ColCount))
            SendVector(value.m_Index, vector, value.m_ColCount, value.m_Type != kShaderParamFloat);
        p += GpuProgramParameters::kValueEntrySize;
    }
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TexEnvData data;
        std::memcpy(&data, p, sizeof(data));
        const int unit = texture.m_Index >> 24;
        const int location = texture.m_Index & 0xFFFFFF;
        // Stored as a float only so the vector cache can compare it; the upload stays integer, as
        // GL requires for samplers.
        const float unitValue = static_cast<float>(unit);
        if (!cached || m_UniformCache.UpdateVector(location, &unitValue, 1))
            gGL.Uniform1i(location, unit);
        // Runs even when the unit number was cached, because texture bindings belong to the
        // context and not to the program.
        GetRealGfxDevice().SetTexture(kShaderFragment, unit, -1, data.textureID, static_cast<TextureDimension>(data.texDim & 0xF),
                                      data.mipBias);
        p += GpuProgramParameters::kTextureEntrySize;
    }
}

// Sends a single vector outside the buffer path. It does not select the program, so this one must
// already be current, or the cache would record a value that GL stored elsewhere.
void GlslGpuProgram::SetVectorVal(int location, const float* values, int count, bool isInt)
{
    const bool cached = !gGraphicsCaps.disableUniformCache && !s_UniformCacheDisabled;
    if (!cached || m_UniformCache.UpdateVector(location, values, count))
        SendVector(location, values, count, isInt);
}

// Takes 16 floats in the order GL expects, since no transpose is requested; this program must
// already be current here too.
void GlslGpuProgram::SetMatrixVal(int location, const float* values)
{
    const bool cached = !gGraphicsCaps.disableUniformCache && !s_UniformCacheDisabled;
    if (!cached || m_UniformCache.UpdateMatrix(location, values))
        gGL.UniformMatrix4fv(location, 1, GL_FALSE, values);
}

void GlslGpuProgram::SetUniformCacheDisabledForTesting(bool disabled)
{
    s_UniformCacheDisabled = disabled;
}

// Registers the file-local creation function, which lets other code build these programs without
// naming the class.
void InstallGlslGpuProgramFactory()
{
    SetGlslGpuProgramFactory(MakeGlslProgram);
}
