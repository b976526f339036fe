// Built-in shader parameter names, their synonyms and the vertex-light vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
::testing::AssertionResult NearlyEqual(const Vector4f& expected, const Vector4f& actual)
{
    // The tolerance is absolute, 1e-5 for each component, and the first component that differs is
    // the one reported.
    for (int i = 0; i < 4; ++i)
    {
        if (std::fabs(expected[i] - actual[i]) > 1e-5f)
            return ::testing::AssertionFailure() << "component " << i << ": expected " << expected[i] << ", got " << actual[i];
    }
    return ::testing::AssertionSuccess();
}

TEST(BuiltinShaderParams, NamesAndSynonymsResolveToTheirTableIndex)
{
    InitializeBuiltinShaderParamNames();
    const struct
    {
        // The four lookup functions share this signature, so one loop can run the vector, matrix,
        // texture and instance-matrix tables.
        bool (*lookup)(const char*, int*);
        const char* name;
        int index;
    } cases[] = {
        {IsVectorBuiltinParam, "orvik_LightColor0", 0},
        {IsVectorBuiltinParam, "glstate_light2_position", 10},
        {IsVectorBuiltinParam, "glstate_light3_spotDirection", 19},
        {IsVectorBuiltinParam, "glstate_light1_attenuation", 25},
        {IsVectorBuiltinParam, "orvik_LODFade", 58},
        {IsVectorBuiltinParam, "orvik_SpecCube1_ProbePosition", 154},
        {IsMatrixBuiltinParam, "_World2Shadow", 5},
        {IsMatrixBuiltinParam, "orvik_World2Shadow0", 5},
        {IsMatrixBuiltinParam, "orvik_World2Shadow3", 8},
        {IsMatrixBuiltinParam, "orvik_CameraInvProjection", 15},
        {IsTexEnvBuiltinParam, "white", 0},
        {IsTexEnvBuiltinParam, "_PlanarReflectionTex2", 23},
        {IsShaderInstanceMatrixParam, "glstate_matrix_mvp", 0},
        {IsShaderInstanceMatrixParam, "glstate_matrix_invtrans_modelview0", 5},
    };
    for (const auto& c : cases)
    {
        // No table index is -1, so a lookup that returns true without writing the index still
        // fails the second check.
        int index = -1;
        EXPECT_TRUE(c.lookup(c.name, &index)) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }
    // Case matters; synonyms live only in their own table; no out pointer is fine.
    EXPECT_FALSE(IsVectorBuiltinParam("Orvik_LightColor0"));
    EXPECT_FALSE(IsVectorBuiltinParam("orvik_World2Shadow0"));
    // Instance matrices have their own table: this name resolves to 0 there and must stay unknown
    // here.
    EXPECT_FALSE(IsMatrixBuiltinParam("glstate_matrix_mvp"));
    EXPECT_TRUE(IsVectorBuiltinParam("_Time", nullptr));
    EXPECT_STREQ("orvik_LightAtten7", GetBuiltinVectorParamName(31));
    EXPECT_STREQ("_WorldToCamera", GetBuiltinMatrixParamName(3));
    EXPECT_STREQ("grey", GetBuiltinTexEnvParamName(4));
    EXPECT_STREQ("_World2Object", GetShaderInstanceMatrixParamName(3));
    EXPECT_TRUE(IsBuiltinArrayName("_ShadowOffsets"));
    // The array is known by its bare name; the name of a single element is not an array name.
    EXPECT_FALSE(IsBuiltinArrayName("_ShadowOffsets0"));
}

TEST(BuiltinShaderParams, InternedBuiltinNamesCarryTheirKind)
{
    // The top two bits of the index carry the kind and the rest the table index: orvik_LODFade is
    // vector 58, so it becomes 0x4000003A.
    EXPECT_EQ(0x40000000 + 58, Kromel::FastPropertyName("orvik_LODFade").index);
    // The sum does not fit a positive int, so it is formed unsigned and then cast to the type of
    // index.
    EXPECT_EQ(static_cast<int>(0x80000000u + 5), Kromel::FastPropertyName("orvik_World2Shadow").index);
    EXPECT_EQ(static_cast<int>(0xC0000000u + 7), Kromel::FastPropertyName("bump").index);
    const Kromel::FastPropertyName own("_MyColor");
    EXPECT_FALSE(own.IsBuiltin());
    EXPECT_EQ(own.index, Kromel::FastPropertyName("_MyColor").index);
    // A name outside the tables has to stay below 0x40000000, or its index would read as one of
    // the built-in kinds.
    EXPECT_LE(own.index, 0x3FFFFFFF);
}

