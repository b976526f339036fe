// The graphics helper over a capturing null device: recording-aware
// setters, vector values, one-shot surface actions, the quad recipes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// Keeps what the helper hands it.
class HelperDevice : public GfxDeviceNull
{
public:
    // Flips the inherited flag directly, which lets a test steer the helper down either branch
    // without a real recording.
    void SetRecording(bool on) { m_IsRecording = on; }
    void RecordSetBlendState(const DeviceBlendState*, const Kromel::FloatVal& alphaRef, const Kromel::PropertySheet*,
                             Kromel::ShaderPassContext&) override
    {
        // Stores the reference unresolved, so a test can tell a property name from a value.
        recordedAlpha.push_back(alphaRef);
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        blendAlphas.push_back(alphaRef);
        // Passed on after being noted, so the null device's own handling still runs. The colour,
        // material and fog overrides only capture.
        GfxDeviceNull::SetBlendState(state, alphaRef);
    }
    void RecordSetFFColor(const Kromel::VectorVal&, const Kromel::PropertySheet*, Kromel::ShaderPassContext&) override { ++recordedColors; }
    void SetFFColor(const ColorRGBAf& color) override { colors.push_back(color); }
    void SetFFMaterial(const GfxMaterialParams& params) override { materials.push_back(params); }
    void EnableFFFog(const GfxFogParams& fog) override { fogs.push_back(fog); }
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        setups.push_back(setup);
        GfxDeviceNull::SetRenderTargets(setup);
    }
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns*) override { begins.push_back(type); }
    // Immediate colours share the list with SetFFColor, so a test reading the last colour need not
    // know which call supplied it.
    void ImmediateColor(float r, float g, float b, float a) override { colors.push_back(ColorRGBAf(r, g, b, a)); }
    void ImmediateTexCoordAll(float x, float y, float) override { texCoords.push_back(Vector4f(x, y, 0, 0)); }
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back(Vector4f(x, y, z, 0));
        // The projection is sampled at each vertex because the helper restores the old matrix
        // before it returns; afterwards the one used for drawing could no longer be seen.
        projections.push_back(GetProjectionMatrix());
    }
    void ImmediateEnd() override { ++ends; }

    std::vector<Kromel::FloatVal> recordedAlpha;
    std::vector<float> blendAlphas;
    int recordedColors = 0;
    std::vector<ColorRGBAf> colors;
    std::vector<GfxMaterialParams> materials;
    std::vector<GfxFogParams> fogs;
    std::vector<GfxRenderTargetSetup> setups;
    std::vector<GfxPrimitiveType> begins;
    std::vector<Vector4f> texCoords;
    std::vector<Vector4f> vertices;
    std::vector<Matrix4x4f> projections;
    int ends = 0;
};

// Installs a helper device for one test.
struct HelperDeviceScope
{
    // Members are initialised in this order before the constructor body runs, so the old device is
    // read before the new one is installed. The destructor body runs before the members are
    // destroyed, so the helper device is uninstalled while it still exists.
    GfxDevice* previous = GetUncheckedGfxDevice();
    HelperDevice device;
    HelperDeviceScope() { SetGfxDevice(&device); }
    ~HelperDeviceScope() { SetGfxDevice(previous); }
};

// A value that refers to a property by its name index; what it yields depends on the sheet it is
// resolved against.
Kromel::FloatVal Named(const char* name)
{
    Kromel::FloatVal value;
    value.name = Kromel::FastPropertyName(name).index;
    return value;
}

// The name keeps its default, which marks the value as a plain number, so val is used as it is.
Kromel::FloatVal Literal(float v)
{
    Kromel::FloatVal value;
    value.val = v;
    return value;
}

// A clear shader of some passes that remembers which pass was applied.
class StandInClearShader : public ScreenClearShader
{
public:
    // The pass count is a parameter because the helper checks it before drawing, and the tests
    // need a shader on each side of that check.
    explicit StandInClearShader(int passes) : m_Passes(passes) {}
    int GetPassCount() const override { return m_Passes; }
    const ChannelAssigns* ApplyPass(int pass, Kromel::ShaderPassContext&) override
    {
        applied.push_back(pass);
        return nullptr;
    }
    std::vector<int> applied;

private:
    int m_Passes;
};

// The hook is a plain function and cannot carry state, so the shader it hands out is chosen
// through this pointer. A test sets it before each clear.
StandInClearShader* s_ClearShader = nullptr;
ScreenClearShader* GetStandInClearShader()
{
    return s_ClearShader;
}
} // namespace

