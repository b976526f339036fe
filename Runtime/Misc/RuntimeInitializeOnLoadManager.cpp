#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
RuntimeInitializeOnLoadManager::ScriptingHooks s_Hooks;

template <class T> bool InRange(const std::vector<T>& list, SInt32 index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size();
}
} // namespace

void RuntimeInitializeOnLoadManager::SetScriptingHooks(const ScriptingHooks& hooks)
{
    s_Hooks = hooks;
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsOrvikClass, "m_IsOrvikClass");
    transfer.Align();
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() {}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferFields(transfer);
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_OrvikMethodExecutionOrders, "m_OrvikMethodExecutionOrders");
    transfer.Transfer(m_MethodExecutionOrders, "m_MethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad()
{
    // Copies: a called method may change the manager.
    ExecuteInitializeOnLoad(m_OrvikMethodExecutionOrders);
    ExecuteInitializeOnLoad(m_MethodExecutionOrders);
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(std::vector<SInt32> methodIndexes)
{
    for (SInt32 methodIndex : methodIndexes)
    {
        // The lists come from the game's data: an index outside its list is skipped.
        if (!InRange(m_ClassMethodInfos, methodIndex))
            continue;
        const ClassMethodInfo method = m_ClassMethodInfos[methodIndex];
        if (!InRange(m_ClassInfos, method.m_ClassIndex))
            continue;
        const ClassInfo info = m_ClassInfos[method.m_ClassIndex];
        if (!InRange(m_AssemblyNames, info.m_AssemblyNameIndex) || !InRange(m_NamespaceNames, info.m_NamespaceIndex))
            continue;
        if (s_Hooks.findClass == nullptr)
            continue;
        MonoClass* klass =
            s_Hooks.findClass(m_AssemblyNames[info.m_AssemblyNameIndex], m_NamespaceNames[info.m_NamespaceIndex], info.m_ClassName);
        if (klass == nullptr || s_Hooks.invokeStatic == nullptr)
            continue;
        s_Hooks.invokeStatic(klass, method.m_MethodName);
    }
}

Object* RuntimeInitializeOnLoadManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(RuntimeInitializeOnLoadManager, label)(label, mode);
}

void RuntimeInitializeOnLoadManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_RuntimeInitializeOnLoadManager, CLASS_GlobalGameManager, "RuntimeInitializeOnLoadManager",
                          sizeof(RuntimeInitializeOnLoadManager), PRODUCE, false, false);
}

RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager()
{
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr();
    if (manager == nullptr)
        std::abort();
    return *manager;
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

void RegisterClass_RuntimeInitializeOnLoadManager()
{
    RegisterInitializeClassCallback(CLASS_RuntimeInitializeOnLoadManager, RuntimeInitializeOnLoadManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
