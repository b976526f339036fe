// Forward light selection on hand-made culled lists, the spherical harmonics
// of lights, and the shader values and fixed-function lights the passes set.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Testing/LightTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// Active lights and a culled list given by hand, importances as written.
struct ForwardCase
{
    // The scope is held by reference and makes the lights, so it must outlive the case. The two
    // arrays take the temporary allocator.
    explicit ForwardCase(LightTestScope& scope) : scope(scope), culled(kMemTempAlloc), buffer(kMemTempAlloc)
    {
        node = MakeNode(owner, Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));
        ambient.SetZero();
        ambient.AddAmbientLight(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        // The selection starts its harmonics from this ambient term, so comparing `block.sh` with
        // `ambient` tells whether a light was added to them.
        params.ambientSH = ambient;
    }
    // Appends one active light and its culled entry. The importance is taken as given and nothing
    // here sorts the list, so callers add lights in falling importance. The lights stand at y = 0,
    // 2, 4 and so on, at z = 12.
    Light& Add(int type, float importance, int renderMode = kLightRenderModeAuto, int lightmappingForRender = 0, bool cookie = false)
    {
        Light& light = scope.MakeLight(type, Vector3f(0, 2.0f * static_cast<float>(active.lights.size()), 12));
        light.SetRenderMode(renderMode);
        ActiveLight a;
        a.light = &light;
        a.lightType = type;
        a.lightRenderMode = renderMode;
        a.lightmappingForRender = lightmappingForRender;
        a.hasCookie = cookie;
        a.cullingMask = 0xFFFFFFFFu;
        a.intensity = 1.0f;
        active.lights.push_back(a);
        // The culled entry refers to its light by index, so it is pushed after the active light:
        // for the first light the size is 1 and the index 0.
        culled.push_back(CulledLight{static_cast<uint32_t>(active.lights.size() - 1), importance});
        return light;
    }
    // Runs the selection on what Add gathered and reads the result in place. The returned
    // reference points into `buffer`, so it is good until the next Find or the end of the case.
    const ForwardLightsBlock& Find()
    {
        // Emptied first so that the size check below measures this run alone.
        buffer.clear();
        LightManager::FindForwardLightsForObject(buffer, culled.data(), static_cast<unsigned>(culled.size()), active, node, params);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
        // The block is a header followed by a run of light pointers. Its own size, worked out from
        // its counts, has to equal the bytes written.
        EXPECT_EQ(buffer.size(), block.GetByteSize());
        return block;
    }
    // Additive lights come first in the pointer run, so k needs no offset.
    const Light* AddLight(const ForwardLightsBlock& block, int k) const { return block.GetLights()[k]->light; }
    // Vertex lights follow the additive ones: with two additive lights, vertex light 0 is pointer
    // 2.
    const Light* VertexLight(const ForwardLightsBlock& block, int k) const { return block.GetLights()[block.addLightCount + k]->light; }

    LightTestScope& scope;
    LitNodeOwner owner;
    VisibleNode node;
    ActiveLights active;
    dynamic_array<CulledLight> culled;
    dynamic_array<unsigned char> buffer;
    FindForwardLightsParams params;
    SphericalHarmonicsL2 ambient;
};

Vector4f BuiltinVector(const char* name)
{
    // Reads from the current device, where values stay until something writes them again. A check
    // therefore sees the latest set-up call that touched the name.
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(Kromel::FastPropertyName(name).BuiltinIndex());
}

void ExpectNear(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " " << i;
}

void ExpectSH(const SphericalHarmonicsL2& expected, const SphericalHarmonicsL2& actual)
{
    // The floats lie channel by channel, nine for each of three colour channels, so a failing
    // index of 10 is the second channel's coefficient 1.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(expected.sh[i], actual.sh[i], 1e-5f) << i;
}
} // namespace

