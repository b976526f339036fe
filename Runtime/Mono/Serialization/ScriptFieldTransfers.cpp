// The transfer functions of the script-field commands, one set per visitor.
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ReportScriptingObjectsTransfer.h"
#include "Runtime/Mono/Serialization/ScriptFieldGUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptFieldTransferTable.h"
#include "Runtime/Mono/Serialization/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// An engine-object reference element: its instance ID.
struct ScriptPPtr
{
    // 0 stands for a null reference: the element and field functions below write 0 for an empty
    // slot.
    int instanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtrInstanceID(instanceID, transfer); }
};

// Values of these types are copied as raw bytes between native memory, managed fields and managed
// arrays. A type that grew by padding or a new member would shift each array element after the
// first, so the build stops instead.
static_assert(sizeof(Vector3f) == 12 && sizeof(Vector2f) == 8 && sizeof(Vector4f) == 16 && sizeof(Rectf) == 16, "managed layouts");
static_assert(sizeof(Quaternionf) == 16 && sizeof(Matrix4x4f) == 64 && sizeof(AABB) == 24 && sizeof(ColorRGBAf) == 16, "managed layouts");
static_assert(sizeof(ColorRGBA32) == 4 && sizeof(BitField) == 4, "managed layouts");

// These traits steer the if constexpr branches below, so a function is compiled with just the
// calls its visitor offers. This one covers both byte orders; code that copies stream bytes
// unchanged has to test for StreamedBinaryRead<false> itself.
template <class V>
constexpr bool kIsStreamedRead = std::is_same_v<V, StreamedBinaryRead<false>> || std::is_same_v<V, StreamedBinaryRead<true>>;
template <class V> constexpr bool kIsStreamedWrite = std::is_same_v<V, StreamedBinaryWrite<false>>;
template <class V> constexpr bool kIsSafeRead = std::is_same_v<V, SafeBinaryRead>;
template <class V> constexpr bool kIsProxy = std::is_same_v<V, ProxyTransfer>;
template <class V> constexpr bool kIsRemap = std::is_same_v<V, RemapPPtrTransfer>;
template <class V> constexpr bool kIsReport = std::is_same_v<V, ReportScriptingObjectsTransfer>;

// The visitor travels as an untyped pointer, so nothing checks this cast. It holds because a table
// made by MakeTable<V> must be run only with a visitor of type V; the request kind that picks the
// table has to match the visitor.
template <class V> V& VisitorOf(const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<V*>(info.visitor);
}

// Stores through the write barrier; a slot that already holds the value is
// left alone.
void StoreReference(const GeneralMonoObject& target, void* slot, MonoObject* value)
{
    // The collector has to be told of references stored from native code. The owner is the heap
    // object that contains the slot, also when the slot lies in a struct embedded in that object,
    // which is why targets carry the owner next to their data address.
    if (*static_cast<MonoObject**>(slot) != value)
        scripting_gc_wbarrier_set_field(target.owner, slot, value);
}

// The managed runtime's object layouts (ScriptingUtility.h), read in place on
// the paths that run per field.
int ManagedArrayLength(MonoArray* array)
{
    // The array must not be null here: the length is read straight from its header, so callers
    // test first.
    SInt32 length;
    std::memcpy(&length, reinterpret_cast<const char*>(array) + Scripting::kArrayLengthOffset, sizeof(length));
    return length;
}

// Whether the managed string holds exactly this ASCII text (then reading the
// same text again keeps the string instead of making an equal one).
bool ManagedStringEquals(MonoString* managed, const char* text, size_t size)
{
    // A null string equals no text, not even one of size 0. A slot that was null therefore holds
    // an empty string after an empty text has been read.
    if (managed == nullptr)
        return false;
    const char* bytes = reinterpret_cast<const char*>(managed);
    SInt32 length;
    std::memcpy(&length, bytes + Scripting::kStringLengthOffset, sizeof(length));
    // The managed length counts UTF-16 units and size counts bytes, which agree for ASCII only. A
    // single accented letter stored as two bytes has length 1 against size 2 and is rejected here;
    // other non-ASCII text fails at the 0x80 test below. Either way the caller makes a new string,
    // which costs an allocation but gives the right result.
    if (length != static_cast<SInt32>(size))
        return false;
    const UInt16* chars = reinterpret_cast<const UInt16*>(bytes + Scripting::kStringCharsOffset);
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || chars[i] != c)
            return false;
    }
    return true;
}

// Returning the current object when the text is unchanged spares an allocation, and it lets the
// store that follows see an equal reference and skip the write barrier.
MonoObject* StringFor(MonoString* current, const char* text, size_t size)
{
    if (ManagedStringEquals(current, text, size))
        return reinterpret_cast<MonoObject*>(current);
    return reinterpret_cast<MonoObject*>(scripting_string_new(text, static_cast<int>(size)));
}

MonoObject* StringFor(MonoString* current, const std::string& text)
{
    return StringFor(current, text.data(), text.size());
}

// Null means that the allocation failed. An exception from the constructor is logged and the
// object is still returned, with its fields as far as the constructor got, so callers can't take a
// non-null result as proof of a finished constructor.
MonoObject* NewObjectWithConstructor(MonoClass* klass)
{
    MonoObject* object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    MonoException* exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
    return object;
}

// The native object behind a wrapper of a native class (its first field).
template <class T> T* NativeOf(MonoObject* wrapper)
{
    // The native pointer sits directly behind the managed object header. The result is also null
    // when the wrapper exists but holds no native object, so callers have to test the result and
    // not just the wrapper.
    return wrapper != nullptr ? *reinterpret_cast<T**>(reinterpret_cast<char*>(wrapper) + kMonoObjectHeaderSize) : nullptr;
}

// The reference stored into a field: null for an object of another class
// than the field declares.
MonoObject* ReferenceForField(int instanceID, MonoClass* declared, TransferInstructionFlags flags, const char* fieldName)
{
    MonoObject* wrapper = TransferPPtrToMonoObject(instanceID, declared, nullptr, flags);
    if (wrapper == nullptr || declared == nullptr)
        return wrapper;
    // The exact class is compared first because it is the common case and needs no walk up the
    // class hierarchy. Without this check a script could find an object of an unrelated class in a
    // typed field, which managed code relies on never happening.
    MonoClass* actual = scripting_object_get_class(wrapper);
    if (actual == declared || scripting_class_is_subclass_of(actual, declared))
        return wrapper;
    WarningString(Format("The stored reference of field '%s' names an object of class '%s', not '%s': the field is set to null.", fieldName,
                         scripting_class_get_name(actual), scripting_class_get_name(declared)));
    return nullptr;
}

// --- single values ---------------------------------------------------------

template <class V, class T, bool kAlign>
void Transfer_Builtin(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    // Without a target the value goes through this zeroed temporary. A streamed read still
    // consumes the value's bytes then, so the fields after it stay in step, and the proxy can
    // describe a field for which no object exists.
    T temporary{};
    T* value = info.target.data != nullptr ? reinterpret_cast<T*>(info.target.FieldAddress(args.info.offset)) : &temporary;
    // The four kinds of visitor differ here: the proxy needs name and flags for its type tree, the
    // safe reader finds the field by name and so needs no alignment, and the streamed visitors
    // depend on order and padding alone. A remap has nothing to do, as a plain value holds no
    // reference.
    if constexpr (kIsProxy<V>)
    {
        transfer.Transfer(*value, args.info.fieldName, args.info.metaFlags);
        if (kAlign)
            transfer.Align();
    }
    else if constexpr (kIsSafeRead<V>)
        transfer.Transfer(*value, args.info.fieldName);
    else if constexpr (!kIsRemap<V>)
    {
        SerializeTraits<T>::Transfer(*value, transfer);
        // MakeTable sets kAlign for the 1- and 2-byte kinds. A UInt16 that starts at position 8
        // ends at 10, and Align moves on to 12, where the next field begins. Reader, writer and
        // type tree have to agree on this, or the fields that follow are read from the wrong
        // place.
        if (kAlign)
            transfer.Align();
    }
}

