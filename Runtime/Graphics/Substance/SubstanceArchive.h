// The procedural package (class 184): the package bytes as the kit's linker
// reads them, and the linked data of its single package-backed materials by
// prototype name, so that a later packing reuses it instead of linking again.
// The class's registry callbacks own the procedural texture system.
#pragma once

#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class SubstanceSystem;

class SubstanceArchive : public NamedObject
{
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);
    ~SubstanceArchive() override;
    static int GetClassIDStatic() { return CLASS_SubstanceArchive; }
    int GetClassIDVirtualInternal() const override { return CLASS_SubstanceArchive; }
    static void RegisterClass();
    // Fills the frame's procedural-texture stage; the system itself is made
    // with the graphics (PostInitializeClass). CleanupClass clears both.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // Cancels and waits for every piece of work of the package's materials,
    // then frees the linked data; the destructor runs it too.
    void ThreadedCleanup();

    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    int GetBufferSize() const { return static_cast<int>(m_PackageData.size()); }
    dynamic_array<uint8_t>& GetPackageData() { return m_PackageData; }
    bool IsCloneDataAvailable(const OrvikStr& prototypeName) const;
    uint8_t* GetLinkedBinaryData(const OrvikStr& prototypeName) const;
    bool SaveLinkedBinaryData(const OrvikStr& prototypeName, const uint8_t* data, int size);

    // Scratch fields of one packing run.
    bool m_LinkerPushed = false;
    std::set<OrvikStr> m_PushedPrototypes;

    static SubstanceSystem* g_SubstanceSystem;

private:
    dynamic_array<uint8_t> m_PackageData;
    std::map<OrvikStr, uint8_t*> m_LinkedData;
    bool m_CleanedUp = false;
};
