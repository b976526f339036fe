// Render-state blocks, the property lookups and the shader system's
// per-frame values, against the recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderState.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SettingsTestSupport.h"

using Kromel::MakeFloatVal;
using Kromel::ShaderState;

namespace
{
// Interns the text and returns the bare index, since the property sheets and MakeFloatVal in these
// tests are keyed by that integer and not by the string.
int StateName(const char* text)
{
    return Kromel::FastPropertyName(text).index;
}

// Gives each test a fresh recording device and an empty shared pass context. gtest constructs a
// new fixture object per test, so recorded calls and built-in values do not carry over. The
// context is shared beyond the fixture and has to be cleared by hand.
class ShaderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        Kromel::GetSharedPassContext().properties.Clear();
    }
    void TearDown() override
    {
        // Properties set by a test would otherwise still answer global lookups in whatever runs
        // next with this context.
        Kromel::GetSharedPassContext().properties.Clear();
        // The global device pointer must be dropped here, because m_Device is destroyed with the
        // fixture right after TearDown.
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice m_Device;
    ScopedColorSpace m_ColorSpace;
};

// Adds up the four kinds of state object. Building one entry on a device that has made none yet
// counts 4, one of each kind, and a rebuild served from the cache counts 0.
int CountStateCreations(const RecordingGfxDevice& device)
{
    return device.CountCalls("CreateBlendState") + device.CountCalls("CreateDepthState") + device.CountCalls("CreateRasterState") +
           device.CountCalls("CreateStencilState");
}
} // namespace

TEST_F(ShaderStateTest, ValuesAreTruncatedAndClampedIntoTheDeviceDescriptions)
{
    struct Case
    {
        float srcBlend, colMask, cull;
        // The expected values follow from truncating first and then clamping. A srcBlend of 12.7
        // becomes 12 and then 10, a colMask of 31 becomes 15, and a cull of 2.9 becomes 2.
        // Negative input ends at 0, and so does a srcBlend that is not a number.
        int expectSrc, expectMask, expectCull;
    } const cases[] = {
        {12.7f, 31.0f, 2.9f, 10, 15, 2},
        {-3.0f, 7.9f, -1.0f, 0, 7, 0},
        {NAN, 15.0f, 1.0f, 0, 15, 1},
    };
    for (const Case& c : cases)
    {
        ShaderState state;
        state.blend.srcBlend = MakeFloatVal(c.srcBlend);
        state.blend.colMask = MakeFloatVal(c.colMask);
        state.raster.cullMode = MakeFloatVal(c.cull);
        state.depth.zWrite = MakeFloatVal(NAN); // not a number counts as true
        // A negative value shows the direction of the truncation: -2.7 goes toward zero and gives
        // -2, where rounding down would give -3. The offset is also not clamped at 0 as the blend
        // factor is.
        state.raster.offsetUnits = MakeFloatVal(-2.7f);
        state.stencil.readMask = MakeFloatVal(511.0f);
        state.BuildDeviceStates(0, nullptr, Kromel::GetSharedPassContext());
        const ShaderState::DeviceStates* entry = state.FindDeviceStates(0);
        // This has to be an ASSERT, since the checks below dereference the entry.
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.expectSrc, entry->blend->sourceState.srcBlend) << c.srcBlend;
        EXPECT_EQ(c.expectMask, entry->blend->sourceState.renderTargetWriteMask) << c.colMask;
        EXPECT_EQ(c.expectCull, entry->raster->sourceState.cullMode) << c.cull;
        EXPECT_TRUE(entry->depth->sourceState.depthWrite);
        EXPECT_EQ(-2, entry->raster->sourceState.sliceDepthBias);
        EXPECT_EQ(255, entry->stencil->sourceState.readMask);
    }
}

