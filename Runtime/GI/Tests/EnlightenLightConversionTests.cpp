// Engine lights in the GI kit's terms: the kit record, the falloff table from
// the engine's attenuation, and the frame queries.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/EnlightenLightConversion.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Tests/GITestSupport.h"

namespace
{
Enlighten::InputLight PreparedRecord()
{
    // Only the type and the enabled flag are set here. The remaining members come from the
    // record's own construction, and the area light test expects a zero position and a null
    // falloff from it.
    Enlighten::InputLight record;
    record.m_Type = -1;
    record.m_Enabled = 1;
    return record;
}

struct ConversionCase
{
    const char* name;
    int type;
    float spotAngle;
    bool converts;
    // Not the engine's number: spot stays 0, but point goes from 2 to 1 and directional from 1 to
    // 2.
    int kitType;
    // Full cone angles in radians. The inner one is 2 * atan(0.71875 * tan(outer / 2)); for 90
    // degrees the tangent is 1, which gives 1.2464.
    float outer, inner;
};

TEST(GILightConversion, TypesAndConeAngles)
{
    // The point and directional rows carry a spot angle of 90 as well, yet expect zero angles,
    // because the cone is filled in for spot lights only.
    const ConversionCase cases[] = {
        {"spot 90", 0, 90.0f, true, 0, 1.5707964f, 1.2464f},
        {"spot 30", 0, 30.0f, true, 0, 0.5235988f, static_cast<float>(2.0 * std::atan(0.71875 * std::tan(0.2617994)))},
        {"point", 2, 90.0f, true, 1, 0.0f, 0.0f},
        {"directional", 1, 90.0f, true, 2, 0.0f, 0.0f},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GITestScene scene;
        Light& light = scene.MakeLight(c.type, Vector3f(1, 2, 3), Vector3f(0, 1, 0), 90.0f);
        light.SetSpotAngle(c.spotAngle);
        light.SetRange(7.0f);
        Enlighten::InputLight record = PreparedRecord();
        ASSERT_EQ(c.converts, ConvertToDynamicLight(light, record));
        EXPECT_EQ(c.kitType, record.m_Type);
        EXPECT_EQ(1, record.m_Enabled);
        EXPECT_NEAR(c.outer, record.m_OuterAngle, 1e-6f);
        EXPECT_NEAR(c.inner, record.m_InnerAngle, 1e-4f);
        EXPECT_FLOAT_EQ(7.0f, record.m_Range);
        // The address is compared, not the contents: the records share one table.
        EXPECT_EQ(GetFalloffTable(), record.m_Falloff);
        // w tells the two vectors apart: 1 for a position, 0 for a direction. A point light has no
        // direction and gets all zeros.
        const Vector4f position = V128ToVector4f(record.m_Position);
        EXPECT_EQ(Vector4f(1, 2, 3, 1), position);
        const Vector4f direction = V128ToVector4f(record.m_Direction);
        if (c.type == 2)
            EXPECT_EQ(Vector4f(0, 0, 0, 0), direction);
        else
        {
            // Turned 90 degrees about +y: +z becomes +x.
            EXPECT_NEAR(1.0f, direction.x, 1e-6f);
            EXPECT_NEAR(0.0f, direction.z, 1e-6f);
            EXPECT_EQ(0.0f, direction.w);
        }
    }
}

TEST(GILightConversion, AreaLightsWriteOnlyTheirRefusal)
{
    GITestScene scene;
    Light& light = scene.MakeLight(3, Vector3f(1, 2, 3));
    Enlighten::InputLight record = PreparedRecord();
    // These values are unlike anything the light would produce, so a write to the range or the
    // colour before the refusal would show.
    record.m_Type = 5;
    record.m_Range = 42.0f;
    record.m_Colour = Vector3fToV128(Vector3f(9, 9, 9), 9.0f);
    EXPECT_FALSE(ConvertToDynamicLight(light, record));
    EXPECT_EQ(-1, record.m_Type);
    EXPECT_EQ(42.0f, record.m_Range);
    EXPECT_EQ(Vector4f(9, 9, 9, 9), V128ToVector4f(record.m_Colour));
    // The light stands at (1, 2, 3), so zero means that its position was not written either.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), V128ToVector4f(record.m_Position));
    EXPECT_EQ(nullptr, record.m_Falloff);
}

struct ColourCase
{
    ColorRGBAf colour;
    float intensity, bounce;
    Vector4f expected;
};

TEST(GILightConversion, ColourIsLinearisedAfterIntensityAndBounce)
{
    // Intensity and bounce multiply first. White at intensity 2 becomes 2 to the power 2.2, or
    // 4.59, where linearising first would give 2. Alpha is multiplied but stays outside the curve,
    // hence 2.0 and 0.5, and a bounce of 0 clears it along with the colour.
    const ColourCase cases[] = {
        {ColorRGBAf(1, 1, 1, 1), 2.0f, 1.0f, Vector4f(4.5947934f, 4.5947934f, 4.5947934f, 2.0f)},
        {ColorRGBAf(0.04f, 0.5f, 1.0f, 0.5f), 1.0f, 1.0f, Vector4f(0.0030960f, 0.2140411f, 1.0f, 0.5f)},
        {ColorRGBAf(1, 1, 1, 1), 1.0f, 0.0f, Vector4f(0, 0, 0, 0)},
    };
    for (const ColourCase& c : cases)
    {
        GITestScene scene;
        Light& light = scene.MakeLight(2);
        light.SetColor(c.colour);
        light.SetIntensity(c.intensity);
        light.SetBounceIntensity(c.bounce);
        Enlighten::InputLight record = PreparedRecord();
        ASSERT_TRUE(ConvertToDynamicLight(light, record));
        const Vector4f colour = V128ToVector4f(record.m_Colour);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], colour[i], 1e-5f) << i;
    }
}

