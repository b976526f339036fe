// Texture units, sampling parameters, program binding and the per-draw
// values of the OpenGL device.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/SparseTexturesGL.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Texture dimension → GL target; none and unknown have no target.
const GLenum kTexDimTableGL[] = {0, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
// Indexed by the wrap mode, and kMinFilterGL by the filter mode. SetTextureParams checks both
// ranges before it reads the tables.
const GLenum kWrapModeGL[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
const GLenum kMinFilterGL[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

// Bias values that request depth comparison instead of a mip bias.
const float kCompareOffBias = -1337.0f;
// Both values are compared exactly in SetTexture, so callers have to pass these very numbers. They
// are never sent to GL as a mip bias.
const float kCompareOnBias = 1337.0f;

// Returns 0 for every dimension without a target, including the -1 that marks a unit as unknown,
// so callers can test the result before they use it.
GLenum TargetOfDimension(int dim)
{
    return dim >= kTexDim1D && dim <= kTexDimCUBE ? kTexDimTableGL[dim] : 0;
}

// Disables every target except the one of keepDim.
void DisableOtherTargets(int keepDim)
{
    if (keepDim != kTexDim1D)
        gGL.Disable(GL_TEXTURE_1D);
    if (keepDim != kTexDim2D)
        gGL.Disable(GL_TEXTURE_2D);
    if (keepDim != kTexDimCUBE)
        gGL.Disable(GL_TEXTURE_CUBE_MAP);
    if (gGraphicsCaps.has3DTextures && keepDim != kTexDim3D)
        gGL.Disable(GL_TEXTURE_3D);
}
} // namespace

// Fills the record with values that no real setting is expected to match, so the next request goes
// to GL instead of being skipped as already set. A texDim of -1 means that the enabled target is
// unknown, which differs from kTexDimNone, where all targets are known to be off.
void TextureUnitStateGL::Invalidate()
{
    texID = -1;
    texDim = -1;
    combColor = combAlpha = -1;
    color[0] = color[1] = color[2] = color[3] = -1.0f;
    bias = 1000000.0f;
}

void ClearTextureUnitGL(DeviceStateGL& state, int unit)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGL)
        return;
    TextureUnitStateGL& tex = state.textures[unit];
    if (tex.texDim == kTexDimNone)
        return;
    // The fixed-function enables have no effect on a program's sampling, so no GL call is made.
    // Marking the unit unknown makes the next fixed-function use disable whatever was left
    // enabled.
    if (state.shaderEnabled == 1)
    {
        tex.texDim = -1;
        return;
    }
    if (state.activeTextureUnit != unit)
    {
        gGL.ActiveTexture(GL_TEXTURE0 + unit);
        state.activeTextureUnit = unit;
    }
    // With the enabled target unknown, every target is switched off. Otherwise a single Disable is
    // enough, because at most one target is enabled on a unit whose state is known.
    if (tex.texDim == -1)
        DisableOtherTargets(kTexDimNone);
    else if (GLenum target = TargetOfDimension(tex.texDim))
        gGL.Disable(target);
    tex.texDim = kTexDimNone;
}

// Every change of the active unit has to be mirrored in activeTextureUnit. If it is not, a later
// call is skipped and its binding lands on the wrong unit.
void GfxDeviceGL::ActivateTextureUnitGL(int unit)
{
    if (m_State.activeTextureUnit != unit)
    {
        gGL.ActiveTexture(GL_TEXTURE0 + unit);
        m_State.activeTextureUnit = unit;
    }
}

GLuint GfxDeviceGL::QueryOrCreateTextureNameGL(TextureID texture)
{
    GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
    {
        // The new name goes into the map at once, so the next query for this texture returns it
        // instead of generating a second one.
        gGL.GenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, static_cast<intptr_t>(name));
    }
    return name;
}

