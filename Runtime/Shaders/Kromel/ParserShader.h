// The parse tree of one Kromel source text: plain data that the grammar fills
// and the shader builder reads once. A value that may come from a material
// property is a pair of a constant and a property name, resolved per draw.
// The shader owns its subshaders, each subshader its passes, each pass its
// programs and each program its sub-programs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

class ShaderErrors;

namespace Kromel
{
template <class T> using ParserVector = std::vector<T, stl_allocator<T, kMemShaderId>>;
typedef std::map<int, int, std::less<int>, stl_allocator<std::pair<const int, int>, kMemShaderId>> ParserTagMap;
typedef ParserVector<std::string> ParserStringList;

// One number that may come from a property (then the constant is 0).
struct ParserFloatValue
{
    ParserFloatValue() = default;
    ParserFloatValue(float v, int p = -1) : value(v) { property.index = p; }
    float value = 0.0f;
    FastPropertyName property;
};

// Four numbers; when `vectorProperty` is set the whole vector comes from it.
struct ParserVectorValue
{
    ParserFloatValue x, y, z, w;
    FastPropertyName vectorProperty;
};

// Flag names of property attributes, bit n for name n, compared without case.
enum
{
    kShaderPropertyFlagCount = 14
};
extern const char* const kShaderPropertyFlagNames[kShaderPropertyFlagCount];

// The default texture and its dimension, carried between grammar rules.
struct ParserTextureProperty
{
    std::string defaultTexture;
    int dimension = kTexDimAny;
};

struct ParserProperty
{
    enum Type : int32_t
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4
    };
    std::string name;
    std::string description;
    ParserStringList attributes;
    Type type = kColor;
    uint32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    std::string defaultTexture;
    int textureDimension = kTexDimAny;
};

class ParserProperties
{
public:
    void AddColorProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                          const float vector[4]);
    void AddVectorProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                           const float vector[4]);
    void AddFloatProperty(const std::string& name, const std::string& description, const ParserStringList& attributes, float value);
    void AddRangeProperty(const std::string& name, const std::string& description, const ParserStringList& attributes, float def,
                          float minimum, float maximum);
    void AddTextureProperty(const std::string& name, const std::string& description, const ParserStringList& attributes,
                            const ParserTextureProperty& texture);

    ParserVector<ParserProperty> properties;

private:
    ParserProperty& Add(const std::string& name, const std::string& description, const ParserStringList& attributes,
                        ParserProperty::Type type);
};

// Vertex input bindings: the source channel of each of the 28 target slots.
struct ParserBindChannels
{
    enum
    {
        kTargetCount = 28
    };
    ParserBindChannels();
    // With `check`, a pair CheckChannelBinding refuses is reported and skipped.
    void Bind(int source, int target, bool check, ShaderErrors* errors);
    void MergeWith(const ParserBindChannels& other);

    int32_t sources[kTargetCount];
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;
};

// Adds "Invalid channel binding (%d to %d)" at line 0 for a pair that no
// vertex input can take.
bool CheckChannelBinding(int source, int target, ShaderErrors* errors);

// The block state of a category, subshader or pass (defaults: CreateDefaultShaderState).
struct ParserShaderState
{
    std::string name;
    ParserFloatValue zTest, zWrite, alphaTest, alphaTestRef, shininess, cullMode;
    ParserFloatValue offsetFactor, offsetUnits;
    bool lighting = false;
    ParserFloatValue alphaToMask;
    ParserFloatValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    ParserFloatValue blendOp, blendOpAlpha;
    ParserFloatValue colorMask;
    ParserVectorValue constantColor;
    ParserVectorValue diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    // Pass, fail, depth-fail operations and comparison: both faces, front, back.
    ParserFloatValue stencilPass, stencilFail, stencilZFail, stencilComp;
    ParserFloatValue stencilPassFront, stencilFailFront, stencilZFailFront, stencilCompFront;
    ParserFloatValue stencilPassBack, stencilFailBack, stencilZFailBack, stencilCompBack;
    ParserFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    ParserFloatValue fogStart, fogEnd, fogDensity;
    ParserVectorValue fogColor;
    int fogMode = -1;
    int gpuProgramID = -1;
    int colorMaterial = 0;
    ParserBindChannels channels;
    ParserTagMap tags;
    int lod = 0;
};