TEST(ForwardLights, PixelBudgetImportantLightsAndCookies)
{
    LightTestScope scope;
    {
        // With no pixel lights automatic ones go to the vertex side; important ones stay pixel lights.
        ForwardCase c(scope);
        // The important light stays additive even with a budget of zero, so the budget caps
        // automatic lights and not the total.
        c.params.pixelLightCount = 0;
        Light& important = c.Add(kLightPoint, 1000.5f, kLightRenderModeImportant);
        Light& autoA = c.Add(kLightPoint, 0.9f);
        Light& autoB = c.Add(kLightSpot, 0.4f);
        const ForwardLightsBlock& block = c.Find();
        ASSERT_EQ(1, block.addLightCount);
        EXPECT_EQ(&important, c.AddLight(block, 0));
        // Two, not three: the important light is not faded, so it does not appear a second time
        // among the vertex lights.
        ASSERT_EQ(2, block.vertexLightCount);
        EXPECT_EQ(&autoA, c.VertexLight(block, 0));
        EXPECT_EQ(&autoB, c.VertexLight(block, 1));
        EXPECT_EQ(nullptr, block.mainLight);
        EXPECT_EQ(1.0f, block.lastAddLightBlend);
    }
    for (int pixelLights : {0, 1})
    {
        // A directional light with a cookie is never the main light.
        ForwardCase c(scope);
        c.params.pixelLightCount = pixelLights;
        // Culling claims a main light here, yet the cookie still keeps `mainLight` null for both
        // budgets.
        c.active.hasMainLight = true;
        Light& cookied = c.Add(kLightDirectional, 1.0f, kLightRenderModeAuto, 0, true);
        const ForwardLightsBlock& block = c.Find();
        EXPECT_EQ(nullptr, block.mainLight);
        // The loop value doubles as the expected count: with a budget of 1 the light is additive,
        // with 0 it is not.
        EXPECT_EQ(pixelLights, block.addLightCount);
        // A directional light that misses the pixel budget goes to the harmonics and takes no
        // vertex slot.
        EXPECT_EQ(0, block.vertexLightCount);
        if (pixelLights == 1)
        {
            EXPECT_EQ(&cookied, c.AddLight(block, 0));
            // Drawn additively at full strength, the light must leave the harmonics at plain
            // ambient, or it would be counted twice.
            ExpectSH(c.ambient, block.sh);
        }
        else
            EXPECT_NE(c.ambient, block.sh);
    }
    {
        // Without a main light from culling, the first important-enough directional light becomes it.
        ForwardCase c(scope);
        c.Add(kLightPoint, 2.0f);
        Light& sun = c.Add(kLightDirectional, 1.0f);
        // A second directional light shows that one alone is promoted. This one stays additive
        // beside the point light, which gives the two counted below.
        c.Add(kLightDirectional, 0.5f);
        const ForwardLightsBlock& block = c.Find();
        ASSERT_NE(nullptr, block.mainLight);
        EXPECT_EQ(&sun, block.mainLight->light);
        EXPECT_EQ(2, block.addLightCount);
    }
}

