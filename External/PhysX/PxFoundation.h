// The kit's foundation: the allocator and error callbacks every kit object
// reports through, made first and released last. One foundation exists at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace physx
{
// The version the kit is built as (3.3.0); creation with another is refused.
const uint32_t kKitVersion = 50528512;

struct PxErrorCode
{
    enum Enum
    {
        eNO_ERROR = 0,
        eDEBUG_INFORMATION = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERFORMANCE_WARNING = 128,
        eMASK_ALL = -1
    };
};

// Every byte the kit (and the simulation library under it) takes comes from
// here. Blocks must be 16-byte aligned. Called from any thread that runs kit
// work.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() {}
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

// The kit's errors, with the kit's source file and line. Called from any
// thread that runs kit work.
class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() {}
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxFoundation
{
public:
    // Refused (an invalid-operation error) while a physics object or a
    // cooking object made on it still exists.
    virtual void release() = 0;
    // The codes reported from now on: a bit mask of PxErrorCode values (all
    // of them at creation).
    virtual void setErrorLevel(uint32_t mask) = 0;
    virtual uint32_t getErrorLevel() const = 0;
    virtual PxErrorCallback& getErrorCallback() const = 0;
    virtual PxAllocatorCallback& getAllocatorCallback() const = 0;

protected:
    virtual ~PxFoundation() {}
};

// Makes the foundation; null (with an invalid-parameter report to the given
// callback) for another version, and null while a foundation exists. It also
// routes the simulation library's allocations to the allocator until release.
PxFoundation* CreateKitFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);
} // namespace physx
