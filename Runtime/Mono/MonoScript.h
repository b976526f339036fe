// A text or byte asset (TextAsset) and the script asset (MonoScript, class
// 115) that names a managed class by class name, namespace and assembly file
// name. A woken script asset holds the shared cache of its class, or the
// cache of missing classes when the class does not exist.
#pragma once

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/Hash128.h"

class MonoScriptCache;

class TextAsset : public NamedObject
{
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TextAsset() override;

    // Stores the text; unless `dontConvert`, text the runtime cannot turn into
    // a managed string is reduced to its bytes of value 126 and below.
    virtual bool SetScript(const std::string& text, bool dontConvert);
    bool SetScript(const std::string& text) { return SetScript(text, false); }
    void SetScriptDontDirty(const std::string& text) { m_Script = text; }
    virtual std::string GetScriptClassName() const { return std::string(); }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // Class 49 is still registered by the object model's class table; this
    // type is the C++ base of script assets.
    int GetClassIDVirtualInternal() const override { return CLASS_TextAsset; }
    static int GetClassIDStatic() { return CLASS_TextAsset; }

    DECLARE_OBJECT_SERIALIZE()

protected:
    std::string m_Script;
    std::string m_PathName;
};

class MonoScript : public TextAsset
{
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    ~MonoScript() override;

    int GetClassIDVirtualInternal() const override { return CLASS_MonoScript; }
    static int GetClassIDStatic() { return CLASS_MonoScript; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // The script's managed class, or null when unresolved or missing.
    MonoClass* GetClass() const;
    // The cache's script type, -1 without a cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptClassName() const override { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    std::string GetScriptFullClassName() const;
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // The first instance method of that name (base classes searched), or null.
    ScriptingMethodMono FindMethod(const char* name) const;

    // Takes the class's cache; the asset holds none yet.
    void Renew(MonoClass* klass);
    // Releases the held cache and takes the class's.
    void Rebuild(MonoClass* klass);
    // Resolves the class from the stored names, then as Rebuild.
    void RebuildFromAwake();
    void Release();

    void AwakeFromLoadThreaded() override { RebuildFromAwake(); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override { Release(); }
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Fills the asset from a managed class, or from explicit values, and
    // registers it in the runtime script set.
    void InitializeAndRegisterScript(MonoClass* klass);
    void InitializeAndRegisterScript(const std::string& text, const std::string& className, const std::string& nameSpace,
                                     const std::string& assemblyName, bool isEditorScript);

    DECLARE_OBJECT_SERIALIZE()

private:
    int m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A new registered, woken script asset for a managed class that has none.
MonoScript* CreateMonoScriptFromScriptingType(MonoClass* klass);