TEST(ForwardLights, LightmappedObjectsAndTheVertexLimit)
{
    LightTestScope scope;
    {
        ForwardCase c(scope);
        // With this flag the three lights whose `lightmappingForRender` is 2 end up in no list and
        // not in the harmonics. The sun, with 0, is kept.
        c.params.flags = kForwardLightsStaticLightmap;
        c.params.pixelLightCount = 1;
        c.active.hasMainLight = true;
        // The culled main light lights in real time only: it is also drawn additive.
        Light& sun = c.Add(kLightDirectional, 8.0f, kLightRenderModeAuto, 0);
        c.Add(kLightPoint, 0.5f, kLightRenderModeAuto, 2);
        c.Add(kLightPoint, -999.0f, kLightRenderModeNotImportant, 2);
        c.Add(kLightDirectional, -999.5f, kLightRenderModeNotImportant, 2);
        const ForwardLightsBlock& block = c.Find();
        ASSERT_NE(nullptr, block.mainLight);
        EXPECT_EQ(&sun, block.mainLight->light);
        // The sun fills this one slot while it is also `mainLight`, so the same light appears
        // twice in the block.
        ASSERT_EQ(1, block.addLightCount);
        EXPECT_EQ(&sun, c.AddLight(block, 0));
        EXPECT_EQ(0, block.vertexLightCount);
        ExpectSH(c.ambient, block.sh);
    }
    {
        // Five vertex candidates: four vertex lights, the fifth in the harmonics.
        ForwardCase c(scope);
        Light* lights[5];
        // Importances run from -999.0 down to -999.4. Floats of this size step by about 0.00006,
        // so their differences are rough and the blend check below needs a wider tolerance than
        // 1e-5.
        for (int i = 0; i < 5; ++i)
            lights[i] = &c.Add(i % 2 ? kLightSpot : kLightPoint, -999.0f - 0.1f * static_cast<float>(i), kLightRenderModeNotImportant);
        const ForwardLightsBlock& block = c.Find();
        EXPECT_EQ(0, block.addLightCount);
        ASSERT_EQ(4, block.vertexLightCount);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lights[i], c.VertexLight(block, i));
        SphericalHarmonicsL2 expected = c.ambient;
        ForwardLightsBlock reference;
        // `AddLightToSH` adds to what is already there, so the reference must start from the same
        // ambient as the block.
        reference.sh = c.ambient;
        // Only the fifth light goes in, at full weight. The fourth also fades, but the part it
        // loses is not moved into the harmonics.
        AddLightToSH(c.node, *lights[4], &reference, 1.0f);
        ExpectSH(reference.sh, block.sh);
        // Guards the comparison above: had the fifth light contributed nothing, both sides would
        // be plain ambient and still match.
        EXPECT_NE(expected, block.sh);
        // The last vertex light sits at index 3 of five: it fades against its neighbours.
        EXPECT_NEAR(0.1f / 0.201f, block.lastVertexLightBlend, 1e-3f);
    }
    {
        // The vertex-lit fallback takes the first lights, off-screen ones too, and no harmonics.
        ForwardCase c(scope);
        // This flag replaces the usual split: automatic lights that could be additive all go to
        // the vertex list, which holds eight here instead of four.
        c.params.flags = kForwardLightsVertexLitSubShader;
        c.node.hasOffscreenLights = true;
        for (int i = 0; i < 10; ++i)
            c.Add(kLightPoint, 1.0f - 0.05f * static_cast<float>(i));
        // The third light is marked off-screen and must still be found at index 2, neither skipped
        // nor moved to the end.
        c.active.lights[2].isOffscreen = true;
        const ForwardLightsBlock& block = c.Find();
        EXPECT_EQ(0, block.addLightCount);
        EXPECT_EQ(8, block.vertexLightCount);
        EXPECT_EQ(c.active.lights[2].light, c.VertexLight(block, 2));
        SphericalHarmonicsL2 zero;
        zero.SetZero();
        // Even the ambient term is left out, so the harmonics are exactly zero and not equal to
        // `c.ambient`.
        EXPECT_EQ(zero, block.sh);
    }
    {
        // Otherwise a node with off-screen lights skips them.
        ForwardCase c(scope);
        c.node.hasOffscreenLights = true;
        c.Add(kLightPoint, 1.0f);
        c.Add(kLightPoint, 0.5f);
        // Both the node and the light carry the off-screen mark. The light is dropped before slots
        // are given out, so the second light moves up to additive index 0.
        c.active.lights[0].isOffscreen = true;
        const ForwardLightsBlock& block = c.Find();
        ASSERT_EQ(1, block.addLightCount);
        EXPECT_EQ(c.active.lights[1].light, c.AddLight(block, 0));
    }
}

