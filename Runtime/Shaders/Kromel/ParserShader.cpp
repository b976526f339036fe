/*
 * Fills, merges and destroys the nodes of the parse tree. The property and sub-program methods
 * append to vectors in call order, and for vector and matrix parameters that order matters, since
 * SetConstBuffer redirects the ones that follow it. Bindings and keywords are kept as bit masks
 * beside the data they summarise. Destruction runs down from the shader, each level deleting the
 * raw pointers it holds, so a node must hang in one place only.
 */
#include "Runtime/Shaders/Kromel/ParserShader.h"

#include <strings.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
// A name's position is its bit number in ParserProperty::flags, so reordering the list changes
// what stored bits mean. HDR, the last of the 14, is bit 13.
const char* const kShaderPropertyFlagNames[kShaderPropertyFlagCount] = {"HideInInspector",
                                                                        "PerRendererData",
                                                                        "LM_Albedo",
                                                                        "LM_Transparency",
                                                                        "LM_TransparencyCutOff",
                                                                        "LM_RGBTransparency",
                                                                        "LM_Emission",
                                                                        "LM_Specular",
                                                                        "LM_Glossiness",
                                                                        "LM_NormalMap",
                                                                        "LM_MasterTilingOffset",
                                                                        "NoScaleOffset",
                                                                        "Normal",
                                                                        "HDR"};

// Appends a property with the fields shared by all types and returns it so the caller can add the
// defaults. The reference points into the vector and may dangle after the next Add, which can move
// the elements.
ParserProperty& ParserProperties::Add(const std::string& name, const std::string& description, const ParserStringList& attributes,
                                      ParserProperty::Type type)
{
    properties.emplace_back();
    ParserProperty& property = properties.back();
    property.name = name;
    property.description = description;
    property.type = type;
    for (const std::string& attribute : attributes)
    {
        // An attribute ends up in one place: a known name becomes a bit, anything else is kept as
        // text. For example "hdr" matches HDR and sets 0x2000. Repeating a flag changes nothing,
        // while a repeated unknown attribute is stored twice.
        bool isFlag = false;
        for (int bit = 0; bit < kShaderPropertyFlagCount; ++bit)
        {
            if (strcasecmp(attribute.c_str(), kShaderPropertyFlagNames[bit]) == 0)
            {
                property.flags |= 1u << bit;
                isFlag = true;
                break;
            }
        }
        if (!isFlag)
            property.attributes.push_back(attribute);
    }
    return property;
}

void ParserProperties::AddColorProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                                        const float vector[4])
{
    ParserProperty& property = Add(name, description, attributes, ParserProperty::kColor);
    for (int i = 0; i < 4; ++i)
        property.defaultValue[i] = vector[i];
}

void ParserProperties::AddVectorProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                                         const float vector[4])
{
    ParserProperty& property = Add(name, description, attributes, ParserProperty::kVector);
    for (int i = 0; i < 4; ++i)
        property.defaultValue[i] = vector[i];
}

void ParserProperties::AddFloatProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                                        float value)
{
    Add(name, description, attributes, ParserProperty::kFloat).defaultValue[0] = value;
}

void ParserProperties::AddRangeProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                                        float def, float minimum, float maximum)
{
    ParserProperty& property = Add(name, description, attributes, ParserProperty::kRange);
    // Slots 0, 1 and 2 hold default, minimum and maximum as given, without clamping or ordering;
    // slot 3 stays 0.
    property.defaultValue[0] = def;
    property.defaultValue[1] = minimum;
    property.defaultValue[2] = maximum;
}

void ParserProperties::AddTextureProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                                          const ParserTextureProperty& texture)
{
    ParserProperty& property = Add(name, description, attributes, ParserProperty::kTexture);
    property.defaultTexture = texture.defaultTexture;
    property.textureDimension = texture.dimension;
}

ParserBindChannels::ParserBindChannels()
{
    // Source 0 is a real channel, so an unbound slot needs -1 instead of zero.
    for (int32_t& source : sources)
        source = -1;
}

// Binding a target again replaces its source, but the earlier source keeps its bit in sourceMask,
// as bits are only added here. A refused pair leaves both masks unchanged.
void ParserBindChannels::Bind(int source, int target, bool check, ShaderErrors* errors)
{
    if (check && !CheckChannelBinding(source, target, errors))
        return;
    // Targets outside the 28 slots (possible only in blobs) bind nothing.
    if (target >= 0 && target < kTargetCount)
    {
        sources[target] = source;
        targetMask |= 1u << target;
    }
    // This also runs for target -1, so such a pair marks the source as used without filling a
    // slot. The mask keeps the shift within 0 to 31: source 3 sets 0x8, source -1 sets bit 31.
    sourceMask |= 1u << (static_cast<unsigned>(source) & 31u);
}

// Where both sides bind a target, the source from `other` wins; targets it leaves unbound keep
// their present source.
void ParserBindChannels::MergeWith(const ParserBindChannels& other)
{
    for (int target = 0; target < kTargetCount; ++target)
    {
        if ((other.targetMask & (1u << target)) == 0)
            continue;
        sources[target] = other.sources[target];
        targetMask |= 1u << target;
        sourceMask |= 1u << (static_cast<unsigned>(other.sources[target]) & 31u);
    }
}