// One fixed-function texture stage.
struct ParserSetTexture
{
    FastPropertyName texture;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ParserVectorValue constantColor;
    bool constantColorSet = false;
    bool lightmapMatrix = false;
};

class ParserSubProgram
{
public:
    struct VectorParameter
    {
        std::string name;
        ShaderParamType type = kShaderParamFloat;
        int index = 0;
        int componentCount = 0;
    };
    struct MatrixParameter
    {
        std::string name;
        ShaderParamType type = kShaderParamFloat;
        int index = 0;
        int rowCount = 0;
    };
    struct TextureParameter
    {
        std::string name;
        int index = 0;
        int samplerIndex = 0;
        int dimension = kTexDimAny;
    };
    struct BufferBinding
    {
        std::string name;
        int index = 0;
    };
    struct ConstantBuffer
    {
        std::string name;
        ParserVector<MatrixParameter> matrixParams;
        ParserVector<VectorParameter> vectorParams;
        int size = 0;
    };

    ParserSubProgram();

    // Vector and matrix parameters go into the last constant buffer, or the
    // sub-program's own lists before the first one.
    void AddVectorParam(ShaderParamType type, int index, int count, const std::string& name);
    void AddMatrixParam(ShaderParamType type, int index, const std::string& name, int rows);
    void AddTextureParam(int index, const std::string& name, int dimension, int sampler);
    void AddBufferParam(int index, const std::string& name);
    void SetConstBuffer(const std::string& name, int size);
    void BindCB(const std::string& name, int index);
    void SetKeywords(const ParserStringList& names);
    void AddKeyword(const char* name);

    std::string code;
    ParserBindChannels channels;
    uint64_t keywords[2] = {0, 0};
    ParserVector<VectorParameter> vectorParams;
    ParserVector<MatrixParameter> matrixParams;
    ParserVector<TextureParameter> textureParams;
    ParserVector<BufferBinding> bufferParams;
    ParserVector<ConstantBuffer> constantBuffers;
    ParserVector<BufferBinding> constantBufferBindings;
};

// The sub-programs of one program type, in source order (owned).
class ParserProgram
{
public:
    ParserProgram() = default;
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;
    ~ParserProgram();
    ParserVector<ParserSubProgram*> subPrograms;
};

class ParserBasePass
{
public:
    enum Kind : int32_t
    {
        kPass = 0,
        kUsePass = 1,
        kGrabPass = 2
    };
    explicit ParserBasePass(Kind k) : kind(k) {}
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
    virtual ~ParserBasePass() = default;
    Kind kind;
};

class ParserPass : public ParserBasePass
{
public:
    enum
    {
        kProgramSlots = 6
    };
    ParserPass() : ParserBasePass(kPass) {}
    ~ParserPass() override;
    ParserShaderState state;
    ParserVector<ParserSetTexture> textures;
    // Indexed by program type: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
    ParserProgram* programs[kProgramSlots] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

class ParserUsePass : public ParserBasePass
{
public:
    ParserUsePass() : ParserBasePass(kUsePass) {}
    std::string name;
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kGrabPass) {}
    std::string name;
    std::string textureName;
    ParserTagMap tags;
};

class ParserSubShader
{
public:
    ParserSubShader() = default;
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
    ~ParserSubShader();
    ParserVector<ParserBasePass*> passes;
    ParserTagMap tags;
    int lod = 0;
};

class ParserShader
{
public:
    ParserShader() = default;
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;
    ~ParserShader();
    ParserProperties properties;
    ParserVector<ParserSubShader*> subShaders;
    std::string name;
    std::string customEditor;
    std::string fallback;
    ParserVector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};

// The runtime form of a vector value: the whole-vector property alone, or
// each component as a constant or a component property.
VectorVal ConvertParserVecVal(const ParserVectorValue& value);
} // namespace Kromel