TEST(ForwardLights, BudgetEdgesFadeByImportance)
{
    LightTestScope scope;
    {
        // A gap of 1000 or more around the edge: no fade.
        ForwardCase c(scope);
        // The budget edge lies between 0.8 and 0.3. The fade formula would give 0.5 / 1000.601,
        // about 0.0005, and nearly put out the second light merely because an important one
        // precedes it.
        c.params.pixelLightCount = 2;
        c.Add(kLightPoint, 1000.9f, kLightRenderModeImportant);
        c.Add(kLightPoint, 0.8f);
        c.Add(kLightPoint, 0.3f);
        const ForwardLightsBlock& block = c.Find();
        EXPECT_EQ(2, block.addLightCount);
        EXPECT_EQ(1.0f, block.lastAddLightBlend);
        // Just the 0.3 light: an additive light at full blend gets no copy in the vertex list.
        EXPECT_EQ(1, block.vertexLightCount);
    }
    {
        // Importances 0.9, 0.6 | 0.5, 0.3, 0.2, 0.1 with two pixel lights: the second fades into
        // the first vertex slot; the vertex list is cut back to four and its last light fades.
        ForwardCase c(scope);
        c.params.pixelLightCount = 2;
        const float imp[6] = {0.9f, 0.6f, 0.5f, 0.3f, 0.2f, 0.1f};
        Light* lights[6];
        for (int i = 0; i < 6; ++i)
            lights[i] = &c.Add(kLightPoint, imp[i]);
        const ForwardLightsBlock& block = c.Find();
        ASSERT_EQ(2, block.addLightCount);
        // The last additive light is placed between its neighbours: its importance less the next
        // one's, over the previous less the next, here 0.1 / 0.401 or about 0.25. The added 0.001
        // keeps the divisor above zero when the importances are equal.
        EXPECT_NEAR((0.6f - 0.5f) / (0.9f - 0.5f + 0.001f), block.lastAddLightBlend, 1e-5f);
        // The faded light 1 joins lights 2 to 5, which makes five candidates. Cutting to four
        // drops light 5, so light 4 becomes the last.
        ASSERT_EQ(4, block.vertexLightCount);
        EXPECT_EQ(lights[1], c.VertexLight(block, 0));
        EXPECT_EQ(lights[2], c.VertexLight(block, 1));
        EXPECT_EQ(lights[4], c.VertexLight(block, 3));
        // The same formula one edge further on: 0.2 between 0.3 and 0.1 gives 0.1 / 0.201, about
        // 0.5.
        EXPECT_NEAR((0.2f - 0.1f) / (0.3f - 0.1f + 0.001f), block.lastVertexLightBlend, 1e-5f);
    }
    {
        // A fading directional light goes into the harmonics with the complementary weight.
        ForwardCase c(scope);
        c.params.pixelLightCount = 2;
        c.Add(kLightPoint, 0.9f);
        // The cookie keeps this light from becoming the main light, so it takes the second pixel
        // slot and can fade there.
        Light& fading = c.Add(kLightDirectional, 0.6f, kLightRenderModeAuto, 0, true);
        // Supplies the importance just below the edge. The fade is measured against it.
        c.Add(kLightPoint, 0.5f, kLightRenderModeAuto);
        const ForwardLightsBlock& block = c.Find();
        const float blend = (0.6f - 0.5f) / (0.9f - 0.5f + 0.001f);
        EXPECT_NEAR(blend, block.lastAddLightBlend, 1e-5f);
        ForwardLightsBlock reference;
        reference.sh = c.ambient;
        // The blend is about 0.25, so about 0.75 goes to the harmonics and the two parts add up to
        // the whole light.
        AddLightToSH(c.node, fading, &reference, 1.0f - blend);
        ExpectSH(reference.sh, block.sh);
    }
}