// While recording, an alpha reference naming a property reaches the device
// as that reference; otherwise as the property's current value.
TEST(GraphicsHelper, SettersPassReferencesWhileRecordingAndValuesOtherwise)
{
    HelperDeviceScope scope;
    Kromel::PropertySheet sheet;
    const Kromel::FloatVal cutoff = Named("_HelperCutoff");
    // The sheet can already resolve the name to 0.3, so receiving the name below shows that the
    // helper chose not to look it up.
    sheet.SetFloat(cutoff.name, 0.3f);
    scope.device.SetRecording(true);
    GraphicsHelper::SetBlendState(nullptr, cutoff, &sheet, Kromel::GetSharedPassContext());
    Kromel::VectorVal color;
    GraphicsHelper::SetFFColor(color, &sheet, Kromel::GetSharedPassContext());
    ASSERT_EQ(1u, scope.device.recordedAlpha.size());
    EXPECT_EQ(cutoff.name, scope.device.recordedAlpha[0].name);
    EXPECT_EQ(1, scope.device.recordedColors);
    // The two routes exclude each other: while recording, the immediate setter must not be reached
    // at all.
    EXPECT_TRUE(scope.device.blendAlphas.empty());

    scope.device.SetRecording(false);
    GraphicsHelper::SetBlendState(nullptr, cutoff, &sheet, Kromel::GetSharedPassContext());
    // The literal takes the same route as the named value but ignores the sheet, giving 0.75 after
    // the looked-up 0.3.
    GraphicsHelper::SetBlendState(nullptr, Literal(0.75f), &sheet, Kromel::GetSharedPassContext());
    EXPECT_EQ((std::vector<float>{0.3f, 0.75f}), scope.device.blendAlphas);
}

// A vector naming a property is that property; otherwise each component is
// its float property or its literal.
TEST(GraphicsHelper, VectorValuesResolveWholeOrByComponent)
{
    HelperDeviceScope scope;
    Kromel::PropertySheet sheet;
    const int tint = Kromel::FastPropertyName("_HelperTint").index;
    sheet.SetVector(tint, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    const Kromel::FloatVal gloss = Named("_HelperGloss");
    sheet.SetFloat(gloss.name, 0.6f);
    Kromel::VectorVal whole;
    // Setting the name of the vector itself makes the lookup cover all four components at once.
    whole.name = tint;
    EXPECT_EQ(Vector4f(0.1f, 0.2f, 0.3f, 0.4f), whole.Get(&sheet, Kromel::GetSharedPassContext()));
    Kromel::VectorVal mixed;
    mixed.val[0] = Literal(1.0f);
    mixed.val[1] = gloss;
    mixed.val[2] = Literal(0.5f);
    // This property is not in the sheet, so it reads as 0. The whole vector becomes (1, 0.6, 0.5,
    // 0): literal, property, literal, missing.
    mixed.val[3] = Named("_HelperMissing");
    EXPECT_EQ(Vector4f(1.0f, 0.6f, 0.5f, 0.0f), mixed.Get(&sheet, Kromel::GetSharedPassContext()));

    // Alternating the two vectors makes a swap of neighbouring arguments visible: diffuse is the
    // second one and must equal mixed, not whole.
    GraphicsHelper::SetFFMaterial(whole, mixed, whole, mixed, gloss, &sheet, Kromel::GetSharedPassContext());
    ASSERT_EQ(1u, scope.device.materials.size());
    EXPECT_EQ(Vector4f(1.0f, 0.6f, 0.5f, 0.0f), scope.device.materials[0].diffuse);
    EXPECT_FLOAT_EQ(0.6f, scope.device.materials[0].shininess);
    // Each kind of source is used once more: the end distance resolves through a property to 0.6,
    // and the fog colour is the whole vector, with alpha 0.4.
    GraphicsHelper::EnableFFFog(kFogLinear, Literal(2.0f), gloss, Literal(0.1f), whole, &sheet, Kromel::GetSharedPassContext());
    ASSERT_EQ(1u, scope.device.fogs.size());
    EXPECT_EQ(kFogLinear, scope.device.fogs[0].mode);
    EXPECT_FLOAT_EQ(0.6f, scope.device.fogs[0].end);
    EXPECT_FLOAT_EQ(0.4f, scope.device.fogs[0].color.a);
}

// A surface's one-shot actions go into the first set-up that uses it.
TEST(GraphicsHelper, SurfaceActionsAreConsumedOnce)
{
    HelperDeviceScope scope;
    RenderSurfaceBase color, depth;
    // Non-zero actions, so that they can be told from the 0 a surface falls back to once its
    // actions are used up.
    color.loadAction = 2;
    color.storeAction = 1;
    depth.loadAction = 1;
    RenderSurfaceHandle colors[1] = {RenderSurfaceHandle(&color)};
    GraphicsHelper::SetRenderTargets(scope.device, 1, colors, RenderSurfaceHandle(&depth), 2, kCubeFacePX, 4);
    // The same call again with nothing changed in between; any difference between the two captured
    // set-ups comes from the surfaces having been reset by the first.
    GraphicsHelper::SetRenderTargets(scope.device, 1, colors, RenderSurfaceHandle(&depth), 2, kCubeFacePX, 4);
    ASSERT_EQ(2u, scope.device.setups.size());
    // The reference is taken after both calls, since a later push_back could move the vector's
    // elements.
    const GfxRenderTargetSetup& first = scope.device.setups[0];
    EXPECT_EQ(&color, first.color[0]);
    EXPECT_EQ(1, first.colorCount);
    EXPECT_EQ(2, first.mipLevel);
    EXPECT_EQ(4u, first.flags);
    EXPECT_EQ(2, first.colorLoadAction[0]);
    EXPECT_EQ(1, first.colorStoreAction[0]);
    EXPECT_EQ(1, first.depthLoadAction);
    EXPECT_EQ(0, scope.device.setups[1].colorLoadAction[0]);
    EXPECT_EQ(0, scope.device.setups[1].depthLoadAction);
    // The reset happens on the surface itself, not just in the set-up passed to the device.
    EXPECT_EQ(0, color.loadAction);
}

// The quad's corners and texture coordinates, flipped and not.
TEST(GraphicsHelper, DrawQuadSpansTheUnitSquare)
{
    HelperDeviceScope scope;
    GraphicsHelper::DrawQuad(scope.device, nullptr, false, 0.5f, 0.25f);
    GraphicsHelper::DrawQuad(scope.device, nullptr, true, 0.5f, 0.25f);
    // Four vertices per quad. The assertion stops the test here if some are missing, before the
    // list is indexed.
    ASSERT_EQ(8u, scope.device.vertices.size());
    EXPECT_EQ((std::vector<GfxPrimitiveType>{kPrimitiveQuads, kPrimitiveQuads}), scope.device.begins);
    // The third corner is the far one of the unit square, and the quad sits at z 0.1.
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.1f, 0.0f), scope.device.vertices[2]);
    const std::vector<Vector4f> plain = {Vector4f(0, 0, 0, 0), Vector4f(0, 0.25f, 0, 0), Vector4f(0.5f, 0.25f, 0, 0),
                                         Vector4f(0.5f, 0, 0, 0)};
    // Flipping replaces each v by 0.25 - v and leaves u alone, so the corners keep their order and
    // only the image turns over.
    const std::vector<Vector4f> flipped = {Vector4f(0, 0.25f, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0.5f, 0, 0, 0),
                                           Vector4f(0.5f, 0.25f, 0, 0)};
    // Both draws append to one list: the first four entries belong to the plain quad, the rest to
    // the flipped one.
    EXPECT_EQ(plain, std::vector<Vector4f>(scope.device.texCoords.begin(), scope.device.texCoords.begin() + 4));
    EXPECT_EQ(flipped, std::vector<Vector4f>(scope.device.texCoords.begin() + 4, scope.device.texCoords.end()));
}