void GfxDeviceGL::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    const GLenum target = TargetOfDimension(dim);
    // A texture with no GL texture (the null record, one not uploaded) reads
    // GL's default texture: the unit must not keep showing whatever was
    // bound to it before.
    if (name == 0)
    {
        if (unit >= 0 && unit < kMaxTextureUnitsGL && target != 0 && m_State.textures[unit].texID != 0)
        {
            ActivateTextureUnitGL(unit);
            gGL.BindTexture(target, 0);
            m_State.textures[unit].texID = 0;
        }
        return;
    }
    if (unit < 0 || unit >= kMaxTextureUnitsGL || target == 0)
    {
        ErrorStringMsg("GL: texture unit %d or dimension %d is out of range", unit, static_cast<int>(dim));
        return;
    }
    TextureUnitStateGL& tex = m_State.textures[unit];
    // Enable, BindTexture and TexEnv all act on the active unit, so it is selected even when the
    // texture turns out to be bound already. SetTextureParams relies on this for its own calls.
    ActivateTextureUnitGL(unit);
    // Units past the fixed-function ones serve programs only.
    if (m_State.shaderEnabled == 1 || unit >= gGraphicsCaps.maxTexUnits)
        tex.texDim = -1;
    else if (tex.texDim != dim)
    {
        // Fixed function samples by target priority, not by the last bind, so a target left
        // enabled could win over the new one. An unknown unit has all others disabled, while a
        // known one only drops its previous target.
        if (tex.texDim == -1)
            DisableOtherTargets(dim);
        else if (tex.texDim != kTexDimNone)
            gGL.Disable(TargetOfDimension(tex.texDim));
        gGL.Enable(target);
        tex.texDim = dim;
    }
    if (tex.texID != static_cast<int>(name))
    {
        gGL.BindTexture(target, name);
        tex.texID = static_cast<int>(name);
    }
    // The compare mode belongs to the texture object and is sent each time. The mip bias belongs
    // to the unit, so it can be cached in the unit's record. An infinite bias matches none of the
    // branches and leaves both settings alone.
    if (bias == kCompareOffBias)
        gGL.TexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
    else if (bias == kCompareOnBias)
        gGL.TexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    else if (std::isfinite(bias) && bias != tex.bias && gGraphicsCaps.hasMipLevelBias)
    {
        gGL.TexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
        tex.bias = bias;
    }
}

void GfxDeviceGL::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                   int anisoLevel, bool hasMipMap, TextureColorSpace)
{
    const GLenum target = TargetOfDimension(texDim);
    if (target == 0 || filter < kTexFilterNearest || filter > kTexFilterTrilinear || wrap < kTexWrapRepeat || wrap > kTexWrapClamp)
    {
        ErrorStringMsg("GL: texture parameters out of range (dimension %d, filter %d, wrap %d)", static_cast<int>(texDim),
                       static_cast<int>(filter), static_cast<int>(wrap));
        return;
    }
    // Makes sure that a GL name exists before SetTexture runs. With a name of 0 that call would
    // bind the default texture, and the parameters below would go to it.
    QueryOrCreateTextureNameGL(texture);
    // Binds to unit 0 and leaves it active, because TexParameter changes whichever texture is
    // bound to the target there. INFINITY keeps the compare mode and mip bias as they are.
    SetTexture(kShaderFragment, 0, 0, texture, texDim, INFINITY);
    if (gGraphicsCaps.hasAnisoFilter && target != GL_TEXTURE_3D)
    {
        // The requested level is capped at what the driver supports: 16 with a maximum of 8 gives
        // 8.
        const int level = anisoLevel < gGraphicsCaps.maxAnisoLevel ? anisoLevel : gGraphicsCaps.maxAnisoLevel;
        gGL.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(level));
    }
    const GLenum wrapGL = kWrapModeGL[wrap];
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapGL);
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapGL);
    // Only volume and cube textures are addressed with a third coordinate.
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_R, wrapGL);
    if (!hasMipMap && filter == kTexFilterTrilinear)
        filter = kTexFilterBilinear;
    const GLenum mag = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    // A texture without mips must not get a mipmapping filter, since GL would treat it as
    // incomplete. Its minifying filter is therefore the magnifying one. With mips, bilinear gives
    // GL_LINEAR_MIPMAP_NEAREST.
    gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? kMinFilterGL[filter] : mag);
}

void GfxDeviceGL::DeleteTexture(TextureID texture)
{
    // The sparse data is released first, while the texture still has its entry in the id map.
    DeleteSparseTextureGL(texture);
    const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
        return;
    gGL.DeleteTextures(1, &name);
    // GL may hand the deleted name out again. A unit that still recorded it would take the new
    // texture for one already bound and skip the bind.
    for (TextureUnitStateGL& unit : m_State.textures)
        if (unit.texID == static_cast<int>(name))
            unit.Invalidate();
    TextureIdMap::RemoveTexture(texture);
}

