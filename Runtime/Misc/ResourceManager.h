// The built-in resources: objects the player ships in its own resource files
// (primitive meshes, default shaders, fonts). Reading those files belongs to
// the content-loading subsystem, which is not built yet, so no resource is
// found so far.
#pragma once

#include <string>

class Object;

class BuiltinResourceManager
{
public:
    // The built-in object of that name whose class derives from classID, or
    // null with the error "The resource <name> could not be loaded from the
    // resource file!".
    Object* GetResource(int classID, const std::string& name);
};

BuiltinResourceManager& GetBuiltinResourceManager();
