/* The Kromel grammar (LALR(1), no error recovery: the first syntax error ends
   the parse) and its actions, which fill the parse tree. Render-state
   commands may stand in a category, a subshader or a pass; each of these
   blocks starts from a copy of the enclosing block's state. bison turns this
   file into KromelGrammar.cc and KromelGrammar.hh in the build folder. */

%code requires {
#include <cstdint>

// Plain values on the parser's stack (the stack is a C union).
struct KromelValue
{
    float value;
    int property;
};
struct KromelColor
{
    KromelValue c[4];
    int property;
};
}

%code top {
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

// The parser's stacks are allocated under the shader label.
#define YYMALLOC(size) ORVIK_MALLOC(kMemShader, (size))
#define YYFREE(ptr) ORVIK_FREE(kMemShader, (ptr))
}

%code {
using namespace Kromel;

namespace
{
bool s_IgnoreCurrentSubProgram = false;
// What the rules build between their parts: one of each is open at a time.
ParserProperties* s_Properties = nullptr;
ParserStringList* s_Attributes = nullptr;
std::string s_PropertyName;
std::string s_PropertyDescription;
ParserVector<ParserBasePass*>* s_Passes = nullptr;
ParserVector<ParserSetTexture>* s_Stages = nullptr;
ParserSetTexture s_Stage;
ParserGrabPass* s_GrabPass = nullptr;
ParserTagMap s_Tags;
ParserBindChannels s_Bindings;
ParserProgram* s_Program = nullptr;
std::string s_ProgramType;
ParserSubProgram* s_SubProgram = nullptr;
ParserStringList* s_Keywords = nullptr;

template <class T> T*& Lazy(T*& p)
{
    if (p == nullptr)
        p = ORVIK_NEW(T, kMemShader)();
    return p;
}

ParserShaderState& Top()
{
    return *g_StateStack.back();
}

void PushState()
{
    g_StateStack.push_back(ORVIK_NEW(ParserShaderState, kMemShader)(Top()));
}

void PopState()
{
    ORVIK_DELETE(g_StateStack.back(), kMemShader);
    g_StateStack.pop_back();
}

void Warning(const std::string& message)
{
    g_ParserCurrentErrors->AddShaderError(message, GetParserLine(), true, false);
}

void Error(const std::string& message)
{
    g_ParserCurrentErrors->AddShaderError(message, GetParserLine(), false, false);
}

// Numbers become integers by truncation, kept inside the 32-bit range.
int Truncate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

int PropertyName(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name.index;
}

KromelValue Constant(float value)
{
    KromelValue v;
    v.value = value;
    v.property = -1;
    return v;
}

KromelValue Property(char* text)
{
    KromelValue v;
    v.value = 0.0f;
    v.property = PropertyName(text);
    FreeParserString(text);
    return v;
}

ParserFloatValue ToFloat(const KromelValue& v)
{
    return ParserFloatValue(v.value, v.property);
}

ParserVectorValue ToVector(const KromelColor& c)
{
    ParserVectorValue v;
    v.x = ToFloat(c.c[0]);
    v.y = ToFloat(c.c[1]);
    v.z = ToFloat(c.c[2]);
    v.w = ToFloat(c.c[3]);
    v.vectorProperty.index = c.property;
    return v;
}

std::string UpperCase(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void ClearCurrentPrograms()
{
    for (ParserProgram*& program : g_CurrentPrograms)
    {
        ORVIK_DELETE(program, kMemShader);
        program = nullptr;
    }
}

void DeleteSubProgram(ParserSubProgram*& subProgram)
{
    ORVIK_DELETE(subProgram, kMemShader);
    subProgram = nullptr;
}

uint32_t Combiner(int scale, int first, int operation, int second)
{
    return (static_cast<uint32_t>(scale & 0xFF) << 24) | (static_cast<uint32_t>(first & 0xFF) << 16) |
           (static_cast<uint32_t>(operation & 0xFF) << 8) | static_cast<uint32_t>(second & 0xFF);
}

void TagPair(char* key, char* value)
{
    s_Tags[GetShaderTagID(key)] = GetShaderTagID(value);
    FreeParserString(value);
    FreeParserString(key);
}

void MergeTags(ParserTagMap& into)
{
    for (const auto& tag : s_Tags)
        into.insert(tag);
    s_Tags.clear();
}

void AddParam(ShaderParamType type, float index, char* name, int count, bool matrix)
{
    if (!s_IgnoreCurrentSubProgram && s_SubProgram != nullptr)
    {
        if (matrix)
            s_SubProgram->AddMatrixParam(type, Truncate(index), name, count);
        else
            s_SubProgram->AddVectorParam(type, Truncate(index), count, name);
    }
    FreeParserString(name);
}

void StoreProgram()
{
    int slot = 0;
    if (s_ProgramType == "vp")
        slot = 1;
    else if (s_ProgramType == "fp")
        slot = 2;
    else if (s_ProgramType == "gp")
        slot = 3;
    else if (s_ProgramType == "hp")
        slot = 4;
    else if (s_ProgramType == "dp")
        slot = 5;
    if (slot == 0)
    {
        Error("Shader program had errors");
        ORVIK_DELETE(s_Program, kMemShader);
        s_Program = nullptr;
        return;
    }
    if (g_CurrentPrograms[slot] != nullptr)
    {
        Error(Format("Shader program of type '%s' already exists", s_ProgramType.c_str()));
        ORVIK_DELETE(g_CurrentPrograms[slot], kMemShader);
    }
    g_CurrentPrograms[slot] = s_Program;
    s_Program = nullptr;
}

const ShaderParamType kParamHalf = static_cast<ShaderParamType>(3);
const ShaderParamType kParamShort = static_cast<ShaderParamType>(4);
} // namespace
}

%union {
    int i;
    float f;
    char* str;
    uint32_t combiner;
    float vec[4];
    KromelValue val;
    KromelColor color;
}

%destructor { FreeParserString($$); } <str>

%token <str> IDENT STRING PROPREF
%token <f> NUMBER
%token <i> CULLFACE BLENDFACTOR BLENDOPVALUE COMPAREFUNC STENCILOP FOGMODE COLORMATERIALMODE COLORMASKVALUE BINDTARGET
%token <i> COMBINESOURCE TEXDIM TEXGENMODE
%token TOK_SHADER TOK_PROPERTIES TOK_SUBSHADER TOK_CATEGORY TOK_PASS TOK_USEPASS TOK_GRABPASS TOK_FALLBACK TOK_DEPENDENCY
%token TOK_CUSTOMEDITOR TOK_TAGS TOK_LOD TOK_NAME TOK_PROGRAM TOK_SUBPROGRAM TOK_GPUPROGRAMID TOK_RANGE
%token TOK_ZWRITE TOK_ZTEST TOK_ALPHATEST TOK_ALPHATOMASK TOK_CULL TOK_OFFSET TOK_BLEND TOK_BLENDOP TOK_COLORMASK
%token TOK_STENCIL TOK_FOG TOK_LIGHTING TOK_SEPARATESPECULAR TOK_MATERIAL TOK_AMBIENT TOK_DIFFUSE TOK_SPECULAR
%token TOK_EMISSION TOK_SHININESS TOK_COLORMATERIAL TOK_COLOR TOK_BINDCHANNELS TOK_BIND TOK_ON TOK_OFF
%token TOK_SETTEXTURE TOK_FLOAT TOK_VECTOR TOK_MATRIX TOK_MATRIXHALF TOK_KEYWORDS TOK_CONSTBUFFER TOK_BINDCB
%token TOK_SETBUFFER TOK_VECTORINT TOK_SCALARINT TOK_VECTORBOOL TOK_SCALARBOOL TOK_VECTORHALF TOK_SCALARHALF
%token TOK_VECTORSHORT TOK_SCALARSHORT
%token TOK_MODE TOK_DENSITY
%token TOK_REF TOK_READMASK TOK_WRITEMASK TOK_COMP TOK_COMPFRONT TOK_COMPBACK TOK_SPASS TOK_SFAIL TOK_SZFAIL
%token TOK_PASSFRONT TOK_FAILFRONT TOK_ZFAILFRONT TOK_PASSBACK TOK_FAILBACK TOK_ZFAILBACK
%token TOK_CONSTANTCOLOR TOK_COMBINE TOK_ONE TOK_QUAD TOK_DOUBLE TOK_LERP TOK_DOT3 TOK_DOT3RGBA TOK_LIGHTMAPMODE TOK_TEXGEN

%type <vec> vectorLiteral
%type <val> value blendFactor blendOp compareFunc stencilOp cullMode colorMaskValue toggle
%type <i> boolValue combineSource scale
%type <combiner> combineExpr
%type <color> color

%start shader

%%

shader
    : TOK_SHADER STRING { g_ParserCurrentShader->name = $2; g_LastParsedShaderName = $2; }
      '{' optProperties shaderItems '}' { FreeParserString($2); }
    ;

optProperties
    : %empty
    | TOK_PROPERTIES '{' propertyList '}' {
          if (s_Properties != nullptr)
          {
              g_ParserCurrentShader->properties.properties = std::move(s_Properties->properties);
              s_Properties->properties.clear();
          }
      }
    ;

propertyList
    : %empty
    | propertyList property
    ;

attributes
    : %empty { Lazy(s_Attributes)->clear(); }
    | attributes PROPREF { s_Attributes->push_back($2); FreeParserString($2); }
    ;

propertyHead
    : attributes IDENT '(' STRING ',' {
          s_PropertyName = $2;
          s_PropertyDescription = $4;
          FreeParserString($4);
          FreeParserString($2);
      }
    ;

property
    : propertyHead TOK_COLOR ')' '=' vectorLiteral {
          Lazy(s_Properties)->AddColorProperty(s_PropertyName, s_PropertyDescription, *s_Attributes, $5);
      }
    | propertyHead TOK_VECTOR ')' '=' vectorLiteral {
          Lazy(s_Properties)->AddVectorProperty(s_PropertyName, s_PropertyDescription, *s_Attributes, $5);
      }
    | propertyHead TOK_FLOAT ')' '=' vectorLiteral {
          Lazy(s_Properties)->AddVectorProperty(s_PropertyName, s_PropertyDescription, *s_Attributes, $5);
      }
    | propertyHead TOK_FLOAT ')' '=' NUMBER {
          Lazy(s_Properties)->AddFloatProperty(s_PropertyName, s_PropertyDescription, *s_Attributes, $5);
      }
    | propertyHead TOK_RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER {
          Lazy(s_Properties)->AddRangeProperty(s_PropertyName, s_PropertyDescription, *s_Attributes, $10, $4, $6);
      }
    | propertyHead TEXDIM ')' '=' STRING textureOptions {
          ParserTextureProperty texture;
          texture.defaultTexture = $5;
          texture.dimension = $2;
          FreeParserString($5);
          Lazy(s_Properties)->AddTextureProperty(s_PropertyName, s_PropertyDescription, *s_Attributes, texture);
      }
    ;

textureOptions
    : %empty
    | '{' textureOptionList '}'
    ;

textureOptionList
    : %empty
    | textureOptionList textureOption
    ;

textureOption
    : TEXDIM
    | TOK_TEXGEN TEXGENMODE { Warning("Fixed function TexGen used; it doesn't do anything now"); }
    | TOK_MATRIX PROPREF {
          Warning(Format("Fixed function texture matrix '%s' used; they don't do anything now", $2));
          FreeParserString($2);
      }
    | TOK_LIGHTMAPMODE
    ;

vectorLiteral
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = 1.0f; }
    ;

