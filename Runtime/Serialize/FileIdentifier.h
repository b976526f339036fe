// A reference from one serialized file to another, as the externals table
// stores it: the path, a GUID and a type (kept, not interpreted).
#pragma once

#include <string>

#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/OrvikGUID.h"

struct FileIdentifier
{
    std::string pathName;
    SInt32 type = 0;
    OrvikGUID guid;

    FileIdentifier() {}
    FileIdentifier(const std::string& path, const OrvikGUID& g, SInt32 t) : pathName(path), type(t), guid(g) {}
};