// Plain values (PlainScriptFieldSize) in native byte order: the stream bytes
// are the value's memory.
static_assert(offsetof(Rectf, y) == 4 && offsetof(Rectf, width) == 8 && offsetof(Rectf, height) == 12, "stream order of Rect");
// The size checks above would not notice members that changed places, so these pin the offset of
// the member that has to come last.
static_assert(offsetof(AABB, m_Extent) == 12 && offsetof(Quaternionf, w) == 12 && offsetof(ColorRGBAf, a) == 12, "stream order");
static_assert(offsetof(Vector4f, w) == 12 && offsetof(Vector3f, z) == 8 && offsetof(Vector2f, y) == 4, "stream order");

// The fixed sizes give the compiler constant lengths that it can turn into plain moves. The
// default case serves sizes of several merged values, such as 24 bytes for two Vector3 fields that
// lie next to each other.
inline void CopyPlainValue(char* destination, const UInt8* source, int size)
{
    switch (size)
    {
    case 1:
        *destination = static_cast<char>(*source);
        break;
    case 2:
        std::memcpy(destination, source, 2);
        break;
    case 4:
        std::memcpy(destination, source, 4);
        break;
    case 8:
        std::memcpy(destination, source, 8);
        break;
    case 12:
        std::memcpy(destination, source, 12);
        break;
    case 16:
        std::memcpy(destination, source, 16);
        break;
    default:
        std::memcpy(destination, source, static_cast<size_t>(size));
        break;
    }
}

// A run of plain values of the native-order streamed reader: exactly what
// reading them one by one does. When the run's bytes lie in the reader's
// current block from a 4-byte boundary they are copied in one pass with the
// offsets found when the queue was built (values next to each other in both
// places in one copy). Otherwise copy by copy where the stream's 4-byte
// boundaries fall as they do from the run's start and the copy's bytes lie in
// the block, and value by value elsewhere: a value in the block copied in
// place, any other read by its own function (which crosses blocks and reports
// reads past the end).
void Transfer_PlainRun(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    // This cast demands the native-order reader. MakeStreamedReadTable is the one place that
    // installs this function, so no other visitor's queue gets it from these tables.
    StreamedBinaryRead<false>& transfer = VisitorOf<StreamedBinaryRead<false>>(info);
    CachedReader& reader = transfer.GetCachedReader();
    // The loop has moved past this command, the run's first.
    CommandCursor& cursor = *info.cursor;
    // For a run of 5 commands whose first is at index 10, the cursor already stands at 11. first
    // is then 10, end is 15, and the cursor is set to 15.
    const SerializationCommand* first = cursor.next - 1;
    const SerializationCommand* end = first + args.plainRunCount;
    // The cursor is moved past the whole run before anything is read, so each way out of this
    // function leaves the outer loop at the command after the run. Otherwise the loop would read
    // the run's remaining values a second time.
    cursor.next = end;
    cursor.remaining = static_cast<size_t>(cursor.end - cursor.next);
    const bool hasTarget = info.target.data != nullptr;
    const size_t runBytes = static_cast<size_t>(args.plainRunBytes);
    // The stored offsets count from a 4-byte boundary, so they fit only when the reader stands on
    // one. This path does not call Align afterwards, which means that plainRunBytes has to include
    // the padding behind a small value at the end of the run.
    if (const UInt8* bytes = reader.GetOffsetPastAlign4() == 0 ? reader.PeekInBlock(runBytes) : nullptr)
    {
        reader.SkipInBlock(runBytes);
        // The bytes are already skipped, so a missing target loses the values but not the position
        // in the stream.
        if (!hasTarget)
            return;
        // The step goes from the head of one copy to the head of the next. With a Vector3 at field
        // offset 16 and a float at 28, stored at run offsets 0 and 12, the head has a count of 2
        // and 16 bytes, and one copy fills both. The count must be at least 1, or the loop would
        // not advance.
        for (const SerializationCommand* command = first; command != end; command += command->arguments.plainCopyCount)
        {
            const SerializationCommandArguments& value = command->arguments;
            CopyPlainValue(info.target.FieldAddress(value.info.offset), bytes + value.plainRunOffset, value.plainCopyBytes);
        }
        return;
    }
    for (const SerializationCommand* copy = first; copy != end;)
    {
        const SerializationCommandArguments& head = copy->arguments;
        const SerializationCommand* copyEnd = copy + head.plainCopyCount;
        const size_t copyBytes = static_cast<size_t>(head.plainCopyBytes);
        // Both sides are distances past a 4-byte boundary. If the run began 2 bytes past one, a
        // copy with run offset 4 compares 2 with 0 and goes value by value. Once a small value has
        // been read and aligned, the reader is back on a boundary and later copies can match
        // again.
        const UInt8* bytes =
            reader.GetOffsetPastAlign4() == (static_cast<size_t>(head.plainRunOffset) & 3) ? reader.PeekInBlock(copyBytes) : nullptr;
        if (bytes != nullptr)
        {
            reader.SkipInBlock(copyBytes);
            if (hasTarget)
                CopyPlainValue(info.target.FieldAddress(head.info.offset), bytes, head.plainCopyBytes);
            // Align steps over the padding behind a 1- or 2-byte value at the end of the copy, as
            // Transfer_Builtin does after a single one. Larger values have none, and aligning
            // after them would skip bytes in a run that started off a boundary.
            if ((copyEnd - 1)->arguments.plainSize < 4)
                transfer.Align();
            copy = copyEnd;
            continue;
        }
        // The copy as a whole did not qualify, but single values may still lie in the block. For
        // the others the value's own function is called, which aligns by itself. The first command
        // needs elementFunction for that: its callback is this very function, and calling it again
        // would move the cursor a second time.
        for (const SerializationCommand* command = copy; command != copyEnd; ++command)
        {
            const SerializationCommandArguments& value = command->arguments;
            const size_t size = value.plainSize;
            if (const UInt8* single = reader.PeekInBlock(size))
            {
                reader.SkipInBlock(size);
                if (hasTarget)
                    CopyPlainValue(info.target.FieldAddress(value.info.offset), single, value.plainSize);
                if (size < 4)
                    transfer.Align();
            }
            else if (command == first)
                args.elementFunction(args, info);
            else
                command->callback(value, info);
        }
        copy = copyEnd;
    }
}