TEST(ForwardLights, HarmonicsOfALightMatchADoublePrecisionProjection)
{
    LightTestScope scope;
    LitNodeOwner owner;
    const Vector3f centre(1.0f, -2.0f, 3.0f);
    const Vector3f half(0.5f, 1.0f, 2.0f);
    const VisibleNode node = MakeNode(owner, centre, half);
    const struct
    {
        Vector3f position;
        float range;
    } cases[] = {{Vector3f(4.0f, 2.0f, 3.5f), 10.0f}, {Vector3f(1.0f, -2.0f, 3.0f), 6.0f}, {Vector3f(1.5f, -2.0f, 3.0f), 1.5f}};
    // The three positions cover a light outside the bounds, one exactly at the centre, and one
    // inside the bounds whose range is smaller than the object.
    for (const auto& c : cases)
    {
        Light& light = scope.MakeLight(kLightPoint, c.position);
        light.SetRange(c.range);
        light.SetColor(ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f));
        ForwardLightsBlock block;
        block.sh.SetZero();
        AddLightToSH(node, light, &block, 0.75);

        const double dx = c.position.x - centre.x, dy = c.position.y - centre.y, dz = c.position.z - centre.z;
        const double dist2 = dx * dx + dy * dy + dz * dz, dist = std::sqrt(dist2);
        // The squared length of the half extents (0.5, 1, 2), which is 5.25.
        const double size2 = 0.25 + 1.0 + 4.0;
        const double range2 = static_cast<double>(c.range) * c.range;
        // Distance is not allowed below the object's size. For the light at the centre with range
        // 6 this gives 1 / (1 + 25 / 36 * 5.25), about 0.215, where a plain distance of 0 would
        // give 1.
        double atten = 1.0 / (1.0 + 25.0 / range2 * std::max(size2, dist2));
        // A light smaller than the object is weakened further. With range 1.5 the factor is 2.25 /
        // 5.25, about 0.43. The other two cases do not enter.
        if (size2 > range2)
            atten *= range2 / size2;
        // At the centre the distance is 0, so the division is avoided and a zero vector stands for
        // no direction.
        const Vector3f direction = dist > 1e-5 ? Vector3f(float(dx / dist), float(dy / dist), float(dz / dist)) : Vector3f::zero;
        const double w = 0.75 * atten;
        SphericalHarmonicsL2 expected;
        expected.SetZero();
        // The point light is projected as a directional one seen from the node's centre, with
        // weight and attenuation folded into its colour.
        expected.AddDirectionalLight(direction, ColorRGBAf(float(0.8 * w), float(0.4 * w), float(0.2 * w), float(w)));
        ExpectSH(expected, block.sh);
        if (dist < 1e-5)
        {
            // Inside the light: no direction, so nothing in the linear band.
            for (int ch = 0; ch < 3; ++ch)
                for (int j = 1; j < 4; ++j)
                    EXPECT_EQ(0.0f, block.sh.sh[ch * 9 + j]);
            EXPECT_GT(block.sh.sh[0], 0.0f);
        }
    }
    // A directional light comes from its transform's -z.
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.7f);
    // The light sits at the origin while the node does not. The expected value uses the rotation
    // alone and the full final colour, so neither position nor distance may count.
    Light& sun = scope.MakeLight(kLightDirectional, Vector3f::zero, turn);
    ForwardLightsBlock block;
    block.sh.SetZero();
    AddLightToSH(node, sun, &block, 1.0f);
    SphericalHarmonicsL2 expected;
    expected.SetZero();
    expected.AddDirectionalLight(-RotateVectorByQuat(turn, Vector3f(0, 0, 1)), sun.GetFinalColor());
    ExpectSH(expected, block.sh);
}

