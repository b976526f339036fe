#include "Runtime/Scripting/Backend/ScriptingLiveness.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

struct ScriptingLivenessState
{
    typedef std::unordered_set<MonoObject*, std::hash<MonoObject*>, std::equal_to<MonoObject*>, stl_allocator<MonoObject*, kMemMonoId>>
        VisitedSet;
    typedef std::vector<MonoObject*, stl_allocator<MonoObject*, kMemMonoId>> ObjectList;

    MonoClass* filterClass = nullptr;
    ScriptingLivenessReportCallback* callback = nullptr;
    void* userData = nullptr;
    VisitedSet visited;
    ObjectList pending;
    ObjectList report;
};

namespace
{
// Reported in batches of this many objects.
const size_t kLivenessReportBatch = 256;

bool IsReferenceClass(MonoClass* klass)
{
    return klass != nullptr && !mono::class_is_valuetype(klass);
}

void Flush(ScriptingLivenessState& state)
{
    if (state.report.empty())
        return;
    state.callback(state.report.data(), static_cast<int>(state.report.size()), state.userData);
    state.report.clear();
}

void Push(ScriptingLivenessState& state, MonoObject* object)
{
    if (object != nullptr && state.visited.insert(object).second)
        state.pending.push_back(object);
}

// The references held by the instance fields of `klass` (and its bases) in
// the data at `data`; `headerAdjust` is subtracted from field offsets, which
// count the object header even for a value type stored unboxed.
void PushFields(ScriptingLivenessState& state, MonoClass* klass, const char* data, int headerAdjust)
{
    for (MonoClass* current = klass; current != nullptr; current = mono::class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono::class_get_fields(current, &iterator))
        {
            if ((mono::field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                continue;
            MonoType* type = mono::field_get_type(field);
            const int code = mono::type_get_type(type);
            const char* address = data + mono::field_get_offset(field) - headerAdjust;
            if (code == MONO_TYPE_STRING)
                continue;
            MonoClass* fieldClass = mono::class_from_mono_type(type);
            if (code == MONO_TYPE_CLASS || code == MONO_TYPE_OBJECT || code == MONO_TYPE_SZARRAY || code == MONO_TYPE_ARRAY ||
                (code == MONO_TYPE_GENERICINST && IsReferenceClass(fieldClass)))
            {
                MonoObject* value = nullptr;
                std::memcpy(&value, address, sizeof(value));
                Push(state, value);
            }
            else if ((code == MONO_TYPE_VALUETYPE || code == MONO_TYPE_GENERICINST) && fieldClass != nullptr &&
                     !mono::class_is_enum(fieldClass) && fieldClass != klass)
                PushFields(state, fieldClass, address, Scripting::kObjectHeaderSize);
        }
    }
}

void Walk(ScriptingLivenessState& state)
{
    while (!state.pending.empty())
    {
        MonoObject* object = state.pending.back();
        state.pending.pop_back();
        MonoClass* klass = mono::object_get_class(object);
        if (state.filterClass != nullptr && (klass == state.filterClass || mono::class_is_subclass_of(klass, state.filterClass, false)))
        {
            state.report.push_back(object);
            if (state.report.size() >= kLivenessReportBatch)
                Flush(state);
        }
        MonoClass* element = mono::class_get_element_class(klass);
        if (mono::type_get_type(mono::class_get_type(klass)) == MONO_TYPE_SZARRAY ||
            mono::type_get_type(mono::class_get_type(klass)) == MONO_TYPE_ARRAY)
        {
            MonoArray* array = reinterpret_cast<MonoArray*>(object);
            const uintptr_t length = mono::array_length(array);
            const int size = mono::array_element_size(klass);
            if (IsReferenceClass(element))
            {
                for (uintptr_t i = 0; i < length; ++i)
                {
                    MonoObject* value = nullptr;
                    std::memcpy(&value, mono::array_addr_with_size(array, size, i), sizeof(value));
                    Push(state, value);
                }
            }
            else if (element != nullptr && !mono::class_is_enum(element) &&
                     mono::type_get_type(mono::class_get_type(element)) == MONO_TYPE_VALUETYPE)
            {
                for (uintptr_t i = 0; i < length; ++i)
                    PushFields(state, element, mono::array_addr_with_size(array, size, i), Scripting::kObjectHeaderSize);
            }
            continue;
        }
        PushFields(state, klass, reinterpret_cast<const char*>(object), 0);
    }
}

// Generic type definitions (and the types nested in them) have no static
// storage of their own.
bool IsOpenGeneric(MonoClass* klass)
{
    for (MonoClass* current = klass; current != nullptr; current = mono::class_get_nesting_type(current))
    {
        if (std::strchr(mono::class_get_name(current), '`') != nullptr)
            return true;
    }
    return false;
}

// The framework's assemblies hold no references to engine objects.
bool IsFrameworkImage(MonoImage* image)
{
    const char* name = mono::image_get_name(image);
    return name == nullptr || std::strcmp(name, "mscorlib") == 0 || std::strncmp(name, "System", 6) == 0 ||
           std::strncmp(name, "Mono.", 5) == 0;
}

void WalkStaticsOfAssembly(void* assembly, void* userData)
{
    ScriptingLivenessState& state = *static_cast<ScriptingLivenessState*>(userData);
    MonoImage* image = mono::assembly_get_image(static_cast<MonoAssembly*>(assembly));
    if (image == nullptr || IsFrameworkImage(image))
        return;
    const int rows = mono::image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row 1 is the module's pseudo type.
    for (int row = 2; row <= rows; ++row)
    {
        MonoClass* klass = mono::class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass == nullptr || IsOpenGeneric(klass))
            continue;
        MonoVTable* vtable = nullptr;
        void* iterator = nullptr;
        while (MonoClassField* field = mono::class_get_fields(klass, &iterator))
        {
            const uint32_t flags = mono::field_get_flags(field);
            if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
                continue;
            const int code = mono::type_get_type(mono::field_get_type(field));
            if (code != MONO_TYPE_CLASS && code != MONO_TYPE_OBJECT && code != MONO_TYPE_SZARRAY && code != MONO_TYPE_ARRAY &&
                !(code == MONO_TYPE_GENERICINST && IsReferenceClass(mono::class_from_mono_type(mono::field_get_type(field)))))
                continue;
            if (vtable == nullptr)
                vtable = mono::class_vtable(mono::domain_get(), klass);
            if (vtable == nullptr)
                break;
            MonoObject* value = nullptr;
            mono::field_static_get_value(vtable, field, &value);
            Push(state, value);
        }
    }
}
} // namespace