template <class V> void Transfer_String(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    std::string text;
    if constexpr (kIsProxy<V>)
        transfer.Transfer(text, args.info.fieldName, args.info.metaFlags);
    else if constexpr (!kIsRemap<V>)
    {
        if (info.target.data == nullptr)
            return;
        MonoString** slot = reinterpret_cast<MonoString**>(info.target.FieldAddress(args.info.offset));
        if constexpr (kIsStreamedWrite<V>)
        {
            // A null string is written as an empty text. The stream has no mark for null, so the
            // two can't be told apart after a read.
            if (*slot != nullptr)
                text = scripting_cpp_string_for(*slot);
            SerializeTraits<std::string>::Transfer(text, transfer);
        }
        else
        {
            if constexpr (kIsSafeRead<V>)
            {
                SafeBinaryRead::ConversionFunction* converter;
                // A result of 0 leaves the field as it was and must not be followed by
                // EndTransfer. A negative result opens the field without reading it: text stays
                // empty, the field is set to an empty string, and EndTransfer is still needed.
                const int result = transfer.BeginTransfer(args.info.fieldName, "string", &converter, false);
                if (result == 0)
                    return;
                if (result > 0)
                    SerializeTraits<std::string>::Transfer(text, transfer);
                transfer.EndTransfer();
            }
            else
            {
                if constexpr (std::is_same_v<V, StreamedBinaryRead<false>>)
                {
                    // The count and the text in the current block: compared and
                    // made from the bytes in place, as the string read would.
                    CachedReader& reader = transfer.GetCachedReader();
                    // This shortcut is taken only when no resource image is active and the 4 count
                    // bytes lie in the block. In the other cases count stays -1 and the general
                    // string read below does the work from the same position, because peeking has
                    // not moved the reader.
                    const UInt8* head = reader.GetActiveResourceImage() == nullptr ? reader.PeekInBlock(sizeof(SInt32)) : nullptr;
                    SInt32 count = -1;
                    if (head != nullptr)
                        std::memcpy(&count, head, sizeof(count));
                    // For the text "cat" this is 4 + 3 = 7 bytes, and Align then passes one byte
                    // of padding. With a count of -1 the sum wraps round, but the test for count
                    // >= 0 in the next line keeps that value from being used.
                    const size_t bytes = sizeof(SInt32) + static_cast<size_t>(count);
                    if (const UInt8* stored = count >= 0 ? reader.PeekInBlock(bytes) : nullptr)
                    {
                        // The reader is moved by hand here, past the count and the text, because
                        // the general string read, which would have done it, is left out on this
                        // path.
                        reader.SkipInBlock(bytes);
                        transfer.Align();
                        StoreReference(
                            info.target, slot,
                            StringFor(*slot, reinterpret_cast<const char*>(stored) + sizeof(SInt32), static_cast<size_t>(count)));
                        return;
                    }
                }
                SerializeTraits<std::string>::Transfer(text, transfer);
            }
            StoreReference(info.target, slot, StringFor(*slot, text));
        }
    }
}

// Describes a reference in the type tree as a node of the class-specific type with a file ID and a
// path ID below it. The two values are placeholders, since only their names, types and flags
// matter. typeName has to live until EndTransfer, as the visitor is given a pointer into it.
template <class V> void DescribeReference(V& transfer, const char* name, MonoClass* klass, TransferMetaFlags flags)
{
    const std::string typeName = CalculateMonoPPtrTypeString(klass);
    transfer.BeginTransfer(name, typeName.c_str(), nullptr, flags);
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
    transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    transfer.EndTransfer();
}

template <class V> void Transfer_EngineObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    if constexpr (kIsProxy<V>)
        DescribeReference(transfer, args.info.fieldName, args.info.valueClass, args.info.metaFlags);
    else
    {
        if (info.target.data == nullptr)
            return;
        MonoObject** slot = reinterpret_cast<MonoObject**>(info.target.FieldAddress(args.info.offset));
        // The current ID counts for a write and a remap only. A read sets it back to 0 further
        // down, so that a reference which can't be read ends as null and not as the old object.
        int instanceID = *slot != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(*slot) : 0;
        if constexpr (kIsStreamedWrite<V>)
            TransferPPtrInstanceID(instanceID, transfer);
        else if constexpr (kIsRemap<V>)
        {
            // The field's flags are in force just while the ID is handed over, so the visitor can
            // judge this reference by them. The pop has to follow before the next field, or that
            // field would inherit them.
            transfer.PushMetaFlag(args.info.metaFlags);
            const int remapped = transfer.GenerateInstanceID(instanceID);
            transfer.PopMetaFlag();
            // A remap visitor may only collect the IDs it meets. Its answer is taken over only
            // when it is reading; otherwise the old ID is kept, and the slot is given the object
            // for that same ID.
            if (transfer.IsReadingPPtr())
                instanceID = remapped;
            StoreReference(info.target, slot, TransferPPtrToMonoObject(instanceID, args.info.valueClass, nullptr, transfer.GetFlags()));
        }
        else
        {
            instanceID = 0;
            if constexpr (kIsSafeRead<V>)
            {
                SafeBinaryRead::ConversionFunction* converter;
                // When the stored data has no usable field of this name, the slot keeps the
                // reference it had, for example one set by the constructor.
                if (transfer.BeginTransfer(args.info.fieldName, "PPtr<$>", &converter, true) == 0)
                    return;
                TransferPPtrInstanceID(instanceID, transfer);
                transfer.EndTransfer();
            }
            else
                TransferPPtrInstanceID(instanceID, transfer);
            // Reads go through the class check, since stored data may name an object of a class
            // that the field no longer accepts. The remap branch above stores its result without
            // that check.
            StoreReference(info.target, slot,
                           ReferenceForField(instanceID, args.info.valueClass, transfer.GetFlags(), args.info.fieldName));
        }
    }
}

// Copies a native value into the native object behind the wrapper in the
// slot, creating (and storing) the wrapper when the slot is null.
template <class T> void NativeToScripting(const T& value, MonoClass* klass, MonoObject* owner, MonoObject** slot)
{
    // An existing wrapper is kept and its native object overwritten, so scripts that hold the
    // wrapper see the new value. It also means that two fields sharing one wrapper share the value
    // that was read last.
    MonoObject* wrapper = *slot;
    if (wrapper == nullptr)
    {
        wrapper = NewObjectWithConstructor(klass);
        if (wrapper == nullptr)
            return;
        // The new wrapper is stored before its value is filled in, so it is reachable from its
        // owner from here on.
        scripting_gc_wbarrier_set_field(owner, slot, wrapper);
    }
    // If the managed constructor left no native object behind, there is nowhere to copy to and the
    // value is dropped.
    if (T* native = NativeOf<T>(wrapper))
        *native = value;
}

template <class T> T ScriptingToNative(MonoObject* wrapper)
{
    // A null wrapper and one without a native object both give a default value. A null curve is
    // thus written as a default one, and reading it back makes a real object in the slot.
    const T* native = NativeOf<T>(wrapper);
    return native != nullptr ? *native : T();
}

template <class V, class T>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    // The value passes through this native copy in both directions, so the same SerializeTraits
    // code serves engine data and script fields. It starts as a default value, which is also what
    // the proxy describes.
    T value;
    if constexpr (kIsProxy<V>)
        transfer.Transfer(value, args.info.fieldName, args.info.metaFlags);
    else if constexpr (!kIsRemap<V>)
    {
        if (info.target.data == nullptr)
            return;
        MonoObject** slot = reinterpret_cast<MonoObject**>(info.target.FieldAddress(args.info.offset));
        if constexpr (kIsStreamedWrite<V>)
        {
            value = ScriptingToNative<T>(*slot);
            SerializeTraits<T>::Transfer(value, transfer);
        }
        else
        {
            if constexpr (kIsSafeRead<V>)
            {
                SafeBinaryRead::ConversionFunction* converter;
                // The early return leaves the wrapper and its native object untouched, so a field
                // missing from the stored data keeps what the constructor gave it.
                if (transfer.BeginTransfer(args.info.fieldName, SerializeTraits<T>::GetTypeString(&value), &converter, true) == 0)
                    return;
                SerializeTraits<T>::Transfer(value, transfer);
                transfer.EndTransfer();
            }
            else
                SerializeTraits<T>::Transfer(value, transfer);
            // The owner is passed on because the slot may be empty, in which case the new wrapper
            // is stored through the write barrier.
            NativeToScripting(value, args.info.valueClass, info.target.owner, slot);
        }
    }
}

