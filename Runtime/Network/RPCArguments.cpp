/*
 * Carries scripted remote calls between managed code and a bit stream. On sending,
 * PackRPCParameters finds the marked method on each script of a game object, checks the arguments
 * against its declaration and writes them through WriteArgument. On arrival,
 * UnpackAndInvokeRPCMethod decodes by the declared parameter types and invokes the method, going
 * on to the next script if that fails. No type tags are written, so both peers depend on the same
 * declaration, and the writing and reading switches must change together. Method lookups share one
 * table without a lock.
 */
#include "Runtime/Network/RPCArguments.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "External/RakNet/StringCompressor.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/ForwardLinearAllocator.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

// WriteArgument copies a boxed ID with memcpy, ReadArray fills ID arrays from raw stream bytes,
// and ElementSize answers 12 for them. A new field in NetworkViewID would break all three.
static_assert(sizeof(NetworkViewID) == 12, "a view ID's storage is its three 32-bit fields, as in managed arrays");

namespace
{
// Counts the terminating zero, so the longest string that fits whole is one byte shorter.
const int kStringLimit = BitstreamPacker::kMaxStringLength;
const size_t kArgumentBlockSize = 1024;

// The attribute lets the compiler check callers' arguments against the format; 2 and 3 are the
// positions of the format and of the first variadic argument.
void RPCError(Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RPCError(Object* context, const char* format, ...)
{
    // A longer message is cut by vsnprintf to 1023 characters and a terminator, so long method or
    // class names cannot overrun the buffer.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugStringToFile(text, 0, __FILE__, __LINE__, kError, context ? context->GetInstanceID() : 0);
}

// The value types that travel, and their element sizes in arrays.
enum ValueKind
{
    kNotSupported,
    kPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    // Not sent by the caller: the receiver fills it from the sender, view ID and timestamp it was
    // given. Packing therefore refuses it as an argument.
    kMessageInfo,
};

ValueKind KindOfValueType(MonoClass* klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Tested first, because a common class pointer that is itself null would compare equal to a
    // null klass and give it a kind.
    if (klass == nullptr)
        return kNotSupported;
    if (klass == common.networkPlayer)
        return kPlayer;
    if (klass == common.networkViewID)
        return kViewID;
    if (klass == common.vector3)
        return kVector3;
    if (klass == common.quaternion)
        return kQuaternion;
    if (klass == common.networkMessageInfo)
        return kMessageInfo;
    return kNotSupported;
}

// Gives the MONO_TYPE_ code of the class. All the structs handled here share MONO_TYPE_VALUETYPE,
// and KindOfValueType tells them apart.
int TypeCode(MonoClass* klass)
{
    return scripting_type_get_type(scripting_class_get_type(klass));
}

std::string ClassName(MonoClass* klass)
{
    return klass ? scripting_type_get_name(scripting_class_get_type(klass)) : std::string("null");
}

// The bytes one array element takes in its storage; 0 for an element type
// that cannot travel. Strings travel one by one, not as storage.
size_t ElementSize(MonoClass* element)
{
    switch (TypeCode(element))
    {
    // Byte arrays travel, but a single byte argument does not: the checking, writing and reading
    // switches have no case for a lone MONO_TYPE_U1.
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_U1:
        return 1;
    case MONO_TYPE_I4:
    case MONO_TYPE_R4:
        return 4;
    case MONO_TYPE_VALUETYPE:
        switch (KindOfValueType(element))
        {
        case kPlayer:
            return 4;
        case kViewID:
        case kVector3:
            return 12;
        case kQuaternion:
            return 16;
        // Message infos and unknown structs end here. The 0 makes PackRPCParameters refuse the
        // array and ReadArray fail.
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// Takes the element class, not the array's. Such an array's storage holds references, which mean
// nothing to another peer, so it cannot be copied as bytes.
bool IsStringArray(MonoClass* element)
{
    return TypeCode(element) == MONO_TYPE_STRING;
}

// Reads a reference slot, so a value-type argument comes out as its boxed object and an empty slot
// as null. The caller keeps the index below the array's length. It also serves string arrays,
// whose slots are references too.
MonoObject* ArgumentAt(MonoArray* arguments, int index)
{
    return *static_cast<MonoObject**>(scripting_array_element_ptr(arguments, index, sizeof(MonoObject*)));
}

// This test is what makes the static_cast to ZeruVizorozud in FindRPCMethod valid.
bool IsScript(Orvik::Component& component)
{
    return component.GetClassID() == CLASS_ZeruVizorozud;
}

// Serialize takes a variable by reference so that the same call can also read into it. The
// by-value parameter gives it one to bind to when the source is const, as v[i] and q[i] are.
void WriteFloat(BitstreamPacker& packer, float value)
{
    packer.Serialize(value);
}

// Writes one checked argument with its parameter's encoding.
void WriteArgument(RakNet::BitStream& stream, int code, MonoClass* parameterClass, MonoObject* argument, Object* context)
{
    BitstreamPacker packer(stream, false);
    switch (code)
    {
    case MONO_TYPE_BOOLEAN:
    {
        bool value = *static_cast<bool*>(scripting_object_unbox(argument));
        packer.Serialize(value);
        break;
    }
    case MONO_TYPE_I4:
    {
        // The sign travels in the bit pattern: -1 is packed as 4294967295 and lands in the same 32
        // bits on arrival.
        unsigned int value = *static_cast<uint32_t*>(scripting_object_unbox(argument));
        packer.Serialize(value);
        break;
    }
    case MONO_TYPE_R4:
        WriteFloat(packer, *static_cast<float*>(scripting_object_unbox(argument)));
        break;
    case MONO_TYPE_STRING:
        PackString(stream, reinterpret_cast<MonoString*>(argument), context);
        break;
    case MONO_TYPE_VALUETYPE:
    {
        void* data = scripting_object_unbox(argument);
        switch (KindOfValueType(parameterClass))
        {
        case kPlayer:
        {
            unsigned int index = *static_cast<uint32_t*>(data);
            packer.Serialize(index);
            break;
        }
        case kViewID:
        {
            NetworkViewID id;
            // Copies the boxed struct's bytes straight over the native fields, which relies on the
            // size asserted at the top.
            std::memcpy(&id, data, sizeof(id));
            packer.Serialize(id);
            break;
        }
        case kVector3:
        {
            const float* v = static_cast<const float*>(data);
            for (int i = 0; i < 3; ++i)
                WriteFloat(packer, v[i]);
            break;
        }
        case kQuaternion:
        {
            const float* q = static_cast<const float*>(data);
            for (int i = 0; i < 4; ++i)
                WriteFloat(packer, q[i]);
            break;
        }
        default:
            break;
        }
        break;
    }
    case MONO_TYPE_SZARRAY:
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(argument);
        MonoClass* element = scripting_class_get_element_class(scripting_object_get_class(argument));
        const int count = scripting_array_length_safe(array);
        // The count goes first so that ReadArray can test it against the rest of the message
        // before allocating. A Vector3 array of two elements is the count followed by 2 * 12 = 24
        // bytes.
        stream.Write(uint32_t(count));
        if (IsStringArray(element))
        {
            for (int i = 0; i < count; ++i)
                PackString(stream, reinterpret_cast<MonoString*>(ArgumentAt(array, i)), context);
            break;
        }
        const size_t size = ElementSize(element);
        // The storage goes out as it lies in memory, view IDs as full 12-byte structs. Element 0
        // is only addressed when there is one; an empty array is just its count.
        if (count > 0)
            stream.Write(static_cast<const char*>(scripting_array_element_ptr(array, 0, int(size))), unsigned(size * size_t(count)));
        break;
    }
    default:
        break;
    }
}

// Objects made while decoding stay alive until the call returns.
class Pins
{
public:
    // Runs on every exit from the decoding, early failures included, so no handle outlives the
    // call.
    ~Pins()
    {
        for (uint32_t handle : m_Handles)
            scripting_gchandle_free(handle);
    }
    // Null is skipped, so the result of a failed string decode can be passed in directly.
    void Add(MonoObject* object)
    {
        if (object != nullptr)
            m_Handles.push_back(scripting_gchandle_new(object));
    }

private:
    std::vector<uint32_t> m_Handles;
};

// Reads one array argument; null (and false) when its count does not fit
// what the message still holds, or an element does not decode.
bool ReadArray(RakNet::BitStream& stream, MonoClass* element, MonoArray*& out, Pins& pins)
{
    // Stays null until everything has been read, so a failure never hands out a half-filled array.
    out = nullptr;
    uint32_t count = 0;
    if (!stream.Read(count))
        return false;
    // Both branches hold the count against the bits really left, so a corrupt count in the
    // billions fails here instead of causing a huge allocation.
    const uint64_t unread = stream.GetNumberOfUnreadBits();
    if (IsStringArray(element))
    {
        // Every element takes at least one bit.
        if (count > unread)
            return false;
        MonoArray* array = scripting_array_new(element, sizeof(MonoObject*), count);
        // Has to precede the loop: each string made there is an allocation that may trigger a
        // collection. The strings need no handles of their own, since the array keeps them alive.
        pins.Add(reinterpret_cast<MonoObject*>(array));
        for (uint32_t i = 0; i < count; ++i)
        {
            MonoString* text = nullptr;
            if (!UnpackString(stream, text))
                return false;
            scripting_array_set_reference(array, int(i), reinterpret_cast<MonoObject*>(text));
        }
        out = array;
        return true;
    }
    const size_t size = ElementSize(element);
    // Computed in 64 bits so that it cannot wrap: 2^30 quaternions of 16 bytes give 2^34, which
    // the UINT32_MAX test then refuses.
    const uint64_t bytes = uint64_t(count) * size;
    // Size 0 is an element type that cannot travel, and the byte count must fit the unsigned
    // length passed to Read. With 100 bits left, three ints (96 bits) pass and four (128 bits)
    // fail.
    if (size == 0 || bytes > UINT32_MAX || bytes * 8 > unread)
        return false;
    MonoArray* array = scripting_array_new(element, int(size), count);
    pins.Add(reinterpret_cast<MonoObject*>(array));
    // A count of 0 is valid and yields an empty array, not null.
    if (count > 0)
    {
        char* storage = static_cast<char*>(scripting_array_element_ptr(array, 0, int(size)));
        if (!stream.Read(storage, unsigned(bytes)))
            return false;
        // A bool is 0 or 1, whatever byte arrived.
        if (TypeCode(element) == MONO_TYPE_BOOLEAN)
            for (uint32_t i = 0; i < count; ++i)
                storage[i] = storage[i] != 0 ? 1 : 0;
    }
    out = array;
    return true;
}
} // namespace

namespace
{
// What a script class answers for a call's name: its method and whether it
// carries the RPC attribute. Reading the attribute makes the runtime build
// the method's attribute list, so the answer is kept per script class (whose
// cache each entry holds, so a class loaded again is a new entry). Calls run
// on the main thread only.
struct MarkedMethod
{
    // Each entry owns one reference. Without it the cache could be freed and its address reused by
    // another class, which would then match a stale entry.
    MonoScriptCache* cache;
    std::string name;
    // May be null: a failed lookup is kept too, so a script class without the method is not
    // searched again for that name.
    ScriptingMethodMono method;
    bool marked;
};
const size_t kMaxMarkedMethods = 256;

std::vector<MarkedMethod>& MarkedMethods()
{
    // Never freed, so the classes it holds stay reachable until the end.
    static std::vector<MarkedMethod>* s_Methods = new std::vector<MarkedMethod>();
    return *s_Methods;
}

ScriptingMethodMono FindMarkedMethod(const ZeruVizorozud& behaviour, const char* name, bool& marked)
{
    MonoScriptCache* cache = behaviour.GetScriptCache();
    // Nothing is stored for such a script, so a later call looks again once it has both a cache
    // and an instance.
    if (cache == nullptr || behaviour.GetInstance() == nullptr)
    {
        marked = false;
        return behaviour.FindMethod(name);
    }
    std::vector<MarkedMethod>& methods = MarkedMethods();
    // A linear scan, bounded by kMaxMarkedMethods. The pointer comparison comes first and spares
    // the string comparison for other classes.
    for (const MarkedMethod& entry : methods)
        if (entry.cache == cache && entry.name == name)
        {
            marked = entry.marked;
            return entry.method;
        }
    const ScriptingMethodMono method = behaviour.FindMethod(name);
    MonoClass* rpc = GetCommonScriptingClasses().rpc;
    // The order matters: the attribute is only queried for a method that exists and once the
    // attribute class is known.
    marked = !method.IsNull() && rpc != nullptr && scripting_method_has_attribute(method, rpc);
    // The attribute class exists once the runtime is up; until then nothing is kept.
    if (rpc == nullptr)
        return method;
    // A full table is emptied as a whole: with 256 entries held, the next new pair of class and
    // name releases every cache and starts over. Dropped answers are simply looked up again.
    if (methods.size() >= kMaxMarkedMethods)
    {
        for (MarkedMethod& entry : methods)
            entry.cache->Release();
        methods.clear();
    }
    // Pairs with the Release above. Several entries may share one cache, and each takes its own
    // reference.
    cache->Retain();
    methods.push_back(MarkedMethod{cache, name, method, marked});
    return method;
}
} // namespace

// The method is assigned before the attribute is judged, so it can be non-null even when the
// result is -1. Use it only when the result is 1.
int FindRPCMethod(Orvik::Component* script, const char* name, ScriptingMethodMono& method, Object* context)
{
    if (script == nullptr || !IsScript(*script))
    {
        RPCError(context, "RPC call failed because the observed object is not a script.");
        return -1;
    }
    ZeruVizorozud& behaviour = static_cast<ZeruVizorozud&>(*script);
    bool marked = false;
    method = FindMarkedMethod(behaviour, name, marked);
    if (!method.IsNull())
    {
        if (marked)
            return 1;
        RPCError(context,
                 "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute in "
                 "front of the function declaration",
                 name, behaviour.GetScriptClassName().c_str());
        return -1;
    }
    // With an instance, a missing method is an ordinary miss and the callers go on to the next
    // script. Without one the miss proves nothing, so it is reported as a loading failure.
    if (behaviour.GetInstance() != nullptr)
        return 0;
    RPCError(context, "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
    return -1;
}

// Every script with the method is checked, because the receiver may try each of them on the same
// arguments. A single error refuses the call.
bool PackRPCParameters(Orvik::GameObject& gameObject, const char* name, RakNet::BitStream& stream, MonoArray* arguments, Object* context)
{
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Filtering by class ID here means FindRPCMethod does not report ordinary components as
        // "not a script".
        if (gameObject.GetComponentClassIDAtIndex(i) != CLASS_ZeruVizorozud)
            continue;
        Orvik::Component& component = gameObject.GetComponentAtIndex(i);
        ScriptingMethodMono method;
        const int result = FindRPCMethod(&component, name, method, context);
        if (result == -1)
            return false;
        if (result == 0)
            continue;
        // The last argument is true only for the first match. If two scripts have the method, the
        // second is checked but writes nothing.
        if (!PackRPCParameters(static_cast<ZeruVizorozud&>(component), method, stream, arguments, context, !found))
            return false;
        found = true;
    }
    if (!found)
    {
        RPCError(context, "RPC call failed because the function '%s' does not exist in the any script attached to'%s'", name,
                 gameObject.GetName());
        return false;
    }
    return true;
}

bool PackRPCParameters(ZeruVizorozud& script, ScriptingMethodMono method, RakNet::BitStream& stream, MonoArray* arguments, Object* context,
                       bool write)
{
    (void)script;
    const char* methodName = scripting_method_get_name(method);
    const int count = arguments ? scripting_array_length_safe(arguments) : 0;
    const int parameters = scripting_method_get_argument_count(method);
    // One parameter more than the arguments is let through for a trailing message info. A method
    // taking an int and a NetworkMessageInfo is called with one argument: count 1, parameters 2.
    if (count != parameters && count + 1 != parameters)
    {
        RPCError(context,
                 "Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. Expected %d but got "
                 "%d parameters.",
                 methodName, parameters, count);
        return false;
    }
    // Everything is checked before anything is written, so a refused call
    // leaves the stream as it was.
    std::vector<int> codes(size_t(parameters), 0);
    std::vector<MonoClass*> classes(size_t(parameters), nullptr);
    for (int i = 0; i < parameters; ++i)
    {
        MonoClass* declared = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, i));
        const int declaredCode = TypeCode(declared);
        // Reached only when the method has that one extra parameter. The break leaves the
        // parameter loop, and the write loop stops at count, so the unset code and class are not
        // used.
        if (i == count)
        {
            if (declaredCode == MONO_TYPE_VALUETYPE && KindOfValueType(declared) == kMessageInfo)
                break;
            RPCError(context,
                     "Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC declaration. Expected %d "
                     "but got %d parameters.",
                     methodName, parameters, count);
            return false;
        }
        MonoObject* argument = ArgumentAt(arguments, i);
        // The checks below take the type from the object itself, and the stream has no mark for
        // null, so null strings and arrays are refused as well.
        if (argument == nullptr)
        {
            RPCError(context, "Sending RPC failed because '%s' parameter %d was null", methodName, i);
            return false;
        }
        MonoClass* argumentClass = scripting_object_get_class(argument);
        const int argumentCode = TypeCode(argumentClass);
        // Structs share one type code, so a Vector3 passed for a Quaternion is caught only by
        // comparing the classes.
        if (argumentCode != declaredCode || (declaredCode == MONO_TYPE_VALUETYPE && argumentClass != declared))
        {
            RPCError(context, "Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected '%s' but got '%s'",
                     methodName, i, ClassName(declared).c_str(), ClassName(argumentClass).c_str());
            return false;
        }
        bool supported = true;
        switch (argumentCode)
        {
        case MONO_TYPE_BOOLEAN:
        case MONO_TYPE_I4:
        case MONO_TYPE_R4:
        case MONO_TYPE_STRING:
            break;
        case MONO_TYPE_VALUETYPE:
        {
            const ValueKind kind = KindOfValueType(argumentClass);
            supported = kind != kNotSupported && kind != kMessageInfo;
            break;
        }
        case MONO_TYPE_SZARRAY:
        {
            MonoClass* element = scripting_class_get_element_class(argumentClass);
            supported = ElementSize(element) != 0 || IsStringArray(element);
            if (supported && IsStringArray(element))
            {
                MonoArray* array = reinterpret_cast<MonoArray*>(argument);
                // PackString would send a null element as an empty string, so it has to be caught
                // here. The number reported is the parameter's index, not the element's.
                for (int e = 0; e < scripting_array_length_safe(array); ++e)
                    if (ArgumentAt(array, e) == nullptr)
                    {
                        RPCError(context, "Sending RPC failed because '%s' parameter %d was null", methodName, i);
                        return false;
                    }
            }
            break;
        }
        default:
            supported = false;
            break;
        }
        if (!supported)
        {
            RPCError(context, "Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i,
                     ClassName(argumentClass).c_str());
            return false;
        }
        codes[size_t(i)] = argumentCode;
        classes[size_t(i)] = declared;
    }
    // With write false the call is a pure check and the stream is not touched.
    if (write)
        for (int i = 0; i < count; ++i)
            WriteArgument(stream, codes[size_t(i)], classes[size_t(i)], ArgumentAt(arguments, i), context);
    return true;
}

bool UnpackAndInvokeRPCMethod(Orvik::GameObject& gameObject, const char* name, RakNet::BitStream& stream, int sender,
                              const NetworkViewID& viewID, RakNet::Time timestamp, Object* context)
{
    // A failed attempt leaves the read offset somewhere inside the arguments, so every attempt
    // goes back to this one.
    const RakNet::BitSize_t start = stream.GetReadOffset();
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != CLASS_ZeruVizorozud)
            continue;
        Orvik::Component& component = gameObject.GetComponentAtIndex(i);
        ScriptingMethodMono method;
        const int result = FindRPCMethod(&component, name, method, context);
        if (result == -1)
            return false;
        if (result == 0)
            continue;
        found = true;
        stream.SetReadOffset(start);
        // An exception thrown by the method also counts as failure. The next script with the
        // method is then invoked, even though the first may already have done part of its work.
        if (UnpackAndInvokeRPCMethod(static_cast<ZeruVizorozud&>(component), method, stream, sender, viewID, timestamp, context))
            return true;
    }
    // Silent when a script was found, because its failed attempt has already logged the reason.
    if (!found)
        RPCError(context, "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                 gameObject.GetName());
    return false;
}

