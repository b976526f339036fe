/*
 * Keeps the runtime form of shader assets: Parse turns the script text into an IntShader held in
 * m_Shader, PostLoad then finds its shadow caster pass, and SetPass applies passes from it. A
 * shader that cannot be built borrows the one default runtime shader, so ownership is told by
 * comparing m_Shader with s_DefaultRuntimeShader, and a borrowed one must not be deleted through
 * the borrower. On loading threads the parse is put off with m_ParsePending. Shaders marked as
 * faulty are queued by ID until HandleShadersWithErrors moves them to the default. The rest covers
 * built-in shaders, bulk reloads and shutdown.
 */
#include "Runtime/Shaders/Shader.h"

#include <strings.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/PlaceholderClasses.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/Kromel/ParserShader.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace ScriptingImmediate
{
int s_ScriptingCurrentShader = 0;
const ChannelAssigns* s_ScriptingCurrentChannels = nullptr;
} // namespace ScriptingImmediate

namespace
{
PPtr<Shader> s_DefaultShader;
// Shared by shaders that cannot be used, and the value IsSupported compares against. While it is
// null, a shader whose parse failed holds null too, so the comparison still reports it as
// unsupported.
Kromel::IntShader* s_DefaultRuntimeShader = nullptr;
PPtr<Shader> s_ScreenClearShader;
// A function-local static, so the list is built on first use instead of during static
// initialization. It holds instance IDs, as a shader may be gone by the time the list is handled.
dynamic_array<int>& ShadersWithErrors()
{
    static dynamic_array<int> s_List(kMemShader);
    return s_List;
}
dynamic_array<int>& ShadersWithUnsupportedStates()
{
    static dynamic_array<int> s_List(kMemShader);
    return s_List;
}
bool s_LoggedNoDefaultShader = false;

const char* const kErrorShaderName = "Internal-ErrorShader.shader";
const char* const kClearShaderName = "Internal-Clear.shader";

Shader* LoadBuiltinShader(const char* name)
{
    if (gBuiltinResourceManager == nullptr || !BuiltinResourceManager::AreResourcesInitialized())
        return nullptr;
    Object* object = GetBuiltinResourceManager().GetResource(CLASS_Shader, name);
    return object != nullptr && object->IsDerivedFrom(CLASS_Shader) ? static_cast<Shader*>(object) : nullptr;
}

Shader* Resolve(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_pptr_cast<Shader*>(PPtr<Shader>(instanceID));
}

void ForgetScriptingChannels(const Shader& shader)
{
    if (ScriptingImmediate::s_ScriptingCurrentShader == shader.GetInstanceID())
        ScriptingImmediate::s_ScriptingCurrentChannels = nullptr;
}

// The screen-clear shader as the graphics helper draws it.
class ClearShaderAdapter : public ScreenClearShader
{
public:
    // Passes come from subshader 0. The runtime shader is looked up on each call instead of being
    // kept, so a reload of the clear shader leaves no old pointer here.
    int GetPassCount() const override
    {
        Kromel::IntShader* runtime = Runtime();
        return runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
    }
    const ChannelAssigns* ApplyPass(int pass, Kromel::ShaderPassContext& passContext) override
    {
        Shader* shader = Shader::GetScreenClearShader();
        Kromel::IntShader* runtime = Runtime();
        if (runtime == nullptr || pass < 0 || pass >= GetPassCount())
            return nullptr;
        Kromel::Pass* p = runtime->GetSubShader(0).GetPass(pass);
        return p->ApplyPass(0, runtime->GetDefaultProperties(), passContext, shader, pass);
    }

private:
    static Kromel::IntShader* Runtime()
    {
        Shader* shader = Shader::GetScreenClearShader();
        return shader != nullptr ? shader->GetShader() : nullptr;
    }
};

ScreenClearShader* GetClearShaderForHelper()
{
    static ClearShaderAdapter s_Adapter;
    return Shader::GetScreenClearShader() != nullptr ? &s_Adapter : nullptr;
}
} // namespace

