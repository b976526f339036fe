#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/Utilities/LogAssert.h"

Object* BuiltinResourceManager::GetResource(int, const std::string& name)
{
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    static BuiltinResourceManager s_Manager;
    return s_Manager;
}
