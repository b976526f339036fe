#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

GameManager::~GameManager() {}
GlobalGameManager::~GlobalGameManager() {}
LevelGameManager::~LevelGameManager() {}

void GameManager::MainThreadCleanup()
{
    ManagerContext& context = GetManagerContext();
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
    {
        if (context.m_Managers[i] == this)
            context.m_Managers[i] = nullptr;
    }
    Object::MainThreadCleanup();
}

// No manager base adds a field: derived managers call these first and then
// list their own.
template <class TransferFunction> void GameManager::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}

template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    GameManager::Transfer(transfer);
}

template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    GameManager::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)

Object* GameManager::PRODUCE(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

Object* GlobalGameManager::PRODUCE(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

Object* LevelGameManager::PRODUCE(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

void GameManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Object) == nullptr)
        Object::RegisterClass();
    Object::RegisterClass(CLASS_GameManager, CLASS_Object, "GameManager", sizeof(GameManager), PRODUCE, true, false);
}

void GlobalGameManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GameManager) == nullptr)
        GameManager::RegisterClass();
    Object::RegisterClass(CLASS_GlobalGameManager, CLASS_GameManager, "GlobalGameManager", sizeof(GlobalGameManager), PRODUCE, true, false);
}

void LevelGameManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GameManager) == nullptr)
        GameManager::RegisterClass();
    Object::RegisterClass(CLASS_LevelGameManager, CLASS_GameManager, "LevelGameManager", sizeof(LevelGameManager), PRODUCE, true, false);
}

void RegisterClass_GameManager()
{
    RegisterInitializeClassCallback(CLASS_GameManager, GameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_GlobalGameManager()
{
    RegisterInitializeClassCallback(CLASS_GlobalGameManager, GlobalGameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_LevelGameManager()
{
    RegisterInitializeClassCallback(CLASS_LevelGameManager, LevelGameManager::RegisterClass, nullptr, nullptr, nullptr);
}
