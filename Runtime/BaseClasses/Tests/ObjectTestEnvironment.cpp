#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ErrorCapture* s_ActiveCapture = nullptr;

class ObjectTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        GetTestMessageHandler().InitializeMessageIdentifiers();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectTestEnvironment);
} // namespace

MessageHandler& GetTestMessageHandler()
{
    static MessageHandler s_Handler;
    return s_Handler;
}

ErrorCapture::ErrorCapture()
{
    s_ActiveCapture = this;
    RegisterLogCallback(Capture, true);
}

ErrorCapture::~ErrorCapture()
{
    RegisterLogCallback(nullptr, false);
    s_ActiveCapture = nullptr;
}

void ErrorCapture::Capture(const std::string& message, const std::string&, int logType)
{
    if (s_ActiveCapture != nullptr && logType == LogType_Error)
        s_ActiveCapture->m_Errors.push_back(message);
}

int ErrorCapture::Count(const std::string& fragment) const
{
    int count = 0;
    for (const std::string& error : m_Errors)
    {
        if (error.find(fragment) != std::string::npos)
            ++count;
    }
    return count;
}

ScopedLowestInstanceID::ScopedLowestInstanceID(int value)
{
    LockObjectCreation();
    m_Saved = gLowestInstanceID;
    gLowestInstanceID = value;
    UnlockObjectCreation();
}

ScopedLowestInstanceID::~ScopedLowestInstanceID()
{
    LockObjectCreation();
    // Never move the counter back over IDs handed out meanwhile.
    if (m_Saved < gLowestInstanceID)
        gLowestInstanceID = m_Saved;
    UnlockObjectCreation();
}