TEST(GILightConversion, GammaToLinearSpaceBranches)
{
    // Three ranges are covered: division by 12.92 up to 0.04045, the sRGB curve up to 1, and a
    // plain 2.2 power above 1. The parts meet at 1, which maps to 1.
    EXPECT_NEAR(0.0030960f, GammaToLinearSpace(0.04f), 1e-7f);
    EXPECT_NEAR(0.04045f / 12.92f, GammaToLinearSpace(0.04045f), 1e-7f);
    EXPECT_NEAR(0.2158605f, GammaToLinearSpace(128.0f / 255.0f), 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, GammaToLinearSpace(1.0f));
    EXPECT_NEAR(std::pow(2.0f, 2.2f), GammaToLinearSpace(2.0f), 1e-5f);
}

TEST(GILightConversion, UsageAndValidityForBaking)
{
    struct Case
    {
        int type, lightmapping;
        float intensity, bounce;
        int usage;
        const char* usageName;
        bool valid;
    };
    // Lightmapping 4 is dynamic except on an area light (type 3), which is baked whatever it says.
    // A dynamic light with no bounce is not valid, while a baked one ignores bounce and needs
    // intensity. Validity does not follow from usage: the row with usage -1 is still valid.
    const Case cases[] = {
        {2, 4, 1.0f, 1.0f, 1, "dynamic", true}, {2, 4, 1.0f, 0.0f, 1, "dynamic", false}, {2, 1, 1.0f, 0.0f, 0, "baked", true},
        {2, 2, 0.0f, 1.0f, 0, "baked", false},  {2, 0, 1.0f, 1.0f, -1, "invalid", true}, {3, 4, 1.0f, 1.0f, 0, "baked", true},
        {2, 5, 1.0f, 0.0f, 0, "baked", true},
    };
    for (const Case& c : cases)
    {
        GITestScene scene;
        Light& light = scene.MakeLight(c.type);
        light.SetLightmapping(c.lightmapping);
        light.SetIntensity(c.intensity);
        light.SetBounceIntensity(c.bounce);
        SCOPED_TRACE(c.lightmapping);
        EXPECT_EQ(c.usage, GetEnlightenLightUsage(light));
        EXPECT_STREQ(c.usageName, GetEnlightenLightUsageString(light));
        EXPECT_EQ(c.valid, IsValidLightForBaking(light));
    }
}