ScriptingLivenessState* scripting_liveness_calculation_begin(MonoClass* filterClass, int maxCount,
                                                             ScriptingLivenessReportCallback* callback, void* userData)
{
    if (callback == nullptr || scripting_domain_get() == nullptr)
        return nullptr;
    // The walk holds plain object addresses. A full collection first moves
    // every object out of the nursery into the major heap, whose objects stay
    // in place unless a later major collection runs; nothing in the walk
    // allocates managed memory.
    scripting_gc_collect(scripting_gc_maxgeneration());
    ScriptingLivenessState* state = ORVIK_NEW(ScriptingLivenessState, kMemMono)();
    state->filterClass = filterClass;
    state->callback = callback;
    state->userData = userData;
    if (maxCount > 0)
        state->report.reserve(kLivenessReportBatch);
    return state;
}

namespace
{
void WalkFromStatics(ScriptingLivenessState& state, MonoObject*)
{
    mono::assembly_foreach(WalkStaticsOfAssembly, &state);
    Walk(state);
    Flush(state);
}

void WalkFromRoot(ScriptingLivenessState& state, MonoObject* root)
{
    Push(state, root);
    Walk(state);
    Flush(state);
}

// The walks read objects and load classes as managed code does: the thread
// runs in the runtime's unsafe state, so that a collection started by another
// thread suspends it instead of moving objects under it, and a contended
// runtime lock is waited for correctly. Changing state, the runtime copies
// the stack below `stackdata`: this frame is left out of the address
// sanitizer's instrumentation, whose guard zones around the local would be
// read.
__attribute__((no_sanitize("address"))) void RunInUnsafeRegion(void (*walk)(ScriptingLivenessState&, MonoObject*),
                                                               ScriptingLivenessState& state, MonoObject* root)
{
    void* stackdata = nullptr;
    void* cookie = mono::threads_enter_gc_unsafe_region(&stackdata);
    walk(state, root);
    mono::threads_exit_gc_unsafe_region(cookie, &stackdata);
}
} // namespace

void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state)
{
    if (state != nullptr)
        RunInUnsafeRegion(WalkFromStatics, *state, nullptr);
}

void scripting_liveness_calculation_from_root(MonoObject* root, ScriptingLivenessState* state)
{
    if (state != nullptr && root != nullptr)
        RunInUnsafeRegion(WalkFromRoot, *state, root);
}

void scripting_liveness_calculation_end(ScriptingLivenessState* state)
{
    if (state == nullptr)
        return;
    Flush(*state);
    ORVIK_DELETE(state, kMemMono);
}