shaderItems
    : %empty
    | shaderItems shaderItem
    ;

shaderItem
    : category
    | subShader
    | fallback
    | dependency
    | customEditor
    ;

category
    : TOK_CATEGORY '{' { PushState(); } stateCommands shaderItems '}' { PopState(); }
    ;

fallback
    : TOK_FALLBACK STRING { g_ParserCurrentShader->fallback = $2; FreeParserString($2); }
    | TOK_FALLBACK STRING ',' NUMBER { g_ParserCurrentShader->fallback = $2; FreeParserString($2); }
    | TOK_FALLBACK TOK_OFF { g_ParserCurrentShader->fallbackOff = true; }
    ;

dependency
    : TOK_DEPENDENCY STRING '=' STRING {
          g_ParserCurrentShader->dependencies.push_back(std::make_pair(std::string($2), std::string($4)));
          FreeParserString($4);
          FreeParserString($2);
      }
    ;

customEditor
    : TOK_CUSTOMEDITOR STRING { g_ParserCurrentShader->customEditor = $2; FreeParserString($2); }
    ;

subShader
    : TOK_SUBSHADER '{' { PushState(); Lazy(s_Passes)->clear(); } subShaderBody '}' {
          ParserSubShader* subShader = ORVIK_NEW(ParserSubShader, kMemShader)();
          subShader->passes = std::move(*s_Passes);
          s_Passes->clear();
          subShader->tags = Top().tags;
          subShader->lod = Top().lod;
          g_ParserCurrentShader->subShaders.push_back(subShader);
          PopState();
      }
    ;