TEST_F(ShaderStateTest, TheBothFacesStencilGroupReplacesTheFaceTheCullModeKeeps)
{
    struct Case
    {
        int cull;
        // Culling back faces leaves the front visible, so the values of the both group go to the
        // front, and the other way round for front culling. With culling off both faces take them.
        bool frontFromBoth, backFromBoth;
    } const cases[] = {{kCullBack, true, false}, {kCullFront, false, true}, {kCullOff, true, true}};
    for (const Case& c : cases)
    {
        ShaderState state;
        state.raster.cullMode = MakeFloatVal(static_cast<float>(c.cull));
        state.stencil.both.comp = MakeFloatVal(3.0f);
        state.stencil.both.pass = MakeFloatVal(2.0f);
        state.BuildDeviceStates(0, nullptr, Kromel::GetSharedPassContext());
        const GfxStencilState& s = state.FindDeviceStates(0)->stencil->sourceState;
        EXPECT_TRUE(s.stencilEnable) << c.cull;
        // 3 and 2 are the comp and pass set on the both group above. 8 and 0 are what a face holds
        // when the group does not reach it, because the test sets no values for the single faces.
        EXPECT_EQ(c.frontFromBoth ? 3 : 8, s.stencilFuncFront) << c.cull;
        EXPECT_EQ(c.frontFromBoth ? 2 : 0, s.stencilPassOpFront) << c.cull;
        EXPECT_EQ(c.backFromBoth ? 3 : 8, s.stencilFuncBack) << c.cull;
    }
    // A block with no stencil values at all must leave the stencil test disabled, so enabling it
    // above is due to the both group alone.
    ShaderState plain;
    plain.BuildDeviceStates(0, nullptr, Kromel::GetSharedPassContext());
    EXPECT_FALSE(plain.FindDeviceStates(0)->stencil->sourceState.stencilEnable);
}

TEST_F(ShaderStateTest, PropertyBoundValuesGiveCachedDeviceStatesPerResolvedValues)
{
    const int srcName = StateName("_StateSrcBlend"), zName = StateName("_StateZWrite");
    Kromel::PropertySheet shaderSheet;
    shaderSheet.SetFloat(srcName, 5.0f); // declared by the shader; _StateZWrite is not
    // The material starts as a copy of the shader's sheet, so _StateSrcBlend resolves to 5 in both
    // until the material is changed further down.
    Kromel::PropertySheet material(shaderSheet);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();

    ShaderState state;
    state.blend.srcBlend = MakeFloatVal(1.0f, srcName);
    state.depth.zWrite = MakeFloatVal(0.0f, zName);
    state.blend.alphaTest = MakeFloatVal(0.0f, static_cast<int>(0x40000000u + 68)); // a built-in: not state-affecting
    dynamic_array<int> shaderList(kMemShader);
    // Collects the names that can change the block's states, both inside the state and in
    // shaderList. The same list is then used to compute keys, so a name left out of it could
    // change without giving a new key.
    state.FindPropsAffectingStateBlocks(&shaderSheet, shaderList);
    ASSERT_EQ(2u, state.GetStateAffectingProperties().size());
    EXPECT_EQ(srcName, state.GetStateAffectingProperties()[0]);
    EXPECT_EQ(2u, shaderList.size());
    // True because of _StateZWrite: the shader's sheet does not declare it, so its value has to
    // come from the global properties.
    EXPECT_TRUE(state.DependsOnGlobalValues());

    // Key 0 with the shared context, as the parser builds it.
    state.BuildDeviceStates(0, &shaderSheet, context);
    EXPECT_EQ(4, CountStateCreations(m_Device));

    // The same resolved values: the same device objects, and no device call
    // for a key already built.
    const uint32_t key = Kromel::ComputeStateBlockValuesHash(shaderList, &material, context);
    state.BuildDeviceStates(key, &material, context);
    // The two entries have different keys but equal resolved values, so comparing pointers shows
    // that the blend object is shared between them.
    EXPECT_EQ(state.FindDeviceStates(0)->blend, state.FindDeviceStates(key)->blend);
    // Clearing the calls first makes the count below cover only the repeated build.
    m_Device.ClearCalls();
    state.BuildDeviceStates(key, &material, context);
    EXPECT_EQ(0, CountStateCreations(m_Device));
    EXPECT_EQ(key, Kromel::ComputeStateBlockValuesHash(shaderList, &material, context));

    // A changed material value: a new key and a new blend object.
    material.SetFloat(srcName, 10.0f);
    const uint32_t changed = Kromel::ComputeStateBlockValuesHash(shaderList, &material, context);
    // Only srcBlend went from 5 to 10, which is enough to change the hash. The entry under the old
    // key stays, as the comparison of both entries below relies on.
    EXPECT_NE(key, changed);
    state.BuildDeviceStates(changed, &material, context);
    EXPECT_NE(state.FindDeviceStates(key)->blend, state.FindDeviceStates(changed)->blend);
    EXPECT_EQ(10, state.FindDeviceStates(changed)->blend->sourceState.srcBlend);

    // The block reads a global value: applying follows a change of it.
    state.ApplyDeviceStates(changed, &material, context);
    // _StateZWrite is set in neither sheet at this point, so depth writing resolves to false. The
    // entry is looked up by a hash over the state's own property list, which includes the global
    // name.
    EXPECT_FALSE(state.FindDeviceStates(Kromel::ComputeStateBlockValuesHash(state.GetStateAffectingProperties(), &material, context))
                     ->depth->sourceState.depthWrite);
    context.properties.SetFloat(zName, 1.0f);
    m_Device.ClearCalls();
    // The caller still passes the old key. Because the block depends on global values, applying
    // has to work out the current key itself and build the entry missing for it.
    state.ApplyDeviceStates(changed, &material, context);
    const uint32_t globalKey = Kromel::ComputeStateBlockValuesHash(state.GetStateAffectingProperties(), &material, context);
    EXPECT_TRUE(state.FindDeviceStates(globalKey)->depth->sourceState.depthWrite);
    // The new global value changes the depth description, so one depth state is created, and
    // applying then binds it once.
    EXPECT_EQ(1, m_Device.CountCalls("CreateDepthState"));
    EXPECT_EQ(1, m_Device.CountCalls("SetDepthState"));
    EXPECT_EQ(1, m_Device.CountCalls("SetStencilState"));

    // A key never built uses the first entry; the stencil switch off binds no stencil state.
    EXPECT_EQ(state.FindDeviceStates(0), state.FindDeviceStates(0xDEADBEEF));
    // The switch is global, so it is put back right after the call and before the check, which
    // keeps stencil states on for later tests.
    Kromel::g_GlobalAllowShaderStencil = false;
    m_Device.ClearCalls();
    state.ApplyDeviceStates(0, &material, context);
    Kromel::g_GlobalAllowShaderStencil = true;
    EXPECT_EQ(0, m_Device.CountCalls("SetStencilState"));
}

