// The managed runtime's process life (start-up once, before any engine
// object; shutdown at the very end) and the scripting manager that loads the
// game's assemblies and ties engine classes to managed classes.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Prints the assembly search folders and the configuration folder, then
// starts the runtime with its root domain and registers the internal calls;
// false when it did not start (start-up goes on without scripts). Called once
// per process, on the main thread.
bool InitializeMonoFromMain(const std::vector<std::string>& assemblyFolders, const std::string& configFolder, int argc, const char** argv,
                            bool enableDebugger);
// Shuts the runtime down; nothing to do when it never started. The runtime
// cannot start again in this process.
void CleanupMono();
bool IsMonoInitialized();

// The managed search folders, kept while the runtime runs.
namespace MonoPathContainer
{
void StaticInitialize();
void StaticDestroy();
const std::vector<std::string>& GetMonoPaths();
void SetMonoPaths(const std::vector<std::string>& paths);
void AppendMonoPath(const std::string& folder);
} // namespace MonoPathContainer

// The first assembly of that file name that opens from the managed search
// folders, in order; null when none does.
MonoAssembly* mono_load_assembly_from_any_monopath(const char* name);
// A static method of a class of an assembly of the search folders; null when
// anything is missing.
MonoMethod* mono_orvik_find_method(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

// The folder where the runtime's library fallback looks for native libraries
// that managed code names.
void SetMonoNativeLibraryFolder(const std::string& folder);
void* mono_fallback_dlopen(const char* name, int flags, char** error, void* userData);
void* mono_fallback_lookup_symbol(void* library, const char* name, char** error, void* userData);
void* mono_fallback_close(void* library, void* userData);

// Whether an assembly lies in one of the managed search folders (compared as
// file-system entries, so links to a search folder count).
int isPlatformCodeCallback(const char* assemblyPath);
bool IsPlatformPath(const std::string& path);
bool SameFileSystemEntry(const std::string& a, const std::string& b);

// The crash handler for SIGSEGV, SIGBUS, SIGFPE and SIGILL, which prints the
// crashed thread's mixed native and managed stack.
void SetupSignalHandlers();
void SetupSignalHandler(int signal);

// Registers every native function of the scripting interface with the
// runtime: the list of registration functions handed to the host
// (SetInternalCallRegistrations, Bindings/BindingsFrame.h), then the modules'.
void RegisterAllInternalCalls();

// A seam for tests of the start-up path in which the root domain is not
// created: the next InitializeMonoFromMain behaves as if the runtime refused.
void SetMonoRootDomainRefusedForTesting(bool refused);

// The scripting manager (manager-context slot 5), stored in the game's first
// data file: it loads the game's assemblies when it is woken and ties engine
// classes to managed classes.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const std::string&) { return false; }
    virtual void RebuildCommonMonoClasses() = 0;

    // The class table entry: the managed class of the engine class or of its
    // nearest base that has one; null outside the table.
    MonoClass* ClassIDToScriptingClass(int classID) const;
    // The engine class whose own managed class this is, or -1.
    int ClassIDForScriptingClass(MonoClass* klass) const;
    // A new managed object of the class in the current domain (no
    // constructor runs); null for a null class.
    MonoObject* CreateInstance(MonoClass* klass);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }
    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }

    int GetClassIDVirtualInternal() const override { return CLASS_MonoManager; }

protected:
    MonoScriptManager m_MonoScriptManager;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<MonoClass*> m_ScriptingClasses;
    std::vector<std::pair<MonoClass*, int>> m_ScriptingClassToClassID;
};

class MonoManager : public ScriptingManager
{
public:
    enum AssemblyLoadFailure
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineAssembly = 2
    };
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1,
        kScriptAssemblies = 2
    };

    MonoManager(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~MonoManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void RebuildClassIDToScriptingClass() override;
    void RebuildCommonMonoClasses() override;

    // Loads the assemblies again (once per player: a second call logs an
    // error but goes on).
    AssemblyLoadFailure ReloadAssembly();

    std::string GetAssemblyPath(int index) const;
    MonoAssembly* GetAssembly(int index) const;
    int GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    std::string GetAssemblyIdentifierFromImage(MonoImage* image) const;
    bool IsThisFileAnAssemblyThatCouldChange(const std::string& path) const;
    std::vector<bool> GetSystemAssemblyMask(bool load) const;
    std::vector<bool> GetAvailableDllAssemblyMask() const;

    MonoClass* GetMonoClassWithAssemblyName(const char* className, const char* nameSpace, const char* assemblyName) const;
    MonoClass* GetMonoClass(const char* className, const char* nameSpace) const;
    // The first class of that name and namespace, ignoring case, in the
    // script images in index order.
    MonoClass* GetMonoClassCaseInsensitive(const char* className, const char* nameSpace) const;
    // Every class of that name, any namespace, ignoring case, in image order.
    std::vector<MonoClass*> GetMonoClassesCaseInsensitive(const char* className) const;
    MonoClass* GetBuiltinMonoClass(const char* className, bool optional = false) const;
    MonoClass* GetBuiltinMonoClass(const char* className, const char* nameSpace, bool optional) const;
    MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* className, const char* nameSpace, const char* methodName) const;
    MonoMethod* FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName) const;
    MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName) const;
    MonoObject* MonoInstantiateScriptingWrapperForClassID(int classID) const;

    void CleanupClassIDMaps();

    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }
    const std::vector<MonoImage*>& GetScriptImages() const { return m_ScriptImages; }

    int GetClassIDVirtualInternal() const override { return CLASS_MonoManager; }
    static int GetClassIDStatic() { return CLASS_MonoManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    bool BeginReloadAssembly();
    bool EndReloadAssembly(const std::vector<bool>& mask);
    // True when an assembly of the mask failed.
    bool LoadAssemblies(std::vector<bool> mask);

    std::vector<MonoImage*> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
    double m_ReloadStartTime = 0;
};

// Static calls of a class found by name (FindStaticMonoMethod): null when the
// class or method is missing (an error names them), the thread is not
// attached or the method threw (logged).
MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments = nullptr,
                                 MonoException** exception = nullptr);
MonoObject* CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName, void** arguments,
                                 MonoException** exception = nullptr);

MonoObject* InstantiateScriptingWrapperForClassID(int classID);
typedef void (*UnloadDomainCallback)();
// Kept for a domain unload, which the player never makes.
void RegisterUnloadDomainCallback(UnloadDomainCallback callback);
void ClearLogCallback();
// The runtime's formatted output, to the console.
void MonoPrintfRedirect(const char* format, va_list arguments);
// The debug-symbol files beside an assembly.
std::string MdbFile(const std::string& assemblyPath);
std::string PdbFile(const std::string& assemblyPath);

// The class of that namespace and name in the assembly of that file name
// ("mscorlib.dll": the core library; else the manager's assemblies by exact
// name, else the loaded assembly of that name); null when any is missing.
MonoClass* scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* className);

// The manager in slot 5, or null before it exists.
MonoManager* GetMonoManagerPtr();
MonoManager& GetMonoManager();
ScriptingManager& GetScriptingManager();
// The per-class vtables for fast wrapper creation, indexed by class ID.
extern MonoVTable** gClassIDToVTable;
// The common classes of the scripting manager; all null without one.
const CommonScriptingClasses& GetCommonScriptingClasses();
void RegisterClass_MonoManager();