subShaderBody
    : stateCommands passDef
    | subShaderBody stateCommands passDef
    ;

passDef
    : TOK_PASS '{' { PushState(); ClearCurrentPrograms(); Lazy(s_Stages)->clear(); } stateCommands setTextures '}' {
          ParserPass* pass = ORVIK_NEW(ParserPass, kMemShader)();
          pass->state = Top();
          pass->textures = std::move(*s_Stages);
          s_Stages->clear();
          for (int i = 0; i < ParserPass::kProgramSlots; ++i)
          {
              pass->programs[i] = g_CurrentPrograms[i];
              g_CurrentPrograms[i] = nullptr;
          }
          s_Passes->push_back(pass);
          PopState();
      }
    | TOK_USEPASS STRING {
          ParserUsePass* pass = ORVIK_NEW(ParserUsePass, kMemShader)();
          pass->name = $2;
          FreeParserString($2);
          s_Passes->push_back(pass);
      }
    | TOK_GRABPASS '{' { s_GrabPass = ORVIK_NEW(ParserGrabPass, kMemShader)(); } grabItems '}' {
          s_Passes->push_back(s_GrabPass);
          s_GrabPass = nullptr;
      }
    ;

grabItems
    : %empty
    | grabItems grabItem
    ;

grabItem
    : TOK_TAGS '{' tagList '}' { MergeTags(s_GrabPass->tags); }
    | TOK_NAME STRING { s_GrabPass->name = UpperCase($2); FreeParserString($2); }
    | STRING { s_GrabPass->textureName = $1; FreeParserString($1); }
    ;