TEST(ForwardLights, PassSetUpWritesTheBuiltInValuesAndKeywords)
{
    LightTestScope scope;
    Texture2D& cookie = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(cookie.InitTexture(8, 8, kTexFormatRGBA32));
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.1415927f * 0.5f);
    Light& sun = scope.MakeLight(kLightDirectional, Vector3f::zero, turn);
    sun.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // The block is filled by hand, so a light with a cookie can stand as the main light here. It
    // is what selects the directional cookie keyword checked below.
    sun.SetCookie(&cookie);
    Light& a = scope.MakeLight(kLightPoint, Vector3f(1, 2, 3));
    a.SetRange(5.0f);
    Light& b = scope.MakeLight(kLightSpot, Vector3f(4, 5, 6));
    b.SetRange(10.0f);
    b.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));

    ActiveLight actives[3];
    actives[0].light = &sun;
    actives[1].light = &a;
    actives[2].light = &b;
    dynamic_array<unsigned char> buffer(kMemTempAlloc);
    // Room for the header and two trailing pointers. The memory is not initialised, so the counts,
    // blends and pointers must be written before the set-up reads them.
    buffer.resize_uninitialized(sizeof(ForwardLightsBlock) + 2 * sizeof(ActiveLight*));
    ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(buffer.data());
    block.mainLight = &actives[0];
    // With no additive lights the vertex lights start at pointer 0, which is why the two pointers
    // below are stored at 0 and 1.
    block.addLightCount = 0;
    block.vertexLightCount = 2;
    block.lastAddLightBlend = 0.25f;
    block.lastVertexLightBlend = 0.5f;
    block.GetLights()[0] = &actives[1];
    block.GetLights()[1] = &actives[2];
    ShaderKeywordSet& keywords = Kromel::GetSharedPassContext().keywords;
    // Switched on beforehand so that the later check proves the set-up turns off a light keyword
    // left by an earlier pass.
    keywords.Enable(kLightKeywordPoint);
    LightManager::SetupForwardBaseLights(block);

    // Positions are stored by axis, with one component per light: (1, 2, 3) and (4, 5, 6) give x =
    // (1, 4). Unused slots are 0.
    ExpectNear(Vector4f(1, 4, 0, 0), BuiltinVector("orvik_4LightPosX0"), "x");
    ExpectNear(Vector4f(2, 5, 0, 0), BuiltinVector("orvik_4LightPosY0"), "y");
    ExpectNear(Vector4f(3, 6, 0, 0), BuiltinVector("orvik_4LightPosZ0"), "z");
    // Attenuation is 25 over the squared range: range 5 gives 1 and range 10 gives 0.25. Unused
    // slots hold 1.
    ExpectNear(Vector4f(1.0f, 0.25f, 1, 1), BuiltinVector("orvik_4LightAtten0"), "atten");
    // The first vertex light is the faded pixel light (1 - 0.25), the last fades at 0.5.
    ExpectNear(Vector4f(0.75f, 0.75f, 0.75f, 0.75f), BuiltinVector("orvik_LightColor0"), "colour 0");
    // The fade scales alpha as well: 0.5 * 0.5 = 0.25 for the colour and 1 * 0.5 = 0.5 for alpha.
    ExpectNear(Vector4f(0.25f, 0.25f, 0.25f, 0.5f), BuiltinVector("orvik_LightColor1"), "colour 1");
    ExpectNear(Vector4f(0, 0, 0, 0), BuiltinVector("orvik_LightColor2"), "colour 2");
    EXPECT_TRUE(keywords.IsEnabled(kKeywordVertexLight));
    // The main light: its direction towards it (-z turned onto -x), its colour, keyword and matrix.
    ExpectNear(Vector4f(-1, 0, 0, 0), BuiltinVector("_WorldSpaceLightPos0"), "direction");
    // The main light keeps its full colour; the two blend factors apply to the vertex lights.
    ExpectNear(Vector4f(1.0f, 0.5f, 0.25f, 1.0f), BuiltinVector("_LightColor0"), "main colour");
    EXPECT_TRUE(keywords.IsEnabled(kLightKeywordDirectionalCookie));
    EXPECT_FALSE(keywords.IsEnabled(kLightKeywordPoint));
    Matrix4x4f expected;
    sun.GetMatrix(&sun.GetWorldToLocalMatrix(), &expected);
    const Matrix4x4f& lightMatrix = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatLightMatrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], lightMatrix.GetPtr()[i], 1e-6f) << i;

    block.vertexLightCount = 0;
    block.mainLight = nullptr;
    // The second call runs over the state of the first. The keyword must go off and the colour to
    // zero, or the next object would be lit by the previous one's lights.
    LightManager::SetupForwardBaseLights(block);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordVertexLight));
    ExpectNear(Vector4f(0, 0, 0, 0), BuiltinVector("_LightColor0"), "no main light");

    LightManager::SetupForwardAddLight(&a, 0.5f);
    // The w of 1 marks a position, where the directional light above had 0 for a direction.
    ExpectNear(Vector4f(1, 2, 3, 1), BuiltinVector("_WorldSpaceLightPos0"), "point position");
    ExpectNear(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), BuiltinVector("_LightColor0"), "blended colour");
    EXPECT_TRUE(keywords.IsEnabled(kLightKeywordPoint));
    EXPECT_FALSE(keywords.IsEnabled(kLightKeywordDirectionalCookie));
    const Vector4f inLight =
        GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatLightMatrix).MultiplyVector4(Vector4f(6, 2, 3, 1));
    // The matrix moves the light to the origin and divides by its range: (6, 2, 3) is 5 units
    // along x from the light at (1, 2, 3), and 5 / 5 = 1.
    ExpectNear(Vector4f(1, 0, 0, 1), inLight, "point light matrix");
}

