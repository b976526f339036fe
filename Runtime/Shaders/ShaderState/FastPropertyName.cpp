/*
 * Interns property names: a map ordered by text gives the index of a name, and an array gives the
 * text back for an ordinary index. A built-in name gets its kind bits joined with its table
 * number, so it is in the map but not in the array. The map's keys own the text copies and the
 * array borrows the same pointers. One mutex guards the map, the array and the counter; the first
 * Init builds the table, and cleanup frees the texts that GetName may have handed out.
 */
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"

#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Kromel
{
namespace
{
// The default order for char pointers compares addresses, so equal names from different buffers
// would get separate entries without this.
struct NameTextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int, NameTextLess, stl_allocator<std::pair<const char* const, int>, kMemShaderId>> NameMap;

NameMap* gFastPropertyMap = nullptr;
dynamic_array<const char*>* gFastPropertyIndexArray = nullptr;
int gFastPropertyFreeIndex = 0;

const char kNonInitName[] = "<noninit>";

// The table's lock: names are interned mostly on the main thread, but also
// where a render thread makes GPU programs and reads their uniforms' names.
// Constant-initialised, so static initialisers that intern names may use it.
std::mutex gFastPropertyMutex;
} // namespace

void FastPropertyName::Init(const char* name)
{
    std::lock_guard<std::mutex> lock(gFastPropertyMutex);
    if (gFastPropertyMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        gFastPropertyMap = ORVIK_NEW(NameMap, kMemShader)();
        gFastPropertyIndexArray = ORVIK_NEW(dynamic_array<const char*>, kMemShader)(kMemShader);
    }
    NameMap::const_iterator found = gFastPropertyMap->find(name);
    if (found != gFastPropertyMap->end())
    {
        index = found->second;
        return;
    }

    // The map keeps the pointer, so it needs a copy that outlives the caller's buffer; the extra
    // byte holds the terminator.
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemShader, length));
    std::memcpy(copy, name, length);

    // The kind bits are joined with the table number: built-in vector 5 becomes 0x40000005.
    int builtin = -1;
    if (IsVectorBuiltinParam(copy, &builtin))
        index = static_cast<int>(kBuiltinPropertyVector | static_cast<unsigned>(builtin));
    else if (IsMatrixBuiltinParam(copy, &builtin))
        index = static_cast<int>(kBuiltinPropertyMatrix | static_cast<unsigned>(builtin));
    else if (IsTexEnvBuiltinParam(copy, &builtin))
        index = static_cast<int>(kBuiltinPropertyTexEnv | static_cast<unsigned>(builtin));
    else
    {
        // The counter and the push advance together, so an ordinary index is also its position in
        // the array: 0 for the first name, 1 for the second.
        index = gFastPropertyFreeIndex++;
        gFastPropertyIndexArray->push_back(copy);
    }
    gFastPropertyMap->insert(std::make_pair(static_cast<const char*>(copy), index));
}

const char* FastPropertyName::GetName() const
{
    // Has to come first: -1 has all bits set and would pass for a texture index.
    if (index == -1)
        return kNonInitName;
    const unsigned kind = static_cast<unsigned>(index) & kBuiltinPropertyKindMask;
    const int number = index & kBuiltinPropertyIndexMask;
    // Indices read from data may carry any built-in number.
    if (kind == kBuiltinPropertyTexEnv)
        return number < kShaderTexEnvCount ? GetBuiltinTexEnvParamName(number) : kNonInitName;
    if (kind == kBuiltinPropertyMatrix)
        return number < kShaderMatCount ? GetBuiltinMatrixParamName(number) : kNonInitName;
    if (kind == kBuiltinPropertyVector)
        return number < kShaderVecCount ? GetBuiltinVectorParamName(number) : kNonInitName;
    std::lock_guard<std::mutex> lock(gFastPropertyMutex);
    // Both kind bits are clear here, so the index is not negative and the cast keeps its value.
    if (gFastPropertyIndexArray != nullptr && static_cast<size_t>(index) < gFastPropertyIndexArray->size())
        return (*gFastPropertyIndexArray)[index];
    return kNonInitName;
}

uint32_t GenerateFastPropertyName28BitHash(const char* name)
{
    const uint32_t crc = CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name)));
    // Drops the top four bits: 0xCBF43926 becomes 0x0BF43926.
    return crc & 0x0FFFFFFFu;
}

void FastPropertyName::InitBy28BitHash(unsigned hash)
{
    index = -1;
    std::lock_guard<std::mutex> lock(gFastPropertyMutex);
    if (gFastPropertyMap == nullptr)
        return;
    // Hashes are not stored, so each call hashes the interned names again, built-in ones included.
    for (NameMap::const_iterator it = gFastPropertyMap->begin(); it != gFastPropertyMap->end(); ++it)
    {
        if (GenerateFastPropertyName28BitHash(it->first) == hash)
            index = it->second;
    }
}

int GetFastPropertyNameCount()
{
    std::lock_guard<std::mutex> lock(gFastPropertyMutex);
    return gFastPropertyIndexArray != nullptr ? static_cast<int>(gFastPropertyIndexArray->size()) : 0;
}

void CleanupFastPropertyNames()
{
    std::lock_guard<std::mutex> lock(gFastPropertyMutex);
    if (gFastPropertyMap != nullptr)
    {
        // Texts are freed through the map because it also holds the built-in copies; the array
        // shares these pointers and must not free them again.
        for (NameMap::iterator it = gFastPropertyMap->begin(); it != gFastPropertyMap->end(); ++it)
            ORVIK_FREE(kMemShader, const_cast<char*>(it->first));
        ORVIK_DELETE(gFastPropertyMap, kMemShader);
        ORVIK_DELETE(gFastPropertyIndexArray, kMemShader);
        gFastPropertyMap = nullptr;
        gFastPropertyIndexArray = nullptr;
    }
    CleanupBuiltinShaderParamNames();
}
} // namespace Kromel