tagList
    : %empty { s_Tags.clear(); }
    | tagList IDENT '=' IDENT { TagPair($2, $4); }
    | tagList STRING '=' STRING { TagPair($2, $4); }
    ;

setTextures
    : %empty
    | setTextures setTexture
    ;

setTexture
    : TOK_SETTEXTURE PROPREF {
          s_Stage = ParserSetTexture();
          s_Stage.texture.index = PropertyName($2);
      } stageBlock { s_Stages->push_back(s_Stage); FreeParserString($2); }
    ;

stageBlock
    : %empty
    | '{' stageCommands '}'
    ;

stageCommands
    : %empty
    | stageCommands stageCommand
    ;

stageCommand
    : TOK_CONSTANTCOLOR color { s_Stage.constantColor = ToVector($2); s_Stage.constantColorSet = true; }
    | TOK_COMBINE combineExpr { s_Stage.colorCombiner = $2; s_Stage.alphaCombiner = $2; }
    | TOK_COMBINE combineExpr ',' combineExpr { s_Stage.colorCombiner = $2; s_Stage.alphaCombiner = $4 | 0x40004u; }
    | TOK_MATRIX PROPREF {
          if (std::strcmp($2, "orvik_LightmapMatrix") == 0)
              s_Stage.lightmapMatrix = true;
          else
              Warning(Format("Fixed function texture matrix '%s' used; they don't do anything now", $2));
          FreeParserString($2);
      }
    ;

combineSource
    : COMBINESOURCE { $$ = $1; }
    | TOK_ONE '-' COMBINESOURCE { $$ = $3 + 8; }
    ;

scale
    : %empty { $$ = 1; }
    | TOK_DOUBLE { $$ = 2; }
    | TOK_QUAD { $$ = 4; }
    ;

