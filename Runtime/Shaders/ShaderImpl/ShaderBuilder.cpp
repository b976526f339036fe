/*
 * Turns a parse tree into runtime objects from the top down: shader, subshaders, passes, programs,
 * then keyword variants. Each builder allocates its object, fills it and hands it to its caller; a
 * null from the subshader or pass builder means that piece is left out, so a shader can end up
 * with no subshaders at all. A pass's property-name set travels down through its state, programs
 * and variants, which add the names they read. Several choices depend on the current device and
 * its caps, so the same text can build differently on another device.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderBuilder.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Kromel/ParserShader.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
namespace
{
// A parsed value is either a literal or a property reference, and the reference wins. For a
// reference the number is only a filler 0 and the name index is what later finds the real value;
// for a literal the name keeps its default.
FloatVal ToFloatVal(const ParserFloatValue& value)
{
    FloatVal result;
    if (value.property.IsValid())
    {
        result.val = 0.0f;
        result.name = value.property.index;
    }
    else
        result.val = value.value;
    return result;
}

// Literals add nothing, since no property has to be read for them. A float counts as 4 bytes.
void AddFloatName(PropertyNamesSet& names, const ParserFloatValue& value)
{
    if (value.property.IsValid())
        AddPropertyName(names, value.property.index, 4);
}

// A vector is given either as one whole property or as four separate components. The whole
// property counts once with 16 bytes and the components are then ignored; otherwise each component
// that names a property adds 4, so [_A], 0, [_B], 1 adds two names of 4 bytes each.
void AddVectorNames(PropertyNamesSet& names, const ParserVectorValue& value)
{
    if (value.vectorProperty.IsValid())
    {
        AddPropertyName(names, value.vectorProperty.index, 16);
        return;
    }
    AddFloatName(names, value.x);
    AddFloatName(names, value.y);
    AddFloatName(names, value.z);
    AddFloatName(names, value.w);
}

// A property reference is never constant, whatever literal is stored beside it, because its value
// is only known when the pass is applied.
bool IsConstant(const ParserFloatValue& value, float constant)
{
    return !value.property.IsValid() && value.value == constant;
}

// Without a real device this answers the null renderer, so callers need no null check of their
// own.
GfxDeviceRenderer CurrentRenderer()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

// Keyword k sits in word k / 64 at bit k % 64: keyword 70 is bit 6 of words[1].
ShaderKeywordSet KeywordSetFromWords(const uint64_t words[2])
{
    ShaderKeywordSet set;
    for (int k = 0; k < ShaderKeywordSet::kMaxKeywords; ++k)
        if ((words[k >> 6] >> (k & 63)) & 1)
            set.Enable(k);
    return set;
}

// The target is the array index and the source is the value stored there. The loop stops at the
// shorter of the two ranges, so neither the parsed array nor the device's component enum is
// overrun.
void BindParsedChannels(ChannelAssigns& channels, const ParserBindChannels& parsed)
{
    for (int target = 0; target < ParserBindChannels::kTargetCount && target < kVertexCompCount; ++target)
    {
        const int source = parsed.sources[target];
        // Only channels the device knows are bound (sources come from text).
        if (source >= 0 && source < kShaderChannelCount)
            channels.Bind(static_cast<ShaderChannel>(source), static_cast<VertexComponent>(target));
    }
}
} // namespace

void AddPropertyName(PropertyNamesSet& names, int name, uint32_t bytes)
{
    if (name == -1 || IsBuiltinPropertyName(name))
        return;
    names.Add(name, bytes);
}

// Runs the preparse and then the build, and gives up at the first stage that fails. Errors found
// while parsing stop it before the build, but errors added during the build do not: a shader that
// names itself as its fallback still comes back, with the error recorded.
IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool useDependencyList,
                       ParserShader** outParsed, ShaderErrors& errors, GfxDeviceRenderer renderer, ::Shader* shader)
{
    // Errors left from an earlier parse would otherwise trip the HasErrors test below and reject a
    // good text.
    errors.ClearNonProgramErrors();
    ParserShader* parsed = PreParseShader(text, length, renderer, errors);
    // Handed out before any check, so the caller gets the tree, or null, on every later return
    // path too.
    if (outParsed != nullptr)
        *outParsed = parsed;
    if (parsed == nullptr)
        return nullptr;
    if (errors.HasErrors())
        return nullptr;
    IntShader* result = CreateIntShaderFromParsedShader(*parsed, dependencies, useDependencyList, errors, shader);
    if (result == nullptr)
        return nullptr;
    // Counted after the build has resolved the fallback and linked the shader, not just after its
    // own subshaders were added.
    if (result->GetSubShaderCount() > 0)
        return result;
    // A text that turns its fallback off accepts having nothing to run, so it yields null without
    // an error.
    if (!parsed->fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true, false);
    ORVIK_DELETE(result, kMemShader);
    return nullptr;
}

// Order matters here: name and dependencies first, then the default properties, then the
// subshaders, and the fallback and linking last, because those work on the finished subshader
// list. The result is never null, though it may hold no subshaders.
IntShader* CreateIntShaderFromParsedShader(const ParserShader& parsed, ShaderDependencyList& dependencies, bool useDependencyList,
                                           ShaderErrors& errors, ::Shader* shader)
{
    // A list that is in use is the input for name lookups and must survive; otherwise it is
    // emptied so that it starts fresh for this build.
    if (!useDependencyList)
        dependencies.clear();
    IntShader* result = ORVIK_NEW(IntShader, kMemShader)();
    // A shader falling back to itself could never resolve, so the name is left unset and an error
    // recorded. An empty fallback is not an error, even for an unnamed shader.
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
        errors.AddShaderError(Format("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true, false);
    else
        result->SetFallbackName(parsed.fallback);
    result->SetCustomEditorName(parsed.customEditor);
    for (const auto& dependency : parsed.dependencies)
        result->GetDependencies().push_back(dependency);

    PropertySheet* sheet = ORVIK_NEW(PropertySheet, kMemShader)();
    for (const ParserProperty& property : parsed.properties.properties)
    {
        const FastPropertyName name(property.name.c_str());
        const Vector4f vector(property.defaultValue[0], property.defaultValue[1], property.defaultValue[2], property.defaultValue[3]);
        switch (property.type)
        {
        // A color is stored as a vector like kVector, with a tag on the name to tell the two
        // apart.
        case ParserProperty::kColor:
            sheet->SetColorTag(name.index);
            sheet->SetVector(name.index, vector);
            break;
        case ParserProperty::kVector:
            sheet->SetVector(name.index, vector);
            break;
        case ParserProperty::kFloat:
        // A range is stored as a plain float: only the first default component is used, and its
        // limits are not kept in the sheet.
        case ParserProperty::kRange:
            sheet->SetFloat(name.index, property.defaultValue[0]);
            break;
        case ParserProperty::kTexture:
        {
            // -1 stands for no default texture name.
            const int defaultName = property.defaultTexture.empty() ? -1 : FastPropertyName(property.defaultTexture.c_str()).index;
            int dim = property.textureDimension;
            // The dimension is read as a plain int, so one outside the enum becomes kTexDimAny
            // before the cast.
            if (dim < kTexDimNone || dim > kTexDimAny)
                dim = kTexDimAny;
            TexEnv* texEnv = ORVIK_NEW(TexEnv, kMemShader)(defaultName, static_cast<TextureDimension>(dim));
            sheet->AddTextureProperty(name.index, texEnv);
            break;
        }
        }
    }
    // The sheet is not freed here; the shader holds it from now on.
    result->SetDefaultProperties(sheet);

    // A subshader that cannot be built is skipped and the others keep their order.
    for (const ParserSubShader* parsedSub : parsed.subShaders)
        if (SubShader* sub = CreateSubShaderFromParsedSubShader(*parsedSub, dependencies, useDependencyList, errors, shader))
            result->AppendSubShader(sub);
    result->ResolveFallback(parsed, shader, dependencies, useDependencyList, errors);
    result->LinkShader(dependencies, useDependencyList, errors);
    return result;
}

// Passes are appended in source order, which fixes the pass indices used for drawing. One use pass
// that finds nothing drops the whole subshader, whereas a normal pass the device leaves out is
// merely skipped and the later ones move down by one index.
SubShader* CreateSubShaderFromParsedSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool useDependencyList,
                                              ShaderErrors& errors, ::Shader* shader)
{
    SubShader* sub = ORVIK_NEW(SubShader, kMemShader)();
    for (const ParserBasePass* base : parsed.passes)
    {
        if (base->kind == ParserBasePass::kGrabPass)
        {
            sub->AppendPass(CreatePassFromParsedGrabPass(static_cast<const ParserGrabPass&>(*base)));
            continue;
        }
        if (base->kind == ParserBasePass::kPass)
        {
            if (Pass* pass = CreatePassFromParsedPass(static_cast<const ParserPass&>(*base), errors, shader))
                sub->AppendPass(pass);
            continue;
        }
        const std::string& text = static_cast<const ParserUsePass&>(*base).name;
        // The last slash splits the text, since shader names may contain slashes: "A/B/SHADOW"
        // gives shader "A/B" and pass "SHADOW". A missing or leading slash leaves no shader name
        // and is reported.
        const size_t slash = text.rfind('/');
        std::vector<Pass*> found;
        if (slash == std::string::npos || slash == 0)
            errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false, false);
        else if (slash <= kMaxUsePassShaderNameLength)
        {
            const std::string shaderName = text.substr(0, slash), passName = text.substr(slash + 1);
            ::Shader* used = FindKromelShader(shaderName, dependencies, useDependencyList);
            // An unknown shader, one without a runtime shader and one without subshaders all leave
            // the list empty. Only the first subshader is searched, and several passes may share
            // the name.
            IntShader* runtime = used != nullptr ? used->GetShader() : nullptr;
            if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
                runtime->GetSubShader(0).FindNamedPasses(passName, found);
        }
        // A longer shader name is never looked up: the use pass finds nothing.
        if (found.empty())
        {
            ORVIK_DELETE(sub, kMemShader);
            return nullptr;
        }
        for (Pass* pass : found)
            sub->AppendPass(pass);
    }
    sub->GetTags() = parsed.tags;
    sub->SetLOD(parsed.lod);
    return sub;
}

// Builds the state first, then the programs, then the texture stages, all adding to the pass's one
// property-name set.
Pass* CreatePassFromParsedPass(const ParserPass& parsed, ShaderErrors&, ::Shader* shader)
{
    // Checked before anything is allocated, so leaving the pass out needs no cleanup.
    if (!gGraphicsCaps.hasDeferredRenderLoop && TagValueIs(parsed.state.tags, "LightMode", "Deferred"))
        return nullptr;
    Pass* pass = ORVIK_NEW(Pass, kMemShader)(Pass::kPassNormal);
    ShaderState& state = pass->GetState();
    FillShaderStateFromParsed(state, parsed.state, pass->GetPropertyNames());
    BindParsedChannels(pass->GetChannels(), parsed.state.channels);
    pass->GetTags() = parsed.state.tags;
    pass->SetName(parsed.state.name);
    // The slot number doubles as the ShaderType, so the loop stays within both counts.
    for (int slot = 0; slot < ParserPass::kProgramSlots && slot < kShaderTypeCount; ++slot)
    {
        if (parsed.programs[slot] == nullptr)
            continue;
        Program* program = CreateProgramFromParsedProgram(*parsed.programs[slot], static_cast<ShaderType>(slot), parsed.state.gpuProgramID,
                                                          pass->GetPropertyNames(), shader);
        // The state takes its own reference, so the one from creation is dropped right after.
        // Releasing first would destroy the program before the state had it.
        state.SetProgram(static_cast<ShaderType>(slot), program, shader);
        program->Release();
    }
    // Runs once every slot is filled, so it sees the complete set of stages.
    state.RemoveUnsupportedPrograms(shader);
    for (const ParserSetTexture& stage : parsed.textures)
    {
        TextureBinding binding;
        binding.texName = stage.texture;
        binding.combColor = stage.colorCombiner;
        binding.combAlpha = stage.alphaCombiner;
        // With a constant color the names behind it join the set; without one the four components
        // are set to 0 so that they are defined.
        if (stage.constantColorSet)
        {
            binding.color = ConvertParserVecVal(stage.constantColor);
            binding.hasConstantColor = true;
            AddVectorNames(pass->GetPropertyNames(), stage.constantColor);
        }
        else
        {
            for (FloatVal& component : binding.color.val)
                component.val = 0.0f;
        }
        binding.texGen = stage.lightmapMatrix ? 1 : 0;
        AddPropertyName(pass->GetPropertyNames(), stage.texture.index, 16);
        pass->AddTextureStage(binding);
    }
    return pass;
}

// A grab pass has no programs or state to fill. Without a texture name its grab texture name stays
// at the default, which marks it as unnamed.
Pass* CreatePassFromParsedGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = ORVIK_NEW(Pass, kMemShader)(Pass::kPassGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName(parsed.textureName.c_str()).index);
    return pass;
}

// Copies each parsed value as a literal or a property reference, then collects names, then builds
// the device states. Any change to the values must come before that last step, which reads them.
void FillShaderStateFromParsed(ShaderState& state, const ParserShaderState& parsed, PropertyNamesSet& names)
{
    state.alphaTestRef = ToFloatVal(parsed.alphaTestRef);
    state.shininess = ToFloatVal(parsed.shininess);
    state.constantColor = ConvertParserVecVal(parsed.constantColor);
    state.diffuse = ConvertParserVecVal(parsed.diffuse);
    state.ambient = ConvertParserVecVal(parsed.ambient);
    state.specular = ConvertParserVecVal(parsed.specular);
    state.emission = ConvertParserVecVal(parsed.emission);
    state.stencilRef = ToFloatVal(parsed.stencilRef);
    // These are plain settings rather than float values, so they cannot come from a property.
    state.lighting = parsed.lighting;
    state.separateSpecular = parsed.separateSpecular;
    state.fogStart = ToFloatVal(parsed.fogStart);
    state.fogEnd = ToFloatVal(parsed.fogEnd);
    state.fogDensity = ToFloatVal(parsed.fogDensity);
    state.fogColor = ConvertParserVecVal(parsed.fogColor);
    // Modes read from text outside their ranges take the neutral mode.
    state.fogMode = parsed.fogMode >= -1 && parsed.fogMode <= 3 ? static_cast<FogMode>(parsed.fogMode) : static_cast<FogMode>(-1);
    state.colorMaterial =
        parsed.colorMaterial >= 0 && parsed.colorMaterial <= 2 ? static_cast<ColorMaterialMode>(parsed.colorMaterial) : kColorMatDisabled;
    state.gpuProgramID = parsed.gpuProgramID;

    state.blend.srcBlend = ToFloatVal(parsed.srcBlend);
    state.blend.destBlend = ToFloatVal(parsed.destBlend);
    state.blend.srcBlendAlpha = ToFloatVal(parsed.srcBlendAlpha);
    state.blend.destBlendAlpha = ToFloatVal(parsed.destBlendAlpha);
    state.blend.blendOp = ToFloatVal(parsed.blendOp);
    state.blend.blendOpAlpha = ToFloatVal(parsed.blendOpAlpha);
    state.blend.colMask = ToFloatVal(parsed.colorMask);
    state.blend.alphaTest = ToFloatVal(parsed.alphaTest);
    state.blend.alphaToMask = ToFloatVal(parsed.alphaToMask);
    state.depth.zWrite = ToFloatVal(parsed.zWrite);
    state.depth.zTest = ToFloatVal(parsed.zTest);
    state.raster.cullMode = ToFloatVal(parsed.cullMode);
    state.raster.offsetUnits = ToFloatVal(parsed.offsetUnits);
    state.raster.offsetFactor = ToFloatVal(parsed.offsetFactor);
    state.stencil.readMask = ToFloatVal(parsed.stencilReadMask);
    state.stencil.writeMask = ToFloatVal(parsed.stencilWriteMask);
    state.stencil.both = {ToFloatVal(parsed.stencilComp), ToFloatVal(parsed.stencilPass), ToFloatVal(parsed.stencilFail),
                          ToFloatVal(parsed.stencilZFail)};
    state.stencil.front = {ToFloatVal(parsed.stencilCompFront), ToFloatVal(parsed.stencilPassFront), ToFloatVal(parsed.stencilFailFront),
                           ToFloatVal(parsed.stencilZFailFront)};
    state.stencil.back = {ToFloatVal(parsed.stencilCompBack), ToFloatVal(parsed.stencilPassBack), ToFloatVal(parsed.stencilFailBack),
                          ToFloatVal(parsed.stencilZFailBack)};

    // Only the names behind these values join the pass's set. Names used by the blend, depth,
    // raster and remaining stencil values are not added here; those values go into the device
    // states instead.
    AddFloatName(names, parsed.shininess);
    AddFloatName(names, parsed.alphaTestRef);
    AddFloatName(names, parsed.stencilRef);
    AddFloatName(names, parsed.fogStart);
    AddFloatName(names, parsed.fogEnd);
    AddFloatName(names, parsed.fogDensity);
    AddVectorNames(names, parsed.constantColor);
    AddVectorNames(names, parsed.diffuse);
    AddVectorNames(names, parsed.ambient);
    AddVectorNames(names, parsed.specular);
    AddVectorNames(names, parsed.emission);
    AddVectorNames(names, parsed.fogColor);

    // A shadow caster's default offset of 1, 1 becomes none.
    if (IsConstant(parsed.offsetFactor, 1.0f) && IsConstant(parsed.offsetUnits, 1.0f) && !parsed.tags.empty() &&
        TagValueIs(parsed.tags, "LIGHTMODE", "SHADOWCASTER"))
    {
        // Only literal offsets are replaced; an offset of 1 that comes from a property is kept.
        state.raster.offsetFactor = MakeFloatVal(0.0f);
        state.raster.offsetUnits = MakeFloatVal(0.0f);
    }
    // Key 0 with no property sheet is the base set of states. Sets for particular property values
    // are made later under their own keys.
    state.BuildDeviceStates(0, nullptr, GetSharedPassContext());
}

// Variants are tried in source order. One the device cannot use is left out, so the program may
// hold fewer variants than were parsed, or none.
Program* CreateProgramFromParsedProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramID, PropertyNamesSet& names,
                                        ::Shader* shader)
{
    Program* program = ORVIK_NEW(Program, kMemShader)(static_cast<int>(parsed.subPrograms.size()), type);
    program->SetGpuProgramID(gpuProgramID);
    const GfxDeviceRenderer renderer = CurrentRenderer();
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const ParserSubProgram& sub = *parsed.subPrograms[i];
        // A variant with keyword 11 is skipped when a real device lacks native shadow maps. With
        // the null renderer it is kept.
        if (renderer != kGfxRendererNull && !gGraphicsCaps.hasNativeShadowMap && ((sub.keywords[0] >> 11) & 1) != 0)
            continue;
        const GpuProgramUsability usable = CheckGpuProgramUsable(sub.code.c_str());
        if (usable == kGpuProgramUsable)
        {
            SubProgram* variant = CreateSubProgramFromParsedSubProgram(sub, names);
            // Only the first variant is compiled at load; the others wait until a draw picks them.
            // It must happen before AddSubProgram, which looks at whether the device program is
            // supported and may delete the variant, so the variant is not touched after that call.
            if (i == 0)
                variant->EnsureCompiled();
            program->AddSubProgram(variant);
        }
        else if (usable == kGpuProgramUnsupported)
        {
            const std::string message =
                Format("Failed to create a shader variant in '%s'. You probably have precompiled shader asset from an old Orvik version.",
                       shader != nullptr ? shader->GetShaderName().c_str() : "<unknown shader>");
            DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kScriptingWarning, shader != nullptr ? shader->GetInstanceID() : 0);
        }
    }
    return program;
}

// Creates the variant, sets its keywords, then its vertex channels, then its parameters. The names
// of the parameters go into the pass's set as they are added.
SubProgram* CreateSubProgramFromParsedSubProgram(const ParserSubProgram& parsed, PropertyNamesSet& names)
{
    SubProgram* variant = ORVIK_NEW(SubProgram, kMemShader)(parsed.code.c_str(), &names, g_LastParsedShaderName.c_str());
    variant->SetKeywords(KeywordSetFromWords(parsed.keywords));
    if (CurrentRenderer() == kGfxRendererCount)
        return variant;
    ChannelAssigns& channels = variant->GetChannelsForBuilding();
    // Channels the variant already has win over the parsed ones. If neither binds a target, the
    // position alone is bound, so that a draw has at least vertices.
    if (channels.GetTargetMap() == 0)
    {
        BindParsedChannels(channels, parsed.channels);
        if (channels.GetTargetMap() == 0)
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    GpuProgramParameters& params = variant->GetParams();
    for (const ParserSubProgram::VectorParameter& p : parsed.vectorParams)
        params.AddVectorParam(p.index, p.type, p.componentCount, p.name.c_str(), -1, &names);
    for (const ParserSubProgram::MatrixParameter& p : parsed.matrixParams)
        params.AddMatrixParam(p.index, p.type, p.name.c_str(), p.rowCount, 4, -1, &names);
    params.MakeReady();
    for (const ParserSubProgram::TextureParameter& p : parsed.textureParams)
    {
        // As with texture properties, a dimension outside the enum becomes kTexDimAny before the
        // cast.
        const int dim = p.dimension >= kTexDimNone && p.dimension <= kTexDimAny ? p.dimension : kTexDimAny;
        params.AddTextureParam(p.index, p.samplerIndex, p.name.c_str(), static_cast<TextureDimension>(dim), &names);
    }
    // A variant needing more textures than there are units is marked here, and AddSubProgram then
    // drops it. With 16 units, 16 textures pass and 17 do not. A variant without a device program
    // has nothing to mark.
    if (GpuProgram* program = variant->GetGpuProgram())
        if (static_cast<int>(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
            program->SetNotSupported();
    for (const ParserSubProgram::BufferBinding& p : parsed.bufferParams)
        params.AddBufferParam(p.index, p.name.c_str(), &names);
    return variant;
}
} // namespace Kromel
