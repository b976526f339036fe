/*
 * Serializes text and script assets, and ties a script asset to the shared cache of its managed
 * class. On waking, the asset looks its class up by the stored names and takes a reference on that
 * class's cache, or on the missing-class cache when the lookup yields null. Assets made at run
 * time get their names from a class first and are then woken. Cleanup, rebuild and destruction
 * give the reference back.
 */
#include "Runtime/Mono/MonoScript.h"

#include <climits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/UTF8.h"

TextAsset::~TextAsset() {}

bool TextAsset::SetScript(const std::string& text, bool dontConvert)
{
    m_Script = text;
    // The size test comes first because the check takes an int length. Text that fails loses its
    // bytes above 126, so the hex bytes 61 FF 62 become "ab", while valid text keeps its
    // multi-byte characters.
    if (!dontConvert && (text.size() > INT_MAX || !IsStringStrictUTF8(text.data(), static_cast<int>(text.size()))))
    {
        std::string kept;
        kept.reserve(text.size());
        for (char c : text)
        {
            // Without the cast, a platform with signed char would see bytes from 128 up as
            // negative and keep them.
            if (static_cast<unsigned char>(c) <= 126)
                kept.push_back(c);
        }
        m_Script.swap(kept);
    }
    return true;
}

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Script, "m_Script", static_cast<TransferMetaFlags>(0x4000001));
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

MonoScript::~MonoScript()
{
    Release();
}

Object* MonoScript::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MonoScript, label)(label, mode);
}

void MonoScript::RegisterClass()
{
    Object::RegisterClass(CLASS_MonoScript, CLASS_TextAsset, "MonoScript", sizeof(MonoScript), PRODUCE, false, false);
}

void RegisterClass_MonoScript()
{
    RegisterInitializeClassCallback(CLASS_MonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    // The script text and path of the text asset are not stored.
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(4);
    const TransferMetaFlags kNotEditable = static_cast<TransferMetaFlags>(16);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditable);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditable);
    transfer.Transfer(m_ClassName, "m_ClassName", kNotEditable);
    transfer.Transfer(m_Namespace, "m_Namespace", kNotEditable);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditable);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 data names the assembly by an identifier, and the result replaces the name
        // read above. An identifier of "CSharp" gives "Assembly - CSharp.dll" and leaves the
        // namespace as read; the two built-in identifiers set both.
        if (transfer.IsOldVersion(1))
        {
            std::string identifier;
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            if (identifier == "Orvik Engine Special")
            {
                m_AssemblyName = "OrvikEngine.dll";
                m_Namespace = "OrvikEngine";
            }
            else if (identifier == "Orvik Editor Special")
            {
                m_AssemblyName = "OrvikEditor.dll";
                m_Namespace = "OrvikEditor";
            }
            else
                m_AssemblyName = "Assembly - " + identifier + ".dll";
        }
    }
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

MonoClass* MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeNotInitialized;
}

std::string MonoScript::GetScriptFullClassName() const
{
    // Class "Menu" in namespace "UI" gives "UI.Menu"; without a namespace there is no leading dot.
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

ScriptingMethodMono MonoScript::FindMethod(const char* name) const
{
    if (m_ScriptCache == nullptr)
        return ScriptingMethodMono::Null();
    return Scripting::GetMethodWithSearchOptions(m_ScriptCache->GetClass(), name, ScriptingMethodFiltering::kInstanceMethodsOnly);
}

void MonoScript::Renew(MonoClass* klass)
{
    // Overwrites the pointer without releasing it, so a cache still held here would never get its
    // reference back. A null class yields the shared missing-class cache.
    m_ScriptCache = FindOrCreateMonoScriptCache(klass, m_IsEditorScript ? kScriptCacheEditor : kScriptCacheRuntime, this);
    m_ScriptCache->Retain();
}

void MonoScript::Rebuild(MonoClass* klass)
{
    Release();
    Renew(klass);
}

void MonoScript::RebuildFromAwake()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr
                           ? manager->GetMonoClassWithAssemblyName(m_ClassName.c_str(), m_Namespace.c_str(), m_AssemblyName.c_str())
                           : nullptr;
    // A null class still goes on to Rebuild, so the asset holds the missing-class cache rather
    // than none.
    Rebuild(klass);
}

void MonoScript::Release()
{
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        // Cleared so that a second call, such as the destructor's after cleanup, does not drop
        // another reference.
        m_ScriptCache = nullptr;
    }
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // For a threaded load the rebuild belongs to AwakeFromLoadThreaded, so it is not repeated
    // here.
    if ((mode & kAwakeLoadedThreaded) == 0)
        RebuildFromAwake();
}

void MonoScript::InitializeAndRegisterScript(MonoClass* klass)
{
    const char* image = scripting_class_get_assemblyname(klass);
    // The stored assembly name is a file name: a class from "Game" gets "Game.dll".
    InitializeAndRegisterScript(std::string(), scripting_class_get_name(klass), scripting_class_get_namespace(klass),
                                std::string(image != nullptr ? image : "") + ".dll", false);
}

void MonoScript::InitializeAndRegisterScript(const std::string& text, const std::string& className, const std::string& nameSpace,
                                             const std::string& assemblyName, bool isEditorScript)
{
    // Bypasses the UTF-8 filter of SetScript. No cache is taken in this method; that waits until
    // the asset is woken.
    SetScriptDontDirty(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    GetMonoScriptManager().RegisterRuntimeScript(this);
}

MonoScript* CreateMonoScriptFromScriptingType(MonoClass* klass)
{
    MonoScript* script = ORVIK_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->InitializeAndRegisterScript(klass);
    // Must follow the initialization, because the rebuild finds the class by the stored names and
    // not by klass.
    script->AwakeFromLoad(kAwakeCreatedFromCode);
    return script;
}