// --- GUI styles ----------------------------------------------------------------

const ScriptFieldGUIStyleTransfer* s_GUIStyleTransfer = nullptr;

// A null style stands for a throwaway default one (the GUI makes it).
template <class V>
void CallGUIStyleTransfer(const ScriptFieldGUIStyleTransfer& functions, void* style, V& transfer, const char* name, TransferMetaFlags flags)
{
    // The chain chooses by visitor type at compile time. It has no branch for the proxy, whose
    // description needs no style and is made by the caller, and none for the report visitor, whose
    // table has no entry for styles.
    if constexpr (std::is_same_v<V, StreamedBinaryRead<false>>)
        functions.streamedRead(style, transfer, name, flags);
    else if constexpr (std::is_same_v<V, StreamedBinaryRead<true>>)
        functions.streamedReadSwapped(style, transfer, name, flags);
    else if constexpr (kIsStreamedWrite<V>)
        functions.streamedWrite(style, transfer, name, flags);
    else if constexpr (kIsSafeRead<V>)
        functions.safeRead(style, transfer, name, flags);
    else if constexpr (kIsRemap<V>)
        functions.remap(style, transfer, name, flags);
}

template <class V> void Transfer_GUIStyle(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    const ScriptFieldGUIStyleTransfer* functions = s_GUIStyleTransfer;
    // Description, write and read all stop here, so the type tree and the stream both leave the
    // field out. That agreement holds only if the functions are set before any script class is
    // described or serialized and are not removed in between.
    if (functions == nullptr)
        return;
    V& transfer = VisitorOf<V>(info);
    if constexpr (kIsProxy<V>)
        functions->describe(transfer, args.info.fieldName, args.info.metaFlags);
    else
    {
        if (info.target.data == nullptr)
            return;
        MonoObject** slot = reinterpret_cast<MonoObject**>(info.target.FieldAddress(args.info.offset));
        MonoObject* wrapper = *slot;
        if (wrapper == nullptr)
        {
            // Nothing to remap; a write stores a default style; a read makes the style it fills.
            if constexpr (kIsRemap<V>)
                return;
            else if constexpr (!kIsStreamedWrite<V>)
            {
                // The wrapper is made and stored before the GUI's function runs, because that
                // function fills the native style behind it.
                wrapper = NewObjectWithConstructor(args.info.valueClass);
                if (wrapper != nullptr)
                    scripting_gc_wbarrier_set_field(info.target.owner, slot, wrapper);
            }
        }
        // The wrapper can still be null here: for a write from an empty slot, or when a read could
        // not create one. The null is passed on, and the bytes of one style still go through the
        // stream.
        CallGUIStyleTransfer(*functions, NativeOf<void>(wrapper), transfer, args.info.fieldName, args.info.metaFlags);
    }
}

// --- arrays ------------------------------------------------------------------

// Replaces the array in `array` with a new one of the element class when its
// count differs from `count`.
void PrepareArray(ArrayInfo& array, MonoClass* elementClass, int elementSize, int count)
{
    // A list's array may be longer than its count. A list of 3 items in an array of 4 is reused
    // for a stored count of 3, while a count of 5 gets a new array of 5. Reuse keeps the elements,
    // so element functions can fill existing objects; a new array of a class type starts with null
    // elements.
    if (array.array == nullptr || array.count != count || ManagedArrayLength(array.array) < count)
        array.array = scripting_array_new(elementClass, elementSize, static_cast<uintptr_t>(count));
    // The count is set even when no array could be made, so callers have to test array.array
    // before they touch elements.
    array.count = count;
}

// How a native element moves to and from a managed array.
template <class T> struct PlainElements
{
    // Tells Transfer_Array that the elements are raw bytes, so the native-order reader can fill
    // the managed array without a native container between.
    static constexpr bool kPlain = true;
    typedef dynamic_array<T> Native;
    static Native Make() { return Native(kMemTempAlloc); }
    static void FromManaged(Native& native, MonoArray* array, int count)
    {
        // The elements may stay uninitialized because the copy below overwrites each of them. With
        // a count of 0 there is nothing to copy, and no element address is asked for.
        native.resize_uninitialized(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(native.data(), scripting_array_element_ptr(array, 0, sizeof(T)), sizeof(T) * static_cast<size_t>(count));
    }
    static void ToManaged(const Native& native, ArrayInfo& array, MonoClass* elementClass, const char*, TransferInstructionFlags)
    {
        const int count = static_cast<int>(native.size());
        PrepareArray(array, elementClass, sizeof(T), count);
        // The managed array is filled with one raw copy and without a write barrier, which is
        // allowed because plain elements hold no references.
        if (count > 0 && array.array != nullptr)
            std::memcpy(scripting_array_element_ptr(array.array, 0, sizeof(T)), native.data(), sizeof(T) * static_cast<size_t>(count));
    }
};

struct StringElements
{
    static constexpr bool kPlain = false;
    typedef std::vector<std::string> Native;
    static Native Make() { return Native(); }
    static void FromManaged(Native& native, MonoArray* array, int count)
    {
        native.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            MonoString* text = *static_cast<MonoString**>(scripting_array_element_ptr(array, i, sizeof(void*)));
            // A null element stays an empty text in the native list, so it comes back from a read
            // as an empty string, like a single string field.
            if (text != nullptr)
                native[static_cast<size_t>(i)] = scripting_cpp_string_for(text);
        }
    }
    static void ToManaged(const Native& native, ArrayInfo& array, MonoClass* elementClass, const char*, TransferInstructionFlags)
    {
        const int count = static_cast<int>(native.size());
        PrepareArray(array, elementClass, sizeof(void*), count);
        for (int i = 0; i < count && array.array != nullptr; ++i)
        {
            MonoString** slot = static_cast<MonoString**>(scripting_array_element_ptr(array.array, i, sizeof(void*)));
            MonoObject* text = StringFor(*slot, native[static_cast<size_t>(i)]);
            // StringFor returns the slot's own string when the text is unchanged, and the store is
            // then left out. Reading the same data again into a reused array allocates nothing for
            // ASCII strings.
            if (text != reinterpret_cast<MonoObject*>(*slot))
                scripting_array_set_reference(array.array, i, text);
        }
    }
};

struct ReferenceElements
{
    static constexpr bool kPlain = false;
    typedef dynamic_array<ScriptPPtr> Native;
    static Native Make() { return Native(kMemTempAlloc); }
    static void FromManaged(Native& native, MonoArray* array, int count)
    {
        // The IDs start at their initial 0, which is also what a null element is given in the
        // loop.
        native.resize_initialized(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            MonoObject* element = *static_cast<MonoObject**>(scripting_array_element_ptr(array, i, sizeof(void*)));
            native[static_cast<size_t>(i)].instanceID = element != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(element) : 0;
        }
    }
    static void ToManaged(const Native& native, ArrayInfo& array, MonoClass* elementClass, const char* fieldName,
                          TransferInstructionFlags flags)
    {
        const int count = static_cast<int>(native.size());
        PrepareArray(array, elementClass, sizeof(void*), count);
        // Each element is checked against the element class on its own, so one reference of a
        // wrong class becomes null and its neighbours are kept.
        for (int i = 0; i < count && array.array != nullptr; ++i)
            scripting_array_set_reference(array.array, i,
                                          ReferenceForField(native[static_cast<size_t>(i)].instanceID, elementClass, flags, fieldName));
    }
};

