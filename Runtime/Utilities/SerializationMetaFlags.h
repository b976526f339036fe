// The fixed-width names the serialization code and its type names use, and
// the two flag sets of a transfer: TransferInstructionFlags (one set for the
// whole transfer) and TransferMetaFlags (one set per field, stored in the
// field's type-tree node). Header-only so that value types outside the
// serialization library can name the flags in their Transfer routines.
#pragma once

#include <cstdint>

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References travel as (file index, local ID) pairs.
    kFileLocalReferences = 0x1,
    // ProxyTransfer gives debug fields index -1 and does not count them.
    kUnindexedDebugFields = 0x20,
    // Set by the serialized-file reader on every read.
    kSerializeGameRelease = 0x100,
    // The stored data has the other byte order.
    kByteSwap = 0x200,
    // The serialized-file reader builds a tree to compare with a stored one.
    kGenerateTypeTreeForComparison = 0x2000,
    // CopySerialized: game objects and components keep their links.
    kCopySerializedMode = 0x4000,
    // Objects created on the loading thread.
    kThreadedSerialization = 0x800000,
    // Reading a built-in resource file.
    kIsBuiltinResourcesFile = 0x1000000,
    // Compressed animation clips are stored without their compressed
    // rotation curves.
    kLeaveOutCompressedCurves = 0x2000000,
    // The build target supports relocatable blobs.
    kBlobifyData = 0x4000000,
};

inline TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return static_cast<TransferInstructionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline TransferInstructionFlags operator&(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return static_cast<TransferInstructionFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}

enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 0x1,
    // The reference is a dependency; CollectPPtrs follows it.
    kMetaStrongReference = 0x40,
    kMetaReferenceDisplay = 0x800,
    // Debug-only field.
    kMetaDebugField = 0x1000,
    // The stream is padded to a 4-byte boundary after this field.
    kMetaAlignAfter = 0x4000,
    // Some descendant carries kMetaAlignAfter.
    kMetaChildAligns = 0x8000,
    kMetaReferenceAsset = 0x10000,
    // Set by the vector types on their own node.
    kTransferUsingFlowMappingStyle = 0x200000,
};

inline TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return static_cast<TransferMetaFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline TransferMetaFlags operator&(TransferMetaFlags a, TransferMetaFlags b)
{
    return static_cast<TransferMetaFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
inline TransferMetaFlags operator~(TransferMetaFlags a)
{
    return static_cast<TransferMetaFlags>(~static_cast<uint32_t>(a));
}

// The platform data is written for; -2 is the running player.
enum BuildTargetPlatform : int32_t
{
    kBuildNoTargetPlatform = -2,
};

struct BuildTargetSelection
{
    BuildTargetPlatform platform;
    int32_t subTarget;

    static BuildTargetSelection NoTarget() { return BuildTargetSelection{kBuildNoTargetPlatform, 0}; }
};
