// What the script tests make: objects kept by instance id and deleted newest
// first when the test ends, and scripts of a class of the test assembly.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Testing/TransferTestSupport.h"

class TrackedTestObjects
{
public:
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Deletes every tracked object still alive, newest first.
    void DeleteAll()
    {
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        m_Objects.clear();
    }

private:
    std::vector<int> m_Objects;
};

// A tracked script of the class `className` of "Assembly-CSharp.dll".
inline MonoScript& MakeTestScript(TrackedTestObjects& objects, const char* className)
{
    MonoScript& script = *static_cast<MonoScript*>(objects.Track(ProduceObject<MonoScript>()));
    script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
    script.AwakeFromLoad(kAwakeCreatedFromCode);
    return script;
}
