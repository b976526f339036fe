// Enumerations every object class and its factory share.
#pragma once

// How Object::Produce and the constructors treat a new object.
enum ObjectCreationMode
{
    // Enters the instance-ID map under the object-creation lock.
    kCreateRegistered = 0,
    // Made on the loading thread: with a given instance ID it is not mapped
    // (it is registered later on the main thread); without one, a run-time ID
    // is allocated and mapped under the lock.
    kCreateOnLoadingThread = 1,
    // Enters the map without the lock: the caller holds it or no other thread runs.
    kCreateRegisteredNoLock = 2,
};

// Reason bits passed to AwakeFromLoad; classes test single bits.
enum AwakeFromLoadMode
{
    kAwakeDefault = -1,
    kDefaultAwakeFromLoad = 0,
    kAwakeLoadedFromDisk = 1,
    kAwakeLoadedThreaded = 2,
    kAwakeCreatedFromCode = 4,
    kAwakeActivated = 8,
    kAwakeAnimated = 16,
    kAwakeSkipResourceCreation = 32,
};

// Hide flags: six bits on every object.
enum
{
    kHideFlagsMask = 0x3F,
    // Objects the engine makes for its own use: every bit but the one of value 2.
    kHideAndDontSaveEngineFlags = 61,
};

// Per-object events.
enum ObjectEventCode
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kObjectDestroyingEvent = 2,
    kAnimatorClearedEvent = 3,
};
