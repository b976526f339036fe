/*
 * Gives the video tests their registered classes, a time manager that runs on the manual clock,
 * and encoded movies. The ManualTimeManager constructor registers the classes first, because it
 * produces its manager by class ID. It then holds the context's time manager slot until the
 * destructor hands the slot back.
 */
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Testing/EngineClasses.h"
#include "Testing/ManualClock.h"

namespace
{
void RegisterVideoTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Texture();
    RegisterClass_TimeManager();
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}
} // namespace

void RegisterVideoTestClassesOnce()
{
    RegisterEngineClassesOnce(RegisterVideoTestClasses);
}

ManualTimeManager::ManualTimeManager(double start)
{
    RegisterVideoTestClassesOnce();
    // The clock is set and installed before the manager exists, so a time read during its creation
    // is already manual.
    ManualClock::Set(start);
    TimeManager::SetClockForTesting(&ManualClock::Now, &ManualClock::Advance);
    m_Previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
}

ManualTimeManager::~ManualTimeManager()
{
    // The slot is restored first, so it never points at a destroyed manager.
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Previous);
    DestroySingleObject(m_Time);
    TimeManager::SetClockForTesting(nullptr, nullptr);
}

void ManualTimeManager::Frame(double seconds)
{
    // The clock moves before Update, which therefore sees this frame's seconds.
    ManualClock::Advance(seconds);
    m_Time->Update();
}

std::vector<unsigned char> Movie(const MediaWriter::MovieOptions& options)
{
    std::vector<unsigned char> movie = MediaWriter::WriteMovie(options);
    EXPECT_FALSE(movie.empty());
    return movie;
}
