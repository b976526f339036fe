// The asset that carries one tree model's wind settings (class 228). It is
// never advanced itself: the tree wind manager copies its settings into the
// models it runs and keys them by the cached settings hash.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class SpeedTreeWindAsset : public NamedObject
{
public:
    SpeedTreeWindAsset(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~SpeedTreeWindAsset() override;

    int GetClassIDVirtualInternal() const override { return CLASS_SpeedTreeWindAsset; }
    static int GetClassIDStatic() { return CLASS_SpeedTreeWindAsset; }
    static void RegisterClass();
    static void InitializeClass() {}
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The name, then "m_Wind" (the settings part, 1376 bytes, no version).
    // Either binary reader marks the hashes dirty; the type-tree reader only
    // when it found "m_Wind".
    DECLARE_OBJECT_SERIALIZE()

    // The cached hashes, both recomputed when dirty.
    uint32_t ComputeHash() const;
    uint32_t ComputeGlobalWindHash() const;
    // For code that changes m_Wind's settings after loading.
    void SetHashesDirty() { m_HashesDirty = true; }

    SpeedTreeWind m_Wind;

private:
    // The asset holds nothing another thread must let go of.
    void ThreadedCleanup() {}
    void UpdateHashes() const;

    mutable uint32_t m_SettingsHash;
    mutable uint32_t m_GlobalWindHash;
    mutable bool m_HashesDirty;
};