// Without the built-in resources file nothing stands in for a shader that
// cannot be used.
void Shader::LogNoDefaultShaderOnce()
{
    if (s_LoggedNoDefaultShader)
        return;
    s_LoggedNoDefaultShader = true;
    ErrorString("The default shader is not loaded: shaders that cannot be used draw nothing");
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode), m_Shader(nullptr)
{
    Kromel::InitKromel();
    m_Shader = s_DefaultRuntimeShader;
    if (mode != kCreateOnLoadingThread)
        PostLoad();
}

Shader::~Shader()
{
    // Drops the static reference so that GetDefault looks the error shader up again. The second
    // test keeps an object without an ID from matching an unset reference, as both would be 0.
    if (s_DefaultShader.GetInstanceID() == GetInstanceID() && GetInstanceID() != 0)
        s_DefaultShader = PPtr<Shader>();
}

void Shader::MainThreadCleanup()
{
    // Needed besides the call in DestroyRuntimeShader, which is reached only for a runtime shader
    // this object owns.
    ForgetScriptingChannels(*this);
    DestroyRuntimeShader();
    m_Shader = nullptr;
    TextAsset::MainThreadCleanup();
}

void Shader::DestroyRuntimeShader()
{
    // The default runtime shader is shared, so it is merely let go. The shadow caster pass is
    // cleared in either case, since it points into a runtime shader.
    if (m_Shader != nullptr && m_Shader != s_DefaultRuntimeShader)
    {
        ForgetScriptingChannels(*this);
        ORVIK_DELETE(m_Shader, kMemShader);
    }
    m_Shader = nullptr;
    ClearShadowCaster();
}

void Shader::ClearShadowCaster()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

Object* Shader::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Shader, label)(label, mode);
}

void Shader::RegisterClass()
{
    RegisterPlaceholderClassNow(CLASS_TextAsset);
    Object::RegisterClass(CLASS_Shader, CLASS_TextAsset, "Shader", sizeof(Shader), PRODUCE, false, false);
}

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // A write stores true from a local, which leaves m_ShaderIsBaked of the live object as it was.
    // A read takes the stored value, which decides whether later lookups use the dependency list
    // or the registry.
    if constexpr (TransferFunction::IsWriting())
    {
        // Dependencies are always complete once written.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
}

void Shader::AwakeFromLoadThreaded()
{
    TextAsset::AwakeFromLoadThreaded();
    // Puts the parse off: AwakeFromLoad does it later, or ParseIfPending if a name lookup gets
    // here first. The borrowed default is dropped, so until then there is no runtime shader.
    if (m_Shader == s_DefaultRuntimeShader)
    {
        m_Shader = nullptr;
        ClearShadowCaster();
        m_ParsePending = true;
    }
}

bool Shader::SetScript(const std::string& text, bool)
{
    // Materials cache passes, so the caches are reset before Parse deletes the runtime shader
    // those passes belong to.
    Material::ResetAllMaterialsCachedPasses();
    SetScriptDontDirty(text);
    ClearShadowCaster();
    Parse(m_Script.c_str(), m_Script.size());
    PostLoad();
    return IsSupported();
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before parsing, so that a lookup leading back to this shader, as in a cycle of
    // fallbacks, does not parse it again.
    m_ParsePending = false;
    ++m_ParseGeneration;
    if (m_Shader != s_DefaultRuntimeShader)
        DestroyRuntimeShader();
    m_Shader = nullptr;
    ShaderErrors errors;
    Kromel::ParserShader* parsed = nullptr;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    const GfxDeviceRenderer renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    // Name lookups during the parse work on m_Dependencies: a baked shader finds its references
    // there, one that is not baked has them appended. Without a device the parse is done for the
    // null renderer.
    Kromel::IntShader* built = Kromel::ParseShader(text, length, m_Dependencies, m_ShaderIsBaked, &parsed, errors, renderer, this);
    if (parsed != nullptr)
        Kromel::DestroyParsedShader(parsed);
    ClearShadowCaster();
    // Lookups restore this global after nested parses, so here it holds this shader's own name. It
    // is taken before the failure checks so that their messages can show it.
    m_ShaderName = Kromel::g_LastParsedShaderName;
    if (built == nullptr)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        if (s_DefaultRuntimeShader == nullptr)
            LogNoDefaultShaderOnce();
        m_Shader = s_DefaultRuntimeShader;
        return;
    }
    // A shader that parsed but has no subshader counts as unusable too. The built object has not
    // been handed to m_Shader yet, so it is deleted here before the default is borrowed.
    if (built->GetSubShaderCount() == 0)
    {
        printf_console("ERROR: Shader ");
        printf_console("%s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        char message[255];
        snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        DebugStringToFile(message, 0, __FILE__, __LINE__, kError, GetInstanceID());
        ORVIK_DELETE(built, kMemShader);
        m_Shader = s_DefaultRuntimeShader;
        return;
    }
    m_Shader = built;
}