combineExpr
    : combineSource scale { $$ = Combiner($2, $1, 0, 0); }
    | combineSource '*' combineSource scale { $$ = Combiner($4, $1, 1, $3); }
    | combineSource '+' combineSource scale { $$ = Combiner($4, $1, 2, $3); }
    | combineSource '-' combineSource scale { $$ = Combiner($4, $1, 4, $3); }
    | combineSource TOK_LERP '(' combineSource ')' combineSource scale { $$ = Combiner($7, $1, 0x80 + $4, $6); }
    | combineSource '*' combineSource '+' combineSource scale { $$ = Combiner($6, $1, 0xA0 + $3, $5); }
    | combineSource '+' '-' combineSource scale {
          Warning("Support for SetTexture combiner +- has been removed");
          $$ = Combiner($5, $1, 2, $4);
      }
    | combineSource TOK_DOT3 combineSource scale {
          Warning("Support for SetTexture combiner dot3 has been removed");
          $$ = Combiner($4, $1, 2, $3);
      }
    | combineSource TOK_DOT3RGBA combineSource scale {
          Warning("Support for SetTexture combiner dot3rgba has been removed");
          $$ = Combiner($4, $1, 2, $3);
      }
    | combineSource '*' combineSource '+' '-' combineSource scale {
          Warning("Support for SetTexture combiner *+- has been removed");
          $$ = Combiner($7, $1, 0xA0 + $3, $6);
      }
    | combineSource '*' combineSource '-' combineSource scale {
          Warning("Support for SetTexture combiner *- has been removed");
          $$ = Combiner($6, $1, 0xA0 + $3, $5);
      }
    ;

stateCommands
    : %empty
    | stateCommands stateCommand
    ;

stateCommand
    : TOK_LOD NUMBER { Top().lod = Truncate($2); }
    | TOK_NAME STRING { Top().name = UpperCase($2); FreeParserString($2); }
    | TOK_TAGS '{' tagList '}' { MergeTags(Top().tags); }
    | TOK_BINDCHANNELS '{' { s_Bindings = ParserBindChannels(); } bindList '}' { Top().channels.MergeWith(s_Bindings); }
    | TOK_MATERIAL '{' materialCommands '}'
    | TOK_FOG '{' fogCommands '}'
    | TOK_STENCIL '{' stencilCommands '}'
    | TOK_COLOR color { Top().constantColor = ToVector($2); }
    | TOK_LIGHTING boolValue { Top().lighting = $2 != 0; }
    | TOK_SEPARATESPECULAR boolValue { Top().separateSpecular = $2 != 0; }
    | TOK_COLORMATERIAL COLORMATERIALMODE { Top().colorMaterial = $2; }
    | TOK_ALPHATOMASK toggle { Top().alphaToMask = ToFloat($2); }
    | TOK_ZWRITE toggle { Top().zWrite = ToFloat($2); }
    | TOK_ZTEST compareFunc { Top().zTest = ToFloat($2); }
    | TOK_ZTEST TOK_ON { Top().zTest = ParserFloatValue(4.0f); }
    | TOK_ZTEST TOK_OFF { Top().zTest = ParserFloatValue(0.0f); }
    | TOK_ALPHATEST compareFunc value { Top().alphaTest = ToFloat($2); Top().alphaTestRef = ToFloat($3); }
    | TOK_ALPHATEST TOK_ON value { Top().alphaTest = ParserFloatValue(4.0f); Top().alphaTestRef = ToFloat($3); }
    | TOK_ALPHATEST TOK_OFF { Top().alphaTest = ParserFloatValue(0.0f); }
    | TOK_CULL cullMode { Top().cullMode = ToFloat($2); }
    | TOK_CULL TOK_OFF { Top().cullMode = ParserFloatValue(0.0f); }
    | TOK_BLEND blendFactor blendFactor {
          Top().srcBlend = Top().srcBlendAlpha = ToFloat($2);
          Top().destBlend = Top().destBlendAlpha = ToFloat($3);
      }
    | TOK_BLEND blendFactor blendFactor ',' blendFactor blendFactor {
          Top().srcBlend = ToFloat($2);
          Top().destBlend = ToFloat($3);
          Top().srcBlendAlpha = ToFloat($5);
          Top().destBlendAlpha = ToFloat($6);
      }
    | TOK_BLEND TOK_OFF {
          Top().srcBlend = Top().srcBlendAlpha = ParserFloatValue(1.0f);
          Top().destBlend = Top().destBlendAlpha = ParserFloatValue(0.0f);
      }
    | TOK_BLENDOP blendOp { Top().blendOp = Top().blendOpAlpha = ToFloat($2); }
    | TOK_BLENDOP blendOp ',' blendOp { Top().blendOp = ToFloat($2); Top().blendOpAlpha = ToFloat($4); }
    | TOK_COLORMASK colorMaskValue { Top().colorMask = ToFloat($2); }
    | TOK_OFFSET value ',' value { Top().offsetFactor = ToFloat($2); Top().offsetUnits = ToFloat($4); }
    | TOK_GPUPROGRAMID NUMBER { Top().gpuProgramID = Truncate($2); }
    | program
    ;