TEST_F(ShaderStateTest, AllLiteralStatesHaveNoPropertiesAndOneEntry)
{
    ShaderState state;
    state.blend.srcBlend = MakeFloatVal(5.0f);
    dynamic_array<int> shaderList(kMemShader);
    // With no shader sheet and only literal values, there is nothing to collect and shaderList
    // stays empty.
    state.FindPropsAffectingStateBlocks(nullptr, shaderList);
    EXPECT_TRUE(state.GetStateAffectingProperties().empty());
    EXPECT_FALSE(state.DependsOnGlobalValues());
    for (int material = 0; material < 3; ++material)
    {
        Kromel::PropertySheet sheet;
        // The hash runs over an empty list, so three different sheets give the same key and the
        // later builds find the entry that is already there.
        state.BuildDeviceStates(Kromel::ComputeStateBlockValuesHash(shaderList, &sheet, Kromel::GetSharedPassContext()), &sheet,
                                Kromel::GetSharedPassContext());
    }
    EXPECT_EQ(1u, state.GetDeviceStateCount());
    EXPECT_TRUE(state.IsShaderStateSupported());
}

TEST_F(ShaderStateTest, BlendStatesTheDeviceCannotDrawAreUnsupported)
{
    struct Case
    {
        float src, op;
        // Points at the capability the case depends on, so the loop can switch exactly that one
        // off and on.
        bool* cap;
    } const cases[] = {{3.0f, 0.0f, &gGraphicsCaps.hasBlendSquare},
                       {1.0f, 1.0f, &gGraphicsCaps.hasBlendSub},
                       {1.0f, 4.0f, &gGraphicsCaps.hasBlendMinMax},
                       {1.0f, 7.0f, &gGraphicsCaps.hasBlendLogicOps}};
    for (const Case& c : cases)
    {
        ShaderState state;
        state.blend.srcBlend = MakeFloatVal(c.src);
        state.blend.srcBlendAlpha = MakeFloatVal(c.src);
        state.blend.blendOp = MakeFloatVal(c.op);
        state.blend.blendOpAlpha = MakeFloatVal(c.op);
        state.BuildDeviceStates(0, nullptr, Kromel::GetSharedPassContext());
        // gGraphicsCaps is global, so its value is saved and restored for each case. The state is
        // built once and then asked twice, which shows that support is judged by the capabilities
        // at the time of the question and not when the states were built.
        const bool saved = *c.cap;
        *c.cap = false;
        EXPECT_FALSE(state.IsShaderStateSupported()) << c.src << " " << c.op;
        *c.cap = true;
        EXPECT_TRUE(state.IsShaderStateSupported()) << c.src << " " << c.op;
        *c.cap = saved;
    }
}

