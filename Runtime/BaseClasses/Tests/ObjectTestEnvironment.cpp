/*
 * Prepares the object model once before the tests run and holds the state they share: a message
 * handler and access to the run-time ID counter.
 */
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
class ObjectTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // Classes are registered before InitializeAllClasses, which works on the registered ones.
        RegisterObjectModelClasses();
        Object::InitializeAllClasses();
        GetTestMessageHandler().InitializeMessageIdentifiers();
    }
};

::testing::Environment* const s_ObjectTestEnvironment = ::testing::AddGlobalTestEnvironment(new ObjectTestEnvironment);
} // namespace

MessageHandler& GetTestMessageHandler()
{
    // Built on the first call, so it does not depend on the initialisation order of other statics.
    static MessageHandler s_Handler;
    return s_Handler;
}

ScopedLowestInstanceID::ScopedLowestInstanceID(int value)
{
    LockObjectCreation();
    m_Saved = gLowestInstanceID;
    gLowestInstanceID = value;
    UnlockObjectCreation();
}

// IDs count down, so the lower value is further on: saved -20 and current -10 gives -20, but a
// current -40 stays.
ScopedLowestInstanceID::~ScopedLowestInstanceID()
{
    LockObjectCreation();
    // Never move the counter back over IDs handed out meanwhile.
    if (m_Saved < gLowestInstanceID)
        gLowestInstanceID = m_Saved;
    UnlockObjectCreation();
}
