/*
 * Keeps a package's bytes and the linked binaries made from them, and creates and destroys the one
 * SubstanceSystem. InitializeClass hooks the per-frame update into the player loop,
 * PostInitializeClass makes the system, and CleanupClass undoes both. SaveLinkedBinaryData copies
 * a binary into the archive under its prototype name, and ThreadedCleanup frees these copies once
 * the system has let go of the package's materials.
 */
#include "Runtime/Graphics/Substance/SubstanceArchive.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

SubstanceSystem* SubstanceArchive::g_SubstanceSystem = nullptr;

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_PackageData(kMemDynamicArray) {}

SubstanceArchive::~SubstanceArchive()
{
    ThreadedCleanup();
}

Object* SubstanceArchive::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SubstanceArchive, label)(label, mode);
}

void SubstanceArchive::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_SubstanceArchive, CLASS_NamedObject, "SubstanceArchive", sizeof(SubstanceArchive), PRODUCE, false, false);
}

namespace
{
void ForwardProceduralTextureUpdate()
{
    // The stage is hooked up before the system is made, so finding none is normal here.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->Update(false);
}
} // namespace

void SubstanceArchive::InitializeClass()
{
    gPlayerLoopModuleStages.ProceduralTextureUpdate = &ForwardProceduralTextureUpdate;
}

void SubstanceArchive::PostInitializeClass()
{
    // A repeated call keeps the system that already exists.
    if (g_SubstanceSystem == nullptr)
        g_SubstanceSystem = ORVIK_NEW(SubstanceSystem, kMemSubstance)();
}

void SubstanceArchive::CleanupClass()
{
    gPlayerLoopModuleStages.ProceduralTextureUpdate = nullptr;
    SubstanceSystem* system = g_SubstanceSystem;
    // Cleared before the delete, so that anything looking up the system while its destructor runs
    // finds null and not a half-destroyed object.
    g_SubstanceSystem = nullptr;
    if (system != nullptr)
        ORVIK_DELETE(system, kMemSubstance);
}

void RegisterClass_SubstanceArchive()
{
    RegisterInitializeClassCallback(CLASS_SubstanceArchive, SubstanceArchive::RegisterClass, SubstanceArchive::InitializeClass,
                                    SubstanceArchive::PostInitializeClass, SubstanceArchive::CleanupClass);
}

void SubstanceArchive::ThreadedCleanup()
{
    // May run by an explicit call and again from the destructor; the flag makes the second run do
    // nothing.
    if (m_CleanedUp)
        return;
    m_CleanedUp = true;
    // Must come before the frees: the call returns only when the worker is no longer processing a
    // material of this package.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyPackageDestruction(this);
    for (auto& [name, data] : m_LinkedData)
        ORVIK_FREE(kMemSubstance, data);
    m_LinkedData.clear();
    m_PackageData.clear_dealloc();
}

bool SubstanceArchive::IsCloneDataAvailable(const OrvikStr& prototypeName) const
{
    return m_LinkedData.find(prototypeName) != m_LinkedData.end();
}

uint8_t* SubstanceArchive::GetLinkedBinaryData(const OrvikStr& prototypeName) const
{
    auto found = m_LinkedData.find(prototypeName);
    // The pointer stays the archive's property and is valid until ThreadedCleanup; callers must
    // not free it.
    return found != m_LinkedData.end() ? found->second : nullptr;
}

bool SubstanceArchive::SaveLinkedBinaryData(const OrvikStr& prototypeName, const uint8_t* data, int size)
{
    if (m_LinkedData.find(prototypeName) != m_LinkedData.end())
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // A size of zero or less skips the allocation and ends in the failure branch below. Running
    // out of memory gives null there as well.
    uint8_t* copy = size > 0 ? static_cast<uint8_t*>(malloc_internal(static_cast<size_t>(size), 32, kMemSubstance,
                                                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__))
                             : nullptr;
    if (copy == nullptr || data == nullptr)
    {
        if (copy != nullptr)
            ORVIK_FREE(kMemSubstance, copy);
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, static_cast<size_t>(size));
    m_LinkedData[prototypeName] = copy;
    return true;
}

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // A pass that only remaps object references has nothing to do in raw bytes. The linked data is
    // not stored at all.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.Align();
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
