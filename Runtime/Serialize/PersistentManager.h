// The persistent manager knows which objects live in which serialized file and
// loads them on request. Until the serialized-file reader exists no manager is
// created: GetPersistentManagerPtr() answers null and every object read from a
// file is "not available".
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

class Object;

enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
};

class PersistentManager
{
public:
    // The loaded and woken object of a persistent instance ID, or null.
    Object* ReadObject(int instanceID, AwakeFromLoadMode awakeMode);
    // The object shell the loading thread will fill, or null.
    Object* PreallocateObjectThreaded(int instanceID);
    // An object the loading thread created but has not integrated yet, or null.
    Object* GetPartiallyLoadedObject(int instanceID);
    bool IsObjectAvailable(int instanceID);
    // Forgets the ID's file identity and clears the persistent bit of its object.
    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
};

// Null while no persistent manager exists.
PersistentManager* GetPersistentManagerPtr();