// The pass is clear flags & 7; a clear shader without 8 passes draws
// nothing; the matrices and wireframe mode are restored.
TEST(GraphicsHelper, ClearByDrawingQuadUsesThePassOfTheFlags)
{
    HelperDeviceScope scope;
    // Flags & 7 can pick passes 0 to 7, so a shader needs at least 8 of them; seven is one short.
    StandInClearShader seven(7), eight(8);
    SetScreenClearShaderHook(GetStandInClearShader);
    s_ClearShader = &seven;
    GraphicsHelper::ClearByDrawingQuad(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, Kromel::GetSharedPassContext());
    EXPECT_TRUE(seven.applied.empty());
    EXPECT_TRUE(scope.device.vertices.empty());

    s_ClearShader = &eight;
    Matrix4x4f projection;
    projection.SetIdentity();
    // A 3 here cannot be confused with the 2 that the helper's own projection has in this place,
    // so drawing and restoring can be told apart.
    projection.Get(0, 0) = 3.0f;
    scope.device.SetProjectionMatrix(projection);
    scope.device.SetWireframe(true);
    // 9 & 7 = 1: the bit above the lowest three is dropped and pass 1 is applied.
    GraphicsHelper::ClearByDrawingQuad(9, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1.0f, 0, Kromel::GetSharedPassContext());
    // The hook is removed before the checks, so a failing assertion that leaves the test early
    // cannot leave it installed for later tests.
    SetScreenClearShaderHook(nullptr);
    EXPECT_EQ((std::vector<int>{1}), eight.applied);
    // The refused clear added no vertices, so these four all come from the second one.
    ASSERT_EQ(4u, scope.device.vertices.size());
    EXPECT_EQ(Vector4f(0.0f, 1.0f, -100.0f, 0.0f), scope.device.vertices[1]);
    EXPECT_FLOAT_EQ(0.5f, scope.device.colors.back().g);
    // An orthographic projection scales x by 2 / (right - left), which is 2 / (1 - 0) = 2. The
    // matrix is the one captured at the first vertex, while the quad was being drawn.
    EXPECT_FLOAT_EQ(2.0f, scope.device.projections[0].Get(0, 0)) << "orthographic over 0..1";
    EXPECT_FLOAT_EQ(3.0f, scope.device.GetProjectionMatrix().Get(0, 0));
    EXPECT_TRUE(scope.device.GetWireframe());
}