template <class T> struct NativeClassElements
{
    static constexpr bool kPlain = false;
    typedef std::vector<T> Native;
    static Native Make() { return Native(); }
    static void FromManaged(Native& native, MonoArray* array, int count)
    {
        native.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            native[static_cast<size_t>(i)] =
                ScriptingToNative<T>(*static_cast<MonoObject**>(scripting_array_element_ptr(array, i, sizeof(void*))));
    }
    static void ToManaged(const Native& native, ArrayInfo& array, MonoClass* elementClass, const char*, TransferInstructionFlags)
    {
        const int count = static_cast<int>(native.size());
        PrepareArray(array, elementClass, sizeof(void*), count);
        for (int i = 0; i < count && array.array != nullptr; ++i)
        {
            MonoObject** slot = static_cast<MonoObject**>(scripting_array_element_ptr(array.array, i, sizeof(void*)));
            // The slot lies inside the array, so the array is the owner named to the write
            // barrier. Wrappers already in a reused array keep their identity and just receive new
            // values.
            NativeToScripting(native[static_cast<size_t>(i)], elementClass, reinterpret_cast<MonoObject*>(array.array), slot);
        }
    }
};

// The type-tree nodes of an array field: "vector", "Array", one "data".
template <class T> void DescribeArray(ProxyTransfer& transfer, const SerializationCommandArguments& args, bool alignArrayNode)
{
    transfer.BeginTransfer(args.info.fieldName, "vector", nullptr, args.info.metaFlags);
    // The proxy describes types and not data, so the count is a dummy and one element stands for
    // all of them.
    SInt32 size = 0;
    transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
    // An array of references needs the type name of its declared class, which ScriptPPtr can't
    // know: its own type string is the same for each class.
    if constexpr (std::is_same_v<T, ScriptPPtr>)
        DescribeReference(transfer, "data", args.info.valueClass, kNoTransferFlags);
    else
    {
        T element{};
        transfer.Transfer(element, "data");
    }
    transfer.EndArrayTransfer();
    if (alignArrayNode)
        transfer.Align();
    transfer.EndTransfer();
}

template <class V, class Elements, class T, bool kAlign>
void Transfer_Array(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    // TransferField_LinearCollection sets this pointer before it calls an element function. What
    // is changed through it, the array and its count, is what the collection writes back to the
    // field.
    ArrayInfo& array = *info.arrayInfo;
    if constexpr (kIsProxy<V>)
    {
        // Both bool and UInt8 fields use UInt8 as their element type, so this marks the inner
        // array node for both. The Align after it applies to the field as a whole and is made for
        // all 1- and 2-byte kinds.
        DescribeArray<T>(transfer, args, std::is_same_v<T, UInt8>);
        if (kAlign)
            transfer.Align();
    }
    else if constexpr (kIsRemap<V>)
    {
        // Elements of other types hold no references, so for them the remap compiles to nothing.
        if constexpr (std::is_same_v<T, ScriptPPtr>)
        {
            if (array.array == nullptr || array.count <= 0)
                return;
            // The IDs are taken out into a native copy and all of them are remapped before the
            // first element is stored, so the managed array does not change while the visitor is
            // being asked.
            typename Elements::Native native = Elements::Make();
            Elements::FromManaged(native, array.array, array.count);
            transfer.PushMetaFlag(args.info.metaFlags);
            for (ScriptPPtr& reference : native)
            {
                const int remapped = transfer.GenerateInstanceID(reference.instanceID);
                if (transfer.IsReadingPPtr())
                    reference.instanceID = remapped;
            }
            transfer.PopMetaFlag();
            // The elements are stored again even when the visitor only collects. Their IDs are
            // unchanged then, so each element is looked up by the ID it had.
            for (size_t i = 0; i < native.size(); ++i)
                scripting_array_set_reference(
                    array.array, static_cast<int>(i),
                    TransferPPtrToMonoObject(native[i].instanceID, args.info.valueClass, nullptr, transfer.GetFlags()));
        }
    }
    else if constexpr (kIsStreamedWrite<V>)
    {
        // A null array leaves the native container empty and is written as an array without
        // elements. Null and empty are therefore the same in the stream.
        typename Elements::Native native = Elements::Make();
        if (array.array != nullptr && array.count > 0)
            Elements::FromManaged(native, array.array, array.count);
        SerializeTraits<typename Elements::Native>::Transfer(native, transfer);
        if (kAlign)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<V, StreamedBinaryRead<false>> && Elements::kPlain)
    {
        // Plain values in native order go straight into the managed array.
        SInt32 count = 0;
        transfer.TransferBasicData(count);
        // Elements that lie in the reader's current block are within what
        // may be read: the count needs no further check.
        CachedReader& reader = transfer.GetCachedReader();
        // A negative count gives 0 bytes here and no peek, so it ends in CheckElementCount. Three
        // UInt16 elements give 6 bytes.
        const size_t bytes = sizeof(T) * static_cast<size_t>(count < 0 ? 0 : count);
        const UInt8* stored = count >= 0 ? reader.PeekInBlock(bytes) : nullptr;
        // The check runs only when the elements are not all in the current block. If it refuses
        // the count, the array becomes empty; bytes still holds the old size then, but the count >
        // 0 test below keeps it from being used.
        if (stored == nullptr && !transfer.CheckElementCount(count, sizeof(T)))
            count = 0;
        PrepareArray(array, args.info.valueClass, sizeof(T), count);
        if (count > 0 && array.array != nullptr)
        {
            void* elements = scripting_array_element_ptr(array.array, 0, sizeof(T));
            if (stored != nullptr)
            {
                std::memcpy(elements, stored, bytes);
                // Peeking does not move the reader, so the copied bytes have to be skipped by
                // hand. ReadDirect in the other branch moves it by itself.
                reader.SkipInBlock(bytes);
            }
            else
                transfer.ReadDirect(elements, bytes);
        }
        // The padding comes once, after the last element, and not after each one: three UInt16
        // elements take 4 + 6 bytes and 2 of padding.
        if (kAlign)
            transfer.Align();
    }
    else
    {
        typename Elements::Native native = Elements::Make();
        if constexpr (kIsSafeRead<V>)
        {
            SafeBinaryRead::ConversionFunction* converter;
            // On a missing field the array info is left as it came in, so the collection writes
            // back what was there before, or nothing if there was no array.
            if (transfer.BeginTransfer(args.info.fieldName, "vector", &converter, true) == 0)
                return;
            SerializeTraits<typename Elements::Native>::Transfer(native, transfer);
            transfer.EndTransfer();
        }
        else
        {
            SerializeTraits<typename Elements::Native>::Transfer(native, transfer);
            if (kAlign)
                transfer.Align();
        }
        // Outside the native-order plain path the elements are first read in full into the native
        // container. Only then is the managed array replaced or refilled, with the count that was
        // really read.
        Elements::ToManaged(native, array, args.info.valueClass, args.info.fieldName, transfer.GetFlags());
    }
}

// --- linear collections --------------------------------------------------

// The array behind an array or List<T> field of one owner.
class LinearCollectionField
{
public:
    LinearCollectionField(const GeneralMonoObject& owner, const SerializationCommandArguments& args, bool createList) : m_Owner(owner)
    {
        const StaticTransferFieldInfo& field = args.info;
        // This type code marks an array field, whose slot holds the array itself. Any other code
        // is handled as a list, whose array is one step further, inside the list object.
        m_IsArray = field.typeCode == 0x1D;
        // Without an owner all pointers stay null, so GetArray gives an empty info and SetArray
        // does nothing.
        if (owner.data == nullptr)
            return;
        m_FieldSlot = reinterpret_cast<MonoObject**>(owner.FieldAddress(field.offset));
        if (m_IsArray)
            return;
        // The list's internal fields are read and written directly at these offsets, without
        // calling its methods. The offsets come with the command and must belong to the list class
        // of this field.
        m_ItemsOffset = args.listItemsOffset;
        m_SizeOffset = args.listSizeOffset;
        m_VersionOffset = args.listVersionOffset;
        m_List = *m_FieldSlot;
        // The new list is held only here at first. It reaches the field through SetArray, so an
        // owner whose collection is not written back keeps its null.
        if (m_List == nullptr && createList)
            m_List = NewObjectWithConstructor(field.fieldClass);
    }

