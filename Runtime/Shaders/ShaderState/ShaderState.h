// The render state of a pass: the fixed-function values and the descriptions
// of the four device state objects, any value of which may be a literal or a
// shader property. A block keeps the device states it resolved, one entry per
// state key (a hash of the property values it reads); the device owns and
// shares equal state objects.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;

namespace Kromel
{
class Pass;
class Program;
class SubProgram;

// Literal-or-property values: the literal when the name is -1.
FloatVal MakeFloatVal(float value, int name = -1);

struct ShaderBlendStateDesc
{
    FloatVal srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    FloatVal blendOp, blendOpAlpha;
    FloatVal colMask;
    FloatVal alphaTest;
    FloatVal alphaToMask;

    void ToGfxBlendState(const PropertySheet* sheet, const ShaderPassContext& context, GfxBlendState& out) const;
};

struct ShaderDepthStateDesc
{
    FloatVal zWrite;
    FloatVal zTest;

    void ToGfxDepthState(const PropertySheet* sheet, const ShaderPassContext& context, GfxDepthState& out) const;
};

struct ShaderRasterStateDesc
{
    FloatVal cullMode;
    FloatVal offsetUnits;
    FloatVal offsetFactor;

    void ToGfxRasterState(const PropertySheet* sheet, const ShaderPassContext& context, GfxRasterState& out) const;
};

struct ShaderStencilStateDesc
{
    // Comparison, pass, fail and depth-fail operations of one face group.
    struct Group
    {
        FloatVal comp = MakeFloatVal(8.0f);
        FloatVal pass, fail, zFail;
        bool InUse() const;
    };

    FloatVal readMask = MakeFloatVal(255.0f);
    FloatVal writeMask = MakeFloatVal(255.0f);
    Group both, front, back;

    // Uses the resolved cull mode to place the both-faces group.
    void ToGfxStencilState(const PropertySheet* sheet, const ShaderPassContext& context, const GfxRasterState& raster,
                           GfxStencilState& out) const;
};

class ShaderState
{
public:
    struct DeviceStates
    {
        uint32_t key;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
    };

    ShaderState();

    // Ensures an entry for the key, creating the four device states.
    void BuildDeviceStates(uint32_t key, const PropertySheet* sheet, const ShaderPassContext& context);
    // The entry of a key, or the first entry (null when there is none).
    const DeviceStates* FindDeviceStates(uint32_t key) const;
    size_t GetDeviceStateCount() const { return m_DeviceStates.size(); }

    // Collects the ordinary property names the device state descriptions read
    // into this block's list and into the shader's list (each once); sets the
    // depends-on-global-values flag when the shader's sheet lacks one of them.
    void FindPropsAffectingStateBlocks(const PropertySheet* shaderSheet, dynamic_array<int>& shaderList);
    const dynamic_array<int>& GetStateAffectingProperties() const { return m_StateAffectingProps; }
    bool DependsOnGlobalValues() const { return m_DependsOnGlobalValues; }

    // Whether the device can use the block's blend state (needs the first entry).
    bool IsShaderStateSupported() const;

    // The fixed-function values (for passes without a vertex program).
    void ApplyFixedFunctionState(const PropertySheet* sheet, ShaderPassContext& context) const;
    // Binds the device states of the key (recomputed first when the block
    // reads global values) with the resolved references.
    void ApplyDeviceStates(uint32_t key, const PropertySheet* sheet, ShaderPassContext& context);

    // The programs of the pass (defined with the runtime shader objects,
    // which own the programs): attaching one takes a reference; the pass
    // releases them all when it goes (ReleasePrograms).
    void SetProgram(ShaderType stage, Program* program, const ::Shader* shader);
    void RemoveUnsupportedPrograms(const ::Shader* shader);
    // One variant per stage for the context's keywords; the error shader's
    // programs when the pass's own cannot be used.
    void FindSubProgramsToUse(::Shader* shader, Pass* pass, SubProgram* out[kShaderTypeCount], const ShaderPassContext& context);
    bool GetSupportsFullForwardShadows() const;
    void ReleasePrograms();

    FloatVal alphaTestRef;
    FloatVal shininess;
    VectorVal constantColor, diffuse, ambient, specular, emission;
    FloatVal stencilRef;
    bool lighting = false;
    bool separateSpecular = false;
    FloatVal fogStart, fogEnd, fogDensity;
    VectorVal fogColor;
    FogMode fogMode = kFogDisabled;
    ColorMaterialMode colorMaterial = kColorMatDisabled;
    bool hasUnsupportedProgram = false;
    dynamic_array<ShaderKeywordSet> unsupportedVariants;
    ShaderBlendStateDesc blend;
    ShaderDepthStateDesc depth;
    ShaderRasterStateDesc raster;
    ShaderStencilStateDesc stencil;
    int lightMode = 0;
    int gpuProgramID = -1;
    Program* programs[kShaderTypeCount] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

private:
    dynamic_array<DeviceStates> m_DeviceStates;
    dynamic_array<int> m_StateAffectingProps;
    bool m_DependsOnGlobalValues = false;
};

// Adds a value's property name to the list (literals and built-in names add
// nothing); true when the shader's own sheet has no float of that name.
bool AddPropertyToArray(const PropertySheet* shaderSheet, dynamic_array<int>& list, const FloatVal& value);
// The state key of a property list: 0 for none, else the hash of the values.
uint32_t ComputeStateBlockValuesHash(const dynamic_array<int>& list, const PropertySheet* sheet, const ShaderPassContext& context);
} // namespace Kromel
