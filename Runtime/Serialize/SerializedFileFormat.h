// Constants of the serialized-file format shared by the reader and the
// fixture writers.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

enum
{
    // Metadata size, file size, version, data offset (u32 each, big-endian),
    // endianness byte, three reserved bytes.
    kSerializedFileHeaderSize = 20,
    kCurrentSerializedFileVersion = 14,
    // Versions 9 and above keep the metadata after the header; older ones at the end.
    kFirstVersionWithMetadataAfterHeader = 9,
    kSerializedFileLittleEndian = 0,
    kSerializedFileBigEndian = 1,
};

// The engine version a file without type trees must carry, and the asset
// bundle format number that may follow a newline instead.
inline const char* const kExpectedEngineVersion = "5.0.0f2";
inline const char* const kAssetBundleVersionNumber = "2";

// The built-in resource file whose script 12000 stands for a terrain.
inline const char* const kDefaultResourcesPath = "library/orvik default resources";
enum
{
    kBuiltinTerrainScriptLocalID = 12000,
};

// Target platforms this player accepts.
inline bool IsAcceptedTargetPlatform(SInt32 platform)
{
    switch (platform)
    {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 14:
    case 17:
    case 19:
    case 21:
    case 24:
    case 25:
    case 27:
        return true;
    default:
        return false;
    }
}