    ArrayInfo GetArray() const
    {
        ArrayInfo info;
        if (m_IsArray)
        {
            // For a null array the info keeps its initial count. The callers' tests for -1 rely on
            // that value to tell "no array" from "an empty array".
            if (m_FieldSlot != nullptr && *m_FieldSlot != nullptr)
            {
                info.array = reinterpret_cast<MonoArray*>(*m_FieldSlot);
                info.count = ManagedArrayLength(info.array);
            }
        }
        else if (m_List != nullptr)
        {
            info.array = *reinterpret_cast<MonoArray**>(reinterpret_cast<char*>(m_List) + m_ItemsOffset);
            // A list's count is its size field and not the length of its array, which can have
            // spare room at the end. Using the length would write elements that the script never
            // added.
            if (info.array != nullptr)
                info.count = *reinterpret_cast<int*>(reinterpret_cast<char*>(m_List) + m_SizeOffset);
        }
        return info;
    }

    void SetArray(const ArrayInfo& info)
    {
        if (m_FieldSlot == nullptr)
            return;
        if (m_IsArray)
        {
            StoreReference(m_Owner, m_FieldSlot, reinterpret_cast<MonoObject*>(info.array));
            return;
        }
        if (m_List == nullptr)
            return;
        char* list = reinterpret_cast<char*>(m_List);
        // Two stores with two owners: the array reference lies in the list object, so the list is
        // named here, while the last store puts the list into the field of the outer object.
        // Naming the wrong owner would tell the collector about the wrong object.
        StoreReference(GeneralMonoObject::Heap(m_List, nullptr), list + m_ItemsOffset, reinterpret_cast<MonoObject*>(info.array));
        *reinterpret_cast<int*>(list + m_SizeOffset) = info.count;
        // Managed enumerators compare this counter, so one that was started before the transfer
        // raises an error on its next step and does not go on over replaced contents.
        ++*reinterpret_cast<int*>(list + m_VersionOffset);
        StoreReference(m_Owner, m_FieldSlot, m_List);
    }

private:
    GeneralMonoObject m_Owner;
    MonoObject** m_FieldSlot = nullptr;
    MonoObject* m_List = nullptr;
    int m_ItemsOffset = 0;
    int m_SizeOffset = 0;
    int m_VersionOffset = 0;
    bool m_IsArray = true;
};

template <class V> void TransferField_LinearCollection(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    constexpr bool kReads = kIsStreamedRead<V> || kIsSafeRead<V>;
    // Only reads and remaps may have to put something into the field, so only they create a
    // missing list. A write, a description or a report leaves a null list as it is.
    LinearCollectionField collection(info.target, args, kReads || kIsRemap<V>);
    ArrayInfo array;
    if (info.target.data != nullptr)
        array = collection.GetArray();
    if constexpr (kIsRemap<V>)
    {
        // A remap gives a missing array an empty one. It is stored below only if the visitor is
        // reading, so a pass that merely collects IDs leaves the field null.
        if (info.target.data != nullptr && array.count == -1)
        {
            array.array = scripting_array_new(args.info.valueClass, 0, 0);
            array.count = 0;
        }
    }
    // The copy gets its own arrayInfo but shares the cursor pointer with the caller. An element
    // function that takes nested commands therefore moves the outer loop too, as it must.
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    args.elementFunction(args, elementInfo);
    if constexpr (kReads)
    {
        // -1 means that there was no array and none was read, so the field is left alone.
        // Otherwise the store is needed even for a reused array, because a list's size may have
        // changed.
        if (array.count != -1)
            collection.SetArray(array);
    }
    else if constexpr (kIsRemap<V>)
    {
        // The array may be the same object as before; StoreReference then skips it, while a list
        // still gets its version raised.
        if (VisitorOf<V>(info).IsReadingPPtr() && array.array != nullptr)
            collection.SetArray(array);
    }
}

// --- nested objects --------------------------------------------------------

// Takes the N commands after the current one off the outer loop.
CommandCursor TakeNestedCommands(RuntimeSerializationCommandInfo& info, int count)
{
    // The cursor already points behind the current command. With that command at index 4 and a
    // count of 3, the nested cursor covers 5 to 7 and the outer one goes on at 8. The count has to
    // include the commands of deeper objects, which the nested run takes off in the same way.
    CommandCursor& outer = *info.cursor;
    CommandCursor nested;
    nested.next = outer.next;
    nested.end = outer.next + count;
    nested.remaining = static_cast<size_t>(count);
    nested.total = static_cast<size_t>(count);
    outer.next += count;
    outer.remaining = static_cast<size_t>(outer.end - outer.next);
    return nested;
}

GeneralMonoObject ResolveNestedTarget(const SerializationCommandArguments& args, const GeneralMonoObject& target)
{
    MonoClass* fieldClass = args.info.fieldClass;
    const bool valueType = scripting_class_is_valuetype(fieldClass);
    // A null target still carries the class, so the nested commands can run for a description or
    // to move a reader past plain values.
    if (target.data == nullptr)
        return GeneralMonoObject{true, nullptr, fieldClass, nullptr};
    // A struct lies inside its owner's memory, so its target is an address there, marked as not
    // being a managed object. It keeps the outer heap object as owner, because stores into the
    // struct's fields need that object for the write barrier.
    if (valueType)
        return GeneralMonoObject{false, target.FieldAddress(args.info.offset), fieldClass, target.owner};
    return GetOrCreateObjectStoredInField(args.info.field, fieldClass, args.info.offset, target, true);
}

template <class V> void Transfer_ManagedObject(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    // Taking the commands comes before any return. If the field is missing and they were left in
    // the outer loop, they would run against the parent object with offsets that belong to the
    // nested class.
    CommandCursor nested = TakeNestedCommands(info, args.commandCount);
    const GeneralMonoObject target = ResolveNestedTarget(args, info.target);
    if constexpr (kIsSafeRead<V>)
    {
        SafeBinaryRead::ConversionFunction* converter;
        if (transfer.BeginTransfer(args.info.fieldName, args.info.classNameOfFieldClass, &converter, true) == 0)
            return;
        RunSerializationCommands(nested, target, info.visitor);
        transfer.EndTransfer();
    }
    else if constexpr (kIsProxy<V>)
    {
        transfer.BeginTransfer(args.info.fieldName, args.info.classNameOfFieldClass, nullptr, args.info.metaFlags);
        RunSerializationCommands(nested, target, info.visitor);
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<V>)
    {
        // The push and the pop stand under the same test, so they stay paired. The flags cover the
        // whole nested run, and references deep inside the object are judged with them.
        if (args.info.metaFlags != kNoTransferFlags)
            transfer.PushMetaFlag(args.info.metaFlags);
        RunSerializationCommands(nested, target, info.visitor);
        if (args.info.metaFlags != kNoTransferFlags)
            transfer.PopMetaFlag();
    }
    else if constexpr (kIsReport<V>)
    {
        // The visitor calls its callback for this target and then runs the nested commands itself,
        // which is how deeper objects come back to this function.
        ManagedObjectTransferer object{nested, target};
        SerializeTraits<ManagedObjectTransferer>::Transfer(object, transfer);
    }
    else
        RunSerializationCommands(nested, target, info.visitor);
}

} // namespace

