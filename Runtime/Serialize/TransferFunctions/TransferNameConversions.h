// Allowed renames for SafeBinaryRead: for (type name, field name as the code
// now calls it), the set of names the field had before.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct CStringPairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int first = std::strcmp(a.first, b.first);
        if (first != 0)
            return first < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::set<const char*, CStringLess, stl_allocator<const char*, kMemSerializationId>> OldTypeNames;

struct AllowNameConversions
{
    typedef std::map<std::pair<const char*, const char*>, OldTypeNames, CStringPairLess,
                     stl_allocator<std::pair<const std::pair<const char*, const char*>, OldTypeNames>, kMemSerializationId>>
        NameMap;

    NameMap names;
    // The table owns copies of every name it holds.
    bool ownsNames = false;
};

AllowNameConversions* CreateAllowNameConversions(bool ownsNames);
void DestroyAllowNameConversions(AllowNameConversions* table);

void InitializeGlobalNameConversion();
void CleanupGlobalNameConversion();
AllowNameConversions* GetGlobalAllowNameConversions();

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName, const char* newName);
// Registers the rename under every non-abstract class derived from typeName.
void RegisterAllowNameConversionInDerivedTypes(const char* typeName, const char* oldName, const char* newName);

// The former names of (typeName, name), or null. The set must not be read
// while another thread registers names; readers use AppendAllowedOldNames.
const OldTypeNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName, const char* name);
// Appends the former names of (typeName, name) to `out`, under the tables' lock.
void AppendAllowedOldNames(const AllowNameConversions* table, const char* typeName, const char* name, std::vector<const char*>& out);