// Each lookup also reports through location where the value was found. The same name holds 1 in
// the material and 2 in the globals, so the value and the location together show which sheet
// answered.
TEST_F(ShaderStateTest, LookupsTakeTheMaterialThenTheGlobalsThenTheDevice)
{
    const int name = StateName("_StateLookup");
    Kromel::PropertySheet material;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    Kromel::PropertyLocation location;
    material.SetFloat(name, 1.0f);
    context.properties.SetFloat(name, 2.0f);
    EXPECT_EQ(1.0f, Kromel::shaderprops::GetFloat(&material, context, name, location));
    EXPECT_EQ(Kromel::kLocalProperty, location);
    // A null sheet is valid and sends the lookup straight on to the global properties.
    EXPECT_EQ(2.0f, Kromel::shaderprops::GetFloat(nullptr, context, name, location));
    EXPECT_EQ(Kromel::kGlobalProperty, location);
    // Any tagged name reads the x of the device's built-in vector of its number.
    m_Device.GetBuiltinParamValues().SetVectorParam(0, Vector4f(7.0f, 0.0f, 0.0f, 0.0f));
    // The number below the tag bits is 0 here, so the lookup reads built-in vector 0 and returns
    // the 7 stored in its x.
    EXPECT_EQ(7.0f, Kromel::shaderprops::GetFloat(&material, context, static_cast<int>(0xC0000000u), location));
    EXPECT_EQ(Kromel::kBuiltinProperty, location);
    // A buffer id of 0 counts as missing.
    material.SetComputeBuffer(name, 0);
    context.properties.SetComputeBuffer(name, 9);
    // The material does hold the name, but its id of 0 does not end the search, so the global id 9
    // is returned.
    EXPECT_EQ(9u, Kromel::shaderprops::GetComputeBuffer(&material, context, name, location));
    EXPECT_EQ(Kromel::kGlobalProperty, location);
}

TEST_F(ShaderStateTest, TextureLookupsFallBackToTheDefaultNameAndTheDefaultSlot)
{
    Kromel::InitKromel();
    Kromel::PropertySheet material;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    Kromel::PropertyLocation location;
    const int name = StateName("_StateMainTex");
    material.AddTextureProperty(name, ORVIK_NEW(Kromel::TexEnv, kMemShader)(Kromel::FastPropertyName("white").index, kTexDim2D));

    // Nothing assigned and the built-in white slot empty: the default slot.
    const Kromel::TexEnv* slot = Kromel::shaderprops::GetTexEnv(&material, context, name, kTexDimAny, location);
    EXPECT_EQ(Kromel::kNotFoundProperty, location);
    EXPECT_EQ(Kromel::GetDefaultTexEnv(kTexDimAny), slot);
    // The slot pointer was fetched before this call and is still used after it: setting the
    // default texture fills the existing slot instead of replacing it.
    Kromel::SetDefaultTextureForDimension(kTexDimAny, TextureID(77));
    TexEnvData data = {};
    slot->PrepareData(&data);
    // The slot for any dimension has to name a concrete one when its data is prepared, and that is
    // 2D.
    EXPECT_EQ(kTexDim2D, data.texDim);
    // The default slots outlive the test, so the texture is taken out again.
    Kromel::SetDefaultTextureForDimension(kTexDimAny, TextureID());

    // The built-in white slot shows a texture: the material's slot resolves to it.
    Kromel::TexEnv& white = m_Device.GetBuiltinParamValues().GetWritableTexEnvParam(0);
    white.SetTextureInfo(TextureID(5), kTexDim2D, nullptr, nullptr);
    // Comparing addresses proves that the lookup followed the name "white" to the device's own
    // slot 0 and did not return a copy or the material's slot.
    EXPECT_EQ(&white, Kromel::shaderprops::GetTexEnv(&material, context, name, kTexDim2D, location));
    EXPECT_EQ(Kromel::kBuiltinProperty, location);
    // A 3D one is wanted: the white slot does not fit.
    EXPECT_EQ(Kromel::GetDefaultTexEnv(kTexDim3D), Kromel::shaderprops::GetTexEnv(&material, context, name, kTexDim3D, location));

    TextureDimension dim;
    EXPECT_EQ(kTexDim2D, Kromel::shaderprops::GetTexEnvInfo(&material, context, name, dim));
    // A name that no sheet holds gives the unknown dimension instead of a default slot's.
    EXPECT_EQ(kTexDimUnknown, Kromel::shaderprops::GetTexEnvInfo(&material, context, StateName("_StateNoTex"), dim));
}