GeneralMonoObject SetupManagedArrayElement(MonoArray* array, int index, MonoClass* elementClass, bool valueType, int elementSize)
{
    void* address = scripting_array_element_ptr(array, index, elementSize);
    // The struct is used in place, with the array as owner, so changes go directly into the
    // element and need no copying back.
    if (valueType)
        return GeneralMonoObject{false, address, elementClass, reinterpret_cast<MonoObject*>(array)};
    MonoObject* element = *static_cast<MonoObject**>(address);
    if (element == nullptr)
    {
        // This happens for each visitor that walks an array of class elements, writes and reports
        // included, so even those can put new objects into a script's live array.
        element = NewObjectWithConstructor(elementClass);
        if (element != nullptr)
            scripting_array_set_reference(array, index, element);
    }
    return GeneralMonoObject::Heap(element, elementClass);
}

namespace
{
void RunOnElement(const CommandCursor& commands, const GeneralMonoObject& target, void* visitor)
{
    if (target.data == nullptr)
        return;
    // Each element starts from a copy of the cursor. A shared one would be used up after the first
    // element, and the others would run no commands.
    CommandCursor cursor = commands;
    RunSerializationCommands(cursor, target, visitor);
}

template <class V> void Transfer_ManagedObjectArray(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    V& transfer = VisitorOf<V>(info);
    ArrayInfo& array = *info.arrayInfo;
    // As with a single nested object, the commands are taken before any early return, also when
    // the array turns out to be null or empty.
    CommandCursor nested = TakeNestedCommands(info, args.commandCount);
    MonoClass* elementClass = args.info.valueClass;
    const bool valueType = scripting_class_is_valuetype(elementClass);
    const int elementSize = valueType ? scripting_class_array_element_size(elementClass) : static_cast<int>(sizeof(void*));
    if constexpr (kIsProxy<V>)
    {
        transfer.BeginTransfer(args.info.fieldName, args.elementClassName, nullptr, args.info.metaFlags);
        SInt32 size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, kNoTransferFlags);
        // The nested commands run once, without an object, to describe one element that stands for
        // all.
        RunSerializationCommands(nested, GeneralMonoObject{true, nullptr, elementClass, nullptr}, info.visitor);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<V>)
    {
        if (array.array == nullptr)
            return;
        // The flags are pushed once around the loop and so hold for all the elements.
        if (args.info.metaFlags != kNoTransferFlags)
            transfer.PushMetaFlag(args.info.metaFlags);
        for (int i = 0; i < array.count; ++i)
            RunOnElement(nested, SetupManagedArrayElement(array.array, i, elementClass, valueType, elementSize), info.visitor);
        if (args.info.metaFlags != kNoTransferFlags)
            transfer.PopMetaFlag();
    }
    else if constexpr (kIsReport<V>)
    {
        ArrayOfManagedObjectsTransferer elements(array, elementClass, nested);
        transfer.TransferSTLStyleArray(elements, args.info.metaFlags);
    }
    else if constexpr (kIsStreamedWrite<V>)
    {
        SInt32 count = array.array != nullptr && array.count > 0 ? array.count : 0;
        transfer.TransferBasicData(count);
        // The stream has no mark for a null element. A null class element is therefore replaced by
        // a new object before it is written, so that the reader finds one set of fields for each
        // counted element.
        for (int i = 0; i < count; ++i)
            RunOnElement(nested, SetupManagedArrayElement(array.array, i, elementClass, valueType, elementSize), info.visitor);
    }
    else if constexpr (kIsStreamedRead<V>)
    {
        SInt32 count = 0;
        transfer.TransferBasicData(count);
        // The stored size of an element isn't known here, so the check counts just 1 byte for
        // each. That makes it a loose limit, and the loop below adds its own test.
        if (!transfer.CheckElementCount(count, 1))
            count = 0;
        PrepareArray(array, elementClass, elementSize, count);
        // A count that passed the check can still exceed the data. The loop ends once the reader
        // has run past its end, which avoids constructing objects for elements that were never
        // stored.
        for (int i = 0; i < count && array.array != nullptr && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            RunOnElement(nested, SetupManagedArrayElement(array.array, i, elementClass, valueType, elementSize), info.visitor);
    }
    else
    {
        SafeBinaryRead::ConversionFunction* converter;
        if (transfer.BeginTransfer(args.info.fieldName, args.elementClassName, &converter, true) == 0)
            return;
        SInt32 count = 0;
        if (transfer.BeginArrayTransfer("Array", "Array", count))
        {
            PrepareArray(array, elementClass, elementSize, count);
            for (int i = 0; i < count && array.array != nullptr && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                // The element is prepared before its data is looked up. If the lookup gives 0, the
                // array still has an object there, with its constructor's values, and the loop
                // goes on with the next element.
                const GeneralMonoObject element = SetupManagedArrayElement(array.array, i, elementClass, valueType, elementSize);
                if (transfer.BeginTransfer("data", args.elementClassName, &converter, true) == 0)
                    continue;
                RunOnElement(nested, element, info.visitor);
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
}

// --- serialization callbacks -------------------------------------------------

template <class V> void InvokeMethod(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    // Which visitor calls which callback: reads run those marked for after deserialization, writes
    // those for before serialization. A remap runs the latter each time and the former only while
    // it is reading. For the proxy call stays false, as it has no object.
    bool call = false;
    if constexpr (kIsStreamedRead<V> || kIsSafeRead<V>)
        call = args.afterDeserialize != 0;
    else if constexpr (kIsStreamedWrite<V>)
        call = args.beforeSerialize != 0;
    else if constexpr (kIsRemap<V>)
        call = args.beforeSerialize != 0 || VisitorOf<V>(info).IsReadingPPtr();
    // Structs are left out: their target is an address inside another object, and the cast below
    // needs a managed object.
    if (!call || info.target.data == nullptr || !info.target.isManagedObject)
        return;
    MonoException* exception = nullptr;
    scripting_method_invoke(args.method, static_cast<MonoObject*>(info.target.data), nullptr, &exception);
    // The exception ends here in the log, so the commands after this one still run and the stream
    // stays in step.
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

// --- tables ------------------------------------------------------------------

template <class V> ScriptFieldFunctionTable MakeTable()
{
    // Entries not set below stay null, and the queue builder leaves out fields whose function is
    // missing.
    ScriptFieldFunctionTable table{};
// Sets the single and the array function of a kind together, so that both use the same element
// type and the same alignment.
#define ORVIK_SCRIPT_FIELD_PLAIN(KIND, T, ALIGN)                                                                                           \
    table.single[KIND] = Transfer_Builtin<V, T, ALIGN>;                                                                                    \
    table.array[KIND] = Transfer_Array<V, PlainElements<T>, T, ALIGN>;
    // The third argument is true for the types smaller than 4 bytes and false for the rest. Bool
    // and char have no native type of their own here: they move as UInt8 and UInt16, the sizes
    // PlainScriptFieldSize gives for them.
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldBool, UInt8, true)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldChar, UInt16, true)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldSInt8, SInt8, true)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldUInt8, UInt8, true)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldSInt16, SInt16, true)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldUInt16, UInt16, true)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldSInt32, SInt32, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldUInt32, UInt32, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldSInt64, SInt64, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldUInt64, UInt64, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldFloat, float, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldDouble, double, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldVector3, Vector3f, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldVector2, Vector2f, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldVector4, Vector4f, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldRect, Rectf, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldQuaternion, Quaternionf, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldMatrix4x4, Matrix4x4f, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldBounds, AABB, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldColor, ColorRGBAf, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldColor32, ColorRGBA32, false)
    ORVIK_SCRIPT_FIELD_PLAIN(kFieldLayerMask, BitField, false)
