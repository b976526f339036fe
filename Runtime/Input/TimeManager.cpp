#include "Runtime/Input/TimeManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_FrameCount(0), m_TimeScale(1.0f), m_MaximumDeltaTime(1.0f / 3.0f)
{
    m_FixedTime.deltaTime = 0.02f;
}

TimeManager::~TimeManager() {}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kMetaReferenceDisplay);
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep", kMetaReferenceDisplay);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaReferenceDisplay);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

Object* TimeManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TimeManager, label)(label, mode);
}

void TimeManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_TimeManager, CLASS_GlobalGameManager, "TimeManager", sizeof(TimeManager), PRODUCE, false, false);
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

void RegisterClass_TimeManager()
{
    RegisterInitializeClassCallback(CLASS_TimeManager, TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}
