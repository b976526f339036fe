#include "Runtime/BaseClasses/ClassRegistry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistryInternal.h"
#include "Runtime/Utilities/LogAssert.h"

dynamic_bitset Object::ms_IsDerivedFromBitMap(kMemBaseObject);
int Object::ms_MaxClassID = 0;

namespace
{
struct RegisterClassCallbackStruct
{
    ClassCallback* registerClass;
    ClassCallback* initializeClass;
    ClassCallback* postInitializeClass;
    ClassCallback* cleanupClass;
    // A stand-in the class's own registration replaces.
    bool standIn = false;
};

struct CompareClassName
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<int, Object::RTTI, std::less<int>, stl_allocator<std::pair<const int, Object::RTTI>, kMemBaseObjectId>> RTTIMap;
typedef std::map<const char*, int, CompareClassName, stl_allocator<std::pair<const char* const, int>, kMemBaseObjectId>> StringToClassIDMap;
typedef std::vector<RegisterClassCallbackStruct, stl_allocator<RegisterClassCallbackStruct, kMemBaseObjectId>> ClassCallbackVector;

RTTIMap* gRTTI = nullptr;
// The records of the class IDs below kLargestClassIDBound, by ID: the map's
// nodes never move, so lookups of the common IDs skip the tree walk.
const Object::RTTI* gRTTIByClassID[kLargestClassIDBound] = {};
StringToClassIDMap* gStringToClassID = nullptr;
dynamic_bitset* gRegisteredClassIDs = nullptr;
ClassCallbackVector* gRegisterClassCallbacks = nullptr;

const char* CopyClassName(const std::string& name)
{
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemBaseObject, name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

bool HasAnyCallback(const RegisterClassCallbackStruct& entry)
{
    return entry.registerClass != nullptr || entry.initializeClass != nullptr || entry.postInitializeClass != nullptr ||
           entry.cleanupClass != nullptr;
}

// Calls one callback of every entry in class-ID order; a callback may record
// further callbacks, so the bounds are read again after every call.
void CallEveryClassCallback(ClassCallback* RegisterClassCallbackStruct::*which)
{
    for (size_t i = 0; gRegisterClassCallbacks != nullptr && i < gRegisterClassCallbacks->size(); ++i)
    {
        if (ClassCallback* callback = (*gRegisterClassCallbacks)[i].*which)
            callback();
    }
}

char ToLowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

void InitializeClassRegistryContainers()
{
    if (gRTTI == nullptr)
        gRTTI = ORVIK_NEW(RTTIMap, kMemBaseObject)();
    if (gStringToClassID == nullptr)
        gStringToClassID = ORVIK_NEW(StringToClassIDMap, kMemBaseObject)();
    if (gRegisteredClassIDs == nullptr)
        gRegisteredClassIDs = ORVIK_NEW(dynamic_bitset, kMemBaseObject)(kMemBaseObject);
}

void DestroyClassRegistryContainers()
{
    if (gRTTI != nullptr)
    {
        for (auto& entry : *gRTTI)
            ORVIK_FREE(kMemBaseObject, const_cast<char*>(entry.second.className));
    }
    ORVIK_DELETE(gStringToClassID, kMemBaseObject);
    ORVIK_DELETE(gRTTI, kMemBaseObject);
    std::fill(std::begin(gRTTIByClassID), std::end(gRTTIByClassID), nullptr);
    ORVIK_DELETE(gRegisteredClassIDs, kMemBaseObject);
    Object::ms_IsDerivedFromBitMap.clear();
    Object::ms_MaxClassID = 0;
}

void RegisterInitializeClassCallback(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
                                     ClassCallback* postInitializeClass, ClassCallback* cleanupClass)
{
    if (classID < 0)
    {
        ErrorStringMsg("ClassID: %d is not a valid class ID", classID);
        return;
    }
    if (gRegisterClassCallbacks == nullptr)
        gRegisterClassCallbacks = ORVIK_NEW(ClassCallbackVector, kMemBaseObject)();
    if (gRegisterClassCallbacks->size() < static_cast<size_t>(classID) + 1)
        gRegisterClassCallbacks->resize(static_cast<size_t>(classID) + 1, RegisterClassCallbackStruct{});

    RegisterClassCallbackStruct& entry = (*gRegisterClassCallbacks)[classID];
    if (HasAnyCallback(entry) && !entry.standIn)
        ErrorStringMsg("ClassID: %d is already registered. ClassID's have to be unique", classID);
    entry = RegisterClassCallbackStruct{registerClass, initializeClass, postInitializeClass, cleanupClass};
}

void RegisterStandInClassCallback(int classID, ClassCallback* registerClass)
{
    if (HasInitializeClassCallback(classID))
        return;
    RegisterInitializeClassCallback(classID, registerClass, nullptr, nullptr, nullptr);
    (*gRegisterClassCallbacks)[classID].standIn = true;
}

bool HasInitializeClassCallback(int classID)
{
    return gRegisterClassCallbacks != nullptr && classID >= 0 && static_cast<size_t>(classID) < gRegisterClassCallbacks->size() &&
           HasAnyCallback((*gRegisterClassCallbacks)[classID]);
}

bool RegisterBuiltClassNow(int classID)
{
    if (!HasInitializeClassCallback(classID))
        return false;
    const RegisterClassCallbackStruct& entry = (*gRegisterClassCallbacks)[classID];
    if (entry.standIn || entry.registerClass == nullptr)
        return false;
    entry.registerClass();
    return true;
}

void Object::RegisterClass()
{
    RegisterClass(CLASS_Object, -1, "Object", sizeof(Object), nullptr, true, false);
}

void Object::RegisterClass(int classID, int superClassID, const std::string& name, int size, FactoryFunction* factory, bool isAbstract,
                           bool isSealed)
{
    if (gRTTI == nullptr || gStringToClassID == nullptr)
    {
        ErrorString("Classes are registered before the runtime was initialised");
        return;
    }
    if (gRTTI->find(classID) != gRTTI->end())
        return; // the first record stays

    RTTIMap::iterator base = gRTTI->find(superClassID);
    RTTI& rtti = (*gRTTI)[classID];
    rtti.base = base != gRTTI->end() ? &base->second : nullptr;
    rtti.factory = factory;
    rtti.classID = classID;
    rtti.className = CopyClassName(name);
    rtti.size = size;
    rtti.isAbstract = isAbstract;
    rtti.isSealed = isSealed;

    (*gStringToClassID)[rtti.className] = classID;
    if (classID >= 0 && classID < kLargestClassIDBound)
        gRTTIByClassID[classID] = &rtti;
}

void Object::InitializeAllClasses()
{
    if (gRegisterClassCallbacks == nullptr)
        return;

    CallEveryClassCallback(&RegisterClassCallbackStruct::registerClass);

    ms_MaxClassID = kLargestClassIDBound;
    const size_t max = static_cast<size_t>(ms_MaxClassID);
    ms_IsDerivedFromBitMap.clear();
    ms_IsDerivedFromBitMap.resize(max * max, false);
    gRegisteredClassIDs->clear();
    gRegisteredClassIDs->resize(max, false);

    for (const auto& entry : *gRTTI)
    {
        int derived = entry.first;
        if (derived < 0 || static_cast<size_t>(derived) >= max)
            continue;
        gRegisteredClassIDs->set(static_cast<size_t>(derived));
        for (const RTTI* ancestor = &entry.second; ancestor != nullptr; ancestor = ancestor->base)
        {
            int base = ancestor->classID;
            if (base >= 0 && static_cast<size_t>(base) < max)
                ms_IsDerivedFromBitMap.set(static_cast<size_t>(base) + static_cast<size_t>(derived) * max);
        }
    }
}

void Object::CallInitializeClass()
{
    CallEveryClassCallback(&RegisterClassCallbackStruct::initializeClass);
}

void Object::CallPostInitializeClass()
{
    CallEveryClassCallback(&RegisterClassCallbackStruct::postInitializeClass);
}

void Object::CleanupAllClasses()
{
    CallEveryClassCallback(&RegisterClassCallbackStruct::cleanupClass);
    ORVIK_DELETE(gRegisterClassCallbacks, kMemBaseObject);
}

const Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    if (classID >= 0 && classID < kLargestClassIDBound)
        return gRTTIByClassID[classID];
    if (gRTTI == nullptr)
        return nullptr;
    RTTIMap::const_iterator i = gRTTI->find(classID);
    return i != gRTTI->end() ? &i->second : nullptr;
}

const char* Object::ClassIDToString(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr ? rtti->className : "";
}

int Object::StringToClassID(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    StringToClassIDMap::const_iterator i = gStringToClassID->find(name);
    return i != gStringToClassID->end() ? i->second : -1;
}

int Object::StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::StringToClassIDCaseInsensitive(const std::string& name)
{
    if (gStringToClassID == nullptr)
        return -1;
    std::string query(name);
    for (char& c : query)
        c = ToLowerASCII(c);

    for (const auto& entry : *gStringToClassID)
    {
        const char* candidate = entry.first;
        size_t i = 0;
        while (i < query.size() && candidate[i] != '\0' && ToLowerASCII(candidate[i]) == query[i])
            ++i;
        if (i == query.size() && candidate[i] == '\0')
            return entry.second;
    }
    return -1;
}

int Object::GetSuperClassID(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->base != nullptr ? rtti->base->classID : 0;
}

bool Object::IsClassIDSealed(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isSealed;
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>* out, bool onlyNonAbstract)
{
    if (gRTTI == nullptr || out == nullptr)
        return;
    for (const auto& entry : *gRTTI)
    {
        if (!IsDerivedFromClassID(entry.first, classID))
            continue;
        if (onlyNonAbstract && entry.second.isAbstract)
            continue;
        out->push_back(entry.first);
    }
}
