// Shader property names interned as small integers, so that setting a
// property by name costs one table look-up once. The shader subsystem is not
// built yet: only the interning table is here.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "Runtime/Allocator/STLAllocator.h"

namespace Kromel
{
class FastPropertyName
{
public:
    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the name; the same text always gives the same index.
    void Init(const char* name)
    {
        Table& table = GetTable();
        // Bindings intern from the main thread and from loading threads.
        std::lock_guard<std::mutex> lock(table.mutex);
        auto inserted = table.indices.emplace(name, static_cast<int>(table.indices.size()));
        index = inserted.first->second;
    }
    bool IsValid() const { return index >= 0; }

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