void GfxDeviceGL::SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                                       uint8_t const* const paramsBuffer[kShaderTypeCount])
{
    // A program that failed to compile binds nothing.
    GlslGpuProgram* program = dynamic_cast<GlslGpuProgram*>(programs[kShaderVertex]);
    if (program != nullptr && program->GetProgramName() != 0)
    {
        // The program is looked up in the vertex slot only and is made current before the
        // ApplyGpuProgram calls below. Its parameters are kept as a plain pointer, so they have to
        // outlive their use here or be dropped through DestroySubProgram.
        UseProgramGL(program->GetProgramName());
        m_State.shaderEnabled = 1;
        m_CurrentProgram = program;
        m_CurrentProgramParams = params[kShaderVertex];
        DisableFFFog();
    }
    else
    {
        // Program 0 is bound only when one may be in use, which saves a GL call when
        // fixed-function passes follow one another.
        if (m_State.shaderEnabled == 1 || m_State.program != 0)
            UseProgramGL(0);
        m_State.shaderEnabled = -1;
        m_CurrentProgram = nullptr;
        m_CurrentProgramParams = nullptr;
    }
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] != nullptr && params[stage] != nullptr)
        {
            programs[stage]->ApplyGpuProgram(*params[stage], paramsBuffer[stage]);
            // Each stage ends up with a valid pointer, either to its own indices or to the shared
            // null set. BeforeDrawCall dereferences them without a check.
            m_BuiltinParamIndices[stage] = &params[stage]->GetBuiltinParams();
        }
        else
            m_BuiltinParamIndices[stage] = &m_NullBuiltinParamIndices;
    }
}

bool GfxDeviceGL::IsShaderActive(ShaderType) const
{
    // One program serves all stages, so the answer does not depend on the shader type.
    return m_State.shaderEnabled == 1;
}

void GfxDeviceGL::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // The values are written to the program currently bound, so this has to follow
    // SetShadersThreadable. Under fixed function the block is ignored.
    if (m_State.shaderEnabled != 1 || m_CurrentProgram == nullptr || m_CurrentProgramParams == nullptr)
        return;
    const GpuProgramParameters& params = *m_CurrentProgramParams;
    const float* values = block.GetValuesBegin();
    const size_t valueCount = block.GetValueCount();
    for (const MaterialPropertyBlock::Property* p = block.GetPropertiesBegin(); p != block.GetPropertiesEnd(); ++p)
    {
        // A record whose floats lie outside the values is skipped.
        const int64_t floats = int64_t(p->rows) * p->cols * p->arraySize;
        // The size is computed in 64 bits so that large counts do not wrap before the check. A 4x4
        // matrix at offset 8 needs 8 + 16 = 24 values in the block.
        if (p->offset < 0 || p->arraySize < 0 || floats <= 0 || p->offset + floats > int64_t(valueCount))
            continue;
        const float* data = values + p->offset;
        if (p->texDim != 0)
        {
            if (floats < 2)
                continue;
            for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
            {
                if (texture.m_Name != p->name)
                    continue;
                // The texture unit sits in the top byte of m_Index: 0x03000000 selects unit 3. The
                // infinite bias leaves the unit's mip bias and the compare mode unchanged.
                SetTexture(kShaderFragment, texture.m_Index >> 24, texture.m_SamplerIndex, MaterialPropertyBlock::GetTexture(data),
                           static_cast<TextureDimension>(texture.m_Dim), std::numeric_limits<float>::infinity());
                break;
            }
            continue;
        }
        const GpuProgramParameters::ValueParameter* value = params.FindParam(p->name);
        if (value == nullptr)
            continue;
        // Arrays count as matrix parameters here, so a single-row property never overwrites one,
        // and a 4x4 property is never written to a plain vector.
        const bool matrixParam = value->m_IsMatrix || value->m_RowCount > 1 || value->m_ArraySize > 1;
        if (p->rows == 4 && p->cols == 4)
        {
            if (matrixParam)
                m_CurrentProgram->SetMatrixVal(value->m_Index, data);
        }
        else if (p->rows == 1 && !matrixParam)
        {
            // Missing components are zero and those past the fourth are dropped: a property with
            // two columns arrives as (x, y, 0, 0).
            float vector[4] = {};
            std::memcpy(vector, data, sizeof(float) * std::min<int64_t>(p->cols, 4));
            m_CurrentProgram->SetVectorVal(value->m_Index, vector, value->m_ColCount, value->m_Type != kShaderParamFloat);
        }
    }
}

