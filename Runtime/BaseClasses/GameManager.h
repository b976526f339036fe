// Game managers: objects that hold project-wide (global) or per-scene (level)
// settings, reached through the manager context's slots (ManagerContext.h).
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeUtility.h"

// Class 9: the abstract root of every manager. No fields.
class GameManager : public Object
{
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override;

    // Empties every context slot that holds this manager, so a destroyed
    // manager never stays reachable.
    void MainThreadCleanup() override;

    // The multiplayer managers override these.
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}

    int GetClassIDVirtualInternal() const override { return CLASS_GameManager; }
    static int GetClassIDStatic() { return CLASS_GameManager; }
    static void RegisterClass();
    // Null: the class is abstract.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};

// Class 6: managers stored once in the first data file, alive for the whole run.
class GlobalGameManager : public GameManager
{
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override;

    // Every manager is named after its class.
    const char* GetName() const override { return GetClassName(); }

    int GetClassIDVirtualInternal() const override { return CLASS_GlobalGameManager; }
    static int GetClassIDStatic() { return CLASS_GlobalGameManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};

// Class 3: managers stored in every scene and replaced when a scene loads.
class LevelGameManager : public GameManager
{
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override;

    const char* GetName() const override { return GetClassName(); }
    virtual bool ShouldWriteForBuild() const { return true; }

    int GetClassIDVirtualInternal() const override { return CLASS_LevelGameManager; }
    static int GetClassIDStatic() { return CLASS_LevelGameManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};
