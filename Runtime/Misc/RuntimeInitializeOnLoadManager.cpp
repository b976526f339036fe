/*
 * Reads the lists of start-up methods from the game's data and calls the methods through the
 * scripting backend. The data is linked by index: an execution order entry selects a method
 * record, which selects a class record, which selects an assembly name and a namespace name.
 * ExecuteInitializeOnLoad follows that chain for each entry, checks each index before using it,
 * then looks up the class and method by name. The lists must therefore have been read before it is
 * called.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Accepts 0 up to size minus 1: for a list of three, 0 to 2 pass while -1 and 3 fail. The sign is
// tested before the cast, which would turn a negative index into a huge one.
template <class T> bool InRange(const std::vector<T>& list, SInt32 index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

} // namespace

// The order of the fields and the alignment steps together form the serialized layout, so reading
// depends on both staying as they are. The method count, method index and engine flag are carried
// along, but running the lists does not use them.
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
    // Running the lists does not consult this number; the position in the execution order list
    // decides when a method is called.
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
    // The class adds strings, numbers and flags but no object references, so a pass that remaps
    // references has nothing to visit here.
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
    // This list is copied only when the first has finished, so a change the engine's methods make
    // to it is still seen.
    ExecuteInitializeOnLoad(m_MethodExecutionOrders);
}

// As an example, entry 5 takes m_ClassMethodInfos[5]; if its class index is 2, m_ClassInfos[2]
// supplies the class name and the indexes of the assembly and namespace names.
void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(std::vector<SInt32> methodIndexes)
{
    for (SInt32 methodIndex : methodIndexes)
    {
        // The lists come from the game's data: an index outside its list is skipped.
        if (!InRange(m_ClassMethodInfos, methodIndex))
            continue;
        // Copied, as is the class record below, so that the names stay valid while the called
        // method runs, even if it changes the lists. The bounds are checked afresh for every entry
        // for the same reason.
        const ClassMethodInfo method = m_ClassMethodInfos[methodIndex];
        if (!InRange(m_ClassInfos, method.m_ClassIndex))
            continue;
        const ClassInfo info = m_ClassInfos[method.m_ClassIndex];
        if (!InRange(m_AssemblyNames, info.m_AssemblyNameIndex) || !InRange(m_NamespaceNames, info.m_NamespaceIndex))
            continue;
        MonoClass* klass = scripting_class_from_fullname(m_AssemblyNames[info.m_AssemblyNameIndex].c_str(),
                                                         m_NamespaceNames[info.m_NamespaceIndex].c_str(), info.m_ClassName.c_str());
        // A class that cannot be found costs only its own entry; the loop goes on with the next.
        if (klass == nullptr)
            continue;
        ScriptingInvocation invocation(klass, method.m_MethodName.c_str());
        // Valid data lists static methods without parameters: any other is
        // not called (the call would read arguments that were never given).
        // The runtime refuses a method of a generic class definition with an
        // exception, which is logged.
        if (!invocation.HasMethod() || scripting_method_is_instance(invocation.method) ||
            scripting_method_get_argument_count(invocation.method) != 0)
            continue;
        invocation.Invoke();
    }
}

Object* RuntimeInitializeOnLoadManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(RuntimeInitializeOnLoadManager, label)(label, mode);
}

void RuntimeInitializeOnLoadManager::RegisterClass()
{
    // Registers the parent class first when nothing else has done so yet.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_RuntimeInitializeOnLoadManager, CLASS_GlobalGameManager, "RuntimeInitializeOnLoadManager",
                          sizeof(RuntimeInitializeOnLoadManager), PRODUCE, false, false);
}

RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager()
{
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr();
    // For callers that cannot go on without the manager; those that can should use the pointer
    // version and test for null.
    if (manager == nullptr)
        std::abort();
    return *manager;
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr()
{
    // The static cast checks nothing, so the slot must hold an object of this class or null.
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

void RegisterClass_RuntimeInitializeOnLoadManager()
{
    RegisterInitializeClassCallback(CLASS_RuntimeInitializeOnLoadManager, RuntimeInitializeOnLoadManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
