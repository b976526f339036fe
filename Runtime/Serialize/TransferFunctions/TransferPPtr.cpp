/*
 * Builds the type string of an object reference once per class ID and returns the same pointer
 * afterwards. A string found in the common string table is borrowed; otherwise a heap copy is made
 * and marked as owned. One mutex guards both arrays, and cleanup frees the owned copies and
 * empties the slots.
 */
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

#include <cstring>
#include <mutex>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Containers/CommonString.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
enum
{
    kPPtrTypeStringSlots = 2048 // the 11 bits of a cached class ID
};

std::mutex s_PPtrTypeStringMutex;
// A null slot means that no string has been kept for that class ID yet.
const char* s_PPtrTypeStrings[kPPtrTypeStringSlots];
bool s_PPtrTypeStringOwned[kPPtrTypeStringSlots];

void CleanupPPtrTypeStrings()
{
    std::lock_guard<std::mutex> lock(s_PPtrTypeStringMutex);
    for (int i = 0; i < kPPtrTypeStringSlots; ++i)
    {
        // Borrowed strings belong to the common string table and must not be freed here.
        if (s_PPtrTypeStringOwned[i])
            ORVIK_FREE(kMemSerialization, const_cast<char*>(s_PPtrTypeStrings[i]));
        s_PPtrTypeStrings[i] = nullptr;
        s_PPtrTypeStringOwned[i] = false;
    }
}

RegisterRuntimeInitializeAndCleanup s_PPtrTypeStringCallbacks(nullptr, CleanupPPtrTypeStrings, 0);
} // namespace

const char* GetPPtrTypeString(int classID)
{
    if (classID < 0 || classID >= kPPtrTypeStringSlots)
        return "PPtr<Object>";
    // Held until the slot is filled, so two threads cannot both allocate a string for one class.
    std::lock_guard<std::mutex> lock(s_PPtrTypeStringMutex);
    if (s_PPtrTypeStrings[classID] != nullptr)
        return s_PPtrTypeStrings[classID];
    const char* className = Object::ClassIDToString(classID);
    if (className == nullptr || className[0] == '\0')
        return "PPtr<Object>"; // not registered (yet): not kept
    const std::string text = std::string("PPtr<") + className + ">";
    const CommonStringTable* table = GetCommonStringTable();
    const char* common = table != nullptr ? table->FindCommonString(text.c_str()) : nullptr;
    if (common != nullptr)
        s_PPtrTypeStrings[classID] = common;
    else
    {
        char* copy = static_cast<char*>(ORVIK_MALLOC(kMemSerialization, text.size() + 1));
        // The extra byte carries the terminating zero.
        std::memcpy(copy, text.c_str(), text.size() + 1);
        s_PPtrTypeStrings[classID] = copy;
        s_PPtrTypeStringOwned[classID] = true;
    }
    return s_PPtrTypeStrings[classID];
}
