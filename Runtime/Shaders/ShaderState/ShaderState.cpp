/*
 * Resolves a pass's literal-or-property values into numbers, turns them into blend, depth, raster
 * and stencil device states, and binds those. FindPropsAffectingStateBlocks comes first: it
 * records which properties the states read and whether the shader's own sheet lacks one of them.
 * ComputeStateBlockValuesHash turns the current values of such a list into a key, and
 * BuildDeviceStates caches one set of states under that key. ApplyDeviceStates looks the set up
 * and binds it, and recomputes the key itself when the block depends on global values. Alpha test
 * and stencil references stay outside the cache and are supplied at each apply.
 */
#include "Runtime/Shaders/ShaderState/ShaderState.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace Kromel
{
namespace
{
// Looks a named value up on each call, so a changed property takes effect without touching the
// FloatVal. The literal is ignored once a name is set.
float ResolveFloat(const FloatVal& value, const PropertySheet* sheet, const ShaderPassContext& context)
{
    if (value.name == -1)
        return value.val;
    PropertyLocation location;
    return shaderprops::GetFloat(sheet, context, value.name, location);
}

// Truncated toward zero, then clamped; values that are not numbers (or far
// out of range) clamp too.
int ResolveClamped(const FloatVal& value, const PropertySheet* sheet, const ShaderPassContext& context, int low, int high)
{
    const float f = ResolveFloat(value, sheet, context);
    // The negated test also catches NaN, which fails every comparison and so becomes low. For the
    // range 0 to 10, -0.5 gives 0, 3.9 gives 3 and 10.7 gives 10.
    if (!(f >= static_cast<float>(low)))
        return low;
    if (!(f <= static_cast<float>(high)))
        return high;
    return static_cast<int>(f);
}

bool ResolveBool(const FloatVal& value, const PropertySheet* sheet, const ShaderPassContext& context)
{
    // Anything other than zero counts as true, including 0.5 and negative values.
    return ResolveFloat(value, sheet, context) != 0.0f;
}

int ResolveTruncated(const FloatVal& value, const PropertySheet* sheet, const ShaderPassContext& context)
{
    const float f = ResolveFloat(value, sheet, context);
    // Converting a float outside the int range is undefined in C++, so those values saturate here:
    // 1e10 gives 0x7FFFFFFF, -1e10 gives the lowest int and NaN gives 0.
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return f > 0.0f ? 0x7FFFFFFF : (f < 0.0f ? static_cast<int>(0x80000000u) : 0);
    return static_cast<int>(f);
}

// The names keep their default of -1, so the result is a pure literal until a property name is
// assigned.
VectorVal MakeVectorVal(float x, float y, float z, float w)
{
    VectorVal v;
    v.val[0].val = x;
    v.val[1].val = y;
    v.val[2].val = z;
    v.val[3].val = w;
    return v;
}

enum
{
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendOneMinusSrcColor = 6,
    kBlendOpSubtract = 1,
    kBlendOpReverseSubtract = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpFirstLogical = 5
};
} // namespace

FloatVal MakeFloatVal(float value, int name)
{
    FloatVal v;
    v.val = value;
    v.name = name;
    return v;
}

void ShaderBlendStateDesc::ToGfxBlendState(const PropertySheet* sheet, const ShaderPassContext& context, GfxBlendState& out) const
{
    // The ranges keep property values, which can be any float, inside what the narrow fields can
    // hold before the cast.
    out.srcBlend = static_cast<uint8_t>(ResolveClamped(srcBlend, sheet, context, 0, 10));
    out.dstBlend = static_cast<uint8_t>(ResolveClamped(destBlend, sheet, context, 0, 10));
    out.srcBlendAlpha = static_cast<uint8_t>(ResolveClamped(srcBlendAlpha, sheet, context, 0, 10));
    out.dstBlendAlpha = static_cast<uint8_t>(ResolveClamped(destBlendAlpha, sheet, context, 0, 10));
    out.blendOp = static_cast<uint8_t>(ResolveClamped(blendOp, sheet, context, 0, 20));
    out.blendOpAlpha = static_cast<uint8_t>(ResolveClamped(blendOpAlpha, sheet, context, 0, 20));
    out.renderTargetWriteMask = static_cast<uint8_t>(ResolveClamped(colMask, sheet, context, 0, 15));
    out.alphaTest = static_cast<uint8_t>(ResolveClamped(alphaTest, sheet, context, 0, 8));
    out.alphaToMask = ResolveBool(alphaToMask, sheet, context);
}

void ShaderDepthStateDesc::ToGfxDepthState(const PropertySheet* sheet, const ShaderPassContext& context, GfxDepthState& out) const
{
    out.depthWrite = ResolveBool(zWrite, sheet, context);
    out.depthFunc = static_cast<int8_t>(ResolveClamped(zTest, sheet, context, 0, 8));
}

void ShaderRasterStateDesc::ToGfxRasterState(const PropertySheet* sheet, const ShaderPassContext& context, GfxRasterState& out) const
{
    out.cullMode = ResolveClamped(cullMode, sheet, context, 0, 2);
    // Units lose their fraction (1.9 becomes 1), while the slope factor below stays a float.
    out.sliceDepthBias = ResolveTruncated(offsetUnits, sheet, context);
    out.slopeScaledDepthBias = ResolveFloat(offsetFactor, sheet, context);
}

bool ShaderStencilStateDesc::Group::InUse() const
{
    // Compares with the defaults of Group. A named property counts as in use whatever its value,
    // because nothing is resolved here; a group that spells out the default literals counts as
    // unused.
    return comp.name != -1 || pass.name != -1 || fail.name != -1 || zFail.name != -1 || comp.val != 8.0f || pass.val != 0.0f ||
           fail.val != 0.0f || zFail.val != 0.0f;
}

void ShaderStencilStateDesc::ToGfxStencilState(const PropertySheet* sheet, const ShaderPassContext& context, const GfxRasterState& raster,
                                               GfxStencilState& out) const
{
    // Starts from the explicit face groups; the shared group then replaces one or both of them,
    // depending on which faces survive culling.
    const Group* frontGroup = &front;
    const Group* backGroup = &back;
    if (both.InUse())
    {
        // With front faces culled just the back faces are drawn, so the shared group replaces the
        // back one and the front group stays as declared. The next branch mirrors this, and
        // without culling it replaces both.
        if (raster.cullMode == kCullFront)
            backGroup = &both;
        else if (raster.cullMode == kCullBack)
            frontGroup = &both;
        else
            frontGroup = backGroup = &both;
    }
    // Masks keep their low eight bits instead of being clamped: 255 stays 255, 256 becomes 0 and
    // -1 becomes 255.
    out.readMask = static_cast<uint8_t>(ResolveTruncated(readMask, sheet, context) & 0xFF);
    out.writeMask = static_cast<uint8_t>(ResolveTruncated(writeMask, sheet, context) & 0xFF);
    // A group not in use leaves the fields of out as the caller initialised them. Stencil is
    // enabled as soon as one side is in use.
    if (frontGroup->InUse())
    {
        out.stencilFuncFront = static_cast<uint8_t>(ResolveClamped(frontGroup->comp, sheet, context, 0, 8));
        out.stencilPassOpFront = static_cast<uint8_t>(ResolveClamped(frontGroup->pass, sheet, context, 0, 7));
        out.stencilFailOpFront = static_cast<uint8_t>(ResolveClamped(frontGroup->fail, sheet, context, 0, 7));
        out.stencilZFailOpFront = static_cast<uint8_t>(ResolveClamped(frontGroup->zFail, sheet, context, 0, 7));
        out.stencilEnable = true;
    }
    if (backGroup->InUse())
    {
        out.stencilFuncBack = static_cast<uint8_t>(ResolveClamped(backGroup->comp, sheet, context, 0, 8));
        out.stencilPassOpBack = static_cast<uint8_t>(ResolveClamped(backGroup->pass, sheet, context, 0, 7));
        out.stencilFailOpBack = static_cast<uint8_t>(ResolveClamped(backGroup->fail, sheet, context, 0, 7));
        out.stencilZFailOpBack = static_cast<uint8_t>(ResolveClamped(backGroup->zFail, sheet, context, 0, 7));
        out.stencilEnable = true;
    }
}

ShaderState::ShaderState()
    : constantColor(MakeVectorVal(0, 0, 0, 1)), diffuse(MakeVectorVal(0, 0, 0, 1)), ambient(MakeVectorVal(0, 0, 0, 1)),
      specular(MakeVectorVal(0, 0, 0, 1)), emission(MakeVectorVal(0, 0, 0, 1)), fogEnd(MakeFloatVal(1.0f)), fogDensity(MakeFloatVal(1.0f)),
      unsupportedVariants(kMemShader), m_DeviceStates(kMemShader), m_StateAffectingProps(kMemShader)
{
}

void ShaderState::BuildDeviceStates(uint32_t key, const PropertySheet* sheet, const ShaderPassContext& context)
{
    // An existing key ends the call before anything is resolved, so the key must already reflect
    // the current values of the properties the block reads.
    for (const DeviceStates& entry : m_DeviceStates)
    {
        if (entry.key == key)
            return;
    }
    GfxBlendState blendState;
    blend.ToGfxBlendState(sheet, context, blendState);
    GfxDepthState depthState;
    depth.ToGfxDepthState(sheet, context, depthState);
    GfxRasterState rasterState;
    raster.ToGfxRasterState(sheet, context, rasterState);
    GfxStencilState stencilState;
    // Needs the raster state resolved above, since its cull mode decides where the shared stencil
    // group goes.
    stencil.ToGfxStencilState(sheet, context, rasterState, stencilState);

    GfxDevice& device = GetGfxDevice();
    DeviceStates entry;
    entry.key = key;
    entry.blend = device.CreateBlendState(blendState);
    entry.depth = device.CreateDepthState(depthState);
    entry.raster = device.CreateRasterState(rasterState);
    entry.stencil = device.CreateStencilState(stencilState);
    // Adding an entry may move the array, so a pointer from FindDeviceStates must not be kept
    // across this call.
    m_DeviceStates.push_back(entry);
}

const ShaderState::DeviceStates* ShaderState::FindDeviceStates(uint32_t key) const
{
    for (const DeviceStates& entry : m_DeviceStates)
    {
        if (entry.key == key)
            return &entry;
    }
    // An unknown key falls back to the first entry built, so a block with at least one entry can
    // still be bound.
    return m_DeviceStates.empty() ? nullptr : &m_DeviceStates[0];
}

bool AddPropertyToArray(const PropertySheet* shaderSheet, dynamic_array<int>& list, const FloatVal& value)
{
    const int name = value.name;
    if (name == -1 || (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) != 0)
        return false;
    bool present = false;
    for (int listed : list)
        present = present || listed == name;
    if (!present)
        list.push_back(name);
    // Answers for repeated names too, independent of whether the name was just added. A null sheet
    // counts as lacking the float.
    return shaderSheet == nullptr || shaderSheet->FindFloat(name) == nullptr;
}

void ShaderState::FindPropsAffectingStateBlocks(const PropertySheet* shaderSheet, dynamic_array<int>& shaderList)
{
    m_StateAffectingProps.clear();
    m_DependsOnGlobalValues = false;
    // Lists every field of the four descriptions. A field added to one of them must be added here
    // as well, or a change of its property would not change the key and stale states would be
    // reused.
    const FloatVal* const values[] = {
        &blend.alphaTest,    &blend.srcBlend,      &blend.destBlend,    &blend.srcBlendAlpha, &blend.destBlendAlpha, &blend.colMask,
        &blend.alphaToMask,  &blend.blendOp,       &blend.blendOpAlpha, &depth.zWrite,        &depth.zTest,          &raster.cullMode,
        &raster.offsetUnits, &raster.offsetFactor, &stencil.readMask,   &stencil.writeMask,   &stencil.both.comp,    &stencil.both.pass,
        &stencil.both.fail,  &stencil.both.zFail,  &stencil.front.comp, &stencil.front.pass,  &stencil.front.fail,   &stencil.front.zFail,
        &stencil.back.comp,  &stencil.back.pass,   &stencil.back.fail,  &stencil.back.zFail};
    for (const FloatVal* value : values)
    {
        if (AddPropertyToArray(shaderSheet, m_StateAffectingProps, *value))
            m_DependsOnGlobalValues = true;
    }
    // The shader's list is extended, not cleared, so calls for several blocks build up a union
    // without duplicates.
    for (int name : m_StateAffectingProps)
    {
        bool present = false;
        for (int listed : shaderList)
            present = present || listed == name;
        if (!present)
            shaderList.push_back(name);
    }
}

uint32_t ComputeStateBlockValuesHash(const dynamic_array<int>& list, const PropertySheet* sheet, const ShaderPassContext& context)
{
    if (list.empty())
        return 0;
    // The values gathered on the stack; long lists go through the heap once.
    float small[64];
    dynamic_array<float> large(kMemTempAlloc);
    float* values = small;
    // Exactly 64 values still fit the stack array; 65 or more use the temporary allocation.
    if (list.size() > 64)
    {
        large.resize_uninitialized(list.size());
        values = large.data();
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        PropertyLocation location;
        values[i] = shaderprops::GetFloat(sheet, context, list[i], location);
    }
    // Hashes the raw float bytes in list order, so three names cover 12 bytes. The same values in
    // another order, or 0.0 against -0.0, are different input.
    return MurmurHash2A(values, static_cast<int>(list.size() * sizeof(float)), 0x9747B28Cu);
}

bool ShaderState::IsShaderStateSupported() const
{
    // Also guards the access to the first entry below: an empty list or an unsupported program
    // yields false here.
    if (hasUnsupportedProgram || m_DeviceStates.empty())
        return !hasUnsupportedProgram && !m_DeviceStates.empty();
    const GfxBlendState& b = m_DeviceStates[0].blend->sourceState;
    const GraphicsCaps& caps = gGraphicsCaps;
    // Source factors 3 and 6 multiply the source colour by itself, as destination factors 2 and 4
    // do for the destination colour; both need the blend-square capability.
    const bool squareSource = b.srcBlend == kBlendSrcColor || b.srcBlend == kBlendOneMinusSrcColor;
    const bool squareDest = b.dstBlend == kBlendDstColor || b.dstBlend == kBlendOneMinusDstColor;
    if ((squareSource || squareDest) && !caps.hasBlendSquare)
        return false;
    // Without separate alpha blending the colour and alpha settings must match exactly; source
    // factors of 5 for colour and 1 for alpha are rejected.
    if (!caps.hasSeparateAlphaBlend && (b.srcBlend != b.srcBlendAlpha || b.dstBlend != b.dstBlendAlpha || b.blendOp != b.blendOpAlpha))
        return false;
    const auto isSubtract = [](int op) { return op == kBlendOpSubtract || op == kBlendOpReverseSubtract; };
    const auto isMinMax = [](int op) { return op == kBlendOpMin || op == kBlendOpMax; };
    if ((isSubtract(b.blendOp) || isSubtract(b.blendOpAlpha)) && !caps.hasBlendSub)
        return false;
    if ((isMinMax(b.blendOp) || isMinMax(b.blendOpAlpha)) && !caps.hasBlendMinMax)
        return false;
    if (b.blendOp >= kBlendOpFirstLogical && !caps.hasBlendLogicOps)
        return false;
    return true;
}

void ShaderState::ApplyFixedFunctionState(const PropertySheet* sheet, ShaderPassContext& context) const
{
    GfxDevice& device = GetGfxDevice();
    // An unknown mode means the pass defers to the global fog mode, read at each apply.
    const FogMode mode = fogMode == kFogUnknown ? g_GlobalFogMode : fogMode;
    if (mode != kFogDisabled)
        GraphicsHelper::EnableFFFog(mode, fogStart, fogEnd, fogDensity, fogColor, sheet, context);
    else
        device.DisableFFFog();
    device.SetFFLighting(lighting, separateSpecular, colorMaterial);
    // Material colours are sent just for lit passes; the constant colour below is set either way.
    if (lighting)
        GraphicsHelper::SetFFMaterial(ambient, diffuse, specular, emission, shininess, sheet, context);
    GraphicsHelper::SetFFColor(constantColor, sheet, context);
}

void ShaderState::ApplyDeviceStates(uint32_t key, const PropertySheet* sheet, ShaderPassContext& context)
{
    if (m_DependsOnGlobalValues)
    {
        // Replaces the caller's key, because global values can change between draws. A combination
        // met before finds its entry and creates nothing; a new one adds an entry.
        key = ComputeStateBlockValuesHash(m_StateAffectingProps, sheet, context);
        BuildDeviceStates(key, sheet, context);
    }
    // Looked up after the build, which may have moved the entries.
    const DeviceStates* entry = FindDeviceStates(key);
    if (entry == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    GraphicsHelper::SetBlendState(entry->blend, alphaTestRef, sheet, context);
    device.SetDepthState(entry->depth);
    device.SetRasterState(entry->raster);
    // Resolved at each bind and passed beside the state object, so materials differing just in
    // their reference share one cached state.
    const int reference = ResolveTruncated(stencilRef, sheet, context);
    // With stencil globally disallowed the state is not bound, but the device is still told the
    // reference.
    if (g_GlobalAllowShaderStencil)
        device.SetStencilState(entry->stencil, reference);
    else
        device.SetStencilRefWhenStencilWasSkipped(reference);
}
} // namespace Kromel