TEST(GILightConversion, FalloffTableFollowsTheEngineAttenuation)
{
    const Enlighten::InputLightFalloffTable* table = GetFalloffTable();
    ASSERT_NE(nullptr, table);
    // A second call must return the same table, since converted records keep a pointer to it.
    EXPECT_EQ(table, GetFalloffTable());
    EXPECT_EQ(0.0f, table->m_Entries[0]);
    EXPECT_EQ(0.0f, table->m_Entries[1]);
    // Entry 8 samples the distance 0.25: 1 / (1 + 25 * 0.0625) = 1 / 2.5625 = 0.390244.
    EXPECT_NEAR(0.390244f, table->m_Entries[8], 1e-6f);
    EXPECT_EQ(1.0f, table->m_Entries[15]);
    for (int i = 2; i < 15; ++i)
    {
        // The sample is a distance as a fraction of the range, while the attenuation takes the
        // squared distance, hence s * s.
        const float s = Enlighten::InputLightFalloffTable::g_TableSampleIndices[i];
        // 1 / (1 + 25 x) below x = 0.64.
        EXPECT_NEAR(1.0f / (1.0f + 25.0f * s * s), table->m_Entries[i], 1e-6f) << i;
        EXPECT_EQ(Light::AttenuateNormalized(s * s), table->m_Entries[i]) << i;
    }
}

TEST(GILightConversion, TransformationMatrixSwapsTheYAndZColumns)
{
    GITestScene scene;
    Light& point = scene.MakeLight(2, Vector3f(1, 2, 3), Vector3f(0, 1, 0), 90.0f);
    const Matrix4x4f p = GetLightTransformationMatrix(point);
    // The light was turned 90 degrees, but the matrix shows no turn: for a point light only the
    // position counts. The second and third columns are those of an identity, exchanged.
    const float expectedPoint[4][4] = {{1, 0, 0, 1}, {0, 0, 1, 2}, {0, 1, 0, 3}, {0, 0, 0, 1}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(expectedPoint[row][column], p.Get(row, column), 1e-6f) << row << "," << column;

    // A spot light turned 90 degrees about +y: x -> -z, z -> x.
    Light& spot = scene.MakeLight(0, Vector3f(4, 5, 6), Vector3f(0, 1, 0), 90.0f);
    const Matrix4x4f s = GetLightTransformationMatrix(spot);
    // Column 0 is the turned x axis (0, 0, -1), column 1 the turned z axis (1, 0, 0) and column 2
    // the unchanged y axis.
    const float expectedSpot[4][4] = {{0, 1, 0, 4}, {0, 0, 1, 5}, {-1, 0, 0, 6}, {0, 0, 0, 1}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(expectedSpot[row][column], s.Get(row, column), 1e-6f) << row << "," << column;
}

TEST(GILightConversion, FrameQueries)
{
    GITestScene scene;
    Light& spot = scene.MakeLight(0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 90.0f);
    spot.SetRange(12.0f);
    spot.GetWritableShadowSettings().m_Bias = 0.25f;
    // A null output gives false and is not written through.
    EXPECT_FALSE(GetRectangleLightRotation(spot, nullptr));
    Quaternionf rotation;
    ASSERT_TRUE(GetRectangleLightRotation(spot, &rotation));
    // Turned about +x: up is +z and forward -y; the rotation looks along up
    // with forward as its up.
    const Vector3f look = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    EXPECT_NEAR(1.0f, look.z, 1e-5f);
    EXPECT_NEAR(-1.0f, up.y, 1e-5f);
    // A point light has no up direction and answers with the zero vector.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), V128ToVector4f(GetEnlightenLightUp(scene.MakeLight(2))));
    const Vector4f lightUp = V128ToVector4f(GetEnlightenLightUp(spot));
    EXPECT_NEAR(1.0f, lightUp.z, 1e-5f);
    // The far plane follows the range set above, while the near plane is 0.001.
    EXPECT_FLOAT_EQ(0.001f, GetNear(spot));
    EXPECT_FLOAT_EQ(12.0f, GetFar(spot));
    EXPECT_FLOAT_EQ(0.25f, GetShadowBias(spot));
    EXPECT_EQ(0.0f, GetPointRadius(spot));
    EXPECT_EQ(0.0f, GetDirectionalSpread(spot));
    spot.SetShadows(0);
    EXPECT_FALSE(GetShadows(spot));
    spot.SetShadows(2);
    EXPECT_TRUE(GetShadows(spot));
}
} // namespace