bool UnpackAndInvokeRPCMethod(ZeruVizorozud& script, ScriptingMethodMono method, RakNet::BitStream& stream, int sender,
                              const NetworkViewID& viewID, RakNet::Time timestamp, Object* context)
{
    // Holds argv and the decoded values, so it must live until the invocation has returned.
    ForwardLinearAllocator arena(kArgumentBlockSize, kMemTempAlloc);
    BitstreamPacker packer(stream, true);
    Pins pins;
    const int parameters = scripting_method_get_argument_count(method);
    // For a value type a slot points at the data; for a string or array it is the object reference
    // itself. Asking for at least one slot keeps the request from being zero bytes for a method
    // without parameters.
    void** argv = static_cast<void**>(arena.allocate(sizeof(void*) * size_t(std::max(parameters, 1)), alignof(void*)));
    bool supported = argv != nullptr;
    for (int i = 0; supported && i < parameters; ++i)
    {
        MonoClass* declared = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, i));
        argv[i] = nullptr;
        switch (TypeCode(declared))
        {
        case MONO_TYPE_BOOLEAN:
        {
            // Values are zeroed before reading because a failed read is not noticed here: the
            // packer remembers it, and HasNoErrors is asked once after the loop.
            bool* value = static_cast<bool*>(arena.allocate(sizeof(bool), alignof(bool)));
            *value = false;
            packer.Serialize(*value);
            argv[i] = value;
            break;
        }
        case MONO_TYPE_I4:
        {
            unsigned int* value = static_cast<unsigned int*>(arena.allocate(sizeof(unsigned int), alignof(unsigned int)));
            *value = 0;
            packer.Serialize(*value);
            argv[i] = value;
            break;
        }
        case MONO_TYPE_R4:
        {
            float* value = static_cast<float*>(arena.allocate(sizeof(float), alignof(float)));
            *value = 0.0f;
            packer.Serialize(*value);
            argv[i] = value;
            break;
        }
        case MONO_TYPE_STRING:
        {
            // A string that does not decode fails the call rather than
            // arriving as null.
            MonoString* text = nullptr;
            if (!UnpackString(stream, text))
                supported = false;
            pins.Add(reinterpret_cast<MonoObject*>(text));
            argv[i] = text;
            break;
        }
        case MONO_TYPE_VALUETYPE:
            switch (KindOfValueType(declared))
            {
            case kPlayer:
            {
                unsigned int* value = static_cast<unsigned int*>(arena.allocate(sizeof(unsigned int), alignof(unsigned int)));
                *value = 0;
                packer.Serialize(*value);
                argv[i] = value;
                break;
            }
            case kViewID:
            {
                // Placement new runs the field initialisers, so the ID starts as the zero
                // allocated ID.
                NetworkViewID* value = new (arena.allocate(sizeof(NetworkViewID), alignof(NetworkViewID))) NetworkViewID();
                packer.Serialize(*value);
                argv[i] = value;
                break;
            }
            case kVector3:
            case kQuaternion:
            {
                // Both are plain runs of floats, read in the order WriteArgument sends them.
                const int n = KindOfValueType(declared) == kVector3 ? 3 : 4;
                float* value = static_cast<float*>(arena.allocate(sizeof(float) * size_t(n), alignof(float)));
                for (int c = 0; c < n; ++c)
                {
                    value[c] = 0.0f;
                    packer.Serialize(value[c]);
                }
                argv[i] = value;
                break;
            }
            case kMessageInfo:
            {
                // Nothing is read from the stream for this parameter, which matches the sender
                // leaving it out.
                NetworkMessageInfo* info =
                    new (arena.allocate(sizeof(NetworkMessageInfo), alignof(NetworkMessageInfo))) NetworkMessageInfo();
                // Milliseconds become seconds: 1500 gives 1.5.
                info->timestamp = double(timestamp) / 1000.0;
                info->sender = sender;
                info->viewID = viewID;
                argv[i] = info;
                break;
            }
            default:
                supported = false;
                break;
            }
            break;
        case MONO_TYPE_SZARRAY:
        {
            MonoArray* array = nullptr;
            if (!ReadArray(stream, scripting_class_get_element_class(declared), array, pins))
                supported = false;
            argv[i] = array;
            break;
        }
        default:
            supported = false;
            break;
        }
    }
    // Tested before invoking, so the method never runs on partly decoded arguments. The flag
    // covers types, strings and arrays; the packer covers the single values.
    if (!supported || !packer.HasNoErrors())
    {
        RPCError(context,
                 "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                 scripting_method_get_name(method), script.GetScriptClassName().c_str());
        return false;
    }
    if (!scripting_thread_is_attached())
    {
        RPCError(context, "Thread is not attached to scripting runtime");
        return false;
    }
    MonoException* exception = nullptr;
    // A managed exception comes back through the last argument instead of unwinding through this
    // native code.
    MonoObject* returned = scripting_method_invoke(method, script.GetInstance(), argv, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, script.GetInstanceID());
        return false;
    }
    // A void method returns null and skips this.
    if (returned != nullptr)
        script.HandleCoroutineReturnValue(method, returned);
    return true;
}

void PackString(RakNet::BitStream& stream, MonoString* string, Object* context)
{
    // A null string is sent as an empty one.
    const std::string text = string ? scripting_cpp_string_for(string) : std::string();
    // The size is in UTF-8 bytes, not characters: 2000 characters of three bytes each make 6000
    // and are reported. The report does not stop the sending.
    if (text.size() > size_t(kStringLimit - 1))
        RPCError(context, "Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
    // The limit and the final 0 must be the same as in UnpackString, or the text will not decode.
    RakNet::StringCompressor::EncodeString(text.c_str(), kStringLimit, &stream, 0);
}

bool UnpackString(RakNet::BitStream& stream, MonoString*& out)
{
    char buffer[kStringLimit];
    out = nullptr;
    if (!RakNet::StringCompressor::DecodeString(buffer, kStringLimit, &stream, 0))
        return false;
    // The new string is not protected here. The caller must keep it reachable, by adding it to
    // Pins or storing it in a pinned array.
    out = scripting_string_new(buffer);
    return true;
}
