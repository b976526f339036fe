/*
 * Keeps tables that map a type name and current field name to the field's former names.
 * Registration adds to a table under one mutex shared by all tables, and AppendAllowedOldNames
 * reads under the same mutex. The global table borrows the strings it is given, while a table
 * created with ownsNames copies them and frees them on destruction. Between initialization and
 * cleanup the global table exists; outside that span global registrations are dropped.
 */
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
AllowNameConversions* s_GlobalNameConversions = nullptr;
// Guards every rename table: registrations and the loading thread's lookups.
std::mutex s_NameConversionMutex;

RegisterRuntimeInitializeAndCleanup s_NameConversionCallbacks(InitializeGlobalNameConversion, CleanupGlobalNameConversion, 0);

// The length includes the terminating zero. Copies must be released with FreeName, which uses the
// same memory label.
const char* CopyName(const char* name)
{
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemSerialization, length));
    std::memcpy(copy, name, length);
    return copy;
}

void FreeName(const char* name)
{
    ORVIK_FREE(kMemSerialization, const_cast<char*>(name));
}
} // namespace

// Ownership has to be settled before the first registration, because destruction frees either
// every name in the table or none.
AllowNameConversions* CreateAllowNameConversions(bool ownsNames)
{
    AllowNameConversions* table = ORVIK_NEW(AllowNameConversions, kMemSerialization)();
    table->ownsNames = ownsNames;
    return table;
}

void DestroyAllowNameConversions(AllowNameConversions* table)
{
    if (table == nullptr)
        return;
    if (table->ownsNames)
    {
        // The keys dangle once their names are freed, so no lookup may happen between this loop
        // and the delete. Destroying the map does not compare keys. No lock is taken, so other
        // threads must be done with the table.
        for (auto& entry : table->names)
        {
            FreeName(entry.first.first);
            FreeName(entry.first.second);
            for (const char* old : entry.second)
                FreeName(old);
        }
    }
    ORVIK_DELETE(table, kMemSerialization);
}

void InitializeGlobalNameConversion()
{
    // A repeated call keeps the existing table and its entries. As this table borrows its names,
    // registered strings must outlive it, as literals do.
    if (s_GlobalNameConversions == nullptr)
        s_GlobalNameConversions = CreateAllowNameConversions(false);
}

void CleanupGlobalNameConversion()
{
    DestroyAllowNameConversions(s_GlobalNameConversions);
    s_GlobalNameConversions = nullptr;
}

AllowNameConversions* GetGlobalAllowNameConversions()
{
    return s_GlobalNameConversions;
}

void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName, const char* newName)
{
    std::lock_guard<std::mutex> lock(s_NameConversionMutex);
    // Keys compare by text, so the caller's pointers can be used to search a table that holds its
    // own copies.
    AllowNameConversions::NameMap::iterator entry = table.names.find(std::make_pair(typeName, newName));
    if (entry == table.names.end())
    {
        std::pair<const char*, const char*> key(typeName, newName);
        // The key is copied only when a new entry is made, so adding a second old name to a known
        // field allocates just that old name.
        if (table.ownsNames)
            key = std::make_pair(CopyName(typeName), CopyName(newName));
        entry = table.names.insert(std::make_pair(key, OldTypeNames())).first;
    }
    const char* old = table.ownsNames ? CopyName(oldName) : oldName;
    // The set refuses a name it already holds. Registering the same rename twice would otherwise
    // leak the second copy.
    if (!entry->second.insert(old).second && table.ownsNames)
        FreeName(old);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    if (s_GlobalNameConversions != nullptr)
        RegisterAllowNameConversion(*s_GlobalNameConversions, typeName, oldName, newName);
}

void RegisterAllowNameConversionInDerivedTypes(const char* typeName, const char* oldName, const char* newName)
{
    const int classID = Object::StringToClassID(typeName);
    if (classID < 0)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, &derived, true);
    // The lock is taken inside each registration. Holding it around this loop would deadlock,
    // since std::mutex is not recursive.
    for (int id : derived)
    {
        const char* name = Object::ClassIDToString(id);
        if (name != nullptr)
            RegisterAllowNameConversion(name, oldName, newName);
    }
}

// Takes no lock itself because AppendAllowedOldNames calls it with the mutex held. The result
// points into the table.
const OldTypeNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName, const char* name)
{
    if (table == nullptr || typeName == nullptr || name == nullptr)
        return nullptr;
    AllowNameConversions::NameMap::const_iterator entry = table->names.find(std::make_pair(typeName, name));
    return entry != table->names.end() ? &entry->second : nullptr;
}

// Copies pointers, not text, so the results are valid only while the table's names live. Existing
// entries of out are kept.
void AppendAllowedOldNames(const AllowNameConversions* table, const char* typeName, const char* name, std::vector<const char*>& out)
{
    std::lock_guard<std::mutex> lock(s_NameConversionMutex);
    if (const OldTypeNames* names = GetAllowNameConversions(table, typeName, name))
        out.insert(out.end(), names->begin(), names->end());
}