TEST(BuiltinShaderParams, ValuesStartZeroWithLightPositionsAtXOne)
{
    BuiltinShaderParamValues values;
    // Light 7 is read rather than light 0, so the start value must have reached the positions
    // after the first one too.
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecLight0Position + 7).x);
    EXPECT_EQ(0.0f, values.GetVectorParam(kShaderVecLight0Position + 7).w);
    EXPECT_EQ(0.0f, values.GetVectorParam(kShaderVecLight0Diffuse).x);
    // Element (0, 0) tells a zero matrix from an identity one.
    EXPECT_EQ(0.0f, values.GetMatrixParam(kShaderMatView).Get(0, 0));
    EXPECT_EQ(0, values.GetTexEnvParam(3).GetTextureID().m_ID);
    EXPECT_EQ(kTexDimAny, values.GetTexEnvParam(3).GetTexDim());
}

TEST(BuiltinShaderParams, InstanceMatricesAreRecordedWithoutTheirBuffer)
{
    BuiltinShaderParamIndices indices;
    // The numbers 7, 4, 3 and 2 all differ, so a mix-up of GPU index, rows and columns would show
    // in the checks below.
    EXPECT_TRUE(indices.CheckMatrixParam("_Object2World", 7, 4, 3, 2));
    EXPECT_FALSE(indices.CheckMatrixParam("_MyMatrix", 8, 4, 4, 0));
    EXPECT_EQ(7, indices.mat[kShaderInstanceMatM].gpuIndex);
    EXPECT_EQ(4, indices.mat[kShaderInstanceMatM].rows);
    EXPECT_EQ(3, indices.mat[kShaderInstanceMatM].cols);
    // An entry that no CheckMatrixParam call has filled keeps the GPU index -1.
    EXPECT_EQ(-1, indices.mat[kShaderInstanceMatMVP].gpuIndex);
}

TEST(BuiltinShaderParams, VertexLightsInViewSpace)
{
    RecordingGfxDevice device;
    Matrix4x4f view;
    // The view shifts z by -10, which reaches positions (w = 1) but not directions (w = 0): the
    // spot's z of 3 becomes -7 while its direction is not shifted.
    view.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    device.SetViewMatrix(view);
    // Held by reference, so the checks after each SetLight see the new values without fetching
    // them again.
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    // A spot of 90 degrees at (1, 2, 3) looking down -Y.
    GfxVertexLight spot = {};
    spot.position = Vector4f(1.0f, 2.0f, 3.0f, 1.0f);
    spot.spotDirection = Vector4f(0.0f, -1.0f, 0.0f, 0.0f);
    spot.color = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
    spot.range = 3.0f;
    spot.quadAtten = 0.7f;
    spot.spotAngle = 90.0f;
    spot.type = kLightSpot;
    device.SetLight(2, spot);
    // Half of the 90 degrees gives c = cos 45, about 0.7071, and d = cos 22.5 - cos 45, about
    // 0.9239 - 0.7071 = 0.2168. The attenuation vector then holds c, 1 / d (about 4.61), the
    // quadratic factor and the squared range, 3 * 3 = 9.
    const float c = std::cos(static_cast<float>(M_PI) / 4.0f);
    const float d = std::cos(static_cast<float>(M_PI) / 8.0f) - c;
    EXPECT_TRUE(NearlyEqual(Vector4f(c, 1.0f / d, 0.7f, 9.0f), values.GetVectorParam(kShaderVecLight0Atten + 2)));
    EXPECT_TRUE(NearlyEqual(Vector4f(1.0f, 2.0f, -7.0f, 1.0f), values.GetVectorParam(kShaderVecLight0Position + 2)));
    // The stored direction is the negated one, so a spot looking down -Y gives +Y.
    EXPECT_TRUE(NearlyEqual(Vector4f(0.0f, 1.0f, 0.0f, 0.0f), values.GetVectorParam(kShaderVecLight0SpotDirection + 2)));
    EXPECT_TRUE(NearlyEqual(spot.color, values.GetVectorParam(kShaderVecLight0Diffuse + 2)));

    // A directional light points towards the light, w = 0; no spot angle.
    GfxVertexLight sun = {};
    sun.position = Vector4f(0.0f, -1.0f, 0.0f, 0.0f);
    sun.range = 2.0f;
    sun.quadAtten = 0.1f;
    sun.type = kLightDirectional;
    device.SetLight(0, sun);
    EXPECT_TRUE(NearlyEqual(Vector4f(0.0f, 1.0f, 0.0f, 0.0f), values.GetVectorParam(kShaderVecLight0Position)));
    EXPECT_TRUE(NearlyEqual(Vector4f(0.0f, 0.0f, 1.0f, 0.0f), values.GetVectorParam(kShaderVecLight0SpotDirection)));
    // Without a spot the first two components are fixed at -1 and 1; the last is again the squared
    // range, 2 * 2 = 4.
    EXPECT_TRUE(NearlyEqual(Vector4f(-1.0f, 1.0f, 0.1f, 4.0f), values.GetVectorParam(kShaderVecLight0Atten)));
}
} // namespace
