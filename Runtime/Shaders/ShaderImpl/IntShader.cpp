#include "Runtime/Shaders/ShaderImpl/IntShader.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Kromel/ParserShader.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPass.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace Kromel
{
const char* GetLastParsedShaderNameForMessages()
{
    return g_LastParsedShaderName.c_str();
}

bool ParseRenderQueue(const std::string& text, int& queue)
{
    static const struct
    {
        const char* name;
        int base;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    for (const auto& entry : kQueues)
    {
        const size_t length = std::strlen(entry.name);
        if (strncasecmp(text.c_str(), entry.name, length) != 0)
            continue;
        if (text.size() == length)
        {
            queue = entry.base;
            return true;
        }
        const char* start = text.c_str() + length;
        char* end = nullptr;
        errno = 0;
        const long offset = std::strtol(start, &end, 10);
        if (end == start)
            continue;
        // Offsets far outside any queue are clamped rather than wrapped.
        const long clamped = offset < -100000 ? -100000 : (offset > 100000 ? 100000 : offset);
        queue = entry.base + static_cast<int>(clamped);
        return true;
    }
    return false;
}

namespace
{
int QueueFromTags(const ShaderTagMap& tags, int fallback)
{
    const ShaderTagMap::const_iterator found = tags.find(GetShaderTagID("QUEUE"));
    if (found == tags.end())
        return fallback;
    const std::string text = GetShaderTagName(found->second);
    int queue = fallback;
    if (!ParseRenderQueue(text, queue))
    {
        ErrorString("Undefined Queue: '" + text + "'");
        return fallback;
    }
    return queue;
}
} // namespace

// ---- Sub-shaders ----

SubShader::SubShader() : m_Passes(kMemShader) {}

SubShader::SubShader(const SubShader& source)
    : m_Passes(kMemShader), m_ValidPassCount(source.m_ValidPassCount), m_Tags(source.m_Tags), m_LOD(source.m_LOD),
      m_CastsShadows(source.m_CastsShadows), m_ShadowCasterPass(source.m_ShadowCasterPass)
{
    m_Passes.reserve(source.m_Passes.size());
    for (Pass* pass : source.m_Passes)
    {
        pass->Retain();
        m_Passes.push_back(pass);
    }
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CreateFromSubShader(const SubShader& source)
{
    return ORVIK_NEW(SubShader, kMemShader)(source);
}

void SubShader::FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->GetName() == name)
        {
            pass->Retain();
            out.push_back(pass);
        }
    }
}

void SubShader::InsertDefaultPass(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_ValidPassCount;
}

void SubShader::AppendPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_ValidPassCount;
}

void SubShader::RemovePass(int index)
{
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + index);
    --m_ValidPassCount;
}

void SubShader::CollectChannels(const PropertySheet* props)
{
    for (Pass* pass : m_Passes)
        if (pass->GetType() == Pass::kPassNormal)
            pass->CollectPassChannels(props);
}

bool SubShader::IsSubShaderSupported(const PropertySheet* props, bool& shadowPassFound)
{
    bool droppedPaths[6] = {};
    bool anyDropped = false;
    for (int i = 0; i < static_cast<int>(m_Passes.size());)
    {
        Pass* pass = m_Passes[i];
        pass->SetupPassOptions();
        const ShaderTagMap& tags = pass->GetTags();
        const bool shadowPass = TagValueIs(tags, "LIGHTMODE", "SHADOWCASTER") || TagValueIs(tags, "LIGHTMODE", "SHADOWCOLLECTOR");
        if (pass->IsPassSupported(props))
        {
            if (shadowPass)
                shadowPassFound = true;
            ++i;
            continue;
        }
        if (shadowPass)
        {
            if (shadowPassFound)
                return false;
            --m_ValidPassCount;
            shadowPassFound = true;
            ++i;
            continue;
        }
        const bool hasLightMode = tags.find(GetShaderTagID("LIGHTMODE")) != tags.end();
        if (hasLightMode && TagValueIs(tags, "LIGHTMODE", "VertexLMRGBM"))
        {
            RemovePass(i);
            continue;
        }
        if (hasLightMode && !TagValueIs(tags, "LIGHTMODE", "Vertex") && !TagValueIs(tags, "LIGHTMODE", "VertexLM"))
        {
            const int lightMode = pass->GetLightMode();
            const int path = lightMode >= 0 && lightMode < kPassTypeCount ? kPassLightModeToRenderPath[lightMode] : 5;
            droppedPaths[path] = true;
            anyDropped = true;
            RemovePass(i);
            continue;
        }
        return false;
    }
    if (anyDropped)
    {
        for (int i = 0; i < static_cast<int>(m_Passes.size());)
        {
            const int lightMode = m_Passes[i]->GetLightMode();
            const int path = lightMode >= 0 && lightMode < kPassTypeCount ? kPassLightModeToRenderPath[lightMode] : 5;
            if (droppedPaths[path])
                RemovePass(i);
            else
                ++i;
        }
    }
    if (m_Passes.empty())
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - All passes removed\n", GetLastParsedShaderNameForMessages());
        return false;
    }
    return true;
}

