// The static methods the game's data lists to be called once at start-up
// (class 300, manager-context slot 17): the engine's own first, then the
// game's. The player only reads and runs the lists.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    struct ClassInfo
    {
        SInt32 m_AssemblyNameIndex = 0;
        SInt32 m_NamespaceIndex = 0;
        std::string m_ClassName;
        SInt32 m_NumOfMethods = 0;
        SInt32 m_MethodIndex = 0;
        bool m_IsOrvikClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    struct ClassMethodInfo
    {
        SInt32 m_ClassIndex = 0;
        std::string m_MethodName;
        SInt32 m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    // Runs the engine's list, then the game's.
    void ExecuteInitializeOnLoad();
    // Runs one list of method indexes in order: each class is looked up anew
    // and its static method of that name called without arguments. Entries
    // that point outside the lists, missing classes and methods that are not
    // static or take arguments are skipped; an exception is logged and the
    // next method runs.
    void ExecuteInitializeOnLoad(std::vector<SInt32> methodIndexes);
    virtual void Update() {}

    int GetClassIDVirtualInternal() const override { return CLASS_RuntimeInitializeOnLoadManager; }
    static int GetClassIDStatic() { return CLASS_RuntimeInitializeOnLoadManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    std::vector<SInt32> m_OrvikMethodExecutionOrders;
    std::vector<SInt32> m_MethodExecutionOrders;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};

RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager();
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr();