bool CheckChannelBinding(int source, int target, ShaderErrors* errors)
{
    // Target -1 and targets 12 to 27 take any source. Below 12 the pairs are fixed: 0 to 0, 1 to 2
    // and 2 to 1 (note the swap), and sources 3 to 7 to any of 3 to 11. So (4, 9) passes and (1,
    // 1) is refused.
    const bool allowed = target == -1 || (target >= 12 && target <= 27) || (source == 0 && target == 0) || (source == 1 && target == 2) ||
                         (source == 2 && target == 1) || (source >= 3 && source <= 7 && target >= 3 && target <= 11);
    if (!allowed && errors != nullptr)
        errors->AddShaderError(Format("Invalid channel binding (%d to %d)", source, target), 0, false, false);
    return allowed;
}

ParserSubProgram::ParserSubProgram()
{
    // Only capacity is set aside; the lists still start empty and can grow past these sizes.
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

// The list is chosen at the time of the call, so a parameter meant for a constant buffer must be
// added after its SetConstBuffer and before the next one.
void ParserSubProgram::AddVectorParam(ShaderParamType type, int index, int count, const std::string& name)
{
    VectorParameter param;
    param.name = name;
    param.type = type;
    param.index = index;
    param.componentCount = count;
    (constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams).push_back(param);
}

// Follows the same choice of list as AddVectorParam, but records a row count instead of a
// component count.
void ParserSubProgram::AddMatrixParam(ShaderParamType type, int index, const std::string& name, int rows)
{
    MatrixParameter param;
    param.name = name;
    param.type = type;
    param.index = index;
    param.rowCount = rows;
    (constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams).push_back(param);
}

// Textures stay on the sub-program itself, whichever constant buffer is open.
void ParserSubProgram::AddTextureParam(int index, const std::string& name, int dimension, int sampler)
{
    TextureParameter param;
    param.name = name;
    param.index = index;
    param.samplerIndex = sampler;
    param.dimension = dimension;
    textureParams.push_back(param);
}

void ParserSubProgram::AddBufferParam(int index, const std::string& name)
{
    BufferBinding binding;
    binding.name = name;
    binding.index = index;
    bufferParams.push_back(binding);
}

// Opens a new buffer that receives the vector and matrix parameters added from now on. A repeated
// name opens a second buffer, and no call returns to an earlier one.
void ParserSubProgram::SetConstBuffer(const std::string& name, int size)
{
    constantBuffers.emplace_back();
    constantBuffers.back().name = name;
    constantBuffers.back().size = size;
}

// Records name and index without looking the name up in constantBuffers, so it may come before or
// after the matching SetConstBuffer.
void ParserSubProgram::BindCB(const std::string& name, int index)
{
    BufferBinding binding;
    binding.name = name;
    binding.index = index;
    constantBufferBindings.push_back(binding);
}

void ParserSubProgram::AddKeyword(const char* name)
{
    // The qualified name reaches the keywords namespace although a member has the same name,
    // because lookup before :: skips data members. An index outside 0 to 127 has no bit and is
    // dropped silently; index 70 sets bit 6 of keywords[1].
    const int k = keywords::Create(name);
    if (k >= 0 && k < 128)
        keywords[k >> 6] |= uint64_t(1) << (k & 63);
}

// Replaces the whole set, whereas AddKeyword adds to it; an empty list therefore clears all
// keywords.
void ParserSubProgram::SetKeywords(const ParserStringList& names)
{
    keywords[0] = keywords[1] = 0;
    for (const std::string& name : names)
        AddKeyword(name.c_str());
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* subProgram : subPrograms)
        ORVIK_DELETE(subProgram, kMemShader);
}

ParserPass::~ParserPass()
{
    for (ParserProgram* program : programs)
        ORVIK_DELETE(program, kMemShader);
}

ParserSubShader::~ParserSubShader()
{
    // Passes are deleted through the base pointer, so the virtual destructor of ParserBasePass is
    // what lets a ParserPass release its programs.
    for (ParserBasePass* pass : passes)
        ORVIK_DELETE(pass, kMemShader);
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : subShaders)
        ORVIK_DELETE(subShader, kMemShader);
}

// The whole-vector property takes precedence: when it is set, the four components are not looked
// at and only result.name is filled in. Otherwise each component is decided on its own, so x may
// come from a property while w is a constant.
VectorVal ConvertParserVecVal(const ParserVectorValue& value)
{
    VectorVal result;
    if (value.vectorProperty.IsValid())
    {
        result.name = value.vectorProperty.index;
        return result;
    }
    const ParserFloatValue* components[4] = {&value.x, &value.y, &value.z, &value.w};
    for (int i = 0; i < 4; ++i)
    {
        if (components[i]->property.IsValid())
        {
            // A component read from a property has its constant set to 0, even if the parsed value
            // held another number.
            result.val[i].val = 0.0f;
            result.val[i].name = components[i]->property.index;
        }
        else
            result.val[i].val = components[i]->value;
    }
    return result;
}
} // namespace Kromel