bindList
    : bindLine
    | bindList bindLine
    ;

bindLine
    : TOK_BIND STRING ',' BINDTARGET {
          s_Bindings.Bind(GetShaderChannelFromName($2), $4, true, g_ParserCurrentErrors);
          FreeParserString($2);
      }
    ;

materialCommands
    : %empty
    | materialCommands materialCommand
    ;

materialCommand
    : TOK_AMBIENT color { Top().ambient = ToVector($2); }
    | TOK_DIFFUSE color { Top().diffuse = ToVector($2); }
    | TOK_SPECULAR color { Top().specular = ToVector($2); }
    | TOK_EMISSION color { Top().emission = ToVector($2); }
    | TOK_SHININESS value { Top().shininess = ToFloat($2); }
    ;

fogCommands
    : %empty
    | fogCommands fogCommand
    ;

fogCommand
    : TOK_COLOR color { Top().fogColor = ToVector($2); }
    | TOK_MODE FOGMODE { Top().fogMode = $2; }
    | TOK_DENSITY value { Top().fogDensity = ToFloat($2); }
    | TOK_RANGE value ',' value { Top().fogStart = ToFloat($2); Top().fogEnd = ToFloat($4); }
    ;

stencilCommands
    : %empty
    | stencilCommands stencilCommand
    ;

stencilCommand
    : TOK_REF value { Top().stencilRef = ToFloat($2); }
    | TOK_READMASK value { Top().stencilReadMask = ToFloat($2); }
    | TOK_WRITEMASK value { Top().stencilWriteMask = ToFloat($2); }
    | TOK_COMP compareFunc { Top().stencilComp = ToFloat($2); }
    | TOK_SPASS stencilOp { Top().stencilPass = ToFloat($2); }
    | TOK_SFAIL stencilOp { Top().stencilFail = ToFloat($2); }
    | TOK_SZFAIL stencilOp { Top().stencilZFail = ToFloat($2); }
    | TOK_COMPFRONT compareFunc { Top().stencilCompFront = ToFloat($2); }
    | TOK_PASSFRONT stencilOp { Top().stencilPassFront = ToFloat($2); }
    | TOK_FAILFRONT stencilOp { Top().stencilFailFront = ToFloat($2); }
    | TOK_ZFAILFRONT stencilOp { Top().stencilZFailFront = ToFloat($2); }
    | TOK_COMPBACK compareFunc { Top().stencilCompBack = ToFloat($2); }
    | TOK_PASSBACK stencilOp { Top().stencilPassBack = ToFloat($2); }
    | TOK_FAILBACK stencilOp { Top().stencilFailBack = ToFloat($2); }
    | TOK_ZFAILBACK stencilOp { Top().stencilZFailBack = ToFloat($2); }
    ;

value
    : NUMBER { $$ = Constant($1); }
    | PROPREF { $$ = Property($1); }
    ;

blendFactor
    : BLENDFACTOR { $$ = Constant(static_cast<float>($1)); }
    | PROPREF { $$ = Property($1); }
    ;

blendOp
    : BLENDOPVALUE { $$ = Constant(static_cast<float>($1)); }
    | PROPREF { $$ = Property($1); }
    ;

compareFunc
    : COMPAREFUNC { $$ = Constant(static_cast<float>($1)); }
    | PROPREF { $$ = Property($1); }
    ;

stencilOp
    : STENCILOP { $$ = Constant(static_cast<float>($1)); }
    | PROPREF { $$ = Property($1); }
    ;