namespace
{
// A texture source with fixed answers. The four texel size components all differ, so a swapped
// component would show, and the decode value depends on the colour space flag.
class BuiltinTexture : public Kromel::TextureSlotSource
{
public:
    TextureID GetSlotTextureID() const override { return TextureID(21); }
    TextureDimension GetSlotDimension() const override { return kTexDim2D; }
    Vector4f GetSlotTexelSize() const override { return Vector4f(0.5f, 0.25f, 2.0f, 4.0f); }
    Vector4f GetSlotDecodeValues(bool linear) const override { return Vector4f(linear ? 3.0f : 1.0f, 0.0f, 0.0f, 0.0f); }
};
} // namespace

TEST_F(ShaderStateTest, ABuiltinSlotPublishesItsTexturesTexelSizeAndDecodeValues)
{
    BuiltinTexture texture;
    Kromel::TexEnv& slot = m_Device.GetBuiltinParamValues().GetWritableTexEnvParam(3);
    Vector4f texelSize;
    // The colour space is set before the slot is filled, because the decode values are requested
    // during that call. Linear gives 3 in x, gamma would give 1.
    m_ColorSpace.Set(kLinearColorSpace);
    // 40 and 41 are the numbers of the device's built-in vectors that receive the texel size and
    // the decode values. The texel size is also written to the local variable.
    slot.InitFromTexture(&texture, &texelSize, 40, nullptr, 41);
    EXPECT_EQ(21, slot.GetTextureID().m_ID);
    EXPECT_EQ(4.0f, texelSize.w);
    EXPECT_EQ(2.0f, m_Device.GetBuiltinParamValues().GetVectorParam(40).z);
    EXPECT_EQ(3.0f, m_Device.GetBuiltinParamValues().GetVectorParam(41).x);
    slot.InitFromTexture(nullptr, nullptr, -1, nullptr, -1);
    EXPECT_EQ(0, slot.GetTextureID().m_ID);
    // The slot belongs to the device and outlives the local texture, so it must no longer be
    // counted as a user when the texture is destroyed. The count of 0 below checks this.
    slot.MainThreadCleanup();
    EXPECT_EQ(0u, texture.GetTexEnvUserCount());
}