void SubShader::PostLoad()
{
    m_RenderPathMask = 0;
    m_HasForwardAdd = false;
    m_FullForwardShadows = false;
    m_HasLitPasses = false;
    bool anyAlways = false;
    for (Pass* pass : m_Passes)
    {
        const int type = pass->GetLightMode();
        if (type >= 0 && type < kPassTypeCount && kPassLightModeToRenderPath[type] < 5)
            m_RenderPathMask |= 1 << kPassLightModeToRenderPath[type];
        if ((m_RenderPathMask & ((1 << 0) | (1 << 2) | (1 << 3))) != 0)
            m_HasLitPasses = true;
        if (type == kPassForwardAdd)
        {
            m_HasForwardAdd = true;
            if (pass->GetState().GetSupportsFullForwardShadows() ||
                pass->GetTags().find(GetShaderTagID("SHADOWSUPPORT")) != pass->GetTags().end())
                m_FullForwardShadows = true;
        }
        if (type == kPassAlways)
            anyAlways = true;
    }
    if (m_RenderPathMask == 0 && anyAlways)
        m_RenderPathMask = 5;
    m_ShadowCasterPass = -1;
    for (int i = 0; i < m_ValidPassCount && i < static_cast<int>(m_Passes.size()); ++i)
    {
        if (strcasecmp(GetTagValueText(m_Passes[i]->GetTags(), "LIGHTMODE").c_str(), "SHADOWCASTER") == 0)
        {
            m_ShadowCasterPass = i;
            break;
        }
    }
    if (TagValueIs(m_Tags, "ForceNoShadowCasting", "true"))
        m_CastsShadows = false;
    m_RenderQueue = QueueFromTags(m_Tags, -1);
}

// ---- Shaders ----

IntShader::IntShader() : m_SubShaders(kMemShader), m_StateAffectingProps(kMemShader)
{
    for (int& path : m_PerPathSubShader)
        path = -1;
}

IntShader::~IntShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release(kMemShader);
    for (SubShader* sub : m_SubShaders)
        ORVIK_DELETE(sub, kMemShader);
}

void IntShader::SetDefaultProperties(PropertySheet* sheet)
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release(kMemShader);
    m_DefaultProperties = sheet;
}

int IntShader::GetTag(int tagName, bool currentSubShaderOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (currentSubShaderOnly)
    {
        const ShaderTagMap& tags = GetActiveSubShader().GetTags();
        const ShaderTagMap::const_iterator found = tags.find(tagName);
        return found != tags.end() ? found->second : -1;
    }
    for (const SubShader* sub : m_SubShaders)
    {
        const ShaderTagMap::const_iterator found = sub->GetTags().find(tagName);
        if (found != sub->GetTags().end())
            return found->second;
    }
    return -1;
}

const std::string* IntShader::GetDependency(const std::string& name) const
{
    for (const auto& entry : m_Dependencies)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

int IntShader::GetRenderQueue(int subShaderIndex) const
{
    if (subShaderIndex < 0 || subShaderIndex >= static_cast<int>(m_SubShaders.size()))
        return m_RenderQueue;
    const int queue = m_SubShaders[subShaderIndex]->GetRenderQueue();
    return queue != -1 ? queue : m_RenderQueue;
}

PropertySheet* IntShader::MakeProperties() const
{
    if (m_DefaultProperties == nullptr)
        return ORVIK_NEW(PropertySheet, kMemShader)();
    return ORVIK_NEW(PropertySheet, kMemShader)(*m_DefaultProperties);
}

void IntShader::SetMaximumShaderLOD(int lod)
{
    if (m_MaximumLOD == lod)
        return;
    m_MaximumLOD = lod;
    PostLoad();
}

void IntShader::PostLoad()
{
    m_HasLitPasses = false;
    for (SubShader* sub : m_SubShaders)
    {
        sub->PostLoad();
        m_HasLitPasses = m_HasLitPasses || sub->GetHasLitPasses();
    }
    const int limit = m_MaximumLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumLOD;
    const int count = static_cast<int>(m_SubShaders.size());
    auto eligible = [&](int i) { return m_SubShaders[i]->GetValidPassCount() > 0 && m_SubShaders[i]->GetLOD() <= limit; };
    m_ActiveSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_PerPathSubShader[path] = -1;
        for (int i = 0; i < count; ++i)
        {
            if (!eligible(i))
                continue;
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if ((m_SubShaders[i]->GetRenderPathMask() & (1 << path)) != 0)
            {
                m_PerPathSubShader[path] = i;
                break;
            }
        }
        if (path == 1 || m_PerPathSubShader[path] == -1)
            continue;
        for (int lower = 0; lower < path; ++lower)
        {
            if (m_PerPathSubShader[lower] != -1 && m_PerPathSubShader[lower] < m_PerPathSubShader[path])
            {
                m_PerPathSubShader[path] = -1;
                break;
            }
        }
    }
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    m_RenderQueue = QueueFromTags(active.GetTags(), 2000);
    m_IgnoreProjector = TagValueIs(active.GetTags(), "IGNOREPROJECTOR", "true");
    if (TagValueIs(active.GetTags(), "DisableBatching", "true"))
        m_DisableBatching = 1;
    else if (TagValueIs(active.GetTags(), "DisableBatching", "LodFading"))
        m_DisableBatching = 2;
}