TEST(ForwardLights, VertexLightsTakeTheirFadeAndStopAtTheDeviceLimit)
{
    LightTestScope scope;
    ActiveLight actives[10];
    const ActiveLight* pointers[10];
    for (int i = 0; i < 10; ++i)
    {
        actives[i].light = &scope.MakeLight(kLightPoint, Vector3f(static_cast<float>(i), 0, 0));
        actives[i].fade = 0.1f * static_cast<float>(i);
        pointers[i] = &actives[i];
    }
    gGraphicsCaps.maxLights = 3;
    // Clears the call log so that the counts below cover this set-up alone.
    scope.device.ClearCalls();
    LightManager::SetupVertexLights(10, pointers);
    // Ten lights are offered and the device limit of 3 decides how many are set.
    EXPECT_EQ(3, scope.device.CountCalls("SetLight"));
    EXPECT_EQ(1, scope.device.CountCalls("DisableLights"));

    // The vertex block of the vertex-lit loop holds the first lights up to the limit.
    dynamic_array<unsigned char> buffer(kMemTempAlloc);
    dynamic_array<CulledLight> culled(kMemTempAlloc);
    ActiveLights active;
    for (int i = 0; i < 5; ++i)
    {
        active.lights.push_back(actives[i]);
        // The indices run backwards, from 4 to 0, so the stored order shows that the culled list
        // is followed and not the order of the active lights.
        culled.push_back(CulledLight{static_cast<uint32_t>(4 - i), 1.0f});
    }
    LitNodeOwner owner;
    LightManager::FindVertexLightsForObject(buffer, culled.data(), 5, active, MakeNode(owner, Vector3f::zero, Vector3f(1, 1, 1)));
    int32_t count = 0;
    // The block begins with a 32-bit count. The pointers start one pointer size in, which leaves
    // padding after the count where pointers are 8 bytes.
    std::memcpy(&count, buffer.data(), sizeof(count));
    ASSERT_EQ(3, count);
    const ActiveLight* const* stored = reinterpret_cast<const ActiveLight* const*>(buffer.data() + sizeof(void*));
    // `active` holds copies of `actives`, so the entries have other addresses. The checks compare
    // the `Light` pointers that both share.
    EXPECT_EQ(actives[4].light, stored[0]->light);
    EXPECT_EQ(actives[2].light, stored[2]->light);
}
