/*
 * Turns shader names into shader assets, trying the name as given and then, for an old name, its
 * current one from a fixed table. The registry keeps a stored map from shader to name and a name
 * index derived from it, and the two must change together. FindKromelShader serves names met while
 * a shader source is parsed: it chooses between dependency list and registry, parses a result that
 * is still waiting, and records registry results as dependencies. Such a parse can start further
 * lookups, which share a nesting counter and the global last-parsed name.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct OldShaderName
{
    const char* oldName;
    const char* newName;
};

// Rows are scanned from the top and compared whole and case-sensitively, so the leading space in
// some names is part of the key: " Bumped" gives "Legacy Shaders/Bumped Diffuse", while "Bumped"
// alone has no row. Several old names may share one new name.
const OldShaderName kBackwardsCompatShaderNames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};

const uint32_t kSerializeForPlayerBuild = 0x2000000;

// How many parses name lookups have nested (a chain of fallbacks, used
// passes or dependencies in data parses one shader per link).
int s_LookupDepth = 0;

// Parses a shader whose parse was put off. Shader::Parse clears the pending flag before it starts,
// so a lookup that leads back to a shader in the middle of its own parse does not start it again.
void ParseIfPending(Shader& shader)
{
    if (!shader.GetParsePending())
        return;
    // Parsing overwrites the global name, and the caller may itself be inside a parse whose name
    // is read from that global afterwards. The copy is by value, as the nested parse would change
    // a reference.
    const std::string kept = Kromel::g_LastParsedShaderName;
    shader.Parse(shader.GetScript().c_str(), shader.GetScript().size());
    shader.PostLoad();
    Kromel::g_LastParsedShaderName = kept;
}
} // namespace

// Translates in one step and answers null for a name without a row, current names included. The
// result points to a string literal, so it stays valid for the whole run and must not be freed.
const char* FindBackwardsCompatShaderName(const std::string& oldName)
{
    for (const OldShaderName& row : kBackwardsCompatShaderNames)
        if (oldName == row.oldName)
            return row.newName;
    return nullptr;
}

int GetBackwardsCompatShaderNameCount()
{
    return static_cast<int>(sizeof(kBackwardsCompatShaderNames) / sizeof(kBackwardsCompatShaderNames[0]));
}

// ---- NameToObjectMap ----

void NameToObjectMap::Add(const std::string& name, PPtr<Shader> shader)
{
    // A shader has at most one name. Without this removal, adding a shader first as "A" and then
    // as "B" would leave the stored map at "A", since a map insert does not replace, while the
    // index would answer to both.
    Remove(shader);
    m_ObjectToName.insert(std::make_pair(shader, name));
    // A multimap inserts after the entries with an equal key.
    m_NameToObject.insert(std::make_pair(name, shader));
}

// The index is keyed by name, so finding a shader in it takes a walk over the entire index. The
// answer is true if either map held the shader.
bool NameToObjectMap::Remove(PPtr<Shader> shader)
{
    bool removed = m_ObjectToName.erase(shader) != 0;
    for (NameToObject::iterator i = m_NameToObject.begin(); i != m_NameToObject.end();)
    {
        if (i->second == shader)
        {
            i = m_NameToObject.erase(i);
            removed = true;
        }
        else
            ++i;
    }
    return removed;
}

// Several shaders may share a name. The first one that resolves is taken, and a later one replaces
// it unless its hide flags contain the whole mask 0x3D. With entries hidden, plain, hidden the
// plain one wins; with two plain ones the later wins; with two hidden ones the first stays.
Shader* NameToObjectMap::Find(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (NameToObject::const_iterator i = range.first; i != range.second; ++i)
    {
        if (i->second.GetInstanceID() == 0)
            continue;
        Shader* shader = dynamic_pptr_cast<Shader*>(i->second);
        if (shader == nullptr)
            continue;
        if (result == nullptr || (shader->GetHideFlags() & 0x3D) != 0x3D)
            result = shader;
    }
    return result;
}

// Entries sharing a name come out in the key order of the stored map, not in the order in which
// they were added, and the choice made by Find depends on that order.
void NameToObjectMap::Rebuild()
{
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

// The index is derived data and is not stored, so a read has to end with Rebuild, or Find would
// answer from the old entries.
template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading())
        Rebuild();
}

// ---- ScriptMapper ----

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptMapper::~ScriptMapper() {}

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // A player build omits the map unless preloading is on: with the flag set and m_PreloadShaders
    // false it is skipped, with the flag set and m_PreloadShaders true it is transferred, and
    // without the flag it is transferred either way.
    const bool skipShaders = (transfer.GetFlags() & kSerializeForPlayerBuild) != 0 && !m_PreloadShaders;
    if (!skipShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

Object* ScriptMapper::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ScriptMapper, label)(label, mode);
}

void ScriptMapper::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_ScriptMapper, CLASS_GlobalGameManager, "ScriptMapper", sizeof(ScriptMapper), PRODUCE, false, false);
}

// The name as given comes first, so a registered shader that is really called "Diffuse" wins over
// the table. Otherwise "Alpha/Glossy" is looked up once more as "Legacy
// Shaders/Transparent/Specular". Null means that neither name resolved.
Shader* ScriptMapper::FindShader(const std::string& name) const
{
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    if (const char* newName = FindBackwardsCompatShaderName(name))
        return m_Shaders.Find(newName);
    return nullptr;
}

void ScriptMapper::AddShader(Shader& shader)
{
    m_Shaders.Add(shader.GetScriptClassName(), PPtr<Shader>(shader.GetInstanceID()));
}

void ScriptMapper::AddBuiltinShader(const std::string& name, PPtr<Shader> shader)
{
    m_Shaders.Add(name, shader);
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}

// For callers that cannot go on without the registry: an empty slot ends the process.
// GetScriptMapperPtr returns null instead, which FindKromelShader treats as a name not found.
ScriptMapper& GetScriptMapper()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        std::abort();
    return *mapper;
}

Shader* FindKromelShader(const std::string& name, Kromel::ShaderDependencyList& dependencies, bool baked)
{
    if (s_LookupDepth >= Kromel::kMaxShaderLookupDepth)
    {
        ErrorString("Shader '" + name + "' not found: shader lookups nest more than 64 levels deep");
        return nullptr;
    }
    // The destructor lowers the count on each way out, early returns included.
    struct DepthScope
    {
        DepthScope() { ++s_LookupDepth; }
        ~DepthScope() { --s_LookupDepth; }
    } depth;
    const std::string saved = Kromel::g_LastParsedShaderName;
    Shader* result = nullptr;
    if (baked)
    {
        // A baked shader relies on its list alone, so an empty one answers null without asking the
        // registry.
        if (dependencies.empty())
        {
            Kromel::g_LastParsedShaderName = saved;
            return nullptr;
        }
        const char* newName = FindBackwardsCompatShaderName(name);
        for (size_t i = 0; i < dependencies.size(); ++i)
        {
            // The list may grow while a dependency is parsed: read by index.
            const PPtr<Shader> reference = dependencies[i];
            if (reference.GetInstanceID() == 0)
                continue;
            Shader* shader = dynamic_pptr_cast<Shader*>(reference);
            if (shader == nullptr)
                continue;
            // The shader name is filled in by the parse, so a waiting shader must be parsed before
            // its name can be compared.
            ParseIfPending(*shader);
            // A dependency may carry the current name while the source still uses the old one:
            // "Specular" also matches "Legacy Shaders/Specular". The first match in list order
            // wins.
            if (shader->GetShaderName() == name || (newName != nullptr && shader->GetShaderName() == newName))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        result = mapper->FindShader(name);
    // The caller may be in the middle of a parse and reads the global name once that is done, so
    // the lookup must leave it as it found it.
    Kromel::g_LastParsedShaderName = saved;
    if (result != nullptr)
    {
        ParseIfPending(*result);
        if (!baked)
        {
            const PPtr<Shader> reference(result->GetInstanceID());
            // A source may use the same name more than once; the search keeps this from adding
            // duplicates.
            if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
                dependencies.push_back(reference);
        }
    }
    return result;
}

void RegisterClass_ScriptMapper()
{
    RegisterInitializeClassCallback(CLASS_ScriptMapper, ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
}
