/*
 * Translates built-in shader parameter names into fixed indices and back, sets the starting values
 * of those parameters, and converts vertex lights into shader vectors. A name's position in its
 * table is its index, so the tables must stay in step with the index constants used throughout.
 * Queries by name go through lookups that are built once, on first use, and shared by all threads
 * until cleanup; queries by index read the tables directly. SetupVertexLightParams reads the view
 * matrix from the same value store it writes to, so that matrix must be set before the lights.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// The position of a name is its built-in index.
const char* const kShaderInstanceMatrixNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
    "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};
// These indices are separate from those of the instance matrices above: index 2 is orvik_MatrixVP
// here and _Object2World there. An index means nothing without knowing which query returned it.
const char* const kBuiltinMatrixNames[] = {
    "orvik_MatrixV",          "glstate_matrix_projection",
    "orvik_MatrixVP",         "_WorldToCamera",
    "_CameraToWorld",         "_World2Shadow",
    "_World2Shadow1",         "_World2Shadow2",
    "_World2Shadow3",         "_Projector",
    "_ProjectorDistance",     "_ProjectorClip",
    "_GUIClipTextureMatrix",  "_LightMatrix0",
    "orvik_CameraProjection", "orvik_CameraInvProjection",
};
// Both spellings, such as gray and grey, have entries of their own and so different indices.
const char* const kBuiltinTexEnvNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "orvik_Lightmap",
    "orvik_LightmapInd",
    "orvik_DynamicLightmap",
    "orvik_DynamicDirectionality",
    "orvik_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "orvik_RandomRotation16",
    "orvik_NHxRoughness",
    "orvik_SpecCube0",
    "orvik_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
};
// The light entries come first, in blocks of eight: colours at 0, positions at 8, spot directions
// at 16 and attenuation at 24. Code that adds a light number to the first entry of a block relies
// on this order.
const char* const kBuiltinVectorNames[] = {
    "orvik_LightColor0",
    "orvik_LightColor1",
    "orvik_LightColor2",
    "orvik_LightColor3",
    "orvik_LightColor4",
    "orvik_LightColor5",
    "orvik_LightColor6",
    "orvik_LightColor7",
    "orvik_LightPosition0",
    "orvik_LightPosition1",
    "orvik_LightPosition2",
    "orvik_LightPosition3",
    "orvik_LightPosition4",
    "orvik_LightPosition5",
    "orvik_LightPosition6",
    "orvik_LightPosition7",
    "orvik_SpotDirection0",
    "orvik_SpotDirection1",
    "orvik_SpotDirection2",
    "orvik_SpotDirection3",
    "orvik_SpotDirection4",
    "orvik_SpotDirection5",
    "orvik_SpotDirection6",
    "orvik_SpotDirection7",
    "orvik_LightAtten0",
    "orvik_LightAtten1",
    "orvik_LightAtten2",
    "orvik_LightAtten3",
    "orvik_LightAtten4",
    "orvik_LightAtten5",
    "orvik_LightAtten6",
    "orvik_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "orvik_OrthoParams",
    "_LightPositionRange",
    "orvik_Ambient",
    "orvik_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "orvik_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "orvik_ShadowSplitSpheres0",
    "orvik_ShadowSplitSpheres1",
    "orvik_ShadowSplitSpheres2",
    "orvik_ShadowSplitSpheres3",
    "orvik_ShadowSplitSqRadii",
    "orvik_ShadowCascadeScales",
    "orvik_ShadowFadeCenterAndType",
    "orvik_LODFade",
    "orvik_LightmapST",
    "orvik_DynamicLightmapST",
    "orvik_SHAr",
    "orvik_SHAg",
    "orvik_SHAb",
    "orvik_SHBr",
    "orvik_SHBg",
    "orvik_SHBb",
    "orvik_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "orvik_DeltaTime",
    "orvik_4LightPosX0",
    "orvik_4LightPosY0",
    "orvik_4LightPosZ0",
    "orvik_4LightAtten0",
    "orvik_FogStart",
    "orvik_FogEnd",
    "orvik_FogDensity",
    "orvik_FogColor",
    "orvik_FogParams",
    "orvik_ColorSpaceGrey",
    "orvik_ColorSpaceDouble",
    "orvik_ColorSpaceLuminance",
    "orvik_LightGammaCorrectionConsts",
    "orvik_NPOTScale",
    "orvik_CameraWorldClipPlanes0",
    "orvik_CameraWorldClipPlanes1",
    "orvik_CameraWorldClipPlanes2",
    "orvik_CameraWorldClipPlanes3",
    "orvik_CameraWorldClipPlanes4",
    "orvik_CameraWorldClipPlanes5",
    "orvik_AmbientSky",
    "orvik_AmbientEquator",
    "orvik_AmbientGround",
    "orvik_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "blackCube_TexelSize",
    "lightmap_TexelSize",
    "orvik_Lightmap_TexelSize",
    "orvik_LightmapInd_TexelSize",
    "orvik_DynamicLightmap_TexelSize",
    "orvik_DynamicLightmapDirectionality_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "_DitherMaskLOD2D_TexelSize",
    "orvik_RandomRotation16_TexelSize",
    "orvik_NHxRoughness_TexelSize",
    "orvik_SpecCube_TexelSize",
    "white_HDR",
    "black_HDR",
    "red_HDR",
    "gray_HDR",
    "grey_HDR",
    "grayscaleRamp_HDR",
    "greyscaleRamp_HDR",
    "bump_HDR",
    "blackCube_HDR",
    "lightmap_HDR",
    "orvik_Lightmap_HDR",
    "orvik_LightmapInd_HDR",
    "orvik_DynamicLightmap_HDR",
    "orvik_DynamicLightmapDirectionality_HDR",
    "_LightTextureB0_HDR",
    "_GUIClipTexture_HDR",
    "_DitherMaskLOD_HDR",
    "_DitherMaskLOD2D_HDR",
    "orvik_RandomRotation16_HDR",
    "orvik_NHxRoughness_HDR",
    "orvik_SpecCube0_HDR",
    "orvik_SpecCube0_BoxMax",
    "orvik_SpecCube0_BoxMin",
    "orvik_SpecCube0_ProbePosition",
    "orvik_SpecCube1_HDR",
    "orvik_SpecCube1_BoxMax",
    "orvik_SpecCube1_BoxMin",
    "orvik_SpecCube1_ProbePosition",
};
// These checks catch a missing or extra name, but not two names in the wrong order. A swap would
// still compile and bind values to the wrong parameters.
static_assert(sizeof(kShaderInstanceMatrixNames) / sizeof(kShaderInstanceMatrixNames[0]) == kShaderInstanceMatCount, "instance matrices");
static_assert(sizeof(kBuiltinMatrixNames) / sizeof(kBuiltinMatrixNames[0]) == kShaderMatCount, "matrices");
static_assert(sizeof(kBuiltinTexEnvNames) / sizeof(kBuiltinTexEnvNames[0]) == kShaderTexEnvCount, "textures");
static_assert(sizeof(kBuiltinVectorNames) / sizeof(kBuiltinVectorNames[0]) == kShaderVecCount, "vectors");

// One entry of a lookup. It doesn't own the name, which points to a string literal that lives as
// long as the program.
struct NameAndIndex
{
    const char* name;
    int index;
};

// Older names that resolve to the same index.
const NameAndIndex kVectorSynonyms[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// The first shadow matrix has two older names, with and without the 0, and both lead to the same
// index.
const NameAndIndex kMatrixSynonyms[] = {
    {"orvik_World2Shadow", kShaderMatWorldToShadow},   {"orvik_World2Shadow0", kShaderMatWorldToShadow},
    {"orvik_World2Shadow1", kShaderMatWorldToShadow1}, {"orvik_World2Shadow2", kShaderMatWorldToShadow2},
    {"orvik_World2Shadow3", kShaderMatWorldToShadow3},
};
// Base names without an element number. orvik_World2Shadow is also a matrix synonym above, so both
// the array query and the matrix query accept it.
const char* const kBuiltinArrayNames[] = {"orvik_LightColor",           "orvik_LightPosition",      "orvik_LightAtten",
                                          "orvik_World2Shadow",         "orvik_ShadowSplitSpheres", "_ShadowOffsets",
                                          "orvik_CameraWorldClipPlanes"};

typedef dynamic_array<NameAndIndex> NameLookup;

// The four lookups live in one object so that a single pointer can publish them together: a reader
// sees all of them or none.
struct BuiltinNameLookups
{
    NameLookup instanceMatrices{kMemShader};
    NameLookup vectors{kMemShader};
    NameLookup matrices{kMemShader};
    NameLookup texEnvs{kMemShader};
};

// Built on the first interning of a property name, from whichever thread.
std::atomic<BuiltinNameLookups*> s_Lookups{nullptr};
// Serialises building and cleanup. Queries made after the build read the pointer without taking
// this lock.
std::mutex s_LookupsMutex;

// Merges table names and synonyms into one list. N comes from the table's size, while synonymCount
// is passed separately because C++ has no zero-length arrays, so a kind without synonyms passes a
// dummy array and a count of 0.
template <size_t N, size_t S>
void BuildLookup(NameLookup& lookup, const char* const (&names)[N], const NameAndIndex (&synonyms)[S], size_t synonymCount)
{
    // Reserves the final size up front, so the pushes below need not grow the storage.
    lookup.reserve(N + synonymCount);
    for (size_t i = 0; i < N; ++i)
        lookup.push_back(NameAndIndex{names[i], static_cast<int>(i)});
    for (size_t i = 0; i < synonymCount; ++i)
        lookup.push_back(synonyms[i]);
    std::sort(lookup.begin(), lookup.end(), [](const NameAndIndex& a, const NameAndIndex& b) { return std::strcmp(a.name, b.name) < 0; });
}

// Needs a non-null name, since it goes straight to strcmp. The match is exact and case-sensitive.
// On a miss outIndex keeps its old value, and callers who want just the yes or no may pass null.
bool FindInLookup(const NameLookup& lookup, const char* name, int* outIndex)
{
    for (const NameAndIndex& entry : lookup)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            if (outIndex != nullptr)
                *outIndex = entry.index;
            return true;
        }
    }
    return false;
}

// Picks one of the four lookups by member pointer, building them first if needed. The returned
// reference dies with CleanupBuiltinShaderParamNames, so cleanup must not run while another thread
// is still in a query.
const NameLookup& Lookup(NameLookup BuiltinNameLookups::*member)
{
    InitializeBuiltinShaderParamNames();
    return s_Lookups.load(std::memory_order_acquire)->*member;
}
} // namespace

void InitializeBuiltinShaderParamNames()
{
    // Fast path once the names exist. The acquire load pairs with the release store at the end, so
    // a thread that sees the pointer also sees the filled lists.
    if (s_Lookups.load(std::memory_order_acquire) != nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_LookupsMutex);
    // Another thread may have finished the build while this one waited for the lock. Relaxed order
    // is enough here because the mutex already orders the two threads.
    if (s_Lookups.load(std::memory_order_relaxed) != nullptr)
        return;
    BuiltinNameLookups* lookups = ORVIK_NEW(BuiltinNameLookups, kMemShader)();
    // Fills the synonym parameter for kinds that have none. With a count of 0 its one element is
    // never added.
    static const NameAndIndex kNoSynonyms[1] = {{"", 0}};
    BuildLookup(lookups->instanceMatrices, kShaderInstanceMatrixNames, kNoSynonyms, 0);
    BuildLookup(lookups->vectors, kBuiltinVectorNames, kVectorSynonyms, sizeof(kVectorSynonyms) / sizeof(kVectorSynonyms[0]));
    BuildLookup(lookups->matrices, kBuiltinMatrixNames, kMatrixSynonyms, sizeof(kMatrixSynonyms) / sizeof(kMatrixSynonyms[0]));
    BuildLookup(lookups->texEnvs, kBuiltinTexEnvNames, kNoSynonyms, 0);
    // Published last, after all four lists are complete. An earlier store would let readers on the
    // fast path search a list that is still growing.
    s_Lookups.store(lookups, std::memory_order_release);
}

void CleanupBuiltinShaderParamNames()
{
    std::lock_guard<std::mutex> lock(s_LookupsMutex);
    // Taking the pointer out and clearing it in one step leaves nothing to free on a second call.
    // A later query by name finds null and builds the lookups again.
    BuiltinNameLookups* lookups = s_Lookups.exchange(nullptr, std::memory_order_acq_rel);
    if (lookups != nullptr)
        ORVIK_DELETE(lookups, kMemShader);
}

bool IsShaderInstanceMatrixParam(const char* name, int* outIndex)
{
    // The answer is a table position: "_Object2World" gives 2.
    return FindInLookup(Lookup(&BuiltinNameLookups::instanceMatrices), name, outIndex);
}

bool IsVectorBuiltinParam(const char* name, int* outIndex)
{
    // Also accepts the older light names: "glstate_light1_position" gives 9, the same as
    // orvik_LightPosition1.
    return FindInLookup(Lookup(&BuiltinNameLookups::vectors), name, outIndex);
}

bool IsMatrixBuiltinParam(const char* name, int* outIndex)
{
    return FindInLookup(Lookup(&BuiltinNameLookups::matrices), name, outIndex);
}

bool IsTexEnvBuiltinParam(const char* name, int* outIndex)
{
    return FindInLookup(Lookup(&BuiltinNameLookups::texEnvs), name, outIndex);
}

const char* GetShaderInstanceMatrixParamName(int index)
{
    // The index isn't checked, here or in the three getters below, so the caller must keep it from
    // 0 to the table's count minus one.
    return kShaderInstanceMatrixNames[index];
}

const char* GetBuiltinMatrixParamName(int index)
{
    return kBuiltinMatrixNames[index];
}

const char* GetBuiltinVectorParamName(int index)
{
    // Returns the table name even if the index came from a synonym: "glstate_light0_position"
    // gives 8, and 8 gives "orvik_LightPosition0".
    return kBuiltinVectorNames[index];
}

const char* GetBuiltinTexEnvParamName(int index)
{
    return kBuiltinTexEnvNames[index];
}

bool IsBuiltinArrayName(const char* name)
{
    for (const char* arrayName : kBuiltinArrayNames)
    {
        // Compares whole names, so "_ShadowOffsets" matches while the element name
        // "_ShadowOffsets0" does not.
        if (std::strcmp(arrayName, name) == 0)
            return true;
    }
    return false;
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : m_Vectors)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Each of the eight light positions starts as (1, 0, 0, 0), so a light that was never set has
    // a unit direction instead of a zero vector. A w of 0 marks a direction, as in
    // SetupVertexLightParams.
    for (int i = 0; i < 8; ++i)
        m_Vectors[kShaderVecLight0Position + i].x = 1.0f;
    // Matrices start as all zeros, not as identity, so one that is used before it is set collapses
    // whatever it transforms.
    for (Matrix4x4f& m : m_Matrices)
        std::memset(m.m_Data, 0, sizeof(m.m_Data));
}

bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int gpuIndex, int rows, int cols, int cbID)
{
    (void)cbID;
    int index = -1;
    // Accepts the per-instance matrices alone. For other names it returns false and changes
    // nothing, which leaves the parameter for the caller to handle.
    if (!IsShaderInstanceMatrixParam(name, &index))
        return false;
    mat[index].gpuIndex = gpuIndex;
    // The sizes are narrowed to 16 bits, far more than the dimensions of a matrix need. A second
    // call for the same name replaces the earlier entry.
    mat[index].rows = static_cast<uint16_t>(rows);
    mat[index].cols = static_cast<uint16_t>(cols);
    return true;
}

// The light number must be from 0 to 7 and isn't checked. A value of 8 would run into the next
// block, for example writing a colour over the position of light 0.
void GfxDevice::SetupVertexLightParams(int light, const GfxVertexLight& data)
{
    const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
    m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Diffuse + light, data.color);

    const Vector3f position(data.position.x, data.position.y, data.position.z);
    Vector4f viewPosition;
    // A directional light keeps in position the direction its light travels. Negating it points
    // towards the light, and w = 0 marks a direction that ignores the view's translation. Other
    // lights are transformed as points with w = 1.
    if (data.type == kLightDirectional)
        viewPosition = Vector4f(view.MultiplyVector3(-position), 0.0f);
    else
        viewPosition = Vector4f(view.MultiplyPoint3(position), 1.0f);
    m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Position + light, viewPosition);

    const float rangeSquared = data.range * data.range;
    // A positive angle marks a spot light. Zero or less takes the branch without a cone.
    if (data.spotAngle > 0.0f)
    {
        const Vector3f spot(data.spotDirection.x, data.spotDirection.y, data.spotDirection.z);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0SpotDirection + light, Vector4f(view.MultiplyVector3(-spot), 0.0f));
        // Converts the full cone angle from degrees to radians: 90 becomes π/2.
        const float angle = data.spotAngle / 360.0f * 2.0f * static_cast<float>(M_PI);
        const float cosHalf = std::cos(angle * 0.5f);
        // With a 90 degree cone, cosHalf is cos 45° ≈ 0.707 and the difference is cos 22.5° - cos
        // 45° ≈ 0.217, so inverse is about 4.61. Subtracting cosHalf from a cosine and multiplying
        // by inverse gives 0 at the cone's edge and 1 halfway to its axis.
        const float difference = std::cos(angle * 0.25f) - cosHalf;
        // For a very small angle both cosines round to 1 and the difference is 0. Falling back to
        // 1 keeps infinity out of the shader constants.
        const float inverse = difference == 0.0f ? 1.0f : 1.0f / difference;
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Atten + light, Vector4f(cosHalf, inverse, data.quadAtten, rangeSquared));
    }
    else
    {
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0SpotDirection + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        // A cosine can't go below -1, so with this threshold no direction lies outside the cone.
        // The last two components have the same meaning as for spot lights.
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Atten + light, Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSquared));
    }
}
