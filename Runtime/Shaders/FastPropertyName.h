// Shader property names interned as small integers, so that setting a
// property by name costs one table look-up once. Built-in names (the values
// the device keeps) carry their kind in the top two bits and their built-in
// index below: 0x40000000 vectors, 0x80000000 matrices, 0xC0000000 textures;
// other names get indices from 0 up. The shader subsystem is not built yet:
// only the interning is here.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace Kromel
{
class FastPropertyName
{
public:
    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the name; the same text always gives the same index. The first
    // call builds the built-in name lookups.
    void Init(const char* name)
    {
        InitializeBuiltinShaderParamNames();
        int builtin = -1;
        if (IsVectorBuiltinParam(name, &builtin))
        {
            index = static_cast<int>(kBuiltinPropertyVector | builtin);
            return;
        }
        if (IsMatrixBuiltinParam(name, &builtin))
        {
            index = static_cast<int>(kBuiltinPropertyMatrix | builtin);
            return;
        }
        if (IsTexEnvBuiltinParam(name, &builtin))
        {
            index = static_cast<int>(kBuiltinPropertyTexEnv | builtin);
            return;
        }
        Table& table = GetTable();
        // Bindings intern from the main thread and from loading threads.
        std::lock_guard<std::mutex> lock(table.mutex);
        auto inserted = table.indices.emplace(name, static_cast<int>(table.indices.size()));
        index = inserted.first->second;
    }
    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) != 0; }
    bool IsBuiltinVector() const { return (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) == kBuiltinPropertyVector; }
    bool IsBuiltinMatrix() const { return (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) == kBuiltinPropertyMatrix; }
    bool IsBuiltinTexEnv() const
    {
        return index != -1 && (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) == kBuiltinPropertyTexEnv;
    }
    int BuiltinIndex() const { return index & kBuiltinPropertyIndexMask; }

    int index = -1;

private:
    struct Table
    {
        std::mutex mutex;
        std::unordered_map<std::string, int, std::hash<std::string>, std::equal_to<std::string>,
                           stl_allocator<std::pair<const std::string, int>, kMemShaderId>>
            indices;
    };
    static Table& GetTable()
    {
        static Table s_Table;
        return s_Table;
    }
};
} // namespace Kromel