cullMode
    : CULLFACE { $$ = Constant(static_cast<float>($1)); }
    | PROPREF { $$ = Property($1); }
    ;

colorMaskValue
    : COLORMASKVALUE { $$ = Constant(static_cast<float>($1)); }
    | PROPREF { $$ = Property($1); }
    | TOK_OFF { $$ = Constant(0.0f); }
    ;

toggle
    : TOK_ON { $$ = Constant(1.0f); }
    | TOK_OFF { $$ = Constant(0.0f); }
    | PROPREF { $$ = Property($1); }
    ;

boolValue
    : TOK_ON { $$ = 1; }
    | TOK_OFF { $$ = 0; }
    ;

color
    : '(' value ',' value ',' value ',' value ')' {
          $$.c[0] = $2; $$.c[1] = $4; $$.c[2] = $6; $$.c[3] = $8; $$.property = -1;
      }
    | '(' value ',' value ',' value ')' {
          $$.c[0] = $2; $$.c[1] = $4; $$.c[2] = $6; $$.c[3] = Constant(1.0f); $$.property = -1;
      }
    | PROPREF {
          for (KromelValue& v : $$.c)
              v = Constant(0.0f);
          $$.property = PropertyName($1);
          FreeParserString($1);
      }
    ;

program
    : TOK_PROGRAM STRING '{' {
          ORVIK_DELETE(s_Program, kMemShader);
          s_Program = ORVIK_NEW(ParserProgram, kMemShader)();
          s_ProgramType = $2;
      } subPrograms '}' { StoreProgram(); FreeParserString($2); }
    ;

subPrograms
    : %empty
    | subPrograms subProgram
    ;

subProgram
    : TOK_SUBPROGRAM STRING '{' {
          s_IgnoreCurrentSubProgram = ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, $2);
          DeleteSubProgram(s_SubProgram);
          if (!s_IgnoreCurrentSubProgram)
              s_SubProgram = ORVIK_NEW(ParserSubProgram, kMemShader)();
      } subProgramItems '}' {
          if (s_SubProgram != nullptr)
              s_Program->subPrograms.push_back(s_SubProgram);
          s_SubProgram = nullptr;
          s_IgnoreCurrentSubProgram = false;
          FreeParserString($2);
      }
    | TOK_SUBPROGRAM '{' {
          s_IgnoreCurrentSubProgram = false;
          DeleteSubProgram(s_SubProgram);
          s_SubProgram = ORVIK_NEW(ParserSubProgram, kMemShader)();
      } subProgramItems '}' {
          s_Program->subPrograms.push_back(s_SubProgram);
          s_SubProgram = nullptr;
      }
    ;

subProgramItems
    : %empty
    | subProgramItems subProgramItem
    ;