void IntShader::ResolveFallback(const ParserShader&, ::Shader*, ShaderDependencyList& dependencies, bool baked, ShaderErrors&)
{
    if (m_Fallback.empty())
        return;
    const std::string loading = g_LastParsedShaderName;
    ::Shader* fallback = FindKromelShader(m_Fallback, dependencies, baked);
    if (fallback == nullptr)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", loading.c_str(), m_Fallback.c_str());
        return;
    }
    IntShader* runtime = fallback->GetShader();
    if (runtime == nullptr)
    {
        printf_console("Shader '%s': failed to set fallback shader '%s'\n", loading.c_str(), m_Fallback.c_str());
        return;
    }
    if (runtime == this)
        return;
    for (int i = 0; i < runtime->GetSubShaderCount(); ++i)
        m_SubShaders.push_back(SubShader::CreateFromSubShader(runtime->GetSubShader(i)));
}

void IntShader::LinkShader(ShaderDependencyList& dependencies, bool baked, ShaderErrors&)
{
    const std::string loading = g_LastParsedShaderName;
    for (const auto& dependency : m_Dependencies)
    {
        if (FindKromelShader(dependency.second, dependencies, baked) == nullptr)
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", loading.c_str(), dependency.first.c_str(),
                           dependency.second.c_str());
    }
    RemoveUnsupportedSubShaders();
    m_StateAffectingProps.clear();
    for (SubShader* sub : m_SubShaders)
    {
        sub->CollectChannels(m_DefaultProperties);
        for (int i = 0; i < sub->GetValidPassCount() && i < sub->GetPassCount(); ++i)
            sub->GetPass(i)->GetState().FindPropsAffectingStateBlocks(m_DefaultProperties, m_StateAffectingProps);
    }
}

void IntShader::RemoveUnsupportedSubShaders()
{
    bool shadowPassFound = false;
    for (int i = static_cast<int>(m_SubShaders.size()) - 1; i >= 0; --i)
    {
        if (m_SubShaders[i]->IsSubShaderSupported(m_DefaultProperties, shadowPassFound))
            continue;
        ORVIK_DELETE(m_SubShaders[i], kMemShader);
        m_SubShaders.erase(m_SubShaders.begin() + i);
    }
}

void IntShader::CreateStateBlocksForKey(uint32_t key, const PropertySheet* props, const ShaderPassContext& context)
{
    for (SubShader* sub : m_SubShaders)
        for (int i = 0; i < sub->GetValidPassCount() && i < sub->GetPassCount(); ++i)
            if (sub->GetPass(i)->GetType() == Pass::kPassNormal)
                sub->GetPass(i)->GetState().BuildDeviceStates(key, props, context);
}

void ShaderPassContextStaticInitialize()
{
    ShaderPassContext& context = GetSharedPassContext();
    context.keywords.Reset();
    context.properties.Clear();
    context.keywordWordCount = keywords::GetKeywordWordCount();
}

void ShaderPassContextStaticDestroy()
{
    ShaderPassContext& context = GetSharedPassContext();
    context.properties.MainThreadCleanup();
    context.properties.Clear();
    context.keywords.Reset();
    DestroyGrabPassPool();
}

namespace
{
void PassContextInitialize()
{
    ShaderPassContextStaticInitialize();
}
void PassContextDestroy()
{
    ClearGrabPassTextures(false);
}
RegisterRuntimeInitializeAndCleanup s_PassContextCallbacks(PassContextInitialize, PassContextDestroy, 0);
} // namespace
} // namespace Kromel
