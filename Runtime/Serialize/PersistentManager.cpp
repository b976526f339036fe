#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;
}

Object* PersistentManager::ReadObject(int, AwakeFromLoadMode)
{
    return nullptr;
}

Object* PersistentManager::PreallocateObjectThreaded(int)
{
    return nullptr;
}

Object* PersistentManager::GetPartiallyLoadedObject(int)
{
    return nullptr;
}

bool PersistentManager::IsObjectAvailable(int)
{
    return false;
}

void PersistentManager::MakeObjectUnpersistent(int, UnpersistMode) {}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}