TEST_F(ShaderStateTest, PerFrameTimeAndColourSpaceValues)
{
    // Frames of a captured frame rate: each is exactly 1 / rate long, and the
    // first after a restart is its own smoothed delta.
    struct Case
    {
        int rate;
        // The delta is clamped to 0.005 through 0.2 before its inverse is taken. At rate 1000 a
        // frame of 0.001 is raised to 0.005, giving 200; at rate 1 a frame of 1 second is cut to
        // 0.2, giving 5; at rate 20 the 0.05 passes unchanged.
        float storedDelta, inverse;
    } const cases[] = {{1000, 0.005f, 200.0f}, {1, 0.2f, 5.0f}, {20, 0.05f, 20.0f}};
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    const int deltaTime = Kromel::FastPropertyName("orvik_DeltaTime").BuiltinIndex();
    // Without a time manager every time is 0 (the delta clamped).
    Kromel::UpdateGlobalShaderProperties(-1.0f);
    EXPECT_EQ(0.0f, values.GetVectorParam(Kromel::FastPropertyName("_Time").BuiltinIndex()).y);
    EXPECT_FLOAT_EQ(0.005f, values.GetVectorParam(deltaTime).x);
    ScopedTimeManager clock;
    for (const Case& c : cases)
    {
        clock->ResetTime(true);
        clock->SetCaptureFramerate(c.rate);
        clock->Update();
        // Set after Update, so that the current time is exactly 10 when the shader values are
        // computed. The negative argument below makes them use this clock.
        clock->SetCurTime(10.0);
        Kromel::UpdateGlobalShaderProperties(-1.0f);
        EXPECT_FLOAT_EQ(c.storedDelta, values.GetVectorParam(deltaTime).x) << c.rate;
        EXPECT_FLOAT_EQ(c.inverse, values.GetVectorParam(deltaTime).y) << c.rate;
        EXPECT_FLOAT_EQ(c.storedDelta, values.GetVectorParam(deltaTime).z) << c.rate;
    }
    // A reference into the device's values, so the check after the next update sees the new time
    // without another lookup. At time 10, x is 10 / 20 = 0.5 and w is 3 * 10 = 30.
    const Vector4f& time = values.GetVectorParam(Kromel::FastPropertyName("_Time").BuiltinIndex());
    EXPECT_EQ(0.5f, time.x);
    EXPECT_EQ(10.0f, time.y);
    EXPECT_EQ(30.0f, time.w);
    // The time is wrapped at pi: three whole periods fit into 10, which leaves about 0.575.
    EXPECT_FLOAT_EQ(10.0f - 3.0f * 3.1415927f, values.GetVectorParam(Kromel::FastPropertyName("_PiTime").BuiltinIndex()).x);
    // An argument that is not negative replaces the clock's time, so y becomes 4 although the
    // clock stands at 10.
    Kromel::UpdateGlobalShaderProperties(4.0f);
    EXPECT_EQ(4.0f, time.y);

    struct SpaceCase
    {
        ColorSpace space;
        // Linear expects a grey of about 0.214 and gamma 0.5. The uninitialized space matches
        // gamma in its grey but linear in the light constant, so the two values are not chosen by
        // the same test of the colour space.
        float grey, lightConstY;
    } const spaces[] = {{kLinearColorSpace, std::pow(0.5260664f, 2.4f), 0.15915494f},
                        {kGammaColorSpace, 0.5f, std::pow(0.20299046f, 2.4f)},
                        {kUninitializedColorSpace, 0.5f, 0.15915494f}};
    for (const SpaceCase& c : spaces)
    {
        m_ColorSpace.Set(c.space);
        Kromel::UpdateGlobalShaderProperties(0.0f);
        EXPECT_FLOAT_EQ(c.grey, values.GetVectorParam(Kromel::FastPropertyName("orvik_ColorSpaceGrey").BuiltinIndex()).x) << c.space;
        EXPECT_FLOAT_EQ(c.lightConstY, values.GetVectorParam(Kromel::FastPropertyName("orvik_LightGammaCorrectionConsts").BuiltinIndex()).y)
            << c.space;
    }
}

// The warning is added first but logged second, so errors sort before warnings here even though
// the warning has the lower line number. The repeated parse error leaves two entries from three
// calls.
TEST(ShaderErrors, EntriesAreOrderedKeptOnceAndLogged)
{
    ShaderErrors errors;
    errors.AddShaderError("late warning", 3, true, false);
    errors.AddShaderError("parse error", 12, false, false);
    errors.AddShaderError("parse error", 12, false, false);
    EXPECT_EQ(2u, errors.GetErrors().size());
    EXPECT_TRUE(errors.HasErrors());
    LogCapture log;
    errors.LogErrors("Custom/Thing", "thing.shader", nullptr, 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("Shader error in 'Custom/Thing': parse error at line 12", lines[0]);
    EXPECT_EQ("Shader warning in 'Custom/Thing': late warning at line 3", lines[1]);

    errors.AddShaderError("program error", 0, false, true);
    // Drops the parse error and the warning, and keeps the entry added with the last flag set.
    errors.ClearNonProgramErrors();
    ASSERT_EQ(1u, errors.GetErrors().size());
    EXPECT_EQ("program error", errors.GetErrors().begin()->message);
    errors.ClearNonProgramErrors();
    // Clearing again would still leave the program error in place, so a new object is assigned to
    // start the warning check from an empty set.
    errors = ShaderErrors();
    errors.AddShaderError("only a warning", 1, true, false);
    EXPECT_FALSE(errors.HasErrors());
}

TEST(ShaderTags, IdsIgnoreCaseAndKeepTheFirstSpelling)
{
    const int id = Kromel::GetShaderTagID("StateTestRenderType");
    EXPECT_EQ(id, Kromel::GetShaderTagID("STATETESTRENDERTYPE"));
    // New names get consecutive ids. This holds only while neither name was registered earlier,
    // which is why they are particular to this test.
    EXPECT_EQ(id + 1, Kromel::GetShaderTagID("StateTestOther"));
    EXPECT_EQ("StateTestRenderType", Kromel::GetShaderTagName(id));
    // An id that was never handed out gives a placeholder name instead of failing.
    EXPECT_EQ("<unknown tag>", Kromel::GetShaderTagName(1000000));
}