void GfxDeviceGL::DestroySubProgram(Kromel::SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    // The cached pointers are cleared before the delete, so that later property updates and draws
    // do not reach into a destroyed program.
    const GlslGpuProgram* program = dynamic_cast<const GlslGpuProgram*>(subprogram->GetGpuProgram());
    if (program != nullptr && program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentProgramParams = nullptr;
    }
    // No stage keeps pointing into the parameters about to go.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (m_BuiltinParamIndices[stage] == &subprogram->GetParams().GetBuiltinParams())
            m_BuiltinParamIndices[stage] = &m_NullBuiltinParamIndices;
    }
    ORVIK_DELETE(subprogram, kMemShader);
}

void GfxDeviceGL::BeforeDrawCall()
{
    if (m_State.shaderEnabled == 1 && m_CurrentProgram != nullptr)
    {
        UniformCache& cache = m_CurrentProgram->GetUniformCache();
        const bool cached = !gGraphicsCaps.disableUniformCache;
        // The object matrices are sent per draw because the world matrix can change between draws
        // with the same program. A negative index means that the stage does not use the matrix.
        // With the cache on, a matrix is uploaded only when UpdateMatrix returns true.
        for (int stage : {kShaderVertex, kShaderFragment})
        {
            const BuiltinShaderParamIndices& indices = *m_BuiltinParamIndices[stage];
            const int world = indices.mat[kShaderInstanceMatM].gpuIndex;
            if (world >= 0 && (!cached || cache.UpdateMatrix(world, m_WorldMatrix.GetPtr())))
                gGL.UniformMatrix4fv(world, 1, GL_FALSE, m_WorldMatrix.GetPtr());
            const int inverse = indices.mat[kShaderInstanceMatInvM].gpuIndex;
            if (inverse >= 0)
            {
                // The inverse is computed only for programs that ask for it, then goes through the
                // same cache test.
                Matrix4x4f inv;
                InvertMatrix4x4_General3D(m_WorldMatrix.GetPtr(), inv.GetPtr());
                if (!cached || cache.UpdateMatrix(inverse, inv.GetPtr()))
                    gGL.UniformMatrix4fv(inverse, 1, GL_FALSE, inv.GetPtr());
            }
        }
        return;
    }
    // Units showing a lightmap take its scale and offset as texture matrix.
    if (m_State.lightmapUnitMask != 0)
    {
        const Vector4f& st = m_BuiltinParamValues.GetVectorParam(kShaderVecLightmapST);
        // Column-major, so the offset sits in the last four values and u becomes u * st.x + st.z.
        // With a scale of 0.5 and an offset of 0.25, u = 1 maps to 0.75.
        const float matrix[16] = {st.x, 0, 0, 0, 0, st.y, 0, 0, 0, 0, 1, 0, st.z, st.w, 0, 1};
        gGL.MatrixMode(GL_TEXTURE);
        for (int unit = 0; unit < 4; ++unit)
        {
            if ((m_State.lightmapUnitMask & (1u << unit)) == 0)
                continue;
            ActivateTextureUnitGL(unit);
            gGL.LoadMatrixf(matrix);
        }
        // Leaves unit 0 and the modelview matrix selected, so that matrix calls that follow do not
        // change a texture matrix.
        ActivateTextureUnitGL(0);
        gGL.MatrixMode(GL_MODELVIEW);
    }
    // Fixed-function lighting takes half of each vertex light's colour.
    const int lights = gGraphicsCaps.maxLights < 8 ? gGraphicsCaps.maxLights : 8;
    // The light colours are read from consecutive parameters starting at kShaderVecLight0Diffuse.
    // A white light is sent as 0.5 in each channel, and the halved colour is what lightColors
    // stores, so an unchanged light costs no GL call.
    for (int i = 0; i < lights; ++i)
    {
        const Vector4f& c = m_BuiltinParamValues.GetVectorParam(kShaderVecLight0Diffuse + i);
        const float half[4] = {c.x * 0.5f, c.y * 0.5f, c.z * 0.5f, c.w * 0.5f};
        float(&last)[4] = m_State.lightColors[i];
        if (std::memcmp(last, half, sizeof(half)) == 0)
            continue;
        std::memcpy(last, half, sizeof(half));
        gGL.Lightfv(GL_LIGHT0 + i, GL_DIFFUSE, half);
        gGL.Lightfv(GL_LIGHT0 + i, GL_SPECULAR, half);
    }
}

void GfxDeviceGL::OnDeviceCreated(bool)
{
    // The main context is activated whatever the flag says, since the argument is ignored.
    ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
}
