// The fields of a managed script object are serialized by the engine's own
// transfer visitors. A managed class's field layout is known only at run
// time, so it is translated once per class and visitor into a flat queue of
// commands: each command holds the transfer function of one field (made for
// that visitor and field type) and the field's static facts (runtime field,
// name, offset, classes, meta flags). Running a queue is a loop over its
// commands; nested serializable objects and arrays of them carry their own
// commands inline, right after the command that owns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScriptCache;
struct CommonScriptingClasses;
struct AllowNameConversions;
class ProxyTransfer;
class RemapPPtrTransfer;
class SafeBinaryRead;
template <bool kSwap> class StreamedBinaryRead;
template <bool kSwap> class StreamedBinaryWrite;

// The size of a managed object's header on this 64-bit platform: field
// offsets count from the start of a boxed object.
const int kMonoObjectHeaderSize = 16;

// What a command works on: a managed heap object, or value-type data held in
// place (inside another object or an array), whose field offsets still count
// the header. `owner` is the heap object that holds the memory, for the write
// barrier of stored references.
struct GeneralMonoObject
{
    bool isManagedObject = true;
    void* data = nullptr;
    MonoClass* klass = nullptr;
    MonoObject* owner = nullptr;

    static GeneralMonoObject Heap(MonoObject* object, MonoClass* klass) { return {true, object, klass, object}; }
    char* FieldAddress(int offset) const { return static_cast<char*>(data) + offset - (isManagedObject ? 0 : kMonoObjectHeaderSize); }
};

// A visitor's request: the transfer kind and whether only fields that can
// hold engine-object references are wanted.
struct TransferRequestSignature
{
    UInt8 kind = 0;
    UInt8 referencesOnly = 0;
    bool operator==(const TransferRequestSignature& other) const { return kind == other.kind && referencesOnly == other.referencesOnly; }
};

enum TransferRequestKind
{
    kTransferStreamedRead = 1,
    kTransferStreamedReadSwapped = 2,
    kTransferStreamedWrite = 3,
    kTransferSafeBinaryRead = 5,
    kTransferProxy = 6,
    kTransferRemapPPtr = 7,
};

// The managed array behind a linear collection during one transfer; count -1
// when the field holds no array (or list).
struct ArrayInfo
{
    MonoArray* array = nullptr;
    int count = -1;
};

struct SerializationCommand;
struct SerializationCommandArguments;

// The command loop's position; a command may move `next` forward to consume
// the commands that follow it.
struct CommandCursor
{
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
    size_t remaining = 0;
    size_t total = 0;
};

struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject target;
    CommandCursor* cursor = nullptr;
    void* visitor = nullptr;
    ArrayInfo* arrayInfo = nullptr;
};

typedef void (*SerializationCommandCallback)(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info);

// The static facts of one field.
struct StaticTransferFieldInfo
{
    MonoClassField* field = nullptr;
    const char* fieldName = "";
    const char* classNameOfFieldClass = "";
    MonoClass* fieldClass = nullptr;
    int typeCode = 0;
    int offset = 0;
    TransferMetaFlags metaFlags = kNoTransferFlags;
    // The field's class and type code, or the element's for arrays and lists.
    MonoClass* valueClass = nullptr;
    int valueTypeCode = 0;
};

struct SerializationCommandArguments
{
    StaticTransferFieldInfo info;
    // Linear collections: the element function, and the element class name
    // for elements that are nested objects.
    SerializationCommandCallback elementFunction = nullptr;
    const char* elementClassName = nullptr;
    // List fields: the offsets of the list's backing array, size and version
    // fields ("_items", "_size", "_version"); -1 when not a list.
    int listItemsOffset = -1;
    int listSizeOffset = -1;
    int listVersionOffset = -1;
    // Nested objects (and arrays of them): the commands that follow and belong
    // to the nested class.
    int commandCount = 0;
    // Serialization callbacks.
    ScriptingMethodMono method;
    UInt8 beforeSerialize = 0;
    UInt8 afterDeserialize = 0;
    // Single values whose stream form is their memory form: the value's bytes
    // (0 for every other command). A run of such values in a row is read in
    // one step by visitors that can (the first command of the run calls the
    // run function and keeps its own in `elementFunction`): the run's length
    // and the bytes it takes when it starts at a 4-byte boundary sit in its
    // first command, each value's offset within those bytes in its own. Values
    // that follow each other both in the run's bytes and in the object form
    // one copy, described in the first one's command (its bytes, its values).
    UInt8 plainSize = 0;
    int plainRunOffset = 0;
    int plainRunCount = 0;
    int plainRunBytes = 0;
    int plainCopyBytes = 0;
    int plainCopyCount = 0;
};

struct SerializationCommand
{
    SerializationCommandCallback callback = nullptr;
    SerializationCommandArguments arguments;
};

typedef dynamic_array<SerializationCommand> SerializationCommandQueue;

// The cached queues of one script class.
struct CachedSerializationData
{
    enum
    {
        kMaxEntries = 7
    };
    struct Entry
    {
        TransferRequestSignature signature;
        SerializationCommandQueue commands;
    };
    AllowNameConversions* nameConversions = nullptr;
    int entryCount = 0;
    Entry entries[kMaxEntries];
};

// The cached queue of the class for the signature, building the class's whole
// cache on first use; null without a script cache or when nothing matches.
const SerializationCommandQueue* FindCommandsInCache(MonoScriptCache* cache, TransferRequestSignature signature, bool& depthLimitReported);
void DeleteCachedSerializationData(CachedSerializationData* data);

// Serializes the managed instance's fields with the visitor (the class's
// script cache may be null: the queue is then built for this call only).
void TransferScriptingObject(StreamedBinaryRead<false>& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptingObject(StreamedBinaryRead<true>& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptingObject(SafeBinaryRead& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptingObject(ProxyTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptingObject(RemapPPtrTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);

// Runs commands [cursor.next, cursor.end) against the target with the visitor.
void RunSerializationCommands(CommandCursor& cursor, const GeneralMonoObject& target, void* visitor);

// The object held in a class-typed field, created with its default
// constructor (and stored when `store` is set) when the field is null.
GeneralMonoObject GetOrCreateObjectStoredInField(MonoClassField* field, MonoClass* fieldClass, int offset, const GeneralMonoObject& owner,
                                                 bool store);

// "PPtr<$" + the class name + ">", the type name of a reference held by a
// script field.
std::string CalculateMonoPPtrTypeString(MonoClass* klass);
