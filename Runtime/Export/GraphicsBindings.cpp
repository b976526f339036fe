// The graphics binding file's registration: each class's rows, in the table's class order
// (GraphicsBindingsTable.h).
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/GraphicsBindingsTable.h"

#include "Runtime/Mono/Bindings/BindingsFrame.h"

void ExportGraphicsBindings()
{
    const GraphicsInternalCallRange classes[] = {
#define ORVIK_GRAPHICS_BINDING_CLASS_RANGE(Class) Get##Class##InternalCalls(),
        ORVIK_GRAPHICS_BINDING_CLASSES(ORVIK_GRAPHICS_BINDING_CLASS_RANGE)
#undef ORVIK_GRAPHICS_BINDING_CLASS_RANGE
    };
    for (const GraphicsInternalCallRange& range : classes)
    {
        for (size_t i = 0; i < range.count; ++i)
            Scripting::RegisterInternalCall(range.entries[i].name, range.entries[i].function);
    }
}
