#include "Runtime/Misc/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Utilities/dynamic_array.h"

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_Callbacks.end()), m_PassCounter(0)
{
}

DelayedCallManager::~DelayedCallManager() {}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    GlobalGameManager::MainThreadCleanup();
}

void DelayedCallManager::CallDelayed(DelayedCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                                     CleanupUserData* cleanup, int mode)
{
    const TimeManager& timeManager = GetTimeManager();
    const bool fixedStep = (mode & kDelayedFixedStep) != 0;
    const bool afterUpdate = (mode & kDelayedAfterUpdate) != 0;
    double base;
    if (fixedStep && afterUpdate)
        base = std::min(timeManager.GetFixedTime(), timeManager.GetFrameTime());
    else if (fixedStep)
        base = timeManager.GetFixedTime();
    else if (afterUpdate)
        base = timeManager.GetFrameTime();
    else
        base = timeManager.GetCurTime();

    // A NaN due time would stop every pass at this record, and every later
    // call would wait behind it for ever: NaN counts as no delay, no repeat.
    if (std::isnan(delay))
        delay = 0.0f;
    if (std::isnan(repeatRate))
        repeatRate = 0.0f;

    Callback record;
    record.time = base + delay;
    record.frame = (mode & kDelayedNextFrame) != 0 ? timeManager.GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = call;
    record.cleanup = cleanup;
    record.object = object;
    record.mode = mode;
    record.timeStamp = m_PassCounter;
    m_Callbacks.insert(record);
}

DelayedCallManager::Container::iterator DelayedCallManager::Remove(Container::iterator record)
{
    if (m_NextIterator == record)
        ++m_NextIterator;
    return m_Callbacks.erase(record);
}

template <class Predicate> void DelayedCallManager::RemoveMatching(Predicate predicate)
{
    // Cleanups run after every match is gone: a cleanup may cancel more calls.
    dynamic_array<std::pair<CleanupUserData*, void*>> cleanups(kMemTempAlloc);
    for (Container::iterator it = m_Callbacks.begin(); it != m_Callbacks.end();)
    {
        if (!predicate(*it))
        {
            ++it;
            continue;
        }
        if (it->cleanup != nullptr)
            cleanups.push_back(std::make_pair(it->cleanup, it->userData));
        it = Remove(it);
    }
    for (const auto& cleanup : cleanups)
        cleanup.first(cleanup.second);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match, void* userData)
{
    RemoveMatching([&](const Callback& record)
                   { return record.object == object && record.call == call && (match == nullptr || match(record.userData, userData)); });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall* call1, DelayedCall* call2)
{
    RemoveMatching([&](const Callback& record) { return record.object == object && (record.call == call1 || record.call == call2); });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> object)
{
    RemoveMatching([&](const Callback& record) { return record.object == object; });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match, void* userData) const
{
    for (const Callback& record : m_Callbacks)
    {
        if (record.object == object && record.call == call && (match == nullptr || match(record.userData, userData)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int mask)
{
    const TimeManager& timeManager = GetTimeManager();
    const double time = timeManager.GetCurTime();
    const int frame = timeManager.GetFrameCount();
    m_PassCounter = static_cast<int>(static_cast<unsigned>(m_PassCounter) + 1u);

    // Stops at the first record not yet due; due records of other modes stay.
    Container::iterator it = m_Callbacks.begin();
    while (it != m_Callbacks.end() && it->time <= time)
    {
        m_NextIterator = std::next(it);
        const Callback& record = *it;
        // Calls scheduled during this pass wait for a later one.
        if ((record.mode & mask) == 0 || record.timeStamp == m_PassCounter || record.frame > frame)
        {
            it = m_NextIterator;
            continue;
        }

        Callback run = record;
        Object* object = Object::IDToPointer(run.object.GetInstanceID());
        Remove(it);
        if (object == nullptr)
        {
            if (run.cleanup != nullptr)
                run.cleanup(run.userData);
        }
        else if (run.repeat)
        {
            // Back in before the call, so that the call may cancel it.
            Callback next = run;
            next.time += next.repeatRate;
            if ((next.mode & kDelayedNextFrame) != 0)
                next.frame = frame + 1;
            m_Callbacks.insert(next);
            run.call(object, run.userData);
        }
        else
        {
            run.call(object, run.userData);
            if (run.cleanup != nullptr)
                run.cleanup(run.userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_Callbacks.end();
}

void DelayedCallManager::ClearAll()
{
    Container records;
    records.swap(m_Callbacks);
    // A running Update stops here.
    m_NextIterator = m_Callbacks.end();
    for (const Callback& record : records)
    {
        if ((record.mode & kDelayedRunOnClear) != 0)
        {
            if (Object* object = Object::IDToPointer(record.object.GetInstanceID()))
                record.call(object, record.userData);
        }
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
    // Calls scheduled by those calls or cleanups are dropped with their
    // cleanups, so that clearing always ends.
    while (!m_Callbacks.empty())
    {
        records.clear();
        records.swap(m_Callbacks);
        m_NextIterator = m_Callbacks.end();
        for (const Callback& record : records)
        {
            if (record.cleanup != nullptr)
                record.cleanup(record.userData);
        }
    }
}

Object* DelayedCallManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(DelayedCallManager, label)(label, mode);
}

namespace
{
// Script components schedule their start calls and coroutine steps here.
DelayedCallManager* ContextDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

void ScriptCallDelayed(ScriptingDelayedCalls::Call* call, Object& object, float delay, void* userData, float repeatRate,
                       ScriptingDelayedCalls::Cleanup* cleanup, int mode)
{
    if (DelayedCallManager* manager = ContextDelayedCallManager())
        manager->CallDelayed(call, PPtr<Object>(&object), delay, userData, repeatRate, cleanup, mode);
    else if (cleanup != nullptr)
        cleanup(userData);
}

void ScriptCancelCallDelayed(Object& object, ScriptingDelayedCalls::Call* call, ScriptingDelayedCalls::Match* match, void* userData)
{
    if (DelayedCallManager* manager = ContextDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(&object), call, match, userData);
}

bool ScriptHasDelayedCall(Object& object, ScriptingDelayedCalls::Call* call, ScriptingDelayedCalls::Match* match, void* userData)
{
    DelayedCallManager* manager = ContextDelayedCallManager();
    return manager != nullptr && manager->HasDelayedCall(PPtr<Object>(&object), call, match, userData);
}

const ScriptingDelayedCalls s_ScriptingDelayedCalls = {ScriptCallDelayed, ScriptCancelCallDelayed, ScriptHasDelayedCall};
} // namespace

void DelayedCallManager::RegisterClass()
{
    SetScriptingDelayedCalls(&s_ScriptingDelayedCalls);
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_DelayedCallManager, CLASS_GlobalGameManager, "DelayedCallManager", sizeof(DelayedCallManager), PRODUCE,
                          false, false);
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevel(object, false);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    GetDelayedCallManager().CallDelayed(DelayedDestroyCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
                                        DelayedCallManager::kDelayedRunOnClear | DelayedCallManager::kDelayedAfterUpdate |
                                            DelayedCallManager::kDelayedFixedStep);
}

void RegisterClass_DelayedCallManager()
{
    RegisterInitializeClassCallback(CLASS_DelayedCallManager, DelayedCallManager::RegisterClass, nullptr, nullptr, nullptr);
}
