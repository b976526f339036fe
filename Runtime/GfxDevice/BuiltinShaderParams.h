// The built-in shader parameters: the values the device and the camera code
// set (light, fog, shadow, time and camera vectors, matrices, textures) and
// the per-draw instance matrices the device computes for every draw. A
// built-in name's interned property index carries its kind in the top two
// bits (see FastPropertyName).
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"

enum ShaderInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV,
    kShaderInstanceMatM,
    kShaderInstanceMatInvM,
    kShaderInstanceMatTransMV,
    kShaderInstanceMatInvTransMV,
    kShaderInstanceMatCount
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj,
    kShaderMatViewProj,
    kShaderMatWorldToCamera,
    kShaderMatCameraToWorld,
    kShaderMatWorldToShadow,
    kShaderMatWorldToShadow1,
    kShaderMatWorldToShadow2,
    kShaderMatWorldToShadow3,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLightMatrix,
    kShaderMatCameraProjection,
    kShaderMatCameraInvProjection,
    kShaderMatCount
};

enum BuiltinShaderVectorParam
{
    kShaderVecLight0Diffuse = 0,
    kShaderVecLight0Position = 8,
    kShaderVecLight0SpotDirection = 16,
    kShaderVecLight0Atten = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0 = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecOrthoParams = 39,
    kShaderVecLightShadowBias = 48,
    kShaderVecLODFade = 58,
    kShaderVecLightmapST = 59,
    kShaderVecLightmapHDR = 137,
    kShaderVecDynamicLightmapHDR = 139,
    kShaderVecCount = 155
};

enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvLightmap = 10,
    kShaderTexEnvLightmapInd = 11,
    kShaderTexEnvDynamicLightmap = 12,
    kShaderTexEnvDynamicDirectionality = 13,
    kShaderTexEnvDynamicNormal = 14,
    kShaderTexEnvCount = 24
};

// Kind bits of a built-in property index.
enum
{
    kBuiltinPropertyVector = 0x40000000,
    kBuiltinPropertyMatrix = 0x80000000u,
    kBuiltinPropertyTexEnv = 0xC0000000u,
    kBuiltinPropertyKindMask = 0xC0000000u,
    kBuiltinPropertyIndexMask = 0x3FFFFFFF
};

// The lookups are built once (later calls do nothing) and must exist for the
// Is*Param queries.
void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True (and the index, when asked) when the name or one of its synonyms is
// in that table; byte-wise, case-sensitive.
bool IsShaderInstanceMatrixParam(const char* name, int* outIndex = nullptr);
bool IsVectorBuiltinParam(const char* name, int* outIndex = nullptr);
bool IsMatrixBuiltinParam(const char* name, int* outIndex = nullptr);
bool IsTexEnvBuiltinParam(const char* name, int* outIndex = nullptr);

// The table name at a valid index.
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// Base names of the built-in arrays a shader may declare.
bool IsBuiltinArrayName(const char* name);

// The current values of the built-in vectors, matrices and textures.
class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_Vectors[index]; }
    void SetVectorParam(int index, const Vector4f& value) { m_Vectors[index] = value; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_Matrices[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& value) { m_Matrices[index] = value; }
    const Kromel::TexEnv& GetTexEnvParam(int index) const { return m_TexEnvs[index]; }
    Kromel::TexEnv& GetWritableTexEnvParam(int index) { return m_TexEnvs[index]; }

private:
    Vector4f m_Vectors[kShaderVecCount];
    Matrix4x4f m_Matrices[kShaderMatCount];
    Kromel::TexEnv m_TexEnvs[kShaderTexEnvCount];
};

// Where one program stage wants each per-draw instance matrix.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int gpuIndex = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
    };

    // Records an instance matrix's place and returns true; false for any
    // other name. The constant-buffer ID is not kept.
    bool CheckMatrixParam(const char* name, int gpuIndex, int rows, int cols, int cbID);

    MatrixParamData mat[kShaderInstanceMatCount];
};