subProgramItem
    : STRING {
          if (s_SubProgram != nullptr)
              s_SubProgram->code = $1;
          FreeParserString($1);
      }
    | TOK_BIND STRING BINDTARGET {
          if (s_SubProgram != nullptr)
              s_SubProgram->channels.Bind(GetShaderChannelFromName($2), $3, false, g_ParserCurrentErrors);
          FreeParserString($2);
      }
    | TOK_FLOAT NUMBER PROPREF { AddParam(kShaderParamFloat, $2, $3, 1, false); }
    | TOK_VECTOR NUMBER PROPREF { AddParam(kShaderParamFloat, $2, $3, 4, false); }
    | TOK_VECTOR NUMBER PROPREF NUMBER { AddParam(kShaderParamFloat, $2, $3, Truncate($4), false); }
    | TOK_SCALARINT NUMBER PROPREF { AddParam(kShaderParamInt, $2, $3, 1, false); }
    | TOK_VECTORINT NUMBER PROPREF NUMBER { AddParam(kShaderParamInt, $2, $3, Truncate($4), false); }
    | TOK_SCALARBOOL NUMBER PROPREF { AddParam(kShaderParamBool, $2, $3, 1, false); }
    | TOK_VECTORBOOL NUMBER PROPREF NUMBER { AddParam(kShaderParamBool, $2, $3, Truncate($4), false); }
    | TOK_SCALARHALF NUMBER PROPREF { AddParam(kParamHalf, $2, $3, 1, false); }
    | TOK_VECTORHALF NUMBER PROPREF NUMBER { AddParam(kParamHalf, $2, $3, Truncate($4), false); }
    | TOK_SCALARSHORT NUMBER PROPREF { AddParam(kParamShort, $2, $3, 1, false); }
    | TOK_VECTORSHORT NUMBER PROPREF NUMBER { AddParam(kParamShort, $2, $3, Truncate($4), false); }
    | TOK_MATRIX NUMBER PROPREF { AddParam(kShaderParamFloat, $2, $3, 4, true); }
    | TOK_MATRIX NUMBER PROPREF NUMBER { AddParam(kShaderParamFloat, $2, $3, Truncate($4), true); }
    | TOK_MATRIXHALF NUMBER PROPREF { AddParam(kParamHalf, $2, $3, 4, true); }
    | TOK_MATRIXHALF NUMBER PROPREF NUMBER { AddParam(kParamHalf, $2, $3, Truncate($4), true); }
    | TOK_SETTEXTURE NUMBER PROPREF TEXDIM {
          if (s_SubProgram != nullptr)
              s_SubProgram->AddTextureParam(Truncate($2), $3, $4, Truncate($2));
          FreeParserString($3);
      }
    | TOK_SETTEXTURE NUMBER PROPREF TEXDIM NUMBER {
          if (s_SubProgram != nullptr)
              s_SubProgram->AddTextureParam(Truncate($2), $3, $4, Truncate($5));
          FreeParserString($3);
      }
    | TOK_SETTEXTURE PROPREF TEXDIM {
          if (s_SubProgram != nullptr)
          {
              const int next = static_cast<int>(s_SubProgram->textureParams.size());
              s_SubProgram->AddTextureParam(next, $2, $3, next);
          }
          FreeParserString($2);
      }
    | TOK_KEYWORDS '{' { Lazy(s_Keywords)->clear(); } keywordList '}' {
          if (s_SubProgram != nullptr)
              s_SubProgram->SetKeywords(*s_Keywords);
      }
    | TOK_CONSTBUFFER STRING NUMBER {
          if (s_SubProgram != nullptr)
              s_SubProgram->SetConstBuffer($2, Truncate($3));
          FreeParserString($2);
      }
    | TOK_BINDCB STRING NUMBER {
          if (s_SubProgram != nullptr)
              s_SubProgram->BindCB($2, Truncate($3));
          FreeParserString($2);
      }
    | TOK_SETBUFFER NUMBER PROPREF {
          if (s_SubProgram != nullptr)
              s_SubProgram->AddBufferParam(Truncate($2), $3);
          FreeParserString($3);
      }
    ;

keywordList
    : %empty
    | keywordList STRING { s_Keywords->push_back($2); FreeParserString($2); }
    ;

%%

void yyerror(const char* message)
{
    if (g_ParserCurrentErrors != nullptr)
        g_ParserCurrentErrors->AddShaderError(Format("Parse error: %s", message), GetParserLine(), false, false);
}

void Kromel::CleanupParserGrammarState()
{
    ClearCurrentPrograms();
    ORVIK_DELETE(s_Program, kMemShader);
    s_Program = nullptr;
    DeleteSubProgram(s_SubProgram);
    s_IgnoreCurrentSubProgram = false;
    ORVIK_DELETE(s_GrabPass, kMemShader);
    s_GrabPass = nullptr;
    if (s_Passes != nullptr)
        for (ParserBasePass* pass : *s_Passes)
            ORVIK_DELETE(pass, kMemShader);
    ORVIK_DELETE(s_Passes, kMemShader);
    s_Passes = nullptr;
    ORVIK_DELETE(s_Stages, kMemShader);
    s_Stages = nullptr;
    ORVIK_DELETE(s_Properties, kMemShader);
    s_Properties = nullptr;
    ORVIK_DELETE(s_Attributes, kMemShader);
    s_Attributes = nullptr;
    ORVIK_DELETE(s_Keywords, kMemShader);
    s_Keywords = nullptr;
    s_Tags.clear();
    s_Stage = ParserSetTexture();
    s_PropertyName.clear();
    s_PropertyDescription.clear();
    s_ProgramType.clear();
}
