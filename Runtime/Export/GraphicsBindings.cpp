// The graphics binding file's registration: one table, one loop.
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/GraphicsBindingsTable.h"

#include "Runtime/Mono/Bindings/BindingsFrame.h"

#include <vector>

namespace
{
struct GraphicsBindingsTable
{
    std::vector<const char*> names;
    std::vector<const void*> functions;
};

const GraphicsBindingsTable& GetGraphicsBindingsTable()
{
    static const GraphicsBindingsTable table = []
    {
        GraphicsBindingsTable built;
        const GraphicsInternalCallRange classes[] = {
#define ORVIK_GRAPHICS_BINDING_CLASS_RANGE(Class) Get##Class##InternalCalls(),
            ORVIK_GRAPHICS_BINDING_CLASSES(ORVIK_GRAPHICS_BINDING_CLASS_RANGE)
#undef ORVIK_GRAPHICS_BINDING_CLASS_RANGE
        };
        for (const GraphicsInternalCallRange& range : classes)
        {
            for (size_t i = 0; i < range.count; ++i)
            {
                built.names.push_back(range.entries[i].name);
                built.functions.push_back(range.entries[i].function);
            }
        }
        // Each array ends with a null entry.
        built.names.push_back(nullptr);
        built.functions.push_back(nullptr);
        return built;
    }();
    return table;
}
} // namespace

void ExportGraphicsBindings()
{
    const GraphicsBindingsTable& table = GetGraphicsBindingsTable();
    const size_t count = table.names.size() - 1;
    for (size_t i = 0; i < count; ++i)
        Scripting::RegisterInternalCall(table.names[i], table.functions[i]);
}