#undef ORVIK_SCRIPT_FIELD_PLAIN
    table.single[kFieldString] = Transfer_String<V>;
    // For kinds that are not plain, T serves only to describe one element and to recognise
    // references; the elements themselves move through the second parameter. None of these arrays
    // is padded at the end.
    table.array[kFieldString] = Transfer_Array<V, StringElements, std::string, false>;
    table.single[kFieldEngineObject] = Transfer_EngineObject<V>;
    table.array[kFieldEngineObject] = Transfer_Array<V, ReferenceElements, ScriptPPtr, false>;
    table.single[kFieldAnimationCurve] = Transfer_SimpleNativeClass<V, AnimationCurveTpl<float>>;
    table.array[kFieldAnimationCurve] = Transfer_Array<V, NativeClassElements<AnimationCurveTpl<float>>, AnimationCurveTpl<float>, false>;
    table.single[kFieldGradient] = Transfer_SimpleNativeClass<V, GradientNEW>;
    table.array[kFieldGradient] = Transfer_Array<V, NativeClassElements<GradientNEW>, GradientNEW, false>;
    table.single[kFieldRectOffset] = Transfer_SimpleNativeClass<V, RectOffset>;
    table.array[kFieldRectOffset] = Transfer_Array<V, NativeClassElements<RectOffset>, RectOffset, false>;
    // Arrays of styles are not stored: a skin holds single styles.
    table.single[kFieldGUIStyle] = Transfer_GUIStyle<V>;
    table.linearCollection = TransferField_LinearCollection<V>;
    table.managedObject = Transfer_ManagedObject<V>;
    table.managedObjectArray = Transfer_ManagedObjectArray<V>;
    table.invokeMethod = InvokeMethod<V>;
    return table;
}

ScriptFieldFunctionTable MakeStreamedReadTable()
{
    ScriptFieldFunctionTable table = MakeTable<StreamedBinaryRead<false>>();
    // Only this reader may copy stream bytes as they are: the swapping one must turn each value,
    // and the safe one has to find each field by name.
    table.plainRun = Transfer_PlainRun;
    return table;
}

// The tables are built during static initialization and don't change afterwards. Code that runs in
// another file's static initializer can't rely on them, as the order between files is not fixed.
const ScriptFieldFunctionTable s_StreamedReadTable = MakeStreamedReadTable();
const ScriptFieldFunctionTable s_StreamedReadSwappedTable = MakeTable<StreamedBinaryRead<true>>();
const ScriptFieldFunctionTable s_StreamedWriteTable = MakeTable<StreamedBinaryWrite<false>>();
const ScriptFieldFunctionTable s_SafeReadTable = MakeTable<SafeBinaryRead>();
const ScriptFieldFunctionTable s_ProxyTable = MakeTable<ProxyTransfer>();
const ScriptFieldFunctionTable s_RemapTable = MakeTable<RemapPPtrTransfer>();

// The report visitor only walks nested objects: no value functions and no
// serialization callbacks.
ScriptFieldFunctionTable MakeReportTable()
{
    // With the value entries null, a queue built from this table holds no commands for numbers,
    // strings or engine references, so the walk passes only through nested objects.
    ScriptFieldFunctionTable table{};
    table.linearCollection = TransferField_LinearCollection<ReportScriptingObjectsTransfer>;
    table.managedObject = Transfer_ManagedObject<ReportScriptingObjectsTransfer>;
    table.managedObjectArray = Transfer_ManagedObjectArray<ReportScriptingObjectsTransfer>;
    return table;
}

const ScriptFieldFunctionTable s_ReportTable = MakeReportTable();

void RunQueue(const SerializationCommandQueue& commands, MonoObject* instance, MonoClass* klass, void* visitor)
{
    // The cursor covers the whole flat queue, including commands of nested classes; the functions
    // for nested objects take those off as they are reached.
    CommandCursor cursor;
    cursor.next = commands.begin();
    cursor.end = commands.end();
    cursor.total = cursor.remaining = commands.size();
    RunSerializationCommands(cursor, GeneralMonoObject::Heap(instance, klass), visitor);
}

template <class V>
void RunScriptingObjectTransfer(V& transfer, TransferRequestSignature signature, MonoObject* instance, MonoClass* klass,
                                MonoScriptCache* cache)
{
    if (instance == nullptr || klass == nullptr)
        return;
    bool depthLimitReported = false;
    // A cached queue fits only the exact class it was built for, since its offsets belong to that
    // class. The byte-swapping reader is kept out of the cache and builds a queue on each call.
    if (signature.kind != kTransferStreamedReadSwapped && cache != nullptr && cache->GetClass() == klass)
    {
        if (const SerializationCommandQueue* commands = FindCommandsInCache(cache, signature, depthLimitReported))
        {
            RunQueue(*commands, instance, klass, &transfer);
            return;
        }
    }
    // No cache (or the byte-swapping reader): a queue for this call only.
    SerializationCommandQueue local(kMemTempAlloc);
    // The queue uses temporary memory and ends with this function, so it has to be run before
    // returning and no visitor may keep a pointer to its commands.
    BuildSerializationCommandQueueFor(klass, signature, local, depthLimitReported);
    RunQueue(local, instance, klass, &transfer);
}
} // namespace

const ScriptFieldFunctionTable& GetReportScriptingObjectsFunctionTable()
{
    return s_ReportTable;
}

void SetScriptFieldGUIStyleTransfer(const ScriptFieldGUIStyleTransfer* transfer)
{
    // Only the pointer is kept, so the table must stay alive until it is replaced or removed with
    // null.
    s_GUIStyleTransfer = transfer;
}

const ScriptFieldGUIStyleTransfer* GetScriptFieldGUIStyleTransfer()
{
    return s_GUIStyleTransfer;
}

const ScriptFieldFunctionTable& GetScriptFieldFunctionTable(int requestKind)
{
    switch (requestKind)
    {
    case kTransferStreamedReadSwapped:
        return s_StreamedReadSwappedTable;
    case kTransferStreamedWrite:
        return s_StreamedWriteTable;
    case kTransferSafeBinaryRead:
        return s_SafeReadTable;
    case kTransferProxy:
        return s_ProxyTable;
    case kTransferRemapPPtr:
        return s_RemapTable;
    // The native-order read falls in here, together with any kind that has no case of its own.
    default:
        return s_StreamedReadTable;
    }
}

// The overloads differ only in the visitor type and the request kind that goes with it. A new one
// has to keep the two matched, because the table functions cast the visitor back from an untyped
// pointer.
void TransferScriptingObject(StreamedBinaryRead<false>& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunScriptingObjectTransfer(transfer, {kTransferStreamedRead, 0}, instance, klass, cache);
}

void TransferScriptingObject(StreamedBinaryRead<true>& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunScriptingObjectTransfer(transfer, {kTransferStreamedReadSwapped, 0}, instance, klass, cache);
}

void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunScriptingObjectTransfer(transfer, {kTransferStreamedWrite, 0}, instance, klass, cache);
}

void TransferScriptingObject(SafeBinaryRead& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunScriptingObjectTransfer(transfer, {kTransferSafeBinaryRead, 0}, instance, klass, cache);
}

void TransferScriptingObject(ProxyTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunScriptingObjectTransfer(transfer, {kTransferProxy, 0}, instance, klass, cache);
}

void TransferScriptingObject(RemapPPtrTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunScriptingObjectTransfer(transfer, {kTransferRemapPPtr, 1}, instance, klass, cache);
}