void Shader::PostLoad()
{
    if (m_Shader == nullptr)
    {
        ClearShadowCaster();
        return;
    }
    m_Shader->PostLoad();
    ClearShadowCaster();
    for (int s = 0; s < m_Shader->GetSubShaderCount(); ++s)
    {
        const Kromel::SubShader& sub = m_Shader->GetSubShader(s);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            // The first matching pass in subshader order is kept, with its index inside that
            // subshader: if subshader 0 has two untagged passes and pass 1 of subshader 1 is the
            // tagged one, the index is 1, not 3. The tag value is compared without regard to case.
            if (strcasecmp(Kromel::GetTagValueText(sub.GetPass(p)->GetTags(), "LIGHTMODE").c_str(), "SHADOWCASTER") == 0)
            {
                m_ShadowCasterPass = sub.GetPass(p);
                m_ShadowCasterPassIndex = p;
                return;
            }
        }
    }
}

bool Shader::IsSupported() const
{
    return m_Shader != s_DefaultRuntimeShader;
}

Kromel::PropertySheet* Shader::MakeProperties() const
{
    return m_Shader != nullptr ? m_Shader->MakeProperties() : ORVIK_NEW(Kromel::PropertySheet, kMemShader)();
}

// A missing runtime shader gives null and is logged once for all shaders together; an index out of
// range gives null without a message.
const ChannelAssigns* Shader::SetPass(int subShader, int pass, uint32_t stateKey, const Kromel::PropertySheet* props,
                                      Kromel::ShaderPassContext& context)
{
    if (m_Shader == nullptr)
    {
        LogNoDefaultShaderOnce();
        return nullptr;
    }
    if (subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    Kromel::SubShader& sub = m_Shader->GetSubShader(subShader);
    if (pass < 0 || pass >= sub.GetPassCount())
        return nullptr;
    return sub.GetPass(pass)->ApplyPass(stateKey, props, context, this, pass);
}

bool Shader::CanPassBeRecorded(int subShader, int pass) const
{
    if (m_Shader == nullptr || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return false;
    const Kromel::SubShader& sub = m_Shader->GetSubShader(subShader);
    if (pass < 0 || pass >= sub.GetPassCount())
        return false;
    const Kromel::Pass* p = sub.GetPass(pass);
    if (p->GetType() == Kromel::Pass::kPassGrab)
        return false;
    const Kromel::PropertySheet* defaults = m_Shader->GetDefaultProperties();
    // State that depends on a property can be recorded only if the shader's defaults hold a float
    // for it. One property without such a default rules the pass out, while a pass whose state
    // uses no properties is accepted even without a default sheet.
    for (int name : p->GetState().GetStateAffectingProperties())
        if (defaults == nullptr || defaults->FindFloat(name) == nullptr)
            return false;
    return true;
}

// Prefers the subshader's own shadow caster. If it has none, the pass found by PostLoad is used,
// which may belong to another subshader, so the index goes with the returned pass and not
// necessarily with subShader. A subshader that casts no shadows gives null and index 0.
Kromel::Pass* Shader::GetShadowCasterPassToUse(int subShader, int& outPassIndex) const
{
    outPassIndex = 0;
    if (m_Shader == nullptr || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    const Kromel::SubShader& sub = m_Shader->GetSubShader(subShader);
    if (!sub.GetCastsShadows())
        return nullptr;
    const int own = sub.GetShadowCasterPassIndex();
    if (own >= 0 && own < sub.GetPassCount())
    {
        outPassIndex = own;
        return sub.GetPass(own);
    }
    outPassIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Shader != nullptr ? m_Shader->GetActiveSubShaderIndex() : 0;
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    if (m_Shader == nullptr)
        return -1;
    for (int i = 0; i < m_Shader->GetSubShaderCount(); ++i)
    {
        const Kromel::ShaderTagMap& tags = m_Shader->GetSubShader(i).GetTags();
        const Kromel::ShaderTagMap::const_iterator found = tags.find(tagID);
        if (found != tags.end() && found->second == valueID)
            return i;
    }
    return -1;
}

// May parse the dependency and, for a shader that is not baked, append it to m_Dependencies, so
// this is more than a plain read.
Shader* Shader::GetDependency(const std::string& name)
{
    if (m_Shader == nullptr)
        return nullptr;
    const std::string* shaderName = m_Shader->GetDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindKromelShader(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

void Shader::SetMaximumShaderLOD(int lod)
{
    if (m_Shader != nullptr && m_Shader->GetMaximumShaderLOD() != lod)
        m_Shader->SetMaximumShaderLOD(lod);
}

int Shader::GetMaximumShaderLOD() const
{
    return m_Shader != nullptr ? m_Shader->GetMaximumShaderLOD() : -1;
}

// Loads the error shader on demand; a failed load is tried again on the next call. The runtime
// pointer is set just when there is none, because other shaders may already borrow the present
// one.
Shader* Shader::GetDefault()
{
    Shader* shader = Resolve(s_DefaultShader.GetInstanceID());
    if (shader != nullptr)
        return shader;
    shader = LoadBuiltinShader(kErrorShaderName);
    if (shader == nullptr)
        return nullptr;
    s_DefaultShader = PPtr<Shader>(shader->GetInstanceID());
    if (s_DefaultRuntimeShader == nullptr && shader->m_Shader != nullptr)
        s_DefaultRuntimeShader = shader->m_Shader;
    return shader;
}

Kromel::IntShader* Shader::GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

void Shader::LoadDefaultShaders()
{
    if (Resolve(s_DefaultShader.GetInstanceID()) == nullptr)
        GetDefault();
}

Shader* Shader::GetScreenClearShader()
{
    Shader* shader = Resolve(s_ScreenClearShader.GetInstanceID());
    if (shader != nullptr)
        return shader;
    shader = LoadBuiltinShader(kClearShaderName);
    s_ScreenClearShader = PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0);
    return shader;
}

void Shader::InstallScreenClearShaderHook()
{
    SetScreenClearShaderHook(GetClearShaderForHelper);
}

void Shader::SetBuiltinShadersForTesting(Shader* errorShader, Shader* clearShader)
{
    s_DefaultShader = PPtr<Shader>(errorShader != nullptr ? errorShader->GetInstanceID() : 0);
    s_DefaultRuntimeShader = errorShader != nullptr ? errorShader->m_Shader : nullptr;
    s_ScreenClearShader = PPtr<Shader>(clearShader != nullptr ? clearShader->GetInstanceID() : 0);
    s_LoggedNoDefaultShader = false;
}

void Shader::SetGlobalMaximumShaderLOD(int lod)
{
    if (lod == Kromel::g_GlobalMaximumShaderLOD)
        return;
    Kromel::g_GlobalMaximumShaderLOD = lod;
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(CLASS_Shader, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_Shader != nullptr)
            shader->m_Shader->PostLoad();
    }
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Kromel::g_GlobalMaximumShaderLOD;
}

void Shader::MarkShaderHasErrors(Shader* shader)
{
    ShadersWithErrors().push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::MarkShaderStateNotSupported(Shader* shader)
{
    ShadersWithUnsupportedStates().push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::HandleShadersWithErrors()
{
    dynamic_array<int>& errors = ShadersWithErrors();
    dynamic_array<int>& unsupported = ShadersWithUnsupportedStates();
    if (errors.empty() && unsupported.empty())
        return;
    // Unsupported states come first because they can add to the error list: a shader that loses
    // its last subshader here goes on to the second loop, while one that keeps a subshader stays
    // in use.
    for (int id : unsupported)
    {
        Shader* shader = Resolve(id);
        if (shader == nullptr || shader->m_Shader == nullptr || shader->m_Shader == s_DefaultRuntimeShader)
            continue;
        shader->m_Shader->RemoveUnsupportedSubShaders();
        if (shader->m_Shader->GetSubShaderCount() == 0)
            errors.push_back(id);
    }
    unsupported.clear();
    for (int id : errors)
    {
        Shader* shader = Resolve(id);
        // A shader queued twice is on the default by its second turn and is passed over.
        if (shader == nullptr || shader->m_Shader == s_DefaultRuntimeShader)
            continue;
        shader->DestroyRuntimeShader();
        if (s_DefaultRuntimeShader == nullptr)
            LogNoDefaultShaderOnce();
        shader->m_Shader = s_DefaultRuntimeShader;
        shader->ClearShadowCaster();
    }
    errors.clear();
    Material::ResetAllMaterialsCachedPasses();
}

void Shader::DeleteAllShaders(std::vector<int>& outIDs)
{
    outIDs.clear();
    Object::FindAllDerivedObjects(CLASS_Shader, &outIDs, false);
    for (int id : outIDs)
    {
        Shader* shader = Resolve(id);
        // The default runtime shader is left alone, since other shaders may borrow it. Shaders
        // with their own are marked as pending, so that a name lookup can parse them before
        // RecreateAllShaders reaches them.
        if (shader == nullptr || shader->m_Shader == s_DefaultRuntimeShader)
            continue;
        shader->DestroyRuntimeShader();
        shader->m_Shader = nullptr;
        shader->m_ParsePending = true;
    }
    Material::ResetAllMaterialsCachedPasses();
}

void Shader::RecreateAllShaders(const std::vector<int>& ids)
{
    for (int id : ids)
    {
        Shader* shader = Resolve(id);
        // The error shader keeps its runtime shader, as the others fall back to it when their
        // parse fails.
        if (shader == nullptr || id == s_DefaultShader.GetInstanceID())
            continue;
        shader->Parse(shader->m_Script.c_str(), shader->m_Script.size());
        shader->PostLoad();
    }
    std::vector<Object*> materials;
    Object::FindObjectsOfType(CLASS_Material, &materials, false);
    // Hashes are updated after the last parse, so that materials see the new runtime shaders.
    for (Object* object : materials)
        if (Material* material = dynamic_cast<Material*>(object))
            material->UpdateHashes();
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

void Shader::UnloadDefaultKromelShader()
{
    Shader* shader = Resolve(s_DefaultShader.GetInstanceID());
    // The holders must let go before the delete. A pointer left behind would no longer equal
    // s_DefaultRuntimeShader once that is null, and DestroyRuntimeShader would take it for an
    // owned one and delete it again.
    if (s_DefaultRuntimeShader != nullptr)
    {
        if (shader != nullptr && shader->m_Shader == s_DefaultRuntimeShader)
            shader->m_Shader = nullptr;
        // Other shaders still on the default one lose it with it.
        std::vector<Object*> shaders;
        Object::FindObjectsOfType(CLASS_Shader, &shaders, false);
        for (Object* object : shaders)
            if (static_cast<Shader*>(object)->m_Shader == s_DefaultRuntimeShader)
                static_cast<Shader*>(object)->m_Shader = nullptr;
        ORVIK_DELETE(s_DefaultRuntimeShader, kMemShader);
        s_DefaultRuntimeShader = nullptr;
    }
    if (shader != nullptr)
        shader->m_Shader = nullptr;
    Kromel::ShaderPassContextStaticDestroy();
}

void Shader::LoadDefaultKromelShader()
{
    Kromel::ShaderPassContextStaticInitialize();
    Shader* shader = LoadBuiltinShader(kErrorShaderName);
    if (shader == nullptr)
        return;
    s_DefaultShader = PPtr<Shader>(shader->GetInstanceID());
    // After an unload the error shader has no runtime shader, so AwakeFromLoad parses it anew. If
    // it still has one, that one becomes the default and just PostLoad is run.
    if (shader->m_Shader == nullptr)
    {
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        s_DefaultRuntimeShader = shader->m_Shader;
    }
    else
    {
        s_DefaultRuntimeShader = shader->m_Shader;
        shader->PostLoad();
    }
}

void Shader::UpdateStateHashesOnMaterialsWithShader(Shader* shader)
{
    if (shader == nullptr)
        return;
    std::vector<Object*> materials;
    Object::FindObjectsOfType(CLASS_Material, &materials, false);
    for (Object* object : materials)
    {
        Material* material = dynamic_cast<Material*>(object);
        if (material == nullptr || material->GetShaderInstanceID() != shader->GetInstanceID())
            continue;
        material->BuildProperties();
        // Materials whose two hashes are both 0 are left that way; one non-zero hash is enough to
        // have them updated.
        if (material->GetStateKeyHash() != 0 || material->GetShadowCasterHash() != 0)
            material->UpdateHashes();
    }
}

bool Shader::ShaderDisablesBatching(const Shader* shader, float lodFade)
{
    if (shader == nullptr || shader->m_Shader == nullptr)
        return false;
    const int mode = shader->m_Shader->GetDisableBatching();
    // Mode 1 disables batching outright, mode 2 just while a LOD fade is under way: with lodFade
    // 0.5 mode 2 gives true, with 0 it gives false. Other modes give false.
    return mode == 1 || (mode == 2 && lodFade != 0.0f);
}

// ---- CGProgram ----

Object* CGProgram::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CGProgram, label)(label, mode);
}

void CGProgram::RegisterClass()
{
    RegisterPlaceholderClassNow(CLASS_TextAsset);
    Object::RegisterClass(CLASS_CGProgram, CLASS_TextAsset, "CGProgram", sizeof(CGProgram), PRODUCE, false, false);
}

void CGProgram::SetCGProgram(const std::string& text)
{
    m_CGProgram = text;
    m_CGProgramName = GetLastPathNameComponent(text);
}

void CleanupShaders()
{
    // Only a default shader still in memory: loading it again at shutdown
    // would build a runtime shader nothing frees.
    Object* loaded = Object::IDToPointer(s_DefaultShader.GetInstanceID());
    Shader* shader = loaded != nullptr && loaded->IsDerivedFrom(CLASS_Shader) ? static_cast<Shader*>(loaded) : nullptr;
    if (s_DefaultRuntimeShader != nullptr)
    {
        ORVIK_DELETE(s_DefaultRuntimeShader, kMemShader);
        s_DefaultRuntimeShader = nullptr;
    }
    // Must be cleared because the deleted object would otherwise look like one this shader owns,
    // now that s_DefaultRuntimeShader is null.
    if (shader != nullptr)
        shader->m_Shader = nullptr;
    Kromel::CleanupKromel();
}

void RegisterClass_Shader()
{
    RegisterInitializeClassCallback(CLASS_Shader, Shader::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_CGProgram()
{
    RegisterInitializeClassCallback(CLASS_CGProgram, CGProgram::RegisterClass, nullptr, nullptr, nullptr);
}
