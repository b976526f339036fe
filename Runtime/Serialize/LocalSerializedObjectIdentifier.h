// A reference as a serialized file stores it: the index of the file among
// the file's externals (0: the file itself) and the object's local ID in it.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

struct LocalSerializedObjectIdentifier
{
    SInt32 localSerializedFileIndex = 0;
    SInt64 localIdentifierInFile = 0;

    bool operator==(const LocalSerializedObjectIdentifier& o) const
    {
        return localSerializedFileIndex == o.localSerializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};
